/*
 * Checks the program settings, which live in global variables, on their way from the registry
 * store to the globals and back. Load_Settings fills the globals and the menu checks, and
 * Save_Settings writes them out in a fixed order. The globals outlive a test, so each test resets
 * them before it relies on them. The list of recent files, the drum names and the number parser
 * behind the reads are checked here as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "support/MemoryStore.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;

namespace {

// The store and the message boxes are replaced for as long as the fixture lives; the tests reach
// them through the same global calls as the program does.
struct SettingsFixture : ::testing::Test {
    test::TempDir dir;
    test::MemoryStore store;
    test::RecordingUi ui;

    // The globals and the path table are shared by the whole process, so leftovers of an earlier
    // test are cleared first. The paths file must be loaded before Load_Settings, which takes its
    // default audio folder from the key projectsaudio.
    void SetUp() override {
        ResetSettings();
        fs::SetProgramFolder(dir / "prog");
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "projectsaudio=" + (dir / "audio") + "\n"), true);
        // The main window presets both devices before the read.
        ActiveOutDevice = -1;
        // The tests tell from this preset whether a read touched the device: an output value that
        // is not a number leaves -1 in place, while a missing one gives -1000.
        Global_MidiSetup_InDevice = -1;
    }
    void TearDown() override { AppPaths().Clear(); }
};

}  // namespace

// Nothing is stored here, so each value checked is a default, or for the input device the preset.
TEST_F(SettingsFixture, FirstRunTakesEveryDefault) {
    Load_Settings();
    EXPECT_EQ(Global_BASSBufferSize, 100);
    EXPECT_EQ(Projects_AudioPath, dir / "audio");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "audio"));  // created by the read
    EXPECT_FALSE(Global_Rec_WaitForKey);
    EXPECT_EQ(Global_Current_Input, 0);
    EXPECT_EQ(Global_Notation, 0);
    EXPECT_EQ(Global_UseThreadEngine, 1);
    EXPECT_EQ(Global_ShowVideoList, 1);
    EXPECT_EQ(Global_FirstRun, 1);
    EXPECT_EQ(Global_MC_BarsOpMovesMidiData, 1);
    EXPECT_TRUE(Global_EVEd_ViewBeats);
    EXPECT_TRUE(VST_EnablePlugins_Setting);
    EXPECT_EQ(ActiveOutDevice, -1000);
    EXPECT_EQ(Global_MidiSetup_OutDevice, -1000);
    EXPECT_EQ(Global_MidiSetup_InDevice, -1);
    EXPECT_EQ(Global_WMAExport_Bitrate, 128);
    EXPECT_EQ(Global_MC_ShowHelp, 1);
    EXPECT_EQ(Global_MC_StartWindowState, 1);
    EXPECT_TRUE(MenuChecks.KeyboardTuning_MatchSongKey);
    // The installation is named at once, by the only write of the read.
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0].first, "InstallationID");
    // The number itself is not fixed, so the test only asks that the stored text and the global
    // agree.
    EXPECT_EQ(store.writes[0].second, std::to_string(InstallationID));
}

TEST_F(SettingsFixture, StoredValuesAreReadAndUnreadableOnesGiveTheDefault) {
    // With a number already stored, the read takes it over instead of making a new one.
    store.Set("InstallationID", "12345");
    store.Set("Global_UseThreadEngine", "0");            // always forced to 1
    store.Set("Global_MidiSetup_OutDevice", "synth");    // not a number: the mapper stays
    store.Set("Global_MidiSetup_InDevice", " 2 ");
    // Any number but zero turns the flag on, and the menu check follows it.
    store.Set("Global_Rec_WaitForKey", "7");
    // The current input is kept as a number, and 1 also ticks the menu entry for the MIDI
    // keyboard.
    store.Set("Global_Current_Input", "1");
    store.Set("Global_EVEd_ViewBeats", "False");
    store.Set("Global_BASSBufferSize", "1e9999");        // does not fit: the default
    store.Set("Global_WMAExport_Bitrate", "fast");       // not a number: the default
    store.Set("Keyboard_Match_SongKey", "0");
    store.Set("LastFolder_Wav", "/home/me/Music\\Mixes\\");  // read in this system's form
    Load_Settings();
    // The backslashes become slashes and the separator at the end is dropped.
    EXPECT_EQ(ui::DialogFolder("*.wav"), "/home/me/Music/Mixes");
    // A dialog folder that was not stored reads as empty.
    EXPECT_EQ(ui::DialogFolder("*.mid"), "");
    EXPECT_EQ(InstallationID, 12345);
    EXPECT_EQ(Global_UseThreadEngine, 1);
    EXPECT_EQ(ActiveOutDevice, -1);
    EXPECT_EQ(Global_MidiSetup_OutDevice, -1);
    EXPECT_EQ(Global_MidiSetup_InDevice, 2);
    EXPECT_TRUE(Global_Rec_WaitForKey);
    EXPECT_TRUE(MenuChecks.RecOptions_WaitForKeyPress);
    EXPECT_TRUE(MenuChecks.Options_UseMidiKeyboard);
    EXPECT_FALSE(Global_EVEd_ViewBeats);
    EXPECT_EQ(Global_BASSBufferSize, 100);
    EXPECT_EQ(Global_WMAExport_Bitrate, 128);
    EXPECT_FALSE(MenuChecks.KeyboardTuning_MatchSongKey);
}

TEST_F(SettingsFixture, SaveWritesEveryValueInOrderAndForm) {
    Load_Settings();
    // The read has just written the installation number; without this the list would start with an
    // entry that Save_Settings does not write.
    store.writes.clear();
    // The save takes this setting from the menu check, not from the global. The global is brought
    // into line by the save, as the last check of the test shows.
    MenuChecks.Options_ShowHelpOnStartUp = true;
    RecentFiles[0] = "/a.mvr";
    ui::SetDialogFolder("*.mid", "/home/me/Midi files/");
    Save_Settings();
    // The comparison covers order, names and text form, so a setting that is added, moved or
    // written in another form must be changed here too. Some flags are written as "True" and
    // others as "1" or "0". Global_FirstRun is 1 after the first read but is saved as 0.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Projects_AudioPath", dir / "audio"},
        {"Global_Rec_WaitForKey", "0"},
        {"Global_BASSBufferSize", "100"},
        {"Global_Notation", "0"},
        {"Global_EVEd_View_NoteNumbers", "0"},
        {"Global_EVEd_View_Always_NoteReference", "0"},
        {"Global_MC_BarsOpMovesMidiData", "1"},
        {"Global_UseThreadEngine", "1"},
        {"Global_MidiImport_Warning", "0"},
        {"Global_Current_Input", "0"},
        {"Global_MidiSetup_OutDevice", "-1000"},
        {"Global_MidiSetup_InDevice", "-1"},
        {"Global_EVEd_ViewBeats", "True"},
        {"VST_CustomPath", ""},
        {"Global_PianoLayout_ShowStaff", "0"},
        {"Global_ShowVideoList", "1"},
        {"Global_FirstRun", "0"},
        {"Global_WMAExport_Bitrate", "128"},
        {"VST_EnablePlugins_Setting", "True"},
        {"Global_ShowHelpOnStartUp", "1"},
        {"Global_MC_ShowHelp", "1"},
        {"Global_MC_StartWindowState", "1"},
        {"Keyboard_Match_SongKey", "1"},
        {"LRU0", "/a.mvr"}, {"LRU1", ""}, {"LRU2", ""}, {"LRU3", ""}, {"LRU4", ""},
        {"LRU5", ""}, {"LRU6", ""}, {"LRU7", ""}, {"LRU8", ""},
        {"LastFolder_Midi", "/home/me/Midi files"}, {"LastFolder_Wav", ""}, {"LastFolder_Wma", ""},
        {"LastFolder_SoundFont", ""}, {"LastFolder_SoundFontList", ""},
    };
    EXPECT_EQ(store.writes, expected);
    EXPECT_EQ(Global_ShowHelpOnStartUp, 1);
}

// The value passes from the store through the menu check and back. A stored "1" stays on, while
// "2" and "x" come back as "0".
TEST_F(SettingsFixture, HelpOnStartUpSurvivesAReadAndASave) {
    const struct {
        const char* stored;
        const char* saved;
    } cases[] = {{"1", "1"}, {"0", "0"}, {"2", "0"}, {"x", "0"}};
    for (const auto& c : cases) {
        // Without the reset, a check left on by the round before could hide a read that fails to
        // set it.
        ResetSettings();
        store.Set("Global_ShowHelpOnStartUp", c.stored);
        Load_Settings();
        Save_Settings();
        EXPECT_EQ(store.Value("Global_ShowHelpOnStartUp"), c.saved) << c.stored;
    }
}

// LRU1 is missing, so "B" moves up from the third place to the second. The save then has to
// overwrite the old LRU2 with an empty text, or "B" would be listed twice on the next read.
TEST_F(SettingsFixture, RecentFilesCloseGapsOnRead) {
    store.Set("LRU0", "A");
    store.Set("LRU2", "B");
    Load_Settings();
    EXPECT_EQ(RecentFiles[0], "A");
    EXPECT_EQ(RecentFiles[1], "B");
    for (int i = 2; i < kRecentFilesCount; ++i) EXPECT_EQ(RecentFiles[i], "");
    Save_Settings();
    EXPECT_EQ(store.Value("LRU1"), "B");
    EXPECT_EQ(store.Value("LRU2"), "");
}

TEST(Settings, LruAdd) {
    ResetSettings();
    for (int i = 0; i < kRecentFilesCount; ++i) RecentFiles[i] = "f" + std::to_string(i);
    // "f5" leaves its old place, so f0 to f4 each move down by one while f6 to f8 stay where they
    // are.
    LRU_Add("F5");  // already there in other case: moves to the head with the new case
    EXPECT_EQ(RecentFiles, (std::array<std::string, 9>{"F5", "f0", "f1", "f2", "f3", "f4", "f6", "f7", "f8"}));
    LRU_Add("new");  // the last entry drops out
    EXPECT_EQ(RecentFiles, (std::array<std::string, 9>{"new", "F5", "f0", "f1", "f2", "f3", "f4", "f6", "f7"}));
    // Adding the entry that is already at the head changes nothing.
    LRU_Add("new");
    EXPECT_EQ(RecentFiles[0], "new");
    EXPECT_EQ(RecentFiles[1], "F5");
}

// Line i belongs to note 27 + i, and the whole line is kept as the name, number included.
TEST_F(SettingsFixture, DrumNamesReadOneLinePerNote) {
    std::string lines;
    // 70 lines are more than the 61 notes from 27 to 87. The last name checked is entry 60, note
    // 87, and the CR LF must not end up in a name.
    for (int i = 0; i < 70; ++i) lines += std::to_string(27 + i) + ":Drum " + std::to_string(i) + "\r\n";
    dir.Write("prog/data/drums.txt", lines);
    Load_DrumNames();
    EXPECT_EQ(DrumNames[0], "27:Drum 0");
    EXPECT_EQ(DrumNames[60], "87:Drum 60");

    ResetSettings();
    // A short file with plain LF ends: the ten lines fill entries 0 to 9, and entry 10 stays
    // empty.
    dir.Write("prog/data/drums.txt", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
    Load_DrumNames();
    EXPECT_EQ(DrumNames[9], "j");
    EXPECT_EQ(DrumNames[10], "");
}

TEST(Settings, ShippedDrumNamesCoverNotes27To87) {
    ResetSettings();
    // Reads the file from the build's output folder, not from a temporary one, so the test needs
    // the program's data to be in place there.
    fs::SetProgramFolder(MELVORA_OUTPUT_DIR);
    Load_DrumNames();
    // The index is the note minus 27, so note 36 is entry 9.
    EXPECT_EQ(DrumNames[36 - 27], "36:Bass Drum 1");
    EXPECT_EQ(DrumNames[42 - 27], "42:Closed Hi-Hat");
    // An empty entry has no colon, so a file with too few lines fails here.
    for (const auto& name : DrumNames) EXPECT_NE(name.find(':'), std::string::npos);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. True counts as -1 and "&H10" is
// hexadecimal for 16. 2147483648 is one past the largest 32-bit value and is refused, while
// -2147483648 still fits.
TEST(Settings, ParseNumbers) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"12", true, 12},      {" -7 ", true, -7},   {"2.5", true, 2},   {"3.5", true, 4},
        {"True", true, -1},    {"false", true, 0},   {"&H10", true, 16}, {"", false, 0},
        {"12abc", false, 0},   {"+-5", false, 0},    {"+5", true, 5},   {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        // The 99 is not a result of any case, so a call that reports success without setting the
        // value is noticed.
        std::int32_t v = 99;
        EXPECT_EQ(ParseLong(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
