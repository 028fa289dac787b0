// The QChord dialog's and the piano layout window's decisions without a
// window: building chords from the lists, custom notes, the picking settings
// and their messages, the clamps of a damaged record; picking keys in chord
// and single-note mode, the variable octave and the limits of "Ok".

#include "InputTestSupport.h"
#include "input/PianoLayoutLogic.h"
#include "input/QChordConfigLogic.h"

using namespace mvr;
using Voicing = QChordConfigLogic::Voicing;

namespace {

// Each QChord dialog test sets the controls in d.C, or calls the method a click would reach, then
// checks what arrived in d.Work, the record being edited. Messages land in the fixture's ui list
// instead of on a screen, so a test clears that list before it expects an exact set of texts.
class QChordDialogLogic : public test::InputFixture {
protected:
    void SetUp() override {
        test::InputFixture::SetUp();
        // The expected type rows and notes below come from this file: row 0 is major, 1 minor, 4
        // minor seventh. Reordering or extending the dictionary changes the numbers in these
        // tests.
        LoadChordDictionary(std::string(MELVORA_SOURCE_DIR) + "/data/chords.txt");
        d.AllowVariableOctave = true;
    }
    // Only the first Work.Count entries belong to the chord, so a wrong count fails a comparison
    // just as a wrong note does.
    std::vector<int> Notes() const {
        return std::vector<int>(d.Work.Notes.begin(), d.Work.Notes.begin() + d.Work.Count);
    }
    // A loaded record: C major in octave 3 (C3), piano.
    static QChordData Record() {
        // Octave n starts at note 12 * (n + 1), so root 0 in octave 3 is 48. Notes, root, type and
        // octave agree here; tests that need a contradiction change single fields afterwards.
        QChordData q = test::Chord({48, 52, 55}, 3);
        q.ChordType = 0;
        q.Root = 0;
        q.SetNameText("C");
        q.Volume = 90;
        return q;
    }
    QChordConfigLogic d;
};

TEST_F(QChordDialogLogic, TheListsHoldTheNamesTypesAndOctaves) {
    EXPECT_EQ(QChordConfigLogic::NoteListEntries()[1], "C#");
    // The entries are built on each call from the global notation, so the same row 1 changes from
    // sharp to flat without a reload.
    Global_Notation = 1;
    EXPECT_EQ(QChordConfigLogic::NoteListEntries()[1], "Db");
    const auto types = QChordConfigLogic::ChordTypeListEntries();
    ASSERT_EQ(types.size(), 12u);
    EXPECT_EQ(types[0], "major ()");
    EXPECT_EQ(types[4], "minor seventh (m7)");
    EXPECT_EQ(d.OctaveListEntries().size(), 7u);
    EXPECT_EQ(d.OctaveListEntries()[0], "Use Active Octave");
    // Dropping "Use Active Octave" moves every octave up one row: row 0 now means octave 1 instead
    // of octave 0.
    d.Disable_VariableOctave();
    EXPECT_EQ(d.OctaveListEntries(), (std::vector<std::string>{"Octave 1", "Octave 2", "Octave 3", "Octave 4",
                                                                "Octave 5", "Octave 6"}));
    SongBPM = 96;
    EXPECT_EQ(QChordConfigLogic::UseBeatsCaption(), "Use beats (96 BPM)");
}

TEST_F(QChordDialogLogic, ClicksBuildPianoAndGuitarChords) {
    d.Load_WorkStruct(Record());
    // Octave 0 leaves the notes without an octave offset: root 9 plus the minor seventh's 0, 3, 7,
    // 10 gives 9, 12, 16, 19. Choosing octave 3 later adds 12 * 4 = 48, so 9 becomes 57.
    d.ChangeOctave(0);  // "Use Active Octave"
    d.ClickNoteList(9);
    d.ClickChordTypeList(4);
    EXPECT_EQ(Notes(), (std::vector<int>{9, 12, 16, 19}));
    EXPECT_EQ(d.C.Caption, "Am7");
    EXPECT_EQ(d.Work.Octave, 0);
    d.ChangeOctave(3);
    EXPECT_EQ(Notes(), (std::vector<int>{57, 60, 64, 67}));
    EXPECT_EQ(d.Work.Root, 9);
    EXPECT_EQ(d.Work.ChordType, 4);

    // Guitar: the fingering from the lowest string up; the octave makes no difference.
    d.ClickNoteList(0);
    d.ClickChordTypeList(0);
    d.ChooseVoicing(Voicing::Guitar);
    // In standard tuning this is x32010: the A string 45 + 3 = 48, D 50 + 2 = 52, G 55, B 59 + 1 =
    // 60 and high E 64. The low E string is not played, which leaves five notes.
    EXPECT_EQ(Notes(), (std::vector<int>{48, 52, 55, 60, 64}));
    d.ChangeOctave(5);
    EXPECT_EQ(Notes(), (std::vector<int>{48, 52, 55, 60, 64}));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.Work.Guitar, -1);
    EXPECT_EQ(d.ExitValue, 1);
}

