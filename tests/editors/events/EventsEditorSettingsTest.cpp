// The events editor's zoom levels, snap grid, key chords, context submenus and
// its settings kept with the project.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "editors/events/EventsEditorModel.h"
#include "editors/events/EventsEditorRules.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/EventRecords.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "project/LoadProject.h"
#include "project/ProjectTestSupport.h"
#include "project/SaveProject.h"

namespace mvr::test {
namespace {

// Drives the events editor model directly and reads back what it would offer the user: zoom
// levels, snapped times, menu entries and chord names. The base fixture resets the shared name
// tables, notation and song, and each test then sets fields on the model and calls one operation.
// A derived fixture adds a channel whose events are matched by view records, because the chord
// type menu needs both. The project fixture lets a factory build the editors, so that settings
// held by a channel can be followed through a save and a load.
class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        ResetMusicCreatorSong();
    }
    // Global_Notation outlives the fixture, so a test that switched it must not pass it on to the
    // next one.
    void TearDown() override { Global_Notation = 0; }
    EventsEditorModel ed;
};

TEST_F(EditorSettingsTest, TheZoomBoxHasEighteenLevelsAndStartsAtOneHundredPercent) {
    ASSERT_EQ(ed.ZoomLastIndex, 17);
    ASSERT_EQ(ed.ZoomComboItems.size(), 18u);
    EXPECT_EQ(ed.ZoomComboItems.front(), "2000 %");
    EXPECT_EQ(ed.ZoomComboItems[12], "100 %");
    EXPECT_EQ(ed.ZoomComboItems.back(), "40 %");
    // Each level is 1/14 beat per pixel divided by the zoom factor, rounded to single precision:
    // 100 % gives 1/14, 40 % gives 1/5.6 and 2000 % gives 1/280.
    EXPECT_EQ(ed.ZoomTable[12].BeatsPerPixel, 0.0714285746f);
    EXPECT_EQ(ed.ZoomTable[17].BeatsPerPixel, 0.178571433f);
    EXPECT_EQ(ed.ZoomTable[0].BeatsPerPixel, 0.00357142859f);
    for (int i = 0; i <= 17; ++i) EXPECT_EQ(ed.ZoomTable[static_cast<std::size_t>(i)].IsDefaultZoom, i == 12 ? -1 : 0) << i;
    // The editor starts at the single-precision 100 % level, not at 1 / 14.
    EXPECT_EQ(ed.CurZoom, static_cast<double>(0.0714285746f));
    // The widened float is about 0.0714285746 and the double quotient 0.0714285714, so code that
    // compares CurZoom with 1.0 / 14.0 finds no match.
    EXPECT_NE(ed.CurZoom, 1.0 / 14.0);
    EXPECT_EQ(ed.ZoomComboText, "100 %");
    EXPECT_EQ(ed.ZoomTextOf(static_cast<double>(0.00357142859f)), "2000 %");
    EXPECT_EQ(ed.ZoomTextOf(1.0 / 140.0), "1000 %");  // compared in single precision
    // A zoom that equals no table level has an empty text, not the nearest level's.
    EXPECT_EQ(ed.ZoomTextOf(0.5), "");
}

TEST_F(EditorSettingsTest, SnapGoesDownToTheGridOfTheChannelSettings) {
    EventsEditorSetup setup;
    ed.Setup = &setup;
    struct Case {
        std::int16_t snap;
        std::int32_t grid;
        double time, expected;
    };
    // The expected value is floor(time * grid) / grid: 1.9 at 4 gives 7.6, then 7, then 1.75. The
    // negative case tells rounding down from truncation, since -0.1 at 1 must give -1 and not 0.
    // With snap 0 the time passes through unchanged.
    const Case cases[] = {
        {-1, 4, 1.9, 1.75}, {-1, 4, 2.0, 2.0}, {0, 4, 1.9, 1.9},      {-1, 1, -0.1, -1.0},
        {-1, 8, 1.99, 1.875}, {-1, 16, 0.0625, 0.0625}, {-1, 2, 3.49, 3.0},
    };
    for (const Case& c : cases) {
        ed.SnapOn = c.snap;
        setup.GridDivision = c.grid;
        EXPECT_EQ(ed.SnapToGrid(c.time), c.expected) << c.time << " at 1/" << c.grid << " snap " << c.snap;
    }
    // A damaged grid does not snap (and does not divide by zero).
    ed.SnapOn = -1;
    setup.GridDivision = 0;
    EXPECT_EQ(ed.SnapToGrid(1.9), 1.9);
    // Without the channel's settings the editor keeps its own.
    ed.Setup = nullptr;
    ed.OwnSettings.GridDivision = 2;
    // 1.9 * 2 is 3.8, which goes down to 3 and back to 1.5, so the division came from OwnSettings.
    EXPECT_EQ(ed.SnapToGrid(1.9), 1.5);
}

