// The pattern editor window's decisions without its controls: new, load, save,
// delete and the list of patterns on disk, the tempo and align choices, the row
// sounds, and the looping preview on a clock the tests drive and an output that
// records every note.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "musiccreator/drums/DrumEditorFiles.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "musiccreator/drums/DrumPatternEditorLogic.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "output/GCM_Midi.h"
#include "platform/files/PathUtil.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

namespace mvr::test::drumpatterneditor {
namespace {

using Note = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // output, note, velocity

// Runs the pattern editor logic against a real grid model, a temporary program folder and a
// hand-driven clock. The grid is shared: tests add events straight into it and read back what the
// editor loaded, while the preview's notes land in `sent` as output, note and velocity. Questions
// and errors the editor raises are read from `ui.messages`, with `ui.answers` set beforehand to
// reply to them.
class PatternEditor : public ::testing::Test {
protected:
    // DrumNames, the paths and the editor counter are global, so each is put into a known state
    // before the editor loads. The names are saved first because the loop overwrites them all. The
    // counter is reset before Load, which lets the first test expect exactly 1.
    void SetUp() override {
        savedNames = DrumNames;
        // Index 0 belongs to drum note 27, so a note's name is found at note - 27: note 35 is at
        // index 8 and reads "35:Acoustic Bass Drum". The number before the colon is part of the
        // stored text and is cut off when the name is shown.
        for (std::size_t i = 0; i < DrumNames.size(); ++i)
            DrumNames[i] = std::to_string(i + 27) + ":Drum " + std::to_string(i + 27);
        DrumNames[35 - 27] = "35:Acoustic Bass Drum";
        DrumNames[36 - 27] = "36:Bass Drum 1";
        Init_CymbalNotes();
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(
            dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\npatterns = " + (dir / "patterns") + "\n"), true));
        // The temp folder is made here but the patterns folder is not. The first test relies on
        // that when it checks that saving creates it.
        ASSERT_TRUE(fs::CreateFolders(dir / "temp"));
        ResetDrumEditorCounter();
        editor.Load();
    }
    // Undoes the changes to global state, which would otherwise leak into whichever test runs next
    // in the same process.
    void TearDown() override {
        AppPaths().Clear();
        ResetDrumEditorCounter();
        DrumNames = savedNames;
    }

    std::string PatternPath(const std::string& name) const { return dir / ("patterns/Drums/" + name); }
    std::string WritePattern(const std::string& name, const DrumPattern& p) const {
        return dir.Write("patterns/Drums/" + name, DrumPatternBytes(p));
    }
    // The hits read time, group, row, volume, with rows counted from 1 and group 0 meaning a plain
    // hit. Row notes 90 and 20 lie outside the drum range 27 to 87, so loading this pattern shows
    // them limited to 87 and 27. The length 304 is one bar of four beats of 76 units.
    static DrumPattern SomePattern() {
        DrumPattern p;
        p.RowNotes = {35, 38, 90, 49, 51, 20};
        p.PatternLength = 304;
        p.OptionalTitles = {"Fill", "", "Crash", "", "End"};
        p.Hits = {{0, 0, 1, 100}, {76, 1, 4, 80}, {152, 0, 2, 60}};
        return p;
    }
    // Advances the clock to `until`, one pass of the preview per millisecond.
    void RunTo(std::int64_t until) {
        // The clock moves before the pass, so `until` itself gets a pass and the time at entry
        // does not. A test that needs a pass at the current time has to call PreviewTick itself.
        // Nothing happens if `until` has already been reached.
        while (now < until) {
            ++now;
            editor.PreviewTick();
        }
    }

    TempDir dir;
    RecordingUi ui;
    std::array<std::string, kDrumNamesCount> savedNames;
    std::int64_t now = 0;
    std::vector<Note> sent;
    DrumGridModel grid;
    // Declared last because it is built on the grid and on callbacks into `now` and `sent`:
    // members are made in order and destroyed in reverse, so these exist before the editor and
    // outlive it. The clock callback reads `now` at each call, so changing that field is enough to
    // move time.
    DrumPatternEditorLogic editor{grid, [this] { return now; },
                                  [this](std::int32_t o, std::int32_t n, std::int32_t v) { sent.emplace_back(o, n, v); }};
};

// ------------------------------------------------------------ files ---

TEST_F(PatternEditor, NewPatternSavedAtOnceIsThe44BytePatternAndTheDrumsFolderIsMade) {
    EXPECT_EQ(grid.AlignMode, 1);
    EXPECT_EQ(DrumEditorCounter(), 1);
    // An event, a title and a checked group are set so that InitNewFile has something to clear; on
    // a fresh editor the checks below could pass without it doing anything.
    grid.AddNewEvent(57, 0, 2);
    editor.TitleTexts[2] = "old";
    editor.GroupChecked[3] = true;
    editor.InitNewFile();
    EXPECT_EQ(editor.NameText, "New pattern");
    // Event slots count from 1. Asking each slot whether it is used holds both when the total
    // drops to 0 and when slots are merely marked free.
    for (std::int32_t s = 1; s <= grid.TotalEvents; ++s) EXPECT_FALSE(grid.IsUsed(s));
    EXPECT_EQ(editor.TitleTexts, (std::array<std::string, 5>{"Title", "", "", "", ""}));
    EXPECT_EQ(editor.GroupChecked, (std::array<bool, 5>{}));
    EXPECT_EQ(editor.RowCaptions, (std::array<std::string, 6>{"36", "40", "42", "46", "51", "59"}));
    EXPECT_EQ(editor.RowNames[0], "Bass Drum 1");

    ASSERT_FALSE(fs::Exists(dir / "patterns"));
    // The blanks around the name are trimmed before the file is written, and the trimmed name also
    // goes back into the name box. The list shows the same file in proper case, as "My Groove", so
    // list text and file name can differ in case.
    editor.NameText = "  my groove ";
    ASSERT_TRUE(editor.SaveFile());
    const std::string bytes = dir.Read("patterns/Drums/my groove");
    // A signature of 15 bytes, 6 row notes, and 4 bytes each for pattern length and hit count make
    // 29. Five titles add a two-byte length each, 10 in all, and the text "Title" adds 5: 29 + 10
    // + 5 = 44, with no hits.
    ASSERT_EQ(bytes.size(), 44u);
    const DrumPatternRead read = ParseDrumPattern(bytes);
    ASSERT_EQ(read.Status, DrumPatternStatus::Ok);
    EXPECT_EQ(read.Pattern.RowNotes, (std::array<std::uint8_t, 6>{36, 40, 42, 46, 51, 59}));
    EXPECT_EQ(read.Pattern.OptionalTitles[0], "Title");
    EXPECT_EQ(read.Pattern.PatternLength, 304);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(editor.CurrentPatternFile, "my groove");
    EXPECT_EQ(editor.NameText, "my groove");
    EXPECT_EQ(editor.PatternList, std::vector<std::string>{"My Groove"});
}

TEST_F(PatternEditor, LoadFillsRowsNamesTitlesAndGridAndKeepsCheckBoxesAndNameBox) {
    WritePattern("Rock", SomePattern());
    editor.GroupChecked = {true, false, true, false, false};
    // The typed name differs from the file "Rock" in case and has a trailing blank. The load finds
    // the file anyway and leaves the box as typed, while CurrentPatternFile takes the trimmed
    // "rock".
    editor.NameText = "rock ";
    ASSERT_TRUE(editor.LoadFile(-1));
    EXPECT_EQ(editor.RowCaptions, (std::array<std::string, 6>{"35", "38", "87", "49", "51", "27"}));
    EXPECT_EQ(editor.RowNames[0], "Acoustic Bass Drum");
    EXPECT_EQ(editor.RowNames[1], "Drum 38");
    EXPECT_EQ(editor.TitleTexts, SomePattern().OptionalTitles);
    EXPECT_EQ(editor.OptionalTitles, SomePattern().OptionalTitles);
    EXPECT_EQ(editor.GroupChecked, (std::array<bool, 5>{true, false, true, false, false}));
    EXPECT_EQ(editor.NameText, "rock ");
    EXPECT_EQ(editor.CurrentPatternFile, "rock");
    EXPECT_EQ(editor.Buffer.PatternHitCount, 3);
    ASSERT_EQ(grid.TotalEvents, 3);
    EXPECT_EQ(grid.Hit(2).Time, 76);
    EXPECT_EQ(grid.Hit(2).OptionalGroup, 1);

    // Saved back under its own name without a question: the same hits and titles.
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_TRUE(ui.messages.empty());
    // The saved file equals the loaded one except for the two row notes that were limited on
    // loading: 90 has become 87 and 20 has become 27.
    DrumPattern expected = SomePattern();
    expected.RowNotes = {35, 38, 87, 49, 51, 27};
    EXPECT_EQ(ParseDrumPattern(dir.Read("patterns/Drums/Rock")).Pattern, expected);
    // std::filesystem::exists asks for this exact spelling, so on a case-sensitive volume it would
    // reveal a second file "rock" beside "Rock".
    EXPECT_FALSE(std::filesystem::exists(PatternPath("rock")));
}

TEST_F(PatternEditor, SavingOverAnotherExistingFileAsksAndNoKeepsIt) {
    WritePattern("Loaded", SomePattern());
    // This pattern has no hits while the loaded one has three, so the hit count alone tells later
    // which of the two the file "Groove" holds.
    DrumPattern other = SomePattern();
    other.Hits.clear();
    const std::string otherBytes = DrumPatternBytes(other);
    WritePattern("Groove", other);
    editor.NameText = "Loaded";
    ASSERT_TRUE(editor.LoadFile());

    // The question depends on two things: the name is not that of the loaded file, and a file of
    // that name exists when case is ignored. The message quotes the name as typed, "groove", not
    // the spelling on disk.
    editor.NameText = "groove";
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(editor.SaveFile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Replace file ?\r\ngroove");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(dir.Read("patterns/Drums/Groove"), otherBytes);
    // A refused save leaves the loaded file's name in force, so saving again as "Loaded" would
    // still count as saving the same file.
    EXPECT_EQ(editor.CurrentPatternFile, "Loaded");

    // Yes replaces the file under its name on disk: no second file differing in case.
    ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_EQ(ParseDrumPattern(dir.Read("patterns/Drums/Groove")).Pattern.Hits.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(PatternPath("groove")));
    EXPECT_EQ(editor.PatternList, (std::vector<std::string>{"Groove", "Loaded"}));
}

TEST_F(PatternEditor, AFailedLoadKeepsTheEditorAndLeavesNoNameSoTheNextSaveAsks) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no such file
        const char* message;
    };
    std::string later = DrumPatternBytes(SomePattern());
    // Byte 14 is the last character of the 15-byte signature, so "01" becomes "02": a recognised
    // pattern file of another version, which has its own message.
    later[14] = '2';
    std::string damaged = DrumPatternBytes(SomePattern());
    // A hit takes seven bytes, four for its time and three for group, row and volume. Cutting
    // three bytes leaves the last hit with its time alone.
    damaged.resize(damaged.size() - 3);
    const std::vector<Case> cases = {
        {"later", later, "File version not supported"},
        {"damaged", damaged, "Invalid file"},
        {"strange", "not a pattern at all", "Invalid file"},
        {"missing", "", "Invalid file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new pattern and then gets its own event, title and file name,
        // because the editor and grid carry over from one pass of the loop to the next.
        editor.InitNewFile();
        grid.AddNewEvent(38, 2, 3);
        editor.TitleTexts[1] = "mine";
        editor.CurrentPatternFile = "something";
        if (!c.bytes.empty()) dir.Write(std::string("patterns/Drums/") + c.name, c.bytes);
        ui.messages.clear();
        editor.NameText = c.name;
        EXPECT_FALSE(editor.LoadFile());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        // The old name "something" is dropped although the rows, titles and grid stay. With no
        // current file, a save over any existing file has to ask, which protects the file that
        // could not be read.
        EXPECT_EQ(editor.CurrentPatternFile, "");
        EXPECT_EQ(editor.RowCaptions[0], "36");
        EXPECT_EQ(editor.TitleTexts[1], "mine");
        EXPECT_TRUE(grid.IsUsed(1));
        EXPECT_EQ(grid.Hit(1).Time, 38);
        // With the missing file there is nothing on disk to overwrite, so the question checked
        // below would not arise.
        if (c.bytes.empty()) continue;
        // The file it could not read is not replaced without asking.
        ui.messages.clear();
        ui.answers = {ui::Answer::No};
        EXPECT_FALSE(editor.SaveFile());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, std::string("Replace file ?\r\n") + c.name);
        EXPECT_EQ(dir.Read(std::string("patterns/Drums/") + c.name), c.bytes);
    }
}

TEST_F(PatternEditor, AFailedSaveSaysSoAndChangesNeitherFileNameNorList) {
    WritePattern("Keep", SomePattern());
    const std::string before = dir.Read("patterns/Drums/Keep");
    editor.NameText = "Keep";
    ASSERT_TRUE(editor.LoadFile());
    editor.FillDrumPatternList();
    grid.AddNewEvent(200, 0, 6);
    editor.NameText = "Fresh";
    {
        // The pattern to be saved takes 29 header bytes, 10 for title lengths, 12 for title text
        // and 4 hits of 7 bytes: 79 bytes, well over the limit of 40.
        FileSizeLimit limit(40);  // the temporary file fits, the pattern does not
        EXPECT_FALSE(editor.SaveFile());
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message names the file and says why.
    EXPECT_EQ(ui.messages[0].text.rfind("Error saving file\r\n" + PatternPath("Fresh") + "\r\ncannot write ", 0), 0u)
        << ui.messages[0].text;
    EXPECT_TRUE(ui.messages[0].text.ends_with(": File too large")) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_FALSE(fs::Exists(PatternPath("Fresh")));
    EXPECT_EQ(editor.CurrentPatternFile, "Keep");
    EXPECT_EQ(editor.PatternList, std::vector<std::string>{"Keep"});
    EXPECT_EQ(editor.NameText, "Fresh");

    // Over the loaded file: the old file stays whole.
    ui.messages.clear();
    // Saving under the loaded name asks nothing, so the single message expected here is the write
    // error itself.
    editor.NameText = "Keep";
    {
        FileSizeLimit limit(40);
        EXPECT_FALSE(editor.SaveFile());
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(dir.Read("patterns/Drums/Keep"), before);

    // A patterns folder that cannot hold a Drums folder.
    AppPaths().Clear();
    // The patterns path now names an ordinary file, so no Drums folder can be made beneath it and
    // the save fails before any pattern file exists.
    ASSERT_TRUE(AppPaths().LoadPaths(
        dir.Write("paths2.cfg", "temp = " + (dir / "temp") + "\npatterns = " + dir.Write("afile", "x") + "\n"),
        true));
    ui.messages.clear();
    editor.NameText = "Elsewhere";
    EXPECT_FALSE(editor.SaveFile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Error saving file", 0), 0u);
    EXPECT_EQ(editor.CurrentPatternFile, "Keep");
}

TEST_F(PatternEditor, DeleteAsksAndTheListIsInProperCaseSortedWithoutCase) {
    WritePattern("zeta", SomePattern());
    WritePattern("alpha BETA", SomePattern());
    WritePattern("BRAVO", SomePattern());
    // A file in a subfolder must not reach the list: neither "sub" nor "inner" appears in it
    // below.
    dir.Write("patterns/Drums/sub/inner", "x");
    editor.FillDrumPatternList();
    EXPECT_EQ(editor.PatternList, (std::vector<std::string>{"Alpha Beta", "Bravo", "Zeta"}));

    // The name is matched without regard to case, so "bravo" removes the file "BRAVO". The
    // question again quotes what was typed.
    editor.NameText = "bravo";
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(editor.DeleteFile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Delete file ?\r\nbravo");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(fs::Exists(PatternPath("BRAVO")));
    ui.answers = {ui::Answer::Yes};
    EXPECT_TRUE(editor.DeleteFile());
    EXPECT_FALSE(fs::Exists(PatternPath("BRAVO")));
    EXPECT_EQ(editor.PatternList, (std::vector<std::string>{"Alpha Beta", "Zeta"}));

    // No such file, or an empty name: nothing is asked.
    ui.messages.clear();
    editor.NameText = "bravo";
    EXPECT_FALSE(editor.DeleteFile());
    // A name of blanks is trimmed to nothing. Delete, save and load then all return false without
    // a message.
    editor.NameText = "   ";
    EXPECT_FALSE(editor.DeleteFile());
    EXPECT_FALSE(editor.SaveFile());
    EXPECT_FALSE(editor.LoadFile());
    EXPECT_TRUE(ui.messages.empty());

    // A "?" in the name is saved as a blank.
    editor.InitNewFile();
    editor.NameText = "a?b";
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_TRUE(fs::Exists(PatternPath("a b")));
    EXPECT_EQ(editor.NameText, "a b");
    EXPECT_EQ(editor.PatternList, (std::vector<std::string>{"A B", "Alpha Beta", "Zeta"}));
}

// ------------------------------------------------------ tempo, align, rows ---

// In order: a box that holds no tempo within 20..250 shows the one taken last again.
TEST_F(PatternEditor, TempoIsLimitedTo20Through250) {
    struct Case {
        const char* typed;
        char action;  // '+', '-' or 'P' (Play)
        const char* shown;
    };
    // The cases build on each other. 300 is refused and shows 120, the tempo in force at the
    // start. A step is 10: 245 up would be 255 and stops at 250, 25 down would be 15 and stops at
    // 20. An empty box steps from the last tempo taken, so after 99 an up gives 109. Reordering
    // the rows changes the expected values.
    const Case cases[] = {{"300", 'P', "120"}, {"245", '+', "250"}, {"25", '-', "20"}, {"", 'P', "20"},
                          {" 99 ", 'P', "99"},  {"", '+', "109"},    {"120", '-', "110"}, {"19", 'P', "110"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.action);
        editor.TempoText = c.typed;
        if (c.action == '+') editor.TempoUp();
        if (c.action == '-') editor.TempoDown();
        if (c.action == 'P') {
            ASSERT_TRUE(editor.Play());
        }
        EXPECT_EQ(editor.TempoText, c.shown);
        // Play returns false while a preview is running, so each case has to stop its own before
        // the next begins.
        editor.Stop();
    }
}

TEST_F(PatternEditor, AlignOptionsSetTheGridsAlignMode) {
    EXPECT_EQ(editor.AlignOption, kAlignSixteenth);
    // The grid starts in mode 1, so the first choice, 0, is a real change, and the last one
    // returns to the starting mode.
    for (std::int32_t index : {0, 4, 1}) {
        editor.ChooseAlign(index);
        EXPECT_EQ(grid.AlignMode, index);
    }
}

TEST_F(PatternEditor, RowSoundsPlayOnTheDrumOutputAndThePickerSetsNumberAndName) {
    editor.InitNewFile();
    // Rows are counted from 0 here, so 2 is the third row, whose caption is 42. In grid events and
    // hits the same row has number 3.
    editor.PlayRowSound(2);
    EXPECT_EQ(sent, (std::vector<Note>{{9, 42, 127}}));

    // The picker hands back just a note number; the row it belongs to is taken from
    // RowBeingPicked, which must be set before the picker closes.
    editor.RowBeingPicked = 3;
    editor.frmSoundSel_Closed(35);
    EXPECT_EQ(editor.RowCaptions[3], "35");
    EXPECT_EQ(editor.RowNames[3], "Acoustic Bass Drum");
    EXPECT_EQ(editor.RowCaptions[2], "42");

    DrumNames[40 - 27] = "no colon";
    DrumNames[41 - 27] = "";
    // The name is what follows the last colon, so "42:a:Closed Hi-Hat" gives "Closed Hi-Hat". Text
    // without a colon is returned whole, and notes 26 and 88, just outside the table, give an
    // empty name.
    DrumNames[42 - 27] = "42:a:Closed Hi-Hat";
    EXPECT_EQ(DrumSoundName(40), "no colon");
    EXPECT_EQ(DrumSoundName(41), "");
    EXPECT_EQ(DrumSoundName(42), "Closed Hi-Hat");
    EXPECT_EQ(DrumSoundName(26), "");
    EXPECT_EQ(DrumSoundName(88), "");

    // A row caption that is no number is taken as 27 when saved.
    editor.RowCaptions[5] = "xyz";
    editor.NameText = "n";
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_EQ(editor.RowCaptions[5], "27");
    EXPECT_EQ(ParseDrumPattern(dir.Read("patterns/Drums/n")).Pattern.RowNotes[5], 27);
}

// ---------------------------------------------------------------- preview ---

TEST_F(PatternEditor, AHitHalfwaySoundsOnTheFirstPassAfterItsDueTimeInEveryBar) {
    editor.InitNewFile();
    // The later hit is added first, yet the hit at time 0 sounds first: play order follows time,
    // not the order of adding. At tempo 120 a bar lasts 4 × 500 = 2000 ms, so time 152 of 304
    // falls due at 1000 ms.
    const std::int32_t loud = grid.AddNewEvent(152, 0, 1);
    grid.SetEventVolume(loud, 100);
    grid.AddNewEvent(0, 0, 2);  // volume 80
    ASSERT_TRUE(editor.Play());
    EXPECT_FLOAT_EQ(editor.BarMs(), 2000.0f);
    EXPECT_TRUE(grid.ControlLocked);
    EXPECT_TRUE(grid.PlayLineVisible());
    // A pass at time 0 itself, which RunTo would skip. A hit sounds once the clock is past its due
    // time, not on it, hence the 1 expected as the next time with work.
    editor.PreviewTick();
    EXPECT_TRUE(sent.empty());  // due at 0: sounds once the bar's time has begun
    EXPECT_EQ(editor.NextPreviewWorkMs(), 1);
    RunTo(1);
    // Volume 80 of 100 becomes velocity 102, as 80 × 1.27 is 101.6 rounded up. Volume 100 gives
    // 127.
    EXPECT_EQ(sent, (std::vector<Note>{{9, 40, 102}}));
    EXPECT_EQ(editor.NextPreviewWorkMs(), 1001);
    RunTo(1000);
    EXPECT_EQ(sent.size(), 1u);
    RunTo(1001);
    EXPECT_EQ(sent.back(), (Note{9, 36, 127}));
    EXPECT_EQ(editor.NextPreviewWorkMs(), 2001);  // the bar's end
    // The bar restarts once its time has passed: at 2001, the hits then fall due
    // at 2001 + 0 and 2001 + 1000.
    RunTo(2001);
    EXPECT_EQ(sent.size(), 2u);
    RunTo(2002);
    EXPECT_EQ(sent.size(), 3u);
    RunTo(3001);
    EXPECT_EQ(sent.size(), 3u);
    RunTo(3002);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back(), (Note{9, 36, 127}));
    EXPECT_TRUE(grid.ControlLocked);
}

TEST_F(PatternEditor, BarsKeepTheirLengthToTheMillisecondLongAfterTheMachineStarted) {
    // Some fifty million milliseconds after the start, where a float of the
    // clock's reading only holds every fourth millisecond.
    now = 50'000'001;
    editor.InitNewFile();
    grid.AddNewEvent(0, 0, 1);
    ASSERT_TRUE(editor.Play());
    RunTo(now + 1);
    ASSERT_EQ(sent.size(), 1u);
    // The bar runs from 50,000,001 for 2000 ms, and work is due one millisecond after its end, at
    // 50,002,002. The new bar starts at the time of that pass, so bars here follow each other at
    // 2001 ms.
    EXPECT_EQ(editor.NextPreviewWorkMs(), 50'002'002);
    RunTo(50'002'002);  // the bar ends; its first hit again one millisecond later
    EXPECT_EQ(editor.BarStartMs(), 50'002'002);
    EXPECT_EQ(sent.size(), 1u);
    RunTo(50'002'003);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(PatternEditor, GroupsAreReadAtEachHitAndTempoAndRowsAtTheStart) {
    editor.InitNewFile();
    // The arguments are time, group and row. Group 2 is switched by GroupChecked[1], since the
    // check boxes count from 0.
    grid.AddNewEvent(152, 2, 3);
    editor.TempoText = "120";
    ASSERT_TRUE(editor.Play());
    // Tempo and row note are changed after Play and have no effect on the running preview: the bar
    // stays at 2000 ms and the hit still sounds note 42, not 50.
    editor.TempoText = "60";
    editor.RowCaptions[2] = "50";
    RunTo(1500);
    EXPECT_TRUE(sent.empty());
    editor.GroupChecked[1] = true;
    // The second bar began at 2001, so the hit is due at 3001 and sounds at 3002. The third begins
    // at 4002, which puts the same hit at 5003.
    RunTo(2001 + 1000);
    EXPECT_TRUE(sent.empty());
    RunTo(2001 + 1001);
    EXPECT_EQ(sent, (std::vector<Note>{{9, 42, 102}}));

    // Play while it runs changes nothing.
    EXPECT_FALSE(editor.Play());
    EXPECT_FLOAT_EQ(editor.BarMs(), 2000.0f);
    EXPECT_EQ(editor.TempoText, "60");
    RunTo(4002 + 1001);
    EXPECT_EQ(sent, (std::vector<Note>{{9, 42, 102}, {9, 42, 102}}));

    editor.Stop();
    EXPECT_FALSE(editor.Previewing());
    EXPECT_TRUE(editor.PreviewStopped);
    EXPECT_FALSE(grid.ControlLocked);
    EXPECT_FALSE(grid.PlayLineVisible());
    // The clock runs on through several more bars' worth of passes, showing that PreviewTick sends
    // nothing once the preview has stopped.
    RunTo(9000);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(editor.Play());  // a new preview after Stop
}

TEST_F(PatternEditor, AnOptionalCymbalTakesTheInstantFromAPlainOne) {
    editor.InitNewFile();
    // SetRowNote counts rows from 0, so index 3 is the row that events call 4.
    editor.SetRowNote(3, 49);  // crash on row 4, ride 51 on row 5
    grid.AddNewEvent(76, 0, 1);  // not a cymbal: sounds anyway
    grid.AddNewEvent(76, 1, 4);
    grid.AddNewEvent(76, 0, 5);
    editor.GroupChecked[0] = true;
    ASSERT_TRUE(editor.Play());
    // The crash falls due first, the ride with it.
    const auto& hits = editor.Buffer.Hits;
    ASSERT_EQ(hits.size(), 3u);
    const auto crash = std::find_if(hits.begin(), hits.end(), [](const DrumHit& h) { return h.Row == 4; });
    const auto ride = std::find_if(hits.begin(), hits.end(), [](const DrumHit& h) { return h.Row == 5; });
    // The iterators are compared by position in the play list. The order matters because the plain
    // cymbal is dropped only when the optional one at the same instant has been met before it.
    ASSERT_LT(crash, ride);
    RunTo(500);
    EXPECT_TRUE(sent.empty());
    RunTo(501);
    // Time 76 of 304 in a 2000 ms bar is 500, so the hits sound on the pass at 501. Three are due
    // but two sound: the bass drum and the crash, with the ride dropped.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Note{9, 36, 102}), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Note{9, 49, 102}), 1);
    // The flag belongs to one pass: unchecked, the ride sounds in the next bar.
    editor.GroupChecked[0] = false;
    RunTo(2001 + 501);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Note{9, 51, 102}), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Note{9, 49, 102}), 1);
}

TEST_F(PatternEditor, ThePlayLineMovesAtMostEvery100Ms) {
    editor.InitNewFile();
    ASSERT_TRUE(editor.Play());
    EXPECT_EQ(grid.PlayLineX(), 0);
    std::vector<std::int64_t> moves;
    std::int32_t x = grid.PlayLineX();
    // Ends before the bar restarts at 2001, when the line would jump back to the left.
    while (now < 1990) {
        RunTo(now + 1);
        if (grid.PlayLineX() != x) {
            moves.push_back(now);
            x = grid.PlayLineX();
        }
    }
    // In 1990 ms at steps of 100 ms or more there is room for 19 moves. Requiring 18 shows that
    // the line keeps moving and does not merely respect the minimum gap.
    ASSERT_GE(moves.size(), 18u);
    for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_GE(moves[i] - moves[i - 1], 100);
    // The exact position would be 302 units. The line can lag by one 100 ms step, which is 304 ×
    // 100 / 2000 = 15.2 units, hence the tolerance of 16.
    EXPECT_NEAR(x, 304 * 1990 / 2000, 16);
}

}  // namespace
}  // namespace mvr::test::drumpatterneditor
