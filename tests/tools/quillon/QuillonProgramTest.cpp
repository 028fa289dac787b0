// The Quillon program in its command-line mode, run as a set-up step runs it:
// from a temporary folder, the program in a folder of its own, with no display,
// on an XML job file named relative to the folder it runs in. Every end but a
// built font says why on standard error, with a display too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "tools/quillon/QuillonTestSupport.h"

namespace mvr::test {
namespace {

namespace sfs = std::filesystem;

// The program copied into "prog" of a temporary folder, a WAV package in
// "prog/pkg" and a fresh home, "home": nothing in it yet.
class QuillonProgram : public ::testing::Test {
protected:
    void SetUp() override {
        sfs::create_directories(dir / "prog");
        sfs::create_directories(dir / "home");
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
    // with no display, on the fresh home; standard error is kept.
    Result Run(const std::string& args) {
        Result r;
        RunAndRead("cd '" + dir.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME " +
                       "-u XDG_CONFIG_HOME -u XDG_CONFIG_DIRS HOME='" + (dir / "home") + "' XDG_RUNTIME_DIR='" +
                       (dir / "run") + "' ./prog/Quillon " + args + " 2> err.txt",
                   &r.status);
        r.err = dir.Read("err.txt");
        return r;
    }

    // The same with a display (offscreen), the job's path as one argument: the
    // program's user interface runs the job and shows its messages in boxes,
    // which wait for the user. The run is ended once standard error holds
    // `told` (when given), else waited for; the status is -1 when it was ended.
    Result RunWithDisplay(const std::string& arg, const std::string& told = {}) {
        std::vector<std::string> env{"DISPLAY=:77", "QT_QPA_PLATFORM=offscreen", "HOME=" + (dir / "home"),
                                     "XDG_RUNTIME_DIR=" + (dir / "run")};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            const bool ours = name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
                              name == "HOME" || name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME" ||
                              name == "XDG_CONFIG_DIRS" || name == "XDG_RUNTIME_DIR";
            if (!ours) env.push_back(v);
        }
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = dir / "prog/Quillon", argument = arg;
        const std::string err = dir / "err.txt", folder = dir.Path();
        char* argv[] = {program.data(), argument.data(), nullptr};
        sfs::remove(err);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int nullFd = ::open("/dev/null", O_WRONLY);
            if (::chdir(folder.c_str()) != 0 || errFd < 0 || nullFd < 0) ::_exit(127);
            ::dup2(errFd, 2);
            ::dup2(nullFd, 1);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        Result r;
        if (pid < 0) return r;
        int raw = 0;
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) {  // a minute at most
            ended = ::waitpid(pid, &raw, WNOHANG) == pid;
            r.err = dir.Read("err.txt");
            if (!ended && !told.empty() && r.err.find(told) != std::string::npos) break;
            if (!ended) ::usleep(50000);
        }
        if (ended) {
            r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
        }
        r.err = dir.Read("err.txt");
        return r;
    }

    std::string Font() const { return pkg.Part1() + samples + pkg.Part2(); }

    TempDir dir;
    Package pkg;
    std::string samples = ToneBytes(30001);
};

// The README's own job on a fresh home, where the local data folder holds no
// "fonts" yet; the config file receives the font's path as it was written,
// from the root and with "/" only, whatever the job wrote.
TEST_F(QuillonProgram, OnAFreshHomeAJobBuildsTheFontAndItsConfigNamesIt) {
    pkg.WriteTo(dir, "prog/output");
    struct Case {
        const char* name;
        const char* output;
        const char* config;
        std::string font;        // where the font is, in the temporary folder
        std::string configFile;  // where the config file is
    };
    const Case cases[] = {
        {"the README's job", "{LocalApplicationData}\\fonts\\rebuilt.sf2", "{LocalApplicationData}\\sf2path.txt",
         "home/.local/share/fonts/rebuilt.sf2", "home/.local/share/sf2path.txt"},
        // A relative output is the program's folder's, and named from the root.
        {"new folders for both", "fonts\\\\new\\rebuilt.sf2", "{ApplicationData}\\melvora\\sf2path.txt",
         "prog/fonts/new/rebuilt.sf2", "home/.config/melvora/sf2path.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("jobs/job.xml", std::string("<?xml version=\"1.0\"?>\r\n<job>\r\n") +
                                      "  <Input>{AppEXE}\\output\\info.dat</Input>\r\n  <Output>" + c.output +
                                      "</Output>\r\n  <Config>" + c.config + "</Config>\r\n</job>\r\n");
        // The job's path is relative to the folder the program runs in, the paths
        // inside it to the program's folder.
        Result r = Run("jobs/job.xml");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(dir.Read(c.font) == Font());
        EXPECT_EQ(dir.Read(c.configFile), (dir / c.font) + "\r\n");
        // Again, over the font and the config of the first run.
        dir.Write(c.configFile, "old content\r\nmore\r\n");
        dir.Write(c.font, "a former font");
        r = Run("jobs/job.xml");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(dir.Read(c.font) == Font());
        EXPECT_EQ(dir.Read(c.configFile), (dir / c.font) + "\r\n");
    }
}

