// Quillon's build over a decoder double: the info file, the output's bytes, the
// zero list, and what a failed build leaves.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "tools/quillon/QuillonBuild.h"
#include "tools/quillon/QuillonTestSupport.h"

namespace mvr::test {
namespace {

namespace sfs = std::filesystem;
using quillon::QuillonBuild;

// ---- The info file ---------------------------------------------------------------

struct InfoCase {
    const char* name;
    const char* text;  // nullptr: no info file
    bool ok;
    // The one message, with title "GetfileInfo" and the error icon ("<info>" for
    // the info file's path); nullptr: none.
    const char* message;
    const char* part1 = "pkg/part1.bin";
    double size = 0;
};

TEST(QuillonPackageInfo, ReadsTheInfoFileAsTheTableSays) {
    const InfoCase cases[] = {
        {"capitals and blanks", "  PART1 : part1.bin \nPart2:part2.bin\nSAMPLES  :  s.wav\nSamples Size : 1000\n", true,
         nullptr, "pkg/part1.bin", 1000},
        {"a second colon", "part1: c:\\part1.bin\npart2: b\nsamples: s\nsamples size: 1000\n", false,
         "Invalid file: <info> names no part1"},
        {"a key twice", "part1: a\npart1: part1.bin\npart2: b\nsamples: s\nsamples size: 500\nsamples size: 700\n",
         true, nullptr, "pkg/part1.bin", 700},
        {"unknown keys", "colour: red\npart1: part1.bin\nno colon here\npart2: b\nsamples: s\nsamples size: 100\n", true,
         nullptr, "pkg/part1.bin", 100},
        {"no info file", nullptr, false, "Input file doesn't exist: <info>"},
        {"size 99", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: 99\n", false,
         "Invalid file: <info> gives no samples size of 100 or more"},
        {"size 100", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: 100\n", true, nullptr, "pkg/part1.bin", 100},
        {"size 99.5", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: 99.5\n", true, nullptr, "pkg/part1.bin",
         100},
        {"size abc", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: abc\n", false,
         "Invalid file: <info> gives no samples size of 100 or more"},
        {"size 4294967294", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: 4294967294\n", true, nullptr,
         "pkg/part1.bin", 4294967294.0},
        {"size 4294967295", "part1: part1.bin\npart2: b\nsamples: s\nsamples size: 4294967295\n", false,
         "Invalid file: <info> gives a samples size above 4294967294"},
        {"no samples", "part1: part1.bin\npart2: b\nsamples size: 1000\n", false, "Invalid file: <info> names no samples"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingUi ui;
        const std::string infoPath = dir / "pkg/info.dat";
        if (c.text != nullptr) dir.Write("pkg/info.dat", c.text);
        QuillonBuild build;
        EXPECT_EQ(build.ReadPackageInfo(infoPath, quillon::BaseFolderOf(infoPath)), c.ok);
        if (c.message == nullptr) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(build.Info.part1, dir / c.part1);
            EXPECT_EQ(build.Info.samplesSize, c.size);
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            std::string message = c.message;
            message.replace(message.find("<info>"), 6, infoPath);
            EXPECT_EQ(ui.messages[0].text, message);
            EXPECT_EQ(ui.messages[0].title, "GetfileInfo");
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
            EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
        }
    }
}

TEST(QuillonPackageInfo, AnInfoFileThatCannotBeReadSaysSo) {
    TempDir dir;
    RecordingUi ui;
    sfs::create_directories(dir / "pkg/info.dat");  // there, but no file to read
    QuillonBuild build;
    EXPECT_FALSE(build.ReadPackageInfo(dir / "pkg/info.dat", dir / "pkg/"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error reading from file " + (dir / "pkg/info.dat") + ": Is a directory"});
}

TEST(QuillonPackageInfo, TheBaseFolderEndsAtEitherSeparator) {
    EXPECT_EQ(quillon::BaseFolderOf("pkg/info.dat"), "pkg/");
    EXPECT_EQ(quillon::BaseFolderOf("pkg\\info.dat"), "pkg\\");
    EXPECT_EQ(quillon::BaseFolderOf("a\\b/info.dat"), "a\\b/");
    EXPECT_EQ(quillon::BaseFolderOf("info.dat"), fs::ProgramFolder() + "\\");

    // The window's own default works as written; the files are named with "/".
    TempDir dir;
    RecordingUi ui;
    Package pkg;
    pkg.extraInfo = "zerolist: sub\\zero.txt\r\n";
    pkg.WriteTo(dir, "output");
    QuillonBuild build;
    EXPECT_TRUE(build.ReadPackageInfo(dir / "output\\info.dat", dir.Path() + "/output\\"));
    EXPECT_EQ(build.Info.part1, dir.Path() + "/output/part1.bin");
    EXPECT_EQ(build.Info.zerolist, dir.Path() + "/output/sub/zero.txt");
    EXPECT_TRUE(ui.messages.empty());

    // A missing info file is named as it was looked for: from the root, "/" only.
    const std::string missing = "no such folder\\info.dat";
    EXPECT_FALSE(build.ReadPackageInfo(missing, quillon::BaseFolderOf(missing)));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Input file doesn't exist: " +
                                                   fs::FromPath(sfs::current_path()) + "/no such folder/info.dat"});
}

// ---- The output ------------------------------------------------------------------

// A build of `pkg` whose decoder yields `decoded`; the output is "out.sf2".
struct BuildRun {
    TempDir dir;
    RecordingUi ui;
    QuillonBuild build;
    std::shared_ptr<FakeDecoder::Record> record = std::make_shared<FakeDecoder::Record>();
    std::string decoded;
    quillon::SampleDecoder::OpenResult open = quillon::SampleDecoder::OpenResult::Ok;
    std::uint64_t slack = 0;  // the decoder's LengthSlack

    explicit BuildRun(const Package& pkg, std::string decodedBytes) : decoded(std::move(decodedBytes)) {
        build.InfoPath = pkg.WriteTo(dir);
        build.OutputPath = dir / "out.sf2";
        build.MakeDecoder = [this] {
            auto d = std::make_unique<FakeDecoder>(decoded, record, open);
            d->slack = slack;
            return d;
        };
    }
    bool Build() { return build.BuildSoundFont(); }
    std::string Output() const { return dir.Read("out.sf2"); }
    // Files in the output's folder besides the package's.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : sfs::directory_iterator(dir.Path()))
            if (e.path().filename() != "pkg" && e.path().filename() != "out.sf2") names.push_back(e.path().filename());
        return names;
    }
};

TEST(QuillonOutput, IsPartOneThenExactlySPrimeBytesThenPartTwo) {
    struct Case {
        const char* name;
        const char* size;
        std::size_t decoded;
        std::size_t kept;  // S'
        std::uint64_t slack = 0;
    };
    const Case cases[] = {
        {"exact", "25000", 25000, 25000},
        // The samples file holds whole 16-bit samples: the padding byte too.
        {"odd size rounds up to even", "1001", 1002, 1002},
        {"the smallest", "100", 100, 100},
        // A stream whose codec keeps whole frames: cut, or filled up with zeros.
        {"framed, longer by its slack", "25000", 33192, 25000, 8192},
        {"framed, shorter by its slack", "25000", 16808, 25000, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg;
        pkg.size = c.size;
        BuildRun run(pkg, Pattern(c.decoded));
        run.slack = c.slack;
        ASSERT_TRUE(run.Build());
        std::string samples = Pattern(std::min(c.decoded, c.kept));
        samples.resize(c.kept, '\0');
        EXPECT_EQ(run.Output(), pkg.Part1() + samples + pkg.Part2());
        EXPECT_TRUE(run.ui.messages.empty());
        EXPECT_TRUE(run.Leftovers().empty());
        EXPECT_EQ(run.record->opened, 1);
        EXPECT_EQ(run.record->closed, 1);
        EXPECT_EQ(run.record->openedPath, run.dir / "pkg/samples.wav");
    }
}

TEST(QuillonOutput, ReadsTheStreamToItsEnd) {
    // S = 25000: blocks at 0, 10000 and 20000; the third comes back short and
    // ends the reading.
    Package pkg;
    pkg.size = "25000";
    BuildRun run(pkg, Pattern(25000));
    std::vector<std::string> progress;
    run.build.ShowProgress = [&](const std::string& text) { progress.push_back(text); };
    ASSERT_TRUE(run.Build());
    EXPECT_EQ(progress, (std::vector<std::string>{"Extracting sample data: 10000", "Extracting sample data: 20000",
                                                  "Extracting sample data: 30000"}));
    // A longer stream is read to its end, so that its length can be told.
    BuildRun longRun(pkg, Pattern(100000));
    progress.clear();
    longRun.build.ShowProgress = [&](const std::string& text) { progress.push_back(text); };
    EXPECT_FALSE(longRun.Build());
    EXPECT_EQ(longRun.record->asked, 1040000u);
    ASSERT_EQ(progress.size(), 11u);
    EXPECT_EQ(progress.back(), "Extracting sample data: 110000");
    EXPECT_EQ(longRun.ui.Texts(), std::vector<std::string>{"Invalid samples file " + (longRun.dir / "pkg/samples.wav") +
                                                           ": it gives 100000 bytes of sample data, but the package "
                                                           "needs 25000"});

    // A large font is read in as many blocks at once as the write buffer holds,
    // with the progress after each block all the same.
    Package large;
    large.size = "2500000";
    BuildRun largeRun(large, Pattern(2500000));
    std::size_t steps = 0;
    std::string last;
    largeRun.build.ShowProgress = [&](const std::string& text) {
        ++steps;
        last = text;
    };
    ASSERT_TRUE(largeRun.Build());
    EXPECT_EQ(steps, 251u);
    EXPECT_EQ(last, "Extracting sample data: 2510000");
    EXPECT_EQ(largeRun.record->reads, 3);
    EXPECT_TRUE(largeRun.Output() == large.Part1() + Pattern(2500000) + large.Part2());
}

TEST(QuillonOutput, TheZeroListClearsItsRangesInsideTheData) {
    struct Case {
        const char* name;
        const char* list;
        std::vector<std::pair<std::size_t, std::size_t>> cleared;  // [from, to) of the S' bytes
        std::size_t size = 1000;
    };
    const Case cases[] = {
        {"first four bytes", "0;4", {{0, 4}}},
        {"no semicolon, or two", "0 4\n10;4;2\n", {}},
        {"partly outside", "990;100\n-5;10", {{990, 1000}, {0, 5}}},
        {"lengths of 0 and -3", "10;0\n20;-3", {}},
        {"huge and tiny", "1e30;5\n-1e30;5\n5;1e30\n5;-1e30\n-1e30;1e30", {{5, 1000}}},
        {"rounded to whole numbers", "10.5;2.5\n 300 ; 7 \r\n", {{10, 12}, {300, 307}}},
        {"over a block edge", "9998;4", {{9998, 10002}}, 10002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg;
        pkg.zerolist = c.list;
        pkg.size = std::to_string(c.size);
        BuildRun run(pkg, Pattern(c.size));
        ASSERT_TRUE(run.Build());
        std::string samples = Pattern(c.size);
        for (auto [from, to] : c.cleared)
            std::fill(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to), '\0');
        EXPECT_EQ(run.Output(), pkg.Part1() + samples + pkg.Part2());
    }
}

TEST(QuillonOutput, UntickedZeroListOrABuildWithoutOneClearsNothing) {
    Package pkg;
    pkg.zerolist = "0;500";
    BuildRun run(pkg, Pattern(1000));
    run.build.UseZeroList = false;
    ASSERT_TRUE(run.Build());
    EXPECT_EQ(run.Output(), pkg.Part1() + Pattern(1000) + pkg.Part2());

    // The same build object: the first build clears, a second without a list does not.
    run.build.UseZeroList = true;
    ASSERT_TRUE(run.Build());
    EXPECT_EQ(run.Output().substr(pkg.Part1().size(), 500), std::string(500, '\0'));
    Package plain;
    plain.WriteTo(run.dir);  // the same info file, now naming no zero list
    ASSERT_TRUE(run.Build());
    EXPECT_EQ(run.Output(), plain.Part1() + Pattern(1000) + plain.Part2());
}

// A spoiler that writes the package again with another samples size.
std::function<void(BuildRun&, Package&)> WithSize(std::string size) {
    return [size](BuildRun& r, Package& p) {
        p.part1 = p.Part1();
        p.part2 = p.Part2();
        p.size = size;
        p.WriteTo(r.dir);
    };
}

// A spoiler: the decoder gives `n` bytes and may be `slack` bytes off.
std::function<void(BuildRun&, Package&)> Decoding(std::size_t n, std::uint64_t slack = 0) {
    return [n, slack](BuildRun& r, Package&) {
        r.decoded = Pattern(n);
        r.slack = slack;
    };
}

// A spoiler that writes the package again with its SoundFont frame changed.
std::function<void(BuildRun&, Package&)> WithParts(std::function<void(FontFrame&)> change) {
    return [change](BuildRun& r, Package& p) {
        FontFrame f{p.Part1(), p.Part2()};
        change(f);
        p.part1 = f.part1;
        p.part2 = f.part2;
        p.WriteTo(r.dir);
    };
}

// The refusal of a samples file that gives `bytes` where the package needs 1000.
std::string SamplesGive(int bytes) {
    return "Invalid samples file <dir>/pkg/samples.wav: it gives " + std::to_string(bytes) +
           " bytes of sample data, but the package needs 1000";
}

// Every failure once the output is reached: the former output stays byte for
// byte, no temporary file or folder made for it stays, and the message is the
// one given, naming the file ("<dir>" stands for the package's folder).
TEST(QuillonOutput, AFailedBuildLeavesTheFormerOutput) {
    struct Case {
        const char* name;
        std::function<void(BuildRun&, Package&)> spoil;
        std::string message;  // "<dir>", "<info>" and "<out>" stand for the paths
        ui::Icon icon = ui::Icon::None;
        std::string title = "Quillon";
    };
    const Case cases[] = {
        {"missing part1", [](BuildRun& r, Package&) { sfs::remove(r.dir / "pkg/part1.bin"); },
         "Invalid file:<dir>/pkg/part1.bin does not exist"},
        {"empty part2", [](BuildRun& r, Package&) { r.dir.Write("pkg/part2.bin", ""); },
         "Invalid file:<dir>/pkg/part2.bin is empty"},
        {"part2 a folder",
         [](BuildRun& r, Package&) {
             sfs::remove(r.dir / "pkg/part2.bin");
             sfs::create_directory(r.dir / "pkg/part2.bin");
         },
         "Invalid file:<dir>/pkg/part2.bin cannot be read: Is a directory"},
        {"missing samples file", [](BuildRun& r, Package&) { sfs::remove(r.dir / "pkg/samples.wav"); },
         "Invalid file:<dir>/pkg/samples.wav does not exist"},
        {"bad samples file", [](BuildRun& r, Package&) { r.open = quillon::SampleDecoder::OpenResult::BadFormat; },
         "Invalid samples file format: <dir>/pkg/samples.wav"},
        {"no decoder", [](BuildRun& r, Package&) { r.open = quillon::SampleDecoder::OpenResult::InitFailed; },
         "Error initializing bass"},
        {"unreadable zero list",
         [](BuildRun& r, Package& p) {
             p.zerolist = "0;4";
             p.WriteTo(r.dir);
             sfs::remove(r.dir / "pkg/zero.txt");
         },
         "Error reading from file <dir>/pkg/zero.txt: No such file or directory", ui::Icon::Error, "GetfileInfo"},
        // The output's folders are made, up to a file that stands in the way.
        {"a file where the output's folder would be",
         [](BuildRun& r, Package&) { r.build.OutputPath = r.dir / "pkg\\part1.bin\\fonts\\out.sf2"; },
         "Error opening output file <dir>/pkg/part1.bin/fonts/out.sf2: cannot create the folder "
         "<dir>/pkg/part1.bin/fonts: Not a directory"},
        {"a folder where the output would be",
         [](BuildRun& r, Package&) { r.build.OutputPath = r.dir / "pkg"; },
         "Error opening output file <dir>/pkg: cannot replace <dir>/pkg: Is a directory"},
        // A samples file that decodes to other than S' bytes.
        {"a short samples file", Decoding(998), SamplesGive(998), ui::Icon::Error},
        {"an empty samples stream", Decoding(0), SamplesGive(0), ui::Icon::Error},
        {"a long samples file", Decoding(45000), SamplesGive(45000), ui::Icon::Error},
        {"one byte more", Decoding(1001), SamplesGive(1001), ui::Icon::Error},
        {"framed, shorter than its slack allows", Decoding(598, 400),
         SamplesGive(598) + "; its codec's framing may make it 400 bytes off, no more",
         ui::Icon::Error},
        {"framed, longer than its slack allows", Decoding(1402, 400),
         SamplesGive(1402) + "; its codec's framing may make it 400 bytes off, no more",
         ui::Icon::Error},
        // An odd samples size takes the padding byte from the samples file too.
        {"an odd samples size and as many bytes",
         [](BuildRun& r, Package& p) {
             WithSize("999")(r, p);
             r.decoded = Pattern(999);
         },
         SamplesGive(999) + " (its samples size 999 rounded up to even)",
         ui::Icon::Error},
        // A samples size other than the one the parts' own headers ask for.
        {"samples size above the smpl chunk's", WithSize("1200"),
         "Invalid samples size in <info>: the package's smpl chunk holds 1000 bytes of sample data, not 1200",
         ui::Icon::Error},
        {"samples size below it", WithSize("997"),
         "Invalid samples size in <info>: the package's smpl chunk holds 1000 bytes of sample data, not 998",
         ui::Icon::Error},
        {"the largest samples size over a small samples file",
         [](BuildRun& r, Package& p) {
             p.part1 = SoundFontFrame(8820).part1;
             p.part2 = SoundFontFrame(8820).part2;
             p.size = "4294967294";
             p.WriteTo(r.dir);
             r.decoded = Pattern(8820);
         },
         "Invalid samples size in <info>: the font would be 4294967408 bytes, more than a RIFF file can be "
         "(4294967303)",
         ui::Icon::Error},
        {"a RIFF size that leaves out the sample data",
         WithParts([](FontFrame& f) { f.part1[4] = static_cast<char>(f.part1[4] - 2); }),
         "Invalid samples size in <info>: the package's RIFF chunk makes the font 1112 bytes, not 1114",
         ui::Icon::Error},
        // Parts whose sizes only the written font shows wrong.
        {"a LIST size in part1 two bytes long",
         WithParts([](FontFrame& f) { f.part1[f.part1.size() - 16] = static_cast<char>(f.part1[f.part1.size() - 16] + 2); }),
         "The rebuilt SoundFont is damaged, so <out> was left as it was: the LIST sdta chunk ends inside the header "
         "of a chunk of its own",
         ui::Icon::Error},
        {"a LIST size in part2 two bytes long", WithParts([](FontFrame& f) { f.part2[4] = static_cast<char>(f.part2[4] + 2); }),
         "The rebuilt SoundFont is damaged, so <out> was left as it was: the LIST chunk's size (52 bytes) runs past the "
         "end of RIFF sfbk",
         ui::Icon::Error},
        {"a part1 that is no RIFF file", WithParts([](FontFrame& f) { f.part1 = "PART-ONE"; }),
         "The rebuilt SoundFont is damaged, so <out> was left as it was: the font does not begin with a RIFF chunk",
         ui::Icon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg;
        BuildRun run(pkg, Pattern(1000));
        const std::string former = "a working font, byte for byte";
        run.dir.Write("out.sf2", former);
        c.spoil(run, pkg);
        EXPECT_FALSE(run.Build());
        EXPECT_EQ(run.Output(), former);
        EXPECT_TRUE(run.Leftovers().empty());
        EXPECT_FALSE(sfs::exists(run.dir / "pkg/part1.bin/fonts"));
        EXPECT_EQ(run.build.WrittenPath, "");
        std::string message = c.message;
        for (auto at = message.find("<dir>"); at != std::string::npos; at = message.find("<dir>"))
            message.replace(at, 5, run.dir.Path());
        if (const auto at = message.find("<info>"); at != std::string::npos) message.replace(at, 6, run.build.InfoPath);
        if (const auto at = message.find("<out>"); at != std::string::npos) message.replace(at, 5, run.build.OutputPath);
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_EQ(run.ui.messages[0].text, message);
        EXPECT_EQ(run.ui.messages[0].icon, c.icon);
        EXPECT_EQ(run.ui.messages[0].title, c.title);
        EXPECT_EQ(run.record->opened, run.record->closed);
        // A samples size that does not fit is refused before anything is decoded.
        if (message.rfind("Invalid samples size", 0) == 0) EXPECT_EQ(run.record->opened, 0);
    }
}

// The output's missing folders are made, as a user naming a new place expects;
// a failed build takes away again the ones it made, never one that was there.
TEST(QuillonOutput, TheOutputsMissingFoldersAreMadeAndAFailedBuildTakesThemAway) {
    Package pkg;
    BuildRun run(pkg, Pattern(1000));
    run.build.OutputPath = run.dir.Path() + "\\fonts\\new\\out.sf2";
    ASSERT_TRUE(run.Build()) << testing::PrintToString(run.ui.Texts());
    EXPECT_TRUE(run.dir.Read("fonts/new/out.sf2") == pkg.Part1() + Pattern(1000) + pkg.Part2());
    EXPECT_EQ(run.build.WrittenPath, run.dir / "fonts/new/out.sf2");

    run.decoded = Pattern(900);
    run.build.OutputPath = run.dir / "fonts/other/deeper/out.sf2";
    EXPECT_FALSE(run.Build());
    EXPECT_FALSE(sfs::exists(run.dir / "fonts/other"));
    EXPECT_TRUE(sfs::exists(run.dir / "fonts/new/out.sf2"));
    EXPECT_EQ(run.build.WrittenPath, "");
}

TEST(QuillonOutput, ABuildRunningStartsNoSecond) {
    Package pkg;
    pkg.size = "30000";
    BuildRun run(pkg, Pattern(30000));
    bool inner = true;
    std::vector<bool> enabled;
    run.build.SetPathsEnabled = [&](bool on) { enabled.push_back(on); };
    run.build.MakeDecoder = [&] {
        auto d = std::make_unique<FakeDecoder>(run.decoded, run.record);
        d->onRead = [&](int n) {
            if (n == 1) inner = run.build.BuildSoundFont();
        };
        return d;
    };
    ASSERT_TRUE(run.Build());
    EXPECT_FALSE(inner);
    EXPECT_EQ(run.record->opened, 1);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace mvr::test
