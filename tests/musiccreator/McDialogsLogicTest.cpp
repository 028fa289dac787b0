// What the Music Creator window's dialogs, drum pattern browser and help pane
// decide, without their windows: the help index and page names, the grouping
// of drum pattern file names, the listening tempo, the chords of a key, the
// listening chord with its 2000 ms silencing on a fake clock, and one bar of a
// drum pattern heard on channel slot 102.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingBridge.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "output/GCM_Midi.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/window/ChordDialogLogic.h"
#include "musiccreator/window/DrumPatternBrowserLogic.h"
#include "musiccreator/window/MCHelpIndex.h"
#include "support/TempDir.h"

namespace mvr::test::mc_dlg {
namespace {

using Strings = std::vector<std::string>;

// --- Help index ---------------------------------------------------------------

TEST(McHelpIndex, KeepsOnlyWellFormedTopicsInFileOrder) {
    // Of these eight lines, the four with exactly one ";" become topics. An empty title or file
    // name is kept as an empty string, so Titles and HelpFiles stay parallel. Both CR LF and LF
    // end a line.
    const HelpIndex index = ParseHelpIndex(
        "  Introduction ; intro.html  \r\n"
        "\r\n"
        "no separator here\r\n"
        "two;separators;here.html\n"
        "   \n"
        "The basics;basics.html\n"
        ";empty-title.html\n"
        "Bars;\n");
    EXPECT_FALSE(index.Failed);
    EXPECT_EQ(index.Titles, (Strings{"Introduction", "The basics", "", "Bars"}));
    EXPECT_EQ(index.HelpFiles, (Strings{"intro.html", "basics.html", "empty-title.html", ""}));
}

TEST(McHelpIndex, AThirtySecondTopicFailsAndKeepsTheFirstThirtyOne) {
    std::string text;
    // Topics are numbered from 0, so the 32nd and last line is "Topic 31" and the last one kept is
    // page30.html.
    for (int i = 0; i < 32; ++i) text += "Topic " + std::to_string(i) + ";page" + std::to_string(i) + ".html\n";
    HelpIndex index = ParseHelpIndex(text);
    EXPECT_TRUE(index.Failed);
    ASSERT_EQ(index.HelpFiles.size(), 31u);
    EXPECT_EQ(index.HelpFiles.back(), "page30.html");
    // Exactly 31 fit; a missing file fails with nothing read.
    text.erase(text.rfind("Topic 31"));
    // Cutting from "Topic 31" to the end leaves topics 0 to 30, exactly the limit.
    EXPECT_FALSE(ParseHelpIndex(text).Failed);
    TempDir dir;
    // Nothing has been written to the folder yet. The same variable takes the result, so the
    // titles of the previous parse must be gone too.
    index = ReadHelpIndex(dir / "help/mc/index.txt");
    EXPECT_TRUE(index.Failed);
    EXPECT_TRUE(index.Titles.empty());
    // Found without regard to case, its text Windows-1252.
    dir.Write("help/mc/INDEX.TXT", "Caf\xE9;cafe.html\n");
    index = ReadHelpIndex(dir / "help/mc/index.txt");
    EXPECT_FALSE(index.Failed);
    // The single byte E9 of the file comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(index.Titles, Strings{"Caf\xC3\xA9"});
}

TEST(McHelpIndex, PageNamesOfAddressesAndTheirTopics) {
    struct Case {
        const char* address;
        const char* name;
    } cases[] = {
        {"file:///opt/melvora/help/mc/Basics.html", "Basics.html"},
        {"C:\\Program Files\\Melvora\\help\\mc\\Basics.html", "Basics.html"},
        {"mixed/dir\\basics.html", "basics.html"},
        {"basics.html", "basics.html"},
        {"folder/", ""},
        {"", ""},
    };
    // The name is what follows the last slash or backslash, whichever comes later, so an address
    // ending in a separator has an empty name.
    for (const Case& c : cases) EXPECT_EQ(Help_FileNameOfURL(c.address), c.name) << c.address;
    const Strings files{"intro.html", "BASICS.html", "basics.html"};
    // Names compare without regard to case and the first match wins: entries 1 and 2 both fit, and
    // the answer is 1.
    EXPECT_EQ(HelpTopicOfAddress(files, "file:///x/help/mc/basics.HTML"), 1);
    EXPECT_EQ(HelpTopicOfAddress(files, "C:\\x\\help\\mc\\Intro.html"), 0);
    EXPECT_EQ(HelpTopicOfAddress(files, "file:///x/help/mc/drums.html"), -1);
    EXPECT_EQ(HelpTopicOfAddress({}, "intro.html"), -1);
}

// --- Drum pattern names --------------------------------------------------------

struct Grouping {
    Strings files;
    // Row 0 is the "--" row for files without a group, and it is there even when there are no
    // files.
    Strings groupRows;
    std::vector<Strings> patternRows;  // per group row
};

TEST(McDrumPatternNames, GroupsAndNamesOfFileNames) {
    const Grouping cases[] = {
        {{"Latin - Bossa", "Rock - Beat 1", "rock-beat 2", "Shuffle"},
         {"--", "Latin", "Rock"},
         {{"Shuffle"}, {"Bossa"}, {"Beat 1", "Beat 2"}}},
        // The name ends at the second "-"; an empty group text is no group.
        {{"Rock - Fill - Long", "-Intro", "   - Outro", "FUNK KIT-slow groove"},
         {"--", "Rock", "Funk Kit"},
         {{"Intro", "Outro"}, {"Fill"}, {"Slow Groove"}}},
        {{}, {"--"}, {{}}},
    };
    for (const Grouping& c : cases) {
        DrumPatternNames names;
        names.FillPatternList(c.files);
        // Groups come in the order in which they first appear, not sorted: "Rock" stays before
        // "Funk Kit". "rock-beat 2" joins "Rock" because case is ignored, and the rows are shown
        // with capitalised words.
        EXPECT_EQ(names.GroupRows(), c.groupRows);
        // The "--" row is not counted, so an empty list gives GroupCount 0 and LastPatternI -1.
        EXPECT_EQ(names.GroupCount, static_cast<std::int32_t>(c.groupRows.size()) - 1);
        EXPECT_EQ(names.LastPatternI(), static_cast<std::int32_t>(c.files.size()) - 1);
        for (std::size_t g = 0; g < c.patternRows.size(); ++g)
            EXPECT_EQ(names.PatternRows(static_cast<std::int32_t>(g)), c.patternRows[g]) << g;
    }
    // The answer is the whole file name of the row's entry.
    DrumPatternNames names;
    names.FillPatternList({"Shuffle", "Rock - Fill - Long", "rock-beat 2"});
    // RowMap turns a row within a group into an index of PatternList. Group 1 holds entries 1 and
    // 2 here, while "Shuffle", entry 0, belongs to group 0.
    EXPECT_EQ(names.RowMap(1), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(names.PatternList[1].FileName, "Rock - Fill - Long");
    // The stored names are lower case, with an empty one in slot 0 so that a group's index is also
    // its position here. GroupRows does the capitalising.
    EXPECT_EQ(names.GroupNames, (Strings{"", "rock"}));
}

TEST(McDrumPatternNames, MoreThan255GroupsStayApart) {
    Strings files;
    for (int g = 0; g < 300; ++g) files.push_back("g" + std::to_string(g) + " - p");
    DrumPatternNames names;
    names.FillPatternList(files);
    EXPECT_EQ(names.GroupCount, 300);
    // Group numbers start at 1, so file 299 is in group 300. In a single byte 300 would wrap to
    // 300 - 256 = 44 and its file would turn up in group 44, which must hold file 43 alone.
    EXPECT_EQ(names.PatternList[299].GroupIndex, 300);
    EXPECT_EQ(names.RowMap(300), std::vector<std::int32_t>{299});
    EXPECT_EQ(names.RowMap(44), std::vector<std::int32_t>{43});
}

TEST(McDrumPatternNames, ListsOnlyTheDrumsFolderFilesSortedWithoutCase) {
    TempDir dir;
    // The paths are shared by the whole program, so the test clears them before it starts and
    // again when it ends.
    AppPaths().Clear();
    EXPECT_TRUE(DrumPatternFileNames().empty()) << "no patterns folder named";
    // The path is set before the folder exists, which separates a missing Drums folder from a
    // missing patterns setting.
    AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
    EXPECT_TRUE(DrumPatternFileNames().empty()) << "no Drums folder";
    dir.Write("prog/patterns/DRUMS/rock - b", "x");
    dir.Write("prog/patterns/DRUMS/Latin - a", "x");
    dir.Write("prog/patterns/DRUMS/Rock - A", "x");
    // Neither the subfolder nor the file inside it may appear in the list.
    dir.Write("prog/patterns/DRUMS/sub folder/inside", "x");
    EXPECT_EQ(DrumPatternFileNames(), (Strings{"Latin - a", "Rock - A", "rock - b"}));
    AppPaths().Clear();
}

// The box's tempo moved by the step, or the tempo listened to (120 here) when the box holds none.
TEST(McDrumPatternNames, ListeningTempoFromTheBox) {
    struct Case {
        const char* text;
        std::int32_t delta;
        std::int32_t bpm;
    } cases[] = {
        {"248", 5, 250}, {"120", -5, 115}, {"32", -5, 30}, {"90", 0, 90},
        {"", 5, 125},    {"300", 0, 120},  {"10", 0, 120},
    };
    // A stepped tempo is held within 30 to 250: 248 + 5 gives 250 and 32 - 5 gives 30. Typed
    // values outside that range, such as 300 or 10, count as no tempo and give 120.
    for (const Case& c : cases) EXPECT_EQ(PreviewBPMFromText(c.text, 120, c.delta), c.bpm) << c.text << " " << c.delta;
}

// --- Chords ------------------------------------------------------------------------

class McChordLogic : public ::testing::Test {
protected:
    void SetUp() override {
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
    }
    // One test switches the notation to flats, and the setting is global, so it is put back for
    // whatever runs next.
    void TearDown() override { Global_Notation = 0; }
};

TEST_F(McChordLogic, TheDefaultChordsOfAKey) {
    struct Case {
        std::int32_t key, mode;
        Strings captions;
    } cases[] = {
        {0, 0, {"C", "Dm", "Em", "F", "G", "Am", "Bm"}},
        {9, 1, {"Am", "Bm", "C", "Dm", "Em", "F", "G"}},
        {7, 0, {"G", "Am", "Bm", "C", "D", "Em", "F#m"}},
    };
    for (const Case& c : cases) {
        Strings captions;
        // Type 0 adds nothing to the root's name and type 1 adds "m". The seventh chord of a major
        // key is expected as minor, so C major ends in Bm.
        for (const InKeyChord& k : LoadChords(c.key, c.mode)) captions.push_back(ChordCaption(k.Root, k.Type));
        EXPECT_EQ(captions, c.captions) << c.key << "/" << c.mode;
    }
    Global_Notation = 1;
    EXPECT_EQ(ChordCaption(10, 1), "Bbm");
    EXPECT_EQ(ChordTypeNames().size(), 12u);
}

TEST_F(McChordLogic, TheListeningChordsNotes) {
    struct Case {
        std::int32_t root, type;
        std::vector<int> notes;
    } cases[] = {
        {-1, -1, {48, 52, 55}},  // nothing chosen: C major
        {4, 1, {52, 55, 59}},
        {11, 3, {59, 63, 66, 69}},
        {2, 10, {50, 52, 54, 57, 60}},  // ninth: the table's digits in their order
    };
    for (const Case& c : cases) {
        // The notes are 48 plus the root plus the chord's intervals: root 4 with type 1 gives 52,
        // 52 + 3 and 52 + 7.
        const QChordData q = BuildPreviewChord(c.root, c.type);
        std::vector<int> notes(q.Notes.begin(), q.Notes.begin() + q.Count);
        EXPECT_EQ(notes, c.notes) << c.root << "/" << c.type;
        EXPECT_EQ(q.Octave, 3);
        EXPECT_EQ(q.StepTime, -1);
        EXPECT_EQ(q.StepCount, 0);
    }
}

TEST_F(McChordLogic, ListeningSilencesTwoSecondsAfterTheLastStart) {
    std::int64_t now = 1000;
    Strings sent;
    // The clock is captured by reference, so assigning to now moves the time the object sees.
    ChordListening l([&] { return now; },
                     [&](bool on, std::int32_t out, std::int32_t note, std::int32_t vel) {
                         sent.push_back((on ? "on " : "off ") + std::to_string(out) + " " + std::to_string(note) +
                                        " " + std::to_string(vel));
                     },
                     [&](std::int32_t out) { sent.push_back("silence " + std::to_string(out)); });
    EXPECT_FALSE(l.TimerTick());
    l.Play(0, -1, -1);
    // The output is silenced before the new notes go out, so a chord still sounding there does not
    // mix with the next one.
    EXPECT_EQ(sent, (Strings{"silence 0", "on 0 48 100", "on 0 52 100", "on 0 55 100"}));
    sent.clear();
    now = 2999;
    EXPECT_TRUE(l.TimerTick());
    // The start at 1000 ends at 3000, which leaves 1 ms at 2999.
    EXPECT_EQ(l.MsLeft(), 1);
    // A second start restarts the count.
    now = 2500;
    // The end moves to 2500 + 2000 = 4500. The tick at 4499 must therefore send nothing, and the
    // one at 4500 silences output 3, the one started last.
    l.Play(3, 4, 1);
    EXPECT_EQ(sent, (Strings{"silence 3", "on 3 52 100", "on 3 55 100", "on 3 59 100"}));
    sent.clear();
    now = 4499;
    EXPECT_TRUE(l.TimerTick());
    EXPECT_TRUE(sent.empty());
    now = 4500;
    EXPECT_FALSE(l.TimerTick());
    EXPECT_EQ(sent, Strings{"silence 3"});
    EXPECT_FALSE(l.Listening());
    l.Stop();
    EXPECT_EQ(sent.size(), 1u) << "a stop after the end silences nothing more";
}

// --- One bar of a pattern --------------------------------------------------------

class McDrumListening : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
        ResetGlobalChannels();
        InitOutputChannels();
        Init_CymbalNotes();
        SongBPM = 120;
        DrumPattern p;
        p.RowNotes = {36, 38, 49, 51, 42, 45};
        // Four beats of 76 units, so the hits at 76 and 152 fall on beats 1 and 2.
        p.PatternLength = 304;
        p.OptionalTitles = {"Crash", "", "Fill", "", ""};
        // Kick on beat 0, snare on beat 2, an optional crash on beat 1.
        p.Hits = {{0, 0, 1, 100}, {76, 1, 3, 100}, {152, 0, 2, 100}};
        // The folder has to exist before the pattern file is written into it.
        std::filesystem::create_directories(dir / "prog/patterns/Drums");
        ASSERT_TRUE(WriteDrumPatternFile(dir / "prog/patterns/Drums/Rock - Beat", p));
    }
    void TearDown() override {
        AppPaths().Clear();
        ResetGlobalChannels();
    }
    // "on n" per note-on sent to slot 102 since the last call.
    Strings Ons() {
        Strings out;
        // Note-offs are checked for their target as well but are left out of the answer.
        for (const SentNote& s : bridge.Sent) {
            EXPECT_TRUE(s.ByChannel);
            EXPECT_EQ(s.Target, kScratchSlot_DrumBrowser);
            if (s.On) out.push_back("on " + std::to_string(s.Note));
        }
        bridge.Sent.clear();
        return out;
    }