// The font and its config go in place together: where the config cannot be
// written, the build fails naming it and the reason, and the former font and
// config stay as they were (a new config's folders go again). The config is
// unwritable for root too: a folder by its name, or a file where its folder
// should be.
TEST_F(QuillonProgram, AConfigThatCannotBeWrittenLeavesTheFormerFontAndConfig) {
    const std::string prog = dir / "prog";
    const auto told = [&](const std::string& config, const std::string& why) {
        return "Quillon: The config file " + prog + config + " could not be written, so neither it nor " + prog +
               "/out.sf2 was changed: " + why + "\n";
    };
    const auto writeJob = [&](const std::string& config) {
        dir.Write("job.xml", "<job><Input>{AppEXE}\\pkg\\info.dat</Input><Output>out.sf2</Output><Config>" + config +
                                 "</Config></job>");
    };
    struct Case {
        const char* name;
        const char* config;
        std::string told;
    };
    const Case cases[] = {
        {"a folder by its name", "{AppEXE}\\cfg", told("/cfg", "it is a folder")},
        {"a file as its folder", "{AppEXE}\\pkg\\info.dat\\cfg.txt",
         told("/pkg/info.dat/cfg.txt", "cannot create a temporary file in " + prog + "/pkg/info.dat: Not a directory")},
        {"a file on the way to its folder", "{AppEXE}\\pkg\\info.dat\\new\\cfg.txt",
         told("/pkg/info.dat/new/cfg.txt", "cannot create the folder " + prog + "/pkg/info.dat/new: Not a directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::create_directories(dir / "prog/cfg");
        dir.Write("prog/cfg/kept.txt", "as it was");
        dir.Write("prog/out.sf2", "the font that works");
        writeJob(c.config);
        const Result r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.told);
        EXPECT_TRUE(dir.Read("prog/out.sf2") == "the font that works") << "the former font was replaced";
        EXPECT_EQ(dir.Read("prog/cfg/kept.txt"), "as it was");
        EXPECT_EQ(std::distance(sfs::directory_iterator(dir / "prog/cfg"), sfs::directory_iterator()), 1);
        // With a display the same message, in a box that waits, and nothing replaced.
        const Result shown = RunWithDisplay("job.xml", c.told);
        EXPECT_NE(shown.err.find(c.told), std::string::npos) << shown.err;
        EXPECT_TRUE(dir.Read("prog/out.sf2") == "the font that works") << "the former font was replaced";
    }
    // A config that went in place goes back when the font then cannot: the
    // former one as it was, a new one with its new folders.
    sfs::remove(dir / "prog/out.sf2");
    sfs::create_directories(dir / "prog/out.sf2");
    dir.Write("prog/cfg.txt", "as it was");
    for (const char* config : {"cfg.txt", "new\\cfg.txt"}) {
        SCOPED_TRACE(config);
        writeJob(config);
        const Result r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Quillon: Error opening output file " + prog + "/out.sf2: cannot replace " + prog +
                             "/out.sf2: Is a directory\n");
        EXPECT_EQ(dir.Read("prog/cfg.txt"), "as it was");
        EXPECT_FALSE(sfs::exists(dir / "prog/new"));
        EXPECT_TRUE(sfs::is_empty(dir / "prog/out.sf2"));
    }
}