TEST_F(QChordDialogLogic, ACustomChordAndBack) {
    d.Load_WorkStruct(Record());
    d.ChangeOctave(0);
    d.ClickNoteList(9);
    d.ClickChordTypeList(4);
    ASSERT_EQ(Notes(), (std::vector<int>{9, 12, 16, 19}));
    d.ChooseVoicing(Voicing::Custom);
    // A custom chord holds real notes, so the octave-free 9, 12, 16, 19 are raised by 48 into
    // octave 3. Type 255 marks the record as custom, while the root and type chosen before are
    // remembered for the way back.
    EXPECT_EQ(Notes(), (std::vector<int>{57, 60, 64, 67}));
    EXPECT_EQ(d.Work.ChordType, 255);
    EXPECT_EQ(d.C.NotesLabel, "Notes: A3 C4 E4 G4");
    d.ChooseVoicing(Voicing::Piano);
    EXPECT_EQ(d.C.ChordTypeRow, 4);
    EXPECT_EQ(d.C.NoteRow, 9);
    EXPECT_EQ(d.Work.ChordType, 4);
    // The octave row is still "Use Active Octave", so the rebuilt chord loses the 48 again and
    // returns to 9, 12, 16, 19.
    EXPECT_EQ(Notes(), (std::vector<int>{9, 12, 16, 19}));
    EXPECT_EQ(d.C.NotesLabel, "Notes: ");

    // The piano layout window's notes, and a list click that leaves the custom chord.
    d.BeginCustomEdit();
    const std::uint8_t picked[3] = {50, 62, 69};
    d.SetCustomNotes(3, picked);
    EXPECT_EQ(Notes(), (std::vector<int>{50, 62, 69}));
    EXPECT_EQ(d.C.NotesLabel, "Notes: D3 D4 A4");
    // The root outlives the custom notes: type 1 is built on the remembered 9, giving 9 + 0, 3, 7,
    // and nothing of 50, 62, 69 remains.
    d.ClickChordTypeList(1);
    EXPECT_EQ(d.C.Voice, Voicing::Piano);
    EXPECT_EQ(d.C.Caption, "Am");
    EXPECT_EQ(Notes(), (std::vector<int>{9, 12, 16}));
}

