/*
 * Runs the start-up steps one by one against a temporary program folder: reading paths.cfg,
 * creating the config folder, filling the global tables and connecting the keyboard code to the
 * players and the channel model. A recording ui catches the messages, so a failing step is judged
 * by its result and its exact text. The folders must be loaded before the config folder is
 * ensured, since that step looks up the loaded "config" entry. Paths, tables and hooks are shared
 * by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/AppPaths_Class.h"
#include "program/Startup.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "input/QChordClass.h"
#include "model/ModelGlobals.h"
#include "output/GCM_Midi.h"
#include "output/MidiIn_Module.h"
#include "output/PartPlayers.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;

namespace {

// Makes an empty "prog" the program folder, which is what {AppEXE} in a test's paths.cfg expands
// to.
struct StartupFixture : ::testing::Test {
    test::TempDir dir;
    test::RecordingUi ui;
    void SetUp() override {
        fs::SetProgramFolder(dir / "prog");
        std::filesystem::create_directories(dir / "prog");
        // The path table outlives a test, so entries from an earlier one would otherwise still be
        // there.
        AppPaths().Clear();
    }
    void TearDown() override { AppPaths().Clear(); }
};

}  // namespace

TEST_F(StartupFixture, NoPathsFileShowsTheMessageOnly) {
    EXPECT_FALSE(Startup_LoadNamedFolders());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Couldn't find paths setup. Melvora will now exit");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(ui.messages[0].title, "Melvora");
}

TEST_F(StartupFixture, ARepeatedKeyIsLikeNoPathsFile) {
    // Keys are compared without regard to case, so these two are duplicates and the whole load
    // fails.
    dir.Write("prog/paths.cfg", "config=/a\nCONFIG=/b\n");
    EXPECT_FALSE(Startup_LoadNamedFolders());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Couldn't find paths setup. Melvora will now exit"});
}

TEST_F(StartupFixture, TheConfigFolderIsCreatedOneLevel) {
    dir.Write("prog/paths.cfg", "config={AppEXE}\\cfg\n");
    ASSERT_TRUE(Startup_LoadNamedFolders());
    EXPECT_TRUE(Startup_EnsureConfigFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "prog/cfg"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartupFixture, AConfigFolderInAMissingParentEndsTheStartUp) {
    // Only the last level gets created; with "missing" absent, creating "cfg" fails.
    dir.Write("prog/paths.cfg", "config={AppEXE}\\missing\\cfg\n");
    ASSERT_TRUE(Startup_LoadNamedFolders());
    EXPECT_FALSE(Startup_EnsureConfigFolder());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't create forlder: " + (dir / "prog") +
                                                   "/missing/cfg\r\nMelvora will now exit"});
}

TEST_F(StartupFixture, AFileAtTheConfigPathCountsAsPresent) {
    // Any existing entry at the path is enough, and the file is left as it is.
    dir.Write("prog/cfgfile", "x");
    dir.Write("prog/paths.cfg", "config={AppEXE}\\cfgfile\n");
    ASSERT_TRUE(Startup_LoadNamedFolders());
    EXPECT_TRUE(Startup_EnsureConfigFolder());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "prog/cfgfile"));
}

TEST_F(StartupFixture, NoConfigKeyEndsTheStartUpWithTheLookupMessage) {
    dir.Write("prog/paths.cfg", "temp=/t\n");
    // Loading doesn't require the key; its absence shows only at the lookup.
    ASSERT_TRUE(Startup_LoadNamedFolders());
    EXPECT_FALSE(Startup_EnsureConfigFolder());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error retrieving path: \r\nconfig"});
}

TEST_F(StartupFixture, TablesAfterThePreparation) {
    Global_Notation = 0;
    ASSERT_TRUE(Startup_PrepareTables());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir / "prog"));

    EXPECT_EQ(MelodicPatchList.size(), 256u);
    EXPECT_EQ(DrumPatchList.size(), 11u);
    for (const auto& p : MelodicPatchList) EXPECT_EQ(p.Program, -1);

    EXPECT_EQ(OutputChannels[0].Name, "Channel 1");
    EXPECT_EQ(OutputChannels[31].Name, "Channel 32");
    EXPECT_EQ(OutputChannels[9].Name, "Channel 10 (Drums)");
    for (int i = 0; i < kOutputChannelCount; ++i) {
        // Flags hold -1 for true and 0 for false. Names count from 1 and indexes from 0, so the
        // drum channel, 10, is index 9.
        EXPECT_EQ(OutputChannels[i].PatchEnabled, -1);
        EXPECT_EQ(OutputChannels[i].OutputNumber, i);
        EXPECT_EQ(OutputChannels[i].IsDrums, i == 9 ? -1 : 0);
        EXPECT_EQ(OutputChannels[i].IsVSTi, 0);
    }

    EXPECT_TRUE(IsCymbalNote(42));
    EXPECT_TRUE(IsCymbalNote(59));
    EXPECT_FALSE(IsCymbalNote(36));
    EXPECT_FALSE(IsCymbalNote(0));

    // The second index is the pitch class: 0 can be spelled B#, and 11 Cb.
    EXPECT_EQ(NoteNameTable[2][0], "B#");
    EXPECT_EQ(NoteNameTable[3][11], "Cb");
}

TEST_F(StartupFixture, TheKeyboardSideIsWiredIntoTheLayersItServes) {
    ASSERT_TRUE(Startup_PrepareTables());
    InitChordTypes();
    // Rendering and the channel players play QChord events with the QChord player.
    ASSERT_TRUE(PartPlayers().NewQChord);
    const std::unique_ptr<QChordPlayer> player = PartPlayers().NewQChord();
    EXPECT_NE(dynamic_cast<QChordClass*>(player.get()), nullptr);
    // The channel model builds a QChord's notes with the chord code.
    ASSERT_TRUE(Services().BuildQChord);
    QChordData q;
    // Root 9 is A; the lowest note is 57, or 4 * 12 + 9. The name comes padded with blanks.
    Services().BuildQChord(q, 9, 1, 3, true);
    EXPECT_EQ(q.Count, 3);
    EXPECT_EQ(q.Notes[0], 57);
    EXPECT_EQ(q.NameText(), "Am        ");
    // A MIDI-in press leaves its velocity in the key map.
    ResetKeyMap();
    LoadSpecialKeys();
    // The message is packed from the low byte up: status 0x90 (note on), note 60, velocity 77.
    // MIDI notes sit in the key map from 256, so this one lands at 316.
    MidiInProc(0, midi::InputMessage::ShortData, 0, 0x90u | (60u << 8) | (77u << 16), 0);
    EXPECT_EQ(KeyNotes[256 + 60].Velocity, 77);
    // No note-off follows, so the held key is cleared by hand, and the hooks are removed for later
    // tests.
    MidiInKeyState[60].store(0);
    ResetPartPlayers();
    ResetModelServices();
    SetMidiInVelocityStore(nullptr);
}

TEST(NotesStuff, NoteNames) {
    InitNoteNames();
    Global_Notation = 0;
    // Fixed notes take the octave note / 12 - 1, left out when it is 0: 60 gives C4, 23 just B.
    // Variable ones show an offset only from 128 on: 141 is 13 above it, giving C#+1.
    struct Case {
        int note;
        bool variable;
        const char* name;
    } cases[] = {{60, false, "C4"}, {24, false, "C1"}, {127, false, "G9"}, {23, false, "B"},
                 {1, true, "C#"},   {128, true, "C+0"}, {141, true, "C#+1"}, {128, false, "G#9"}};
    for (const auto& c : cases) EXPECT_EQ(NoteName(c.note, c.variable), c.name) << c.note;
    Global_Notation = 1;
    EXPECT_EQ(NoteName(61, false), "Db4");
    Global_Notation = 0;
    // Negative notes wrap upwards, where a plain % would give -1 here.
    EXPECT_EQ(Get_PitchClass(-1), 11);
    EXPECT_EQ(Get_PitchClass(-12), 0);
    EXPECT_EQ(Get_PitchClass(-13), 11);
    EXPECT_EQ(Get_PitchClass(25), 1);
}