TEST_F(EditorSettingsTest, TheGridMenuTicksTheItemOfTheDivision) {
    // Each doubling of the division moves one item down, starting with division 1 at index 2.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 2}, {2, 3}, {4, 4}, {8, 5}, {16, 6}};
    for (auto [grid, index] : cases) {
        ed.Settings().GridDivision = grid;
        EXPECT_EQ(ed.GridMenuIndex(), index) << grid;
    }
}

TEST_F(EditorSettingsTest, DrumChannelsAddHalfBeatNotesAndKeepTheirGrid) {
    EventsEditorSetup setup;
    setup.GridDivision = 4;
    ed.Setup = &setup;
    // Only the length of new notes changes; the grid division chosen earlier must survive the
    // call.
    ed.Align_SetAlignForDrums();
    EXPECT_EQ(setup.NewNoteLength, 0.5);
    EXPECT_EQ(setup.GridDivision, 4);
}

// Rebuilds the list on every call, so changes to the song key or the notation show up in the next
// result. Captions come in scale order, starting from the key note.
std::vector<std::string> KeyChordNames(EventsEditorModel& ed) {
    ed.BuildKeyChordList();
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i) names.push_back(ed.KeyChordCaption(i));
    return names;
}

TEST_F(EditorSettingsTest, KeyChordsFollowTheSongKey) {
    using V = std::vector<std::string>;
    MCSong.KeyNote = 0;
    MCSong.KeyMode = 1;
    // Mode 1 takes the steps 0, 2, 3, 5, 7, 8 and 10 above the key note. The second degree is a
    // plain minor chord, Dm, not a diminished one.
    EXPECT_EQ(KeyChordNames(ed), (V{"Cm", "Dm", "D#", "Fm", "Gm", "G#", "A#"}));
    Global_Notation = 1;
    EXPECT_EQ(KeyChordNames(ed), (V{"Cm", "Dm", "Eb", "Fm", "Gm", "Ab", "Bb"}));
    Global_Notation = 0;
    MCSong.KeyNote = 7;
    MCSong.KeyMode = 0;
    // Mode 0 uses the steps 0, 2, 4, 5, 7, 9 and 11. From 7 the fourth note is 12, which wraps to
    // C.
    EXPECT_EQ(KeyChordNames(ed), (V{"G", "Am", "Bm", "C", "D", "Em", "F#m"}));
    // An unknown mode keeps the notes and makes every chord major.
    MCSong.KeyNote = 2;
    MCSong.KeyMode = 5;
    // These are still the notes built for key 7, although KeyNote is now 2. The check therefore
    // depends on the G major list having been built just before.
    EXPECT_EQ(KeyChordNames(ed), (V{"G", "A", "B", "C", "D", "E", "F#"}));
    // A key note outside 0..11 counts by its pitch class.
    MCSong.KeyNote = 14;
    MCSong.KeyMode = 0;
    EXPECT_EQ(KeyChordNames(ed)[0], "D");
}

struct Shown {
    std::string caption;
    bool checked;
};

// Menu arrays also hold hidden entries, so only the visible ones are compared with what a user
// would see.
std::vector<Shown> VisibleEntries(const EventsEditorModel::MenuArray& menu) {
    std::vector<Shown> shown;
    for (const auto& e : menu)
        if (e.Visible) shown.push_back({e.Caption, e.Checked});
    return shown;
}

// A tick becomes an asterisk and every entry ends in a space, so expected strings need the
// trailing space too.
std::string Describe(const std::vector<Shown>& entries) {
    std::string s;
    for (const auto& e : entries) s += e.caption + (e.checked ? "*" : "") + " ";
    return s;
}