TEST_F(QChordDialogLogic, GoingBackFromACustomChordRestoresTheLoadedType) {
    QChordData q = Record();
    // Type 1 comes from the record alone, with no list click, so this fails if only clicks are
    // remembered as the chord to go back to.
    q.ChordType = 1;
    q.Notes = {48, 51, 55};
    d.Load_WorkStruct(q);
    d.ChooseVoicing(Voicing::Custom);
    d.ChooseVoicing(Voicing::Piano);
    EXPECT_EQ(d.C.ChordTypeRow, 1);
    EXPECT_EQ(Notes(), (std::vector<int>{48, 51, 55}));
    // So does a switch between the piano and the guitar voicing.
    d.ChooseVoicing(Voicing::Guitar);
    EXPECT_EQ(d.C.ChordTypeRow, 1);
    EXPECT_EQ(Notes(), (std::vector<int>{48, 55, 60, 63, 67}));  // x35543
    // A loaded chord is the one the voicing switch keeps, custom chord or not.
    QChordConfigLogic e;
    e.AllowVariableOctave = true;
    e.Load_WorkStruct(q);
    e.ChooseVoicing(Voicing::Guitar);
    EXPECT_EQ(e.C.ChordTypeRow, 1);
    EXPECT_EQ(e.Work.ChordType, 1);
}

TEST_F(QChordDialogLogic, LoadingShowsTheRecordAsItIs) {
    QChordData q = Record();
    // A negative step time below -1000 encodes a beats option as -1000 - option, so -1002 selects
    // option 2. Positive values are milliseconds, and -1 means no picking.
    q.StepTime = -1002;
    q.StepCount = 3;
    q.Steps = {1, 3, 2};
    q.Repeat = 1;
    q.Notes = {61, 65, 68};  // notes that do not match the root: they stay
    q.SetNameText("  Mine  ");
    d.Load_WorkStruct(q);
    EXPECT_TRUE(d.C.Picking);
    EXPECT_EQ(d.C.SpeedOption, 2);
    EXPECT_EQ(d.C.PatternText, "1 3 2");
    EXPECT_TRUE(d.C.Repeat);
    EXPECT_EQ(d.C.DelayText, "");
    EXPECT_EQ(d.C.NoteRow, 0);
    EXPECT_EQ(d.C.ChordTypeRow, 0);
    EXPECT_EQ(d.C.OctaveRow, 3);
    EXPECT_EQ(d.C.Caption, "Mine");
    EXPECT_EQ(d.C.Volume, 90);
    EXPECT_EQ(d.C.VolumeText, "90");
    EXPECT_EQ(Notes(), (std::vector<int>{61, 65, 68}));

    // A millisecond delay: the nearest beats option at the song's tempo.
    SongBPM = 120;
    struct {
        int ms, option;
    } cases[] = {{250, 1}, {500, 0}, {375, 0}, {40, 4}, {90, 3}, {94, 2}};
    for (const auto& c : cases) {
        QChordConfigLogic e;
        q.StepTime = static_cast<std::int16_t>(c.ms);
        e.Load_WorkStruct(q);
        EXPECT_EQ(e.C.SpeedOption, c.option) << c.ms;
    }

    // An empty record leaves every control as it was.
    QChordConfigLogic e;
    e.C.PatternText = "typed";
    e.Load_WorkStruct(QChordData{});
    EXPECT_EQ(e.C.PatternText, "typed");
    EXPECT_EQ(e.C.NoteRow, -1);
}

TEST_F(QChordDialogLogic, ADamagedRecordIsShownWithinTheLists) {
    QChordData q = Record();
    // Out-of-range values are treated in two ways. Step option 10, octave 9 and count 9 are
    // limited to 4, 6 and 6, whereas root 14 and type 30 have no nearest meaning and leave their
    // lists without a selected row.
    q.StepTime = -1010;  // steps shorter than 1/16
    q.Octave = 9;
    q.Root = 14;
    q.ChordType = 30;
    q.Count = 9;
    d.Load_WorkStruct(q);
    EXPECT_EQ(d.C.SpeedOption, 4);
    EXPECT_EQ(d.C.OctaveRow, 6);
    EXPECT_EQ(d.C.NoteRow, -1);
    EXPECT_EQ(d.C.ChordTypeRow, -1);
    EXPECT_EQ(d.Work.Count, 6);

    // A custom chord of too many notes shows six.
    q.ChordType = 255;
    q.Count = 200;
    q.Notes = {60, 62, 64, 65, 67, 69};
    QChordConfigLogic e;
    e.Load_WorkStruct(q);
    EXPECT_EQ(e.C.NotesLabel, "Notes: C4 D4 E4 F4 G4 A4");

    // Without the variable octave the octave list starts at "Octave 1": octave 4 is
    // its fourth row, octave 0 none.
    QChordConfigLogic f;
    f.Disable_VariableOctave();
    q = Record();
    q.Octave = 4;
    f.Load_WorkStruct(q);
    EXPECT_EQ(f.C.OctaveRow, 3);
    q.Octave = 0;
    f.Load_WorkStruct(q);
    EXPECT_EQ(f.C.OctaveRow, -1);
}