    TempDir dir;
    RecordingBridge bridge;
    std::int64_t now = 0;
};

TEST_F(McDrumListening, OneBarOnSlot102ThenStopsOrRepeats) {
    DrumPatternListening::PrepareChannel();
    const ChannelRecord& slot = ChannelTable[kScratchSlot_DrumBrowser];
    EXPECT_EQ(slot.InUse, -1);
    EXPECT_EQ(slot.OutputIndex, 9);
    EXPECT_EQ(slot.Pan, 64);
    EXPECT_EQ(slot.Intensity, 80);
    EXPECT_EQ(slot.ChannelID, -1000);

    DrumPatternListening l([this] { return now; });
    EXPECT_EQ(l.PreviewBPM(), 120);
    EXPECT_FALSE(l.Start()) << "no pattern chosen";
    l.Choose("Rock - Beat");
    const ConstMCCtrlBlock block(l.PreviewBlock());
    EXPECT_EQ(block.PatternSet(), -1);
    EXPECT_EQ(block.Text(mcblock::kPatternName, 40), "Rock - Beat");
    // The name has 11 characters of two bytes each, so this offset is the first character after
    // it.
    EXPECT_EQ(block.Int16(mcblock::kPatternName + 2 * 11), 0x20) << "blank-padded";
    EXPECT_EQ(l.OptionalCaption(0), "Crash");
    EXPECT_EQ(l.OptionalCaption(1), "-");
    EXPECT_EQ(l.OptionalCaption(2), "-") << "a title no hit belongs to";

    // 120 BPM: a beat is 500 ms. Without Repeat the bar plays once.
    ASSERT_TRUE(l.Start());
    EXPECT_TRUE(l.Tick(false));
    EXPECT_EQ(Ons(), Strings{"on 36"});
    // The crash was due at 500 and has been passed over by now, while the snare is due at 1000.
    now = 999;
    EXPECT_TRUE(l.Tick(false));
    EXPECT_TRUE(Ons().empty()) << "the optional crash is off";
    now = 1000;
    EXPECT_TRUE(l.Tick(false));
    EXPECT_EQ(Ons(), Strings{"on 38"});
    now = 2000;
    EXPECT_FALSE(l.Tick(false));
    EXPECT_FALSE(l.Listening());

    // With Repeat, and the crash switched on while listening, the bar starts again at beat 4.
    now = 10000;
    ASSERT_TRUE(l.Start());
    l.SetOptional(0, true);
    EXPECT_TRUE(l.Tick(true));
    // The crash is due at 10500, so this one tick shows that the switch takes effect in a bar
    // already running.
    now = 10600;
    EXPECT_TRUE(l.Tick(true));
    EXPECT_EQ(Ons(), (Strings{"on 36", "on 49"}));
    // No tick came at 11000, so the late tick still has to send the snare. The kick of the
    // repeated bar, due at 12000, follows it.
    now = 12000;
    EXPECT_TRUE(l.Tick(true));
    now = 12001;
    EXPECT_TRUE(l.Tick(true));
    EXPECT_EQ(Ons(), (Strings{"on 38", "on 36"}));

    // A new tempo restarts the bar: at 60 BPM beat 1 is 1000 ms away.
    l.SetPreviewBPM(60, {true, false, false, false, false});
    // The bar restarted at 12001. At the old tempo the crash would have sounded at 12501, so
    // hearing the kick alone here proves the new tempo, and the crash follows at 13001.
    now = 12900;
    EXPECT_TRUE(l.Tick(true));
    EXPECT_EQ(Ons(), Strings{"on 36"});
    now = 13001;
    EXPECT_TRUE(l.Tick(true));
    EXPECT_EQ(Ons(), Strings{"on 49"});
    l.Stop();
    EXPECT_FALSE(l.Listening());
}

}  // namespace
}  // namespace mvr::test::mc_dlg