// Where the output still cannot be opened, the message names the file and the
// system's reason; the config and the folders that were there stay as they were.
TEST_F(QuillonProgram, WhereTheOutputCannotBeOpenedItSaysWhichAndWhy) {
    const std::string share = dir / "home/.local/share";
    struct Case {
        const char* name;
        const char* output;
        std::string told;
    };
    const Case cases[] = {
        {"a file named as the folder", "{LocalApplicationData}\\fonts\\rebuilt.sf2",
         "Quillon: Error opening output file " + share + "/fonts/rebuilt.sf2: cannot create a temporary file in " +
             share + "/fonts: Not a directory\n"},
        {"a file on the way to it", "{LocalApplicationData}\\fonts\\sf2\\rebuilt.sf2",
         "Quillon: Error opening output file " + share + "/fonts/sf2/rebuilt.sf2: cannot create the folder " + share +
             "/fonts/sf2: Not a directory\n"},
        {"a folder named as the output", "{LocalApplicationData}\\sf2",
         "Quillon: Error opening output file " + share + "/sf2: cannot replace " + share + "/sf2: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("home/.local/share/fonts", "not a folder");
        sfs::create_directories(dir / "home/.local/share/sf2");
        dir.Write("home/.local/share/sf2path.txt", "as it was");
        dir.Write("job.xml", std::string("<job><Input>{AppEXE}\\pkg\\info.dat</Input><Output>") + c.output +
                                 "</Output><Config>{LocalApplicationData}\\sf2path.txt</Config></job>");
        const Result r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.told);
        EXPECT_EQ(dir.Read("home/.local/share/sf2path.txt"), "as it was");
        EXPECT_EQ(dir.Read("home/.local/share/fonts"), "not a folder");
        EXPECT_TRUE(sfs::is_empty(dir / "home/.local/share/sf2"));
    }
}

TEST_F(QuillonProgram, ValuesAreRawTextAndTagsMatchWhole) {
    // A blank inside the tags stays: " out.sf2" is another name.
    dir.Write("job.xml", "<job><Input>pkg/info.dat</Input><Output> out.sf2</Output></job>");
    Result r = Run("job.xml");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.Read("prog/ out.sf2") == Font());
    EXPECT_FALSE(sfs::exists(dir / "prog/out.sf2"));

    // An opening tag with more than the name is not the element: nothing is built.
    dir.Write("job2.xml", "<job><Input kind=\"a\">pkg/info.dat</Input><Output>two.sf2</Output></job>");
    r = Run("job2.xml");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Quillon: the job file " + (dir / "job2.xml") + " names no Input\n");
    EXPECT_FALSE(sfs::exists(dir / "prog/two.sf2"));
}

// A failed build says why, naming each file as it was looked for (from the
// root, "/" only, though the job and the program's texts write "\"), ends with
// status 1 and leaves the former output and the config as they were.
TEST_F(QuillonProgram, AFailedBuildLeavesOutputAndConfigAndSaysWhyOnStandardError) {
    const std::string prog = dir / "prog";
    // The package again, its samples file holding `frames` 16-bit samples.
    const auto withSamples = [this](std::size_t frames) {
        return [this, frames] {
            Package other = pkg;
            other.samplesFile = Wav16(ToneBytes(frames));
            other.WriteTo(dir, "prog/pkg");
        };
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string told;  // all of standard error
    };
    const Case cases[] = {
        {"part2 missing", [this] { sfs::remove(dir / "prog/pkg/part2.bin"); },
         "Quillon: Invalid file:" + prog + "/pkg/part2.bin does not exist\n"},
        {"info file missing", [this] { sfs::remove(dir / "prog/pkg/info.dat"); },
         "GetfileInfo: Input file doesn't exist: " + prog + "/pkg/info.dat\n"},
        // The samples file of another font, or one cut short: the font would
        // have zeros where its source has sound, or lack sound it has.
        {"samples file shorter", withSamples(20000),
         "Quillon: Invalid samples file " + prog +
             "/pkg/samples.wav: it gives 40000 bytes of sample data, but the package needs 60002\n"},
        {"samples file longer", withSamples(40000),
         "Quillon: Invalid samples file " + prog +
             "/pkg/samples.wav: it gives 80000 bytes of sample data, but the package needs 60002\n"},
        {"samples file one sample short", withSamples(30000),
         "Quillon: Invalid samples file " + prog +
             "/pkg/samples.wav: it gives 60000 bytes of sample data, but the package needs 60002\n"},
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
         "Quillon: Invalid samples size in " + prog +
             "/pkg/info.dat: the package's smpl chunk holds 60002 bytes of sample data, not 60004\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pkg.WriteTo(dir, "prog/pkg");
        c.spoil();
        dir.Write("job.xml", "<job><Input>{AppEXE}\\pkg\\info.dat</Input><Output>out.sf2</Output>"
                             "<Config>cfg.txt</Config></job>");
        dir.Write("prog/out.sf2", "the font that works");
        dir.Write("prog/cfg.txt", "as it was");
        Result r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.told);
        EXPECT_EQ(dir.Read("prog/cfg.txt"), "as it was");
        EXPECT_EQ(dir.Read("prog/out.sf2"), "the font that works");
        // Into new folders: the build takes them away again.
        dir.Write("job.xml", "<job><Input>{AppEXE}\\pkg\\info.dat</Input>"
                             "<Output>{LocalApplicationData}\\fonts\\new\\rebuilt.sf2</Output></job>");
        r = Run("job.xml");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.told);
        EXPECT_FALSE(sfs::exists(dir / "home/.local/share/fonts"));
    }
}