TEST_F(QChordDialogLogic, ThePickingSettingsAndTheirMessages) {
    d.Load_WorkStruct(Record());
    d.C.Picking = true;
    d.C.SpeedOption = 3;
    // Runs of blanks inside the pattern count as one separator, so this gives three steps, not
    // steps with zeros between them.
    d.C.PatternText = "1   2  3";
    d.C.Repeat = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.Work.StepCount, 3);
    EXPECT_EQ(d.Work.Steps[0], 1);
    EXPECT_EQ(d.Work.Steps[2], 3);
    EXPECT_EQ(d.Work.StepTime, -1003);
    EXPECT_EQ(d.Work.Repeat, 1);
    EXPECT_TRUE(ui.messages.empty());

    // The first two patterns fail on their length, nine steps and one step; the last two have an
    // allowed length and fail on a single value, which the message names.
    const struct {
        const char* pattern;
        const char* message;
        ui::Icon icon;
    } cases[] = {
        {"1 2 3 4 5 6 1 2 3", "The number of the notes of the pattern must be between 2 and 8.", ui::Icon::None},
        {"4", "The number of the notes of the pattern must be between 2 and 8.", ui::Icon::None},
        {"1 7", "Invalid value: 7", ui::Icon::Warning},
        {"1 -1", "Invalid value: -1", ui::Icon::Warning},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        QChordConfigLogic e;
        e.Load_WorkStruct(Record());
        e.C.Picking = true;
        e.C.PatternText = c.pattern;
        // The message still lets the dialog close, with picking off.
        EXPECT_TRUE(e.Ok()) << c.pattern;
        ASSERT_EQ(ui.messages.size(), 1u) << c.pattern;
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_EQ(e.Work.StepTime, -1);
        EXPECT_EQ(e.Work.StepCount, 0);
    }
    // Leading and trailing blanks give empty steps, read as 0.
    ui.messages.clear();
    // Three steps, 0, 2, 0, are within the allowed 2 to 8, so this is accepted silently. The exact
    // message list checked after the next call would show an extra text otherwise.
    d.C.PatternText = " 2 ";
    d.Ok();
    EXPECT_EQ(d.Work.StepCount, 3);
    EXPECT_EQ(d.Work.Steps[0], 0);
    EXPECT_EQ(d.Work.Steps[1], 2);
    // No beats option chosen.
    d.C.SpeedOption = -1;
    d.Ok();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select the beats per note"});
    EXPECT_EQ(d.Work.StepTime, -1);
    // The hidden millisecond field.
    ui.messages.clear();
    // With beats off, the step time is the typed number itself, stored as positive milliseconds. A
    // refused delay falls back to -1 and does not keep the 250 stored just before.
    d.C.UseBeats = false;
    d.C.DelayText = "250";
    d.Ok();
    EXPECT_EQ(d.Work.StepTime, 250);
    d.C.DelayText = "12000";
    d.Ok();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid picking delay"});
    EXPECT_EQ(d.Work.StepTime, -1);
}