TEST_F(EditorSettingsTest, TheVolumeSubmenuTicksOrInsertsTheCommonVolume) {
    // 127, 110, 100, 80, 60 and 40 are fixed. Any other volume is inserted in descending order and
    // ticked, as 115 is between 127 and 110. -1 stands for no common volume and ticks nothing,
    // while 0 is a real volume and gets its own entry.
    const std::pair<std::int32_t, std::string> cases[] = {
        {90, "127 110 100 90* 80 60 40 - ... "},
        {100, "127 110 100* 80 60 40 - ... "},
        {20, "127 110 100 80 60 40 20* - ... "},
        {-1, "127 110 100 80 60 40 - ... "},
        {127, "127* 110 100 80 60 40 - ... "},
        {115, "127 115* 110 100 80 60 40 - ... "},
        {40, "127 110 100 80 60 40* - ... "},
        {0, "127 110 100 80 60 40 0* - ... "},
    };
    for (auto& [volume, expected] : cases) {
        EventsEditorModel::MenuArray fresh;
        ed.PrepareVolumeMenu(fresh, volume);
        EXPECT_EQ(Describe(VisibleEntries(fresh)), expected) << volume;
        // A menu used before shows the same: longer runs leave no stray entry.
        ed.PrepareVolumeMenu(ed.Mnu_SetVol2, 90);
        // The preceding 90 added a seventh level, which has to vanish again for a volume such as
        // 100 that needs only six.
        ed.PrepareVolumeMenu(ed.Mnu_SetVol2, volume);
        EXPECT_EQ(Describe(VisibleEntries(ed.Mnu_SetVol2)), expected) << volume << " reused";
    }
}

class ChordTypeMenuTest : public EditorSettingsTest {
protected:
    ChannelClass cc;
    // Serves as both the record index and the event's start time, so records and events stay in
    // the same order.
    std::int32_t slot = 0;

    // The notes are the same for every type, so only the type byte can decide the tick. The view
    // record carries just the ID, kind and selection; the type has to be looked up in the channel
    // through the ID.
    void AddQChord(std::uint8_t type, bool selected) {
        QChordData q;
        q.Count = 3;
        q.Notes = {60, 64, 67, 0, 0, 0};
        q.Length = 1.0;
        q.ChordType = type;
        const std::int32_t index = cc.AddNewEvent(EventType_QChord, slot, &q);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_GE(index, 0);
        EventViewRecord r;
        r.EventID = cc.GetEvent_ID(index);
        r.Kind = EventType_QChord;
        r.Selected = selected ? -1 : 0;
        ed.ViewRecords.Store(slot++, r);
    }
    void AddSelectedNote() {
        NoteData n;
        n.Note = 60;
        n.Length = 1.0;
        const std::int32_t index = cc.AddNewEvent(EventType_Note, slot, &n);
        EventViewRecord r;
        r.EventID = cc.GetEvent_ID(index);
        r.Kind = EventType_Note;
        r.Selected = -1;
        ed.ViewRecords.Store(slot++, r);
    }
    std::vector<std::string> Ticked() const {
        std::vector<std::string> t;
        for (const auto& e : ed.Mnu_Sub_ChordType)
            if (e.Checked) t.push_back(e.Caption);
        return t;
    }
    void SetUp() override {
        // The base set-up fills the chord type table that the menu is built from, and this
        // override would otherwise replace it.
        EditorSettingsTest::SetUp();
        ed.CC = &cc;
    }
};

TEST_F(ChordTypeMenuTest, TheMenuListsEveryChordTypeThenCustom) {
    ed.ResetChordTypeMenu();
    // There are ChordTypeLastIndex + 1 types, then the separator and "custom", which makes + 3.
    ASSERT_EQ(ed.Mnu_Sub_ChordType.size(), static_cast<std::size_t>(ChordTypeLastIndex + 3));
    EXPECT_EQ(ed.Mnu_Sub_ChordType[0].Caption, ChordTypeTable[0].Name);
    EXPECT_EQ(ed.Mnu_Sub_ChordType[1].Caption, ChordTypeTable[1].Name);
    EXPECT_EQ(ed.Mnu_Sub_ChordType[static_cast<std::size_t>(ChordTypeLastIndex + 1)].Caption, "-");
    EXPECT_EQ(ed.Mnu_Sub_ChordType.back().Caption, "custom");
}

TEST_F(ChordTypeMenuTest, DifferentTypesTickNothing) {
    AddQChord(1, true);
    AddQChord(2, true);
    ed.ShowQChordMenu();
    EXPECT_TRUE(Ticked().empty());
    EXPECT_FALSE(ed.Mnu_Sub_ChordType.back().Enabled);
    // The menu is still requested when the selected chords disagree.
    EXPECT_EQ(ed.QChordMenuRequests, 1);
}

TEST_F(ChordTypeMenuTest, CustomChordsTickAndEnableCustom) {
    // 255 marks a custom chord; it is not an index into the type table.
    AddQChord(255, true);
    AddQChord(255, true);
    AddQChord(1, false);  // not selected: not counted
    ed.ShowQChordMenu();
    EXPECT_EQ(Ticked(), std::vector<std::string>{"custom"});
    EXPECT_TRUE(ed.Mnu_Sub_ChordType.back().Enabled);
}