TEST_F(QuillonProgram, AJobWithoutItsPartsWritesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        const char* args;
        const char* job;  // nullptr: no job file
        std::string told;
    };
    const Case cases[] = {
        {"missing job file", "nothing.xml", nullptr, (dir / "nothing.xml") + " does not exist"},
        // Where the program is, it is not looked for.
        {"job beside the program only", "job.xml", nullptr, (dir / "job.xml") + " does not exist"},
        {"empty job file", "job.xml", "", (dir / "job.xml") + " is empty"},
        {"empty Input", "job.xml", "<job><Input></Input><Output>out.sf2</Output><Config>cfg.txt</Config></job>",
         (dir / "job.xml") + " names no Input"},
        {"no Output", "job.xml", "<job><Input>pkg/info.dat</Input><Config>cfg.txt</Config></job>",
         (dir / "job.xml") + " names no Output"},
        {"absolute path", nullptr, "<job><Output>out.sf2</Output></job>", (dir / "job.xml") + " names no Input"},
    };
    dir.Write("prog/job.xml", "<job><Input>pkg/info.dat</Input><Output>out.sf2</Output></job>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove(dir / "job.xml");
        if (c.job != nullptr) dir.Write("job.xml", c.job);
        const std::string arg = c.args != nullptr ? c.args : dir / "job.xml";
        const auto before = std::distance(sfs::directory_iterator(dir / "prog"), sfs::directory_iterator());
        const Result r = Run("'" + arg + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Quillon: the job file " + c.told + "\n");
        EXPECT_EQ(std::distance(sfs::directory_iterator(dir / "prog"), sfs::directory_iterator()), before);
        EXPECT_FALSE(sfs::exists(dir / "prog/cfg.txt"));
        EXPECT_FALSE(sfs::exists(dir / "prog/out.sf2"));
        // With a display the same, and no box waits.
        const Result shown = RunWithDisplay(arg);
        EXPECT_EQ(shown.status, 1);
        EXPECT_NE(shown.err.find("Quillon: the job file " + c.told + "\n"), std::string::npos) << shown.err;
    }
}

// With a display, a failed build shows its message in a box that waits for
// the user; standard error has it already.
TEST_F(QuillonProgram, WithADisplayAFailedBuildsMessageReachesStandardErrorToo) {
    sfs::remove(dir / "prog/pkg/part2.bin");
    dir.Write("job.xml", "<job><Input>pkg/info.dat</Input><Output>out.sf2</Output></job>");
    const std::string told = "Quillon: Invalid file:" + (dir / "prog/pkg/part2.bin") + " does not exist\n";
    const Result r = RunWithDisplay("job.xml", told);
    EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
    EXPECT_FALSE(sfs::exists(dir / "prog/out.sf2"));
}

}  // namespace
}  // namespace mvr::test