TEST_F(QChordDialogLogic, OkAndTestNeedANote) {
    QChordData q = Record();
    d.Load_WorkStruct(q);
    // The caption becomes the record's name, cut to ten characters: the eleven of "Intro chord"
    // lose the final d.
    d.C.Caption = "Intro chord";
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.Work.NameText(), "Intro chor");
    EXPECT_EQ(d.Work.StepTime, -1);  // picking off: all notes at once

    QChordConfigLogic e;
    q.Count = 0;
    e.Load_WorkStruct(q);
    EXPECT_FALSE(e.Ok());
    EXPECT_FALSE(e.PrepareTest());
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"No chord selected", "No chord selected"}));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(e.ExitValue, 0);
}

TEST_F(QChordDialogLogic, TheVolumeBarAndBox) {
    d.Load_WorkStruct(Record());
    // A refused value changes nothing, so the bar stays at the loaded 90. An accepted one reaches
    // the bar and the record at once, without waiting for Ok.
    d.TypeVolume("200");
    EXPECT_EQ(d.C.Volume, 90);
    d.TypeVolume("64");
    EXPECT_EQ(d.C.Volume, 64);
    EXPECT_EQ(d.Work.Volume, 64);
    d.MoveVolumeBar(110);
    EXPECT_EQ(d.C.VolumeText, "110");
    EXPECT_EQ(d.Work.Volume, 110);
}

TEST_F(QChordDialogLogic, ATestEndsByItselfUnlessItRepeatsAPattern) {
    d.Load_WorkStruct(Record());
    // PrepareTest runs again after each change of the settings, so the answer below it belongs to
    // the current controls. A pattern alone still ends; it takes the repeat as well to keep the
    // test sounding.
    ASSERT_TRUE(d.PrepareTest());
    EXPECT_TRUE(d.TestEndsByItself());
    d.C.Picking = true;
    d.C.PatternText = "1 2 3";
    ASSERT_TRUE(d.PrepareTest());
    EXPECT_TRUE(d.TestEndsByItself());
    d.C.Repeat = true;
    ASSERT_TRUE(d.PrepareTest());
    EXPECT_FALSE(d.TestEndsByItself());
    EXPECT_EQ(d.ExitValue, 0);  // testing does not close the dialog
}

// ---- the piano layout ------------------------------------------------------------------------------

using Piano = PianoLayoutLogic;

// GetChord puts the number of notes in element 0 and the notes from element 1 on, so the copy
// starts one past the beginning.
std::vector<int> Chosen(const Piano& p) {
    Piano::ChordArray a{};
    p.GetChord(a);
    return std::vector<int>(a.begin() + 1, a.begin() + 1 + a[0]);
}

TEST(PianoLayoutLogicTest, SetChordSelectsTheKeysOfItsNotes) {
    Piano p;
    // Key k plays note k + 24, and the 72 keys cover notes 24 to 95. Notes 20 and 100 would be
    // keys -4 and 76, so they are dropped and the other three stay selected.
    const std::uint8_t notes[5] = {60, 64, 67, 20, 100};
    p.SetChord(5, notes);
    EXPECT_EQ(p.SelectedNotes(), (std::vector<std::int32_t>{60, 64, 67}));
    EXPECT_TRUE(p.Selected(36));
    EXPECT_EQ(p.Colour(36), Piano::kSelected);
    EXPECT_EQ(p.Tag(36), std::to_string(0xFFFFFF));
    EXPECT_EQ(p.Colour(37), Piano::kBlack);
    EXPECT_EQ(p.Tag(37), "");
    EXPECT_TRUE(Piano::IsWhiteKey(0));
    EXPECT_FALSE(Piano::IsWhiteKey(1));
    EXPECT_TRUE(Piano::IsWhiteKey(71));
}

