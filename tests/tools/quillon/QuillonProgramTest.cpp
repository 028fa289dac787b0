// The Quillon program in its command-line mode, run as a set-up step runs it:
// from a temporary program folder, with no display, on an XML job file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "tools/quillon/QuillonTestSupport.h"

namespace mvr::test {
namespace {

namespace sfs = std::filesystem;

// The program copied into "prog" of a temporary folder, a WAV package in
// "prog/pkg" and the user's local data folder "share".
class QuillonProgram : public ::testing::Test {
protected:
    void SetUp() override {
        sfs::create_directories(dir / "prog");
        sfs::create_directories(dir / "share");
        sfs::create_directories(dir / "run");
        sfs::permissions(dir / "run", sfs::perms::owner_all);
        sfs::copy_file(std::string(MELVORA_OUTPUT_DIR) + "/Quillon", dir / "prog/Quillon");
        pkg.samplesName = "samples.wav";
        pkg.samplesFile = Wav16(samples);
        pkg.size = std::to_string(samples.size());
        pkg.WriteTo(dir, "prog/pkg");
    }

    struct Result {
        int status = -1;
        std::string err;
    };
    // Runs the program with `args` from the temporary folder (not the program's),
    // with no display; standard error is kept.
    Result Run(const std::string& args) {
        Result r;
        RunAndRead("cd '" + dir.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME='" +
                       (dir / "share") + "' XDG_RUNTIME_DIR='" + (dir / "run") + "' ./prog/Quillon " + args + " 2> err.txt",
                   &r.status);
        r.err = dir.Read("err.txt");
        return r;
    }

    std::string Font() const { return pkg.Part1() + samples + pkg.Part2(); }

    TempDir dir;
    Package pkg;
    std::string samples = ToneBytes(30001);
};

TEST_F(QuillonProgram, AJobFileBuildsTheFontAndWritesItsConfig) {
    dir.Write("prog/job.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<anything>\r\n"
              "  <Input>{AppEXE}\\pkg\\info.dat</Input>\r\n"
              "  <Output>{LocalApplicationData}\\fonts\\rebuilt.sf2</Output>\r\n"
              "  <config>{LocalApplicationData}\\where.txt</config>\r\n</anything>\r\n");
    sfs::create_directories(dir / "share/fonts");
    dir.Write("share/where.txt", "old content\r\nmore\r\n");
    // The job's path is relative to the program's folder.
    const Result r = Run("job.xml");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.Read("share/fonts/rebuilt.sf2") == Font());
    EXPECT_EQ(dir.Read("share/where.txt"), dir.Path() + "/share\\fonts\\rebuilt.sf2\r\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(QuillonProgram, ValuesAreRawTextAndTagsMatchWhole) {
    // A blank inside the tags stays: " out.sf2" is another name.
    dir.Write("prog/job.xml", "<job><Input>pkg/info.dat</Input><Output> out.sf2</Output></job>");
    Result r = Run("job.xml");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.Read("prog/ out.sf2") == Font());
    EXPECT_FALSE(sfs::exists(dir / "prog/out.sf2"));

    // An opening tag with more than the name is not the element: nothing is built.
    dir.Write("prog/job2.xml", "<job><Input kind=\"a\">pkg/info.dat</Input><Output>two.sf2</Output></job>");
    r = Run("job2.xml");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(sfs::exists(dir / "prog/two.sf2"));
}

TEST_F(QuillonProgram, AFailedBuildLeavesConfigAndSaysWhyOnStandardError) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string reason;
    };
    const Case cases[] = {
        {"part2 missing", [this] { sfs::remove(dir / "prog/pkg/part2.bin"); }, "Invalid file:pkg/part2.bin"},
        // The size a package maker wrote by mistake: the font would not be a
        // SoundFont any reader takes.
        {"samples size two bytes more",
         [this] {
             Package wrong = pkg;
             wrong.part1 = pkg.Part1();
             wrong.part2 = pkg.Part2();
             wrong.size = std::to_string(samples.size() + 2);
             wrong.WriteTo(dir, "prog/pkg");
         },
         "Invalid samples size in pkg/info.dat: the package's smpl chunk holds 60002 bytes of sample data, not 60004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pkg.WriteTo(dir, "prog/pkg");
        c.spoil();
        dir.Write("prog/job.xml", "<job><Input>pkg/info.dat</Input><Output>out.sf2</Output><Config>cfg.txt</Config></job>");
        dir.Write("prog/out.sf2", "the font that works");
        dir.Write("prog/cfg.txt", "as it was");
        const Result r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(dir.Read("prog/cfg.txt"), "as it was");
        EXPECT_EQ(dir.Read("prog/out.sf2"), "the font that works");
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST_F(QuillonProgram, AJobWithoutItsPartsWritesNothing) {
    struct Case {
        const char* name;
        const char* args;
        const char* job;  // nullptr: no job file
    };
    const Case cases[] = {
        {"missing job file", "nothing.xml", nullptr},
        {"empty job file", "job.xml", ""},
        {"empty Input", "job.xml", "<job><Input></Input><Output>out.sf2</Output><Config>cfg.txt</Config></job>"},
        {"no Output", "job.xml", "<job><Input>pkg/info.dat</Input><Config>cfg.txt</Config></job>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove(dir / "prog/job.xml");
        if (c.job != nullptr) dir.Write("prog/job.xml", c.job);
        const auto before = std::distance(sfs::directory_iterator(dir / "prog"), sfs::directory_iterator());
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(std::distance(sfs::directory_iterator(dir / "prog"), sfs::directory_iterator()), before);
        EXPECT_FALSE(sfs::exists(dir / "prog/cfg.txt"));
    }
}

}  // namespace
}  // namespace mvr::test