TEST_F(ChordTypeMenuTest, ACommonTypeIsTickedAndTheNextOpeningStartsClean) {
    AddQChord(1, true);
    AddQChord(1, true);
    AddSelectedNote();  // only QChords count
    ed.ShowQChordMenu();
    EXPECT_EQ(Ticked(), std::vector<std::string>{ChordTypeTable[1].Name});
    EXPECT_FALSE(ed.Mnu_Sub_ChordType.back().Enabled);

    // Slots 0 and 1 hold the two chords of type 1. With both deselected the custom chord alone
    // decides, and the earlier tick must be gone.
    ed.ViewRecords.Edit(0).Selected = 0;
    ed.ViewRecords.Edit(1).Selected = 0;
    AddQChord(255, true);
    ed.ShowQChordMenu();
    EXPECT_EQ(Ticked(), std::vector<std::string>{"custom"});
}

TEST(ChordCaptionTest, ChordsOutsideTheTablesAreNamedByPitchClassWithoutASymbol) {
    InitNoteNames();
    InitChordTypes();
    Global_Notation = 0;
    EXPECT_EQ(ChordCaption(9, 1), "Am");
    EXPECT_EQ(ChordCaption(0, 0), "C");
    EXPECT_EQ(ChordCaption(13, 1), "C#m");
    EXPECT_EQ(ChordCaption(14, 200), "D");
    // Notes wrap upwards into 0..11, so -1 becomes 11, and 255 in the next case leaves 3. Types
    // 200, 21 and 255 add no symbol.
    EXPECT_EQ(ChordCaption(-1, 21), "B");
    EXPECT_EQ(ChordCaption(255, 255), "D#");
}

// The grid and the note length are the channel's: they travel with the
// project, while the snap switch stays the editor's own.
class EditorFactory : public ViewFactory {
public:
    // These pointers do not own the editors; ownership goes to the caller of CreateEventsEditor.
    std::vector<EventsEditorModel*> made;
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool) override {
        auto e = std::make_unique<EventsEditorModel>();
        made.push_back(e.get());
        return e;
    }
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool) override { return nullptr; }
    std::unique_ptr<PanVolEditorView> CreatePanVolEditor() override { return nullptr; }
};

class EditorSettingsProjectTest : public ProjectTest {
protected:
    EditorFactory factory;
    void SetUp() override {
        ProjectTest::SetUp();
        // Must be in place before a test adds or loads a channel, so that the editors come from
        // this factory.
        Views().Factory = &factory;
    }
    // Gives null when the slot has no events editor or one of another class, so callers check
    // before use. The slot itself must be a valid index.
    EventsEditorModel* EditorOf(std::int32_t slot) {
        return dynamic_cast<EventsEditorModel*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
    }
};

TEST_F(EditorSettingsProjectTest, GridAndNoteLengthComeBackThroughASaveAndLoad) {
    const std::int32_t piano = AddMidiChannel("Piano", 0);
    EventsEditorModel* ed = EditorOf(piano);
    ASSERT_NE(ed, nullptr);
    // The editor writes straight into the channel's own setup, which is how Settings() changes
    // reach the saved project.
    ASSERT_EQ(ed->Setup, &ChannelObjects[static_cast<std::size_t>(piano)].EditorSetup);
    ed->Settings().GridDivision = 8;
    ed->Align_SetAlignForDrums();
    // Set away from the starting value so that the check after loading can tell a fresh switch
    // from a stored one.
    ed->SnapOn = 0;
    ASSERT_TRUE(SaveProject_To_File(dir / "song.mvr", false, false));

    // Clears the project first, so the values checked below have to come from the file.
    NewProject();
    ASSERT_TRUE(LoadProject_From_File(dir / "song.mvr", true, false));
    EventsEditorModel* loaded = EditorOf(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Settings().GridDivision, 8);
    EXPECT_EQ(loaded->Settings().NewNoteLength, 0.5);
    EXPECT_EQ(loaded->GridMenuIndex(), 5);
    // The snap switch is not stored: the new editor snaps, as every editor
    // starts, and to the loaded 1/8.
    EXPECT_EQ(loaded->SnapOn, -1);
    // 1.99 * 8 is 15.92, which goes down to 15 and gives 1.875.
    EXPECT_EQ(loaded->SnapToGrid(1.99), 1.875);
}

}  // namespace
}  // namespace mvr::test