TEST(PianoLayoutLogicTest, ChordModeNeedsTwoToSixNotes) {
    Piano p;
    p.Click(36);
    EXPECT_EQ(p.Ok(), Piano::OkResult::FewerThanTwo);
    for (int k : {40, 43, 47, 50, 52}) p.Click(k);
    EXPECT_EQ(p.Ok(), Piano::OkResult::Done);
    EXPECT_EQ(Chosen(p), (std::vector<int>{60, 64, 67, 71, 74, 76}));
    // The successful Ok may have set the exit value, so it is reset here; otherwise the check
    // after the refused seventh note would prove nothing.
    p.ExitValue = 0;
    p.Click(55);
    EXPECT_EQ(p.Ok(), Piano::OkResult::TooManyNotes);
    EXPECT_EQ(p.ExitValue, 0);
    p.Click(36);  // unselect
    // Key 55 was still selected from the refused attempt, so this click takes it away, as the next
    // does for key 40. Keys 43, 47, 50 and 52 remain, notes 67 to 76.
    p.Click(55);
    p.Click(40);
    EXPECT_EQ(p.Ok(), Piano::OkResult::Done);
    EXPECT_EQ(Chosen(p), (std::vector<int>{67, 71, 74, 76}));
}

TEST(PianoLayoutLogicTest, SingleNoteModeMovesTheSelection) {
    Piano p;
    p.Mode = Piano::kSingleNoteMode;
    EXPECT_EQ(p.Ok(), Piano::OkResult::NoNote);
    p.Click(36);
    p.Click(41);
    EXPECT_EQ(p.SelectedNotes(), std::vector<std::int32_t>{65});
    EXPECT_EQ(p.Colour(36), Piano::kWhite);
    // In chord mode a second click unselects a key; here it must not, or the window could fall
    // back to having no note.
    p.Click(41);  // clicking the selected key keeps it
    EXPECT_EQ(p.SelectedNotes(), std::vector<std::int32_t>{65});
    EXPECT_EQ(p.Ok(), Piano::OkResult::Done);
    EXPECT_EQ(Chosen(p), std::vector<int>{65});
}

TEST(PianoLayoutLogicTest, TheVariableOctaveKeepsToOctavesThreeToFive) {
    Piano p;
    p.Mode = Piano::kSingleNoteMode;
    const std::uint8_t notes[2] = {30, 90};
    // The notes are set before the range is narrowed, so the switch itself has to remove
    // selections outside keys 24 to 59, notes 48 to 83.
    p.SetChord(2, notes);  // keys 6 and 66
    p.SetVariableOctave(true);
    EXPECT_TRUE(p.SelectedNotes().empty());
    for (int k : {0, 23, 60, 71}) {
        EXPECT_FALSE(p.Enabled(k)) << k;
        EXPECT_EQ(p.Colour(k), Piano::kOffRange) << k;
    }
    EXPECT_TRUE(p.Enabled(24));
    EXPECT_TRUE(p.Enabled(59));
    EXPECT_EQ(p.Header(0), "");
    // Headers count octaves from the third, the lowest one left: index 2 shows "+0" and index 4
    // "+2".
    EXPECT_EQ(p.Header(2), "+0");
    EXPECT_EQ(p.Header(4), "+2");
    EXPECT_FALSE(p.FrameShown(5));
    EXPECT_TRUE(p.FrameShown(3));
    p.Click(70);  // disabled: no selection
    p.Click(24);
    EXPECT_EQ(p.Ok(), Piano::OkResult::Done);
    EXPECT_EQ(Chosen(p), std::vector<int>{48});

    // Leaving the variable octave gives the disabled keys back their own colours and the headers
    // their numbers, while key 24, chosen meanwhile, stays selected.
    p.SetVariableOctave(false);
    EXPECT_TRUE(p.Enabled(0));
    EXPECT_EQ(p.Colour(0), Piano::kWhite);
    EXPECT_EQ(p.Colour(1), Piano::kBlack);
    EXPECT_EQ(p.Colour(24), Piano::kSelected);
    EXPECT_EQ(p.Header(0), "1");
    EXPECT_EQ(p.Header(5), "6");
}

}  // namespace
