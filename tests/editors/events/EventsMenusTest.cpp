// The events editor's context menus without a window: their entries, the right
// clicks that open them, what each entry sends under the real dispatcher, the
// merges the property dialogs open on, and the dialogs' answers.

#include <gtest/gtest.h>

#include "editors/events/EventsEditorMenus.h"
#include "editors/events/EventsEditorRules.h"
#include "editors/events/MCEventPropertiesLogic.h"
#include "editors/events/EditTestSupport.h"
#include "input/NotesStuff.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "platform/text/Encoding.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/RecordingUi.h"

namespace mvr::test {
namespace {

using Menu = EventsEditorModel::EditorMenu;

std::vector<std::string> Captions(const EventsEditorModel::MenuArray& menu) {
    std::vector<std::string> out;
    for (const auto& e : menu) out.push_back(e.Visible ? e.Caption : "<none>");
    return out;
}

// Fixture around one editor. The tests pair a mouse call or menu handler with the records it
// leaves behind: requested menus and dialogs, messages in sent, undo steps, and prompts in ui. The
// song key starts as C major (KeyNote 0, KeyMode 0) because chord captions depend on it.
class MenusTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        InitChordTypes();
        ResetMusicCreatorSong();
        ed = &NewEditor();
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
    }
    // The service hooks and the song key outlive a test. A leftover IsRecording or IsSongPlaying
    // lambda would keep menus or dialogs shut in the next test, so they are cleared before the
    // base class tears down.
    void TearDown() override {
        ChannelServices().IsRecording = nullptr;
        ChannelServices().IsSongPlaying = nullptr;
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
        EditTest::TearDown();
    }
    // Looks the event up by id through its current index. A failed read gives -1.0, which cannot
    // be mistaken for an event's start in these tests.
    double StartOf(std::int32_t id) {
        double start = 0;
        std::int32_t type = 0, got = 0;
        EventData data;
        return CC().ReadEvent(CC().GetEvent_I(id), start, type, got, data) < 0 ? -1.0 : start;
    }
    // A right click on the event's label, as the mouse gives it.
    void RightClick(std::int32_t eventID) {
        Press(*ed, eventID, 2, 2, 2);
        Release(*ed, 2);
    }
    // The index of a caption in a menu, -1 when it has none.
    static std::int32_t IndexOf(const EventsEditorModel::MenuArray& menu, const std::string& caption) {
        // Hidden entries are skipped as matches but still counted, so the result can go straight
        // to a click handler. With a repeated caption such as "-" the first one wins.
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (menu[i].Visible && menu[i].Caption == caption) return static_cast<std::int32_t>(i);
        return -1;
    }
    std::string Ch() const { return std::to_string(channel); }
    TestEditor* ed = nullptr;
    RecordingUi ui;
};

TEST_F(MenusTest, EveryMenuListsItsEntriesByIndex) {
    // Order matters here because handlers receive a bare index. Later tests rely on it: 4 in this
    // menu is Cut, and 6 in the mixed menu below is Delete.
    EXPECT_EQ(Captions(ed->Mnu_NoteProp),
              (std::vector<std::string>{"Note Properties...", "Time Properties...", "Volume", "-", "Cut", "Copy", "-",
                                        "Delete", "-", "Align to beats"}));
    EXPECT_EQ(Captions(ed->Mnu_QchordProp),
              (std::vector<std::string>{"Chord Properties...", "Chord type", "Time Properties...", "Volume", "-",
                                        "Cut", "Copy", "-", "Delete", "-", "Align to beats"}));
    // Slot 2, where the note menu has Volume, is hidden rather than removed. Cut therefore stays
    // at 4 and Delete at 7, as in the note menu.
    EXPECT_EQ(Captions(ed->Mnu_MCEventProp),
              (std::vector<std::string>{"Properties...", "Time Properties...", "<none>", "-", "Cut", "Copy", "-",
                                        "Delete", "-", "Align to beats"}));
    EXPECT_EQ(Captions(ed->Mnu_VariousProp),
              (std::vector<std::string>{"Time Properties...", "Volume", "-", "Cut", "Copy", "-", "Delete", "-",
                                        "Align to beats"}));
    EXPECT_EQ(Captions(ed->Mnu_PictureRClick),
              (std::vector<std::string>{"Add Note", "Add Qchord", "-", "Play from here", "-",
                                        "Set start of mark (recording area)", "Set end of mark (recording area)",
                                        "-", "Paste"}));
    EXPECT_EQ(Captions(ed->Mnu_TimeRuleRClick), std::vector<std::string>{"Add new Tempo change..."});
    EXPECT_EQ(Captions(ed->mnuMarkClick), (std::vector<std::string>{"Set mark color...", "-", "Delete"}));
    EXPECT_EQ(Captions(ed->mnuAlignToBeats),
              (std::vector<std::string>{"1/1 beats", "1/2 beats", "1/4 beats", "1/8 beats", "1/16 beats"}));
    const auto bar = Captions(ed->Mnu_BarRClick);
    // The first seven entries are chords that depend on the song's key, so just the fixed part is
    // compared here. It starts at index 7, which puts the insert entries at 8 and 9 and the delete
    // entry at 11.
    EXPECT_EQ(std::vector<std::string>(bar.begin() + 7, bar.end()),
              (std::vector<std::string>{"-", "Insert free bar", "Insert multiple free bars...", "-", "Delete Bar"}));
}

TEST_F(MenusTest, TheRightClickOpensTheKindsMenuWithVolumeOnlyWithoutMusicCreatorEvents) {
    const std::int32_t n = AddNoteEvent(0, 60, 1, 90), q = AddQChordEvent(2, 48, 1, 90), mc = AddMCEvent(4, 2, 1);
    Reload(*ed);
    // A note and a QChord together are a mixed selection, so the menu for various kinds opens
    // although the clicked event is a note.
    Select(*ed, {n, q});
    RightClick(n);
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::Various});
    // Index 1 is Volume in this menu. It is enabled because both selected events carry a volume.
    EXPECT_TRUE(ed->Mnu_VariousProp[1].Enabled);
    EXPECT_EQ(Captions(ed->Mnu_SetVol3), (std::vector<std::string>{"127", "110", "100", "90", "80", "60", "40", "-", "..."}));
    // Index 3 is the "90" preset, checked because both events were added with volume 90.
    EXPECT_TRUE(ed->Mnu_SetVol3[3].Checked);

    // One Music Creator event in the selection is enough to disable Volume, even though the note
    // and the QChord could still take one.
    Select(*ed, {n, q, mc});
    RightClick(mc);
    ASSERT_EQ(ed->EditorMenuRequests.back(), Menu::Various);
    EXPECT_FALSE(ed->Mnu_VariousProp[1].Enabled);

    Select(*ed, {mc});
    RightClick(mc);
    EXPECT_EQ(ed->EditorMenuRequests.back(), Menu::MCEvent);
    Select(*ed, {q});
    RightClick(q);
    EXPECT_EQ(ed->EditorMenuRequests.back(), Menu::QChord);
    EXPECT_TRUE(ed->Mnu_Sub_ChordType[0].Checked);  // a major QChord
}

TEST_F(MenusTest, APresetVolumeIsOneStepWithAMessagePerEventAndOneDone) {
    const std::int32_t a = AddNoteEvent(0, 60), b = AddNoteEvent(1, 62), c = AddNoteEvent(2, 64);
    Reload(*ed);
    Select(*ed, {a, b, c});
    RightClick(a);
    // The step count and the message log are taken after the right click, so what follows measures
    // the preset alone.
    const std::int32_t steps = Steps();
    sent.clear();
    ed->Mnu_SetVol2_Click(IndexOf(ed->Mnu_SetVol2, "80"));
    // One message per selected event, then a single closing message for the channel. All three
    // changes share one undo step, so one undo takes them back together.
    EXPECT_EQ(SentWith(Msg_SetEventVolume),
              (std::vector<std::string>{"1026(" + Ch() + "," + std::to_string(a) + ",80,268435455)",
                                        "1026(" + Ch() + "," + std::to_string(b) + ",80,268435455)",
                                        "1026(" + Ch() + "," + std::to_string(c) + ",80,268435455)"}));
    EXPECT_EQ(SentWith(Msg_EventVolumeDone), std::vector<std::string>{"1027(" + Ch() + ")"});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change events volume");
    // The view's own records must show the new volume too, not just the messages.
    for (std::int32_t id : {a, b, c}) EXPECT_EQ(ed->ViewRecords[Rec(*ed, id)].VolumeOrStyle, 80);
}

TEST_F(MenusTest, TheVolumeDialogOpensOnTheLastSelectedNoteOrQChordAndOnAHundredWithout) {
    // The patch is selected last but has no volume to offer, so the dialog must look past it to
    // the QChord's 45 instead of the note's 70.
    const std::int32_t n = AddNoteEvent(0, 60, 1, 70), q = AddQChordEvent(2, 48, 1, 45), p = AddPatchEvent(4, 3);
    Reload(*ed);
    Select(*ed, {n, q, p});
    RightClick(n);
    ed->Mnu_SetVol3_Click(IndexOf(ed->Mnu_SetVol3, "..."));
    ASSERT_EQ(ed->VolumeDialogRequests.size(), 1u);
    EXPECT_EQ(ed->VolumeDialogRequests[0].Volume, 45);
    // The dialog request carries the cursor position remembered for the menu, which is where the
    // dialog should appear.
    EXPECT_EQ(ed->VolumeDialogRequests[0].CursorX, ed->MenuCursorPosX);
    // With just the patch selected there is no volume to start from, and the dialog falls back to
    // 100.
    Select(*ed, {p});
    ed->SetSelectedEventsVolume("...");
    EXPECT_EQ(ed->VolumeDialogRequests.back().Volume, 100);
    // Neither opens a step or sends a thing; a caption that is no number does nothing either.
    const std::int32_t steps = Steps();
    sent.clear();
    ed->SetSelectedEventsVolume("-");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps);
}

TEST_F(MenusTest, TheChordTypeMenuSendsTheTypeAndItsCustomEntryChangesNothing) {
    const std::int32_t a = AddQChordEvent(0, 48), b = AddQChordEvent(2, 50);
    Reload(*ed);
    Select(*ed, {a, b});
    RightClick(a);
    ASSERT_EQ(ed->Mnu_Sub_ChordType.back().Caption, "custom");
    // The "custom" entry is last and a separator stands right before it. Neither stands for a type
    // that can be sent, so clicking them must leave both the log and the undo steps alone.
    const std::int32_t custom = static_cast<std::int32_t>(ed->Mnu_Sub_ChordType.size()) - 1;
    const std::int32_t steps = Steps();
    sent.clear();
    ed->Mnu_Sub_ChordType_Click(custom);
    ed->Mnu_Sub_ChordType_Click(custom - 1);  // the separator
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps);
    // The entry's index is the chord type itself: entry 3 sends type 3 to each selected QChord,
    // and one closing message for the channel follows.
    ed->Mnu_Sub_ChordType_Click(3);
    EXPECT_EQ(SentWith(Msg_SetEventChordType),
              (std::vector<std::string>{"1031(" + Ch() + "," + std::to_string(a) + ",i16:3)",
                                        "1031(" + Ch() + "," + std::to_string(b) + ",i16:3)"}));
    EXPECT_EQ(sent.back(), "1032(" + Ch() + ")");
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change chord type");
}

TEST_F(MenusTest, TheSharedEventCommandsRecordTheirSteps) {
    const std::int32_t a = AddNoteEvent(0, 60), b = AddNoteEvent(1.25, 62);
    Reload(*ed);
    Select(*ed, {a, b});
    // Whole-beat alignment moves the note at 1.25 to 1.0, while the one at 0 is already on a beat.
    ed->mnuAlignToBeats1_Click(0);  // 1/1 beats
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo align events");
    EXPECT_DOUBLE_EQ(StartOf(b), 1.0);
    Select(*ed, {a});
    ed->Mnu_NoteProp_Click(4);  // Cut
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo cut events");
    // An id that is no longer in the channel yields index -1, which is how the test sees that the
    // cut removed the event.
    EXPECT_EQ(CC().GetEvent_I(a), -1);
    Select(*ed, {b});
    // Delete is reached through the mixed menu although a single note is selected. The handler
    // acts on the selection, whichever menu it came from.
    ed->Mnu_VariousProp_Click(6);  // Delete
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo delete events");
    EXPECT_EQ(CC().GetEvent_I(b), -1);
}

TEST_F(MenusTest, NotePropertiesOpenOnTheLastSelectedNote) {
    const std::int32_t a = AddNoteEvent(0, 60, 1, 90), b = AddNoteEvent(1, 67, 1, 33);
    Reload(*ed);
    Select(*ed, {a, b});
    // The handler is called without a right click first, since the selection is all it needs. Both
    // notes are selected, and the request carries the second one's pitch 67 and velocity 33.
    ed->Mnu_NoteProp_Click(0);
    ASSERT_EQ(ed->NotePropertiesRequests.size(), 1u);
    EXPECT_EQ(ed->NotePropertiesRequests[0].Note, 67);
    EXPECT_EQ(ed->NotePropertiesRequests[0].Velocity, 33);
    EXPECT_EQ(ed->NotePropertiesRequests[0].TestOutputChannel, GetChannelIndex(channel));
}

// ---- The QChord and Music Creator merges ----

QChordData Chord(std::uint8_t root, std::uint8_t type, std::uint8_t octave) {
    // Builds a QChord for the merge tests. The notes form a major triad on the root whatever the
    // type says: root 4 gives 52, 56 and 59.
    QChordData q;
    q.Count = 3;
    q.Root = root;
    q.ChordType = type;
    q.Octave = octave;
    q.Volume = 100;
    q.Length = 1.0;
    q.Notes = {static_cast<std::uint8_t>(48 + root), static_cast<std::uint8_t>(52 + root),
               static_cast<std::uint8_t>(55 + root), 0, 0, 0};
    // A custom chord has no type caption, so -1 is passed and the name is the root alone, "D" for
    // root 2.
    q.SetNameText(ChordCaption(root, type == kCustomChordType ? -1 : type));
    return q;
}

TEST_F(MenusTest, QChordMergesResetWhatDiffers) {
    struct Case {
        const char* what;
        std::vector<QChordData> chords;
        std::uint8_t root, type, octave;
        std::string name;
    };
    QChordData custom1 = Chord(2, kCustomChordType, 4), custom2 = custom1, custom3 = custom1;
    // The middle note was 54 (52 + root 2). Changing it leaves two chords that share root and
    // custom type but not their notes.
    custom3.Notes[1] = 53;
    // A differing root or type falls back to 0, while the octave stays at the first chord's value,
    // 3 for octaves 3 and 5. Type 0 also changes the name: root 4 with types 0 and 1 becomes "E".
    // The custom type survives only when the notes agree as well.
    const std::vector<Case> cases = {
        {"C major and E minor", {Chord(0, 0, 4), Chord(4, 1, 4)}, 0, 0, 4, "C"},
        {"octaves 3 and 5", {Chord(0, 0, 3), Chord(0, 0, 5)}, 0, 0, 3, "C"},
        {"root E, two types", {Chord(4, 0, 4), Chord(4, 1, 4)}, 4, 0, 4, "E"},
        {"custom, equal notes", {custom1, custom2}, 2, kCustomChordType, 4, "D"},
        {"custom, different notes", {custom1, custom3}, 2, 0, 4, "D"},
        {"one chord", {Chord(7, 3, 2)}, 7, 3, 2, ChordCaption(7, 3)},
    };
    for (const Case& k : cases) {
        const QChordData work = MergeQChords(k.chords);
        EXPECT_EQ(work.Root, k.root) << k.what;
        EXPECT_EQ(work.ChordType, k.type) << k.what;
        EXPECT_EQ(work.Octave, k.octave) << k.what;
        // Blanks are trimmed so that padding in the stored name cannot fail the comparison.
        EXPECT_EQ(text::TrimBlanks(work.NameText()), k.name) << k.what;
        EXPECT_EQ(work.Length, k.chords.front().Length) << k.what;
    }
    // Volume, voicing, repeat and the arpeggio.
    QChordData a = Chord(0, 0, 4), b = a;
    b.Volume = 70;
    b.Guitar = -1;
    b.Repeat = 2;
    b.Steps[3] = 9;
    // The step time is equal in both chords on purpose. The single differing step, 9 at index 3,
    // is enough to reset the arpeggio, so the merged StepTime is -1 and not 5.
    a.StepTime = b.StepTime = 5;
    const QChordData work = MergeQChords({a, b});
    EXPECT_EQ(work.Volume, 100);
    EXPECT_EQ(work.Guitar, 0);
    EXPECT_EQ(work.Repeat, 0);
    EXPECT_EQ(work.StepTime, -1);
}

TEST_F(MenusTest, ChordPropertiesOpenOnTheMergeAndNotDuringARun) {
    const std::int32_t a = AddQChordEvent(0, 48), b = AddQChordEvent(2, 52, 3.0);
    Reload(*ed);
    Select(*ed, {a, b});
    // While a song is playing the same click must open nothing. Clearing the hook and clicking
    // again shows that the running song was the reason.
    ChannelServices().IsSongPlaying = [] { return true; };
    ed->Mnu_QchordProp_Click(0);
    EXPECT_TRUE(ed->QChordPropertiesRequests.empty());
    ChannelServices().IsSongPlaying = nullptr;
    ed->Mnu_QchordProp_Click(0);
    ASSERT_EQ(ed->QChordPropertiesRequests.size(), 1u);
    EXPECT_EQ(ed->QChordPropertiesRequests[0].Work.Root, 0);  // C and E differ
    // The chords last 1.0 and 3.0, and the merge takes the first one's length.
    EXPECT_EQ(ed->QChordPropertiesRequests[0].Work.Length, 1.0);
}

TEST_F(MenusTest, MusicCreatorMergesKeepWhatIsCommon) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> chords;
        std::int32_t root, type;
    };
    // In the result -1 means "not common". A differing type clears the root too, even when the
    // roots agree, as the first row shows. A differing root leaves a common type standing: roots 2
    // and 5 with type 3 give -1 and 3.
    const std::vector<Case> cases = {
        {{{2, 0}, {2, 1}}, -1, -1},          // one root, different types
        {{{2, 3}, {5, 3}}, -1, 3},           // different roots, one type
        {{{2, 3}, {2, 3}, {2, 3}}, 2, 3},    // all alike
        {{{2, 3}, {5, 3}, {5, 4}}, -1, -1},  // a later type differs
        {{{9, 1}}, 9, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(MergeMCChords(k.chords), std::make_pair(k.root, k.type));
}

TEST_F(MenusTest, PropertiesOpenTheMusicCreatorDialogOnTheLastSelectedEvent) {
    const std::int32_t a = AddMCEvent(0, 2, 3), b = AddMCEvent(4, 5, 4);
    Reload(*ed);
    Select(*ed, {a, b});
    ed->Mnu_MCEventProp_Click(0);
    ASSERT_EQ(ed->MCEventPropertiesRequests.size(), 1u);
    // The request mixes two sources. Note and ChordType are merged over the selection, so roots 2
    // and 5 give -1. StyleN and Record come from the last selected event, so the record still
    // holds root 5.
    const auto& r = ed->MCEventPropertiesRequests[0];
    EXPECT_EQ(r.StyleN, 4);
    EXPECT_EQ(r.Note, -1);
    EXPECT_EQ(r.ChordType, 0);
    EXPECT_EQ(r.Record.ChordNote, 5);
    EXPECT_EQ(r.ChannelI, GetChannelIndexEx(channel, false));
}

// ---- The Music Creator event dialog's logic and answer ----

TEST_F(MenusTest, TheMusicCreatorDialogOffersTheKeysChordsAndNamesTheChoice) {
    MCEventPropertiesLogic bass;
    // With no common chord (-1, -1) the button shows "--", and the type becomes 0 so that a later
    // choice starts from a valid one.
    bass.Set_Properties(3, -1, -1);
    EXPECT_EQ(bass.ButtonCaption(), "--");
    EXPECT_EQ(bass.ChordType, 0);
    EXPECT_EQ(bass.NoteMode, 1);
    MCSong.KeyNote = 7;  // G major
    MCSong.KeyMode = 0;
    // The key's chords are loaded explicitly, so this call has to follow any change to MCSong's
    // key for the menu to match it.
    bass.LoadChordsInKey();
    EXPECT_EQ(bass.NoteMenuCaptions(), (std::array<std::string, 7>{"G", "A", "B", "C", "D", "E", "F#"}));
    // With -1 as second argument the first is a menu index: entry 2 in G major is B, pitch 11,
    // type 0. With a type as second argument the first is taken as the pitch itself.
    const auto b = bass.NoteMenuChoice(2, -1);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, std::make_pair(11, 0));
    // The block is optional. With a null pointer just the logic's own note, type and caption
    // change.
    bass.ApplyChord(b->first, b->second, nullptr);
    EXPECT_EQ(bass.ButtonCaption(), "B");
    EXPECT_FALSE(bass.NoteMenuChoice(-1, -1));
    EXPECT_EQ(bass.NoteMenuChoice(4, 0), std::make_optional(std::make_pair(4, 0)));  // "..." picked E

    MCEventPropertiesLogic piano;
    piano.Set_Properties(4, 0, 0);
    MCSong.KeyNote = 9;  // A minor
    MCSong.KeyMode = 1;
    piano.LoadChordsInKey();
    EXPECT_EQ(piano.ChordMenuCaptions(), (std::array<std::string, 7>{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    MCCtrlBlock block{};
    // A marker in a byte that the chord does not use, to show below that ApplyChord leaves it
    // alone.
    block[5] = 77;
    const auto d7 = piano.ChordMenuChoice(2, 3);  // "Seventh", then "D"
    ASSERT_TRUE(d7);
    piano.ApplyChord(d7->first, d7->second, &block);
    EXPECT_EQ(piano.Note, 2);
    EXPECT_EQ(piano.ChordType, 3);
    EXPECT_EQ(piano.ButtonCaption(), "D7");
    // ApplyChord writes the root to byte 0, the type to byte 1 and 255 to byte 3. The block began
    // as zeros apart from the marker, so these values come from the call.
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 3);
    EXPECT_EQ(block[3], 255);
    EXPECT_EQ(block[5], 77);
    EXPECT_EQ(piano.ChordMenuChoice(5, -1), std::make_optional(std::make_pair(5, 0)));  // F of A minor
    // The menu has seven chords, so index 8 is out of range and gives no choice instead of a wrong
    // chord.
    EXPECT_FALSE(piano.ChordMenuChoice(8, -1));
}

TEST_F(MenusTest, ADialogWithoutBoxChangesOnlyTheChordsAndOneWithABoxTheBlocks) {
    const std::int32_t a = AddMCEvent(0, 2, 9), b = AddMCEvent(4, 5, 9);
    Reload(*ed);
    Select(*ed, {a, b});
    // Returns a copy of the event's data, not the pointer held in the variant, so that a state
    // saved earlier can be compared after the event has been changed.
    const auto blockOf = [&](std::int32_t id) {
        double start = 0;
        std::int32_t type = 0, got = 0;
        EventData data;
        CC().ReadEvent(CC().GetEvent_I(id), start, type, got, data);
        return *std::get<const MCEventData*>(data);
    };
    const MCEventData before = blockOf(a);
    const std::int32_t steps = Steps();
    // The arguments are the answer (0 cancels, 1 sets), the chosen root, the chosen type and the
    // edited control block. A cancelled dialog must record no step, even with a chord chosen.
    ed->frmMCEventPropOBJ_Closed(0, 2, 0, nullptr);  // cancelled
    EXPECT_EQ(Steps(), steps);
    ed->frmMCEventPropOBJ_Closed(1, 2, 0, nullptr);  // "Set" after choosing D, no box
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change event properties");
    for (std::int32_t id : {a, b}) {
        const MCEventData m = blockOf(id);
        EXPECT_EQ(m.ChordNote, 2);
        EXPECT_EQ(m.ChordType, 0);
        EXPECT_EQ(m.Length, 4.0);
    }
    EXPECT_EQ(blockOf(a).CtrlData, before.CtrlData);
    // Without a block from the dialog each event keeps its own control data; the second event's
    // byte 2 still reads 7.
    EXPECT_EQ(blockOf(b).CtrlData[2], 7);

    MCCtrlBlock edited{};
    edited[2] = 42;
    // Here the block is given but the root is -1. Byte 2 becomes 42 in both events, while byte 0
    // keeps the event's root 2 instead of taking the 0 from the edited block.
    ed->frmMCEventPropOBJ_Closed(1, -1, 0, edited.data());  // no chord chosen: each keeps its own
    EXPECT_EQ(blockOf(a).CtrlData[2], 42);
    EXPECT_EQ(blockOf(b).CtrlData[2], 42);
    EXPECT_EQ(blockOf(a).CtrlData[0], 2);
}

// ---- The note area ----

TEST_F(MenusTest, TheNoteAreaMenuActsAtTheClickedPoint) {
    ed->SnapOn = -1;
    ed->Settings().GridDivision = 4;
    ed->ScrollX = 28;  // two beats at 100 %
    // The point maps to beat 4 and note 60: (28 + 30) / 14 = 4.14, floored to the grid, and row 67
    // at 18 pixels a row, counted down from note 127.
    ed->NoteArea_RightClick(30, 18 * 67 + 9);
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::NoteArea});
    sent.clear();
    ed->Mnu_PictureRClick_Click(5);
    // Both mark entries send the same clicked time, 4. The end is thus not after the start and
    // RecEndPos stays at -1.
    ed->Mnu_PictureRClick_Click(6);
    EXPECT_EQ(sent, (std::vector<std::string>{"1100(d:4)", "1101(d:4)"}));
    EXPECT_EQ(RecEndPos, -1.0);  // an end not after the start is ignored
    ed->Mnu_PictureRClick_Click(0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add note");
    ASSERT_EQ(ed->ViewRecords.UsedCount(), 1);
    ed->ViewRecords.ForEachUsed([](std::int32_t, const EventViewRecord& r) {
        EXPECT_EQ(r.StartTime, 4.0);
        EXPECT_EQ(r.DataRef, 60);
    });

    // Paste at the clicked time, floored to the grid, not at the view's edge.
    ed->ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) { ed->ViewRecords.Edit(i).Selected = -1; });
    ed->Copy_SelectedEvents_To_Clipboard();
    ed->ScrollX = 14;
    // 8.64 floors to 8.5. Pasting at the view's left edge would have given beat 1 (14 / 14), so
    // the result tells the two apart.
    ed->NoteArea_RightClick(107, 18 * 60);  // (14 + 107) / 14 = 8.64 beats
    ed->Mnu_PictureRClick_Click(8);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo paste events");
    std::vector<double> starts;
    ed->ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) { starts.push_back(r.StartTime); });
    // Records are visited in slot order, which need not be time order, so the starts are sorted
    // before the comparison.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double>{4.0, 8.5}));

    ChannelServices().IsRecording = [] { return true; };
    ed->NoteArea_RightClick(10, 10);
    // Two menus were opened above, and the click during recording must not add a third.
    EXPECT_EQ(ed->EditorMenuRequests.size(), 2u);
}

// ---- The chord rule's bar menu ----

TEST_F(MenusTest, TheBarMenuNamesTheKeysChordsAndSendsTheBarOperations) {
    MCSong.KeyNote = 0;
    MCSong.KeyMode = 0;
    // The menu needs both calls in this order: the mouse-up tells which button was used, and the
    // click that follows acts on it. The left-click check at the end of this test uses the same
    // pair.
    ed->Label3_MouseUp(3, 2);
    ed->Label3_Click(3);
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::Bar});
    const auto captions = Captions(ed->Mnu_BarRClick);
    EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + 7),
              (std::vector<std::string>{"C", "Dm", "Em", "F", "G", "Am", "Bm"}));
    EXPECT_TRUE(ed->Mnu_BarRClick[8].Enabled);
    sent.clear();
    ed->Mnu_BarRClick_Click(1);
    ed->Mnu_BarRClick_Click(8);
    ed->Mnu_BarRClick_Click(11);
    // Entry 1 is Dm, sent as root 2 and type 1 for bar 3. The insert and delete entries each act
    // on one bar, counted from the clicked one.
    EXPECT_EQ(sent, (std::vector<std::string>{"1500(3,i16:2,i16:1)", "1501(3,i16:1)", "1502(3,i16:1)"}));
    // They end in the Music Creator window (a stand-in here), which records their steps.
    const auto mcCalls = [&] {
        std::vector<std::string> out;
        // The log also takes calls from other views, so it is filtered down to names that begin
        // with "mc.Bar".
        for (const auto& c : views.log)
            if (c.rfind("mc.Bar", 0) == 0) out.push_back(c);
        return out;
    };
    EXPECT_EQ(mcCalls(), (std::vector<std::string>{"mc.BarNotes_SetChord(3,2,1)", "mc.Bars_AddFreeBars(3,1)",
                                                   "mc.Bars_DeleteBars(3,1)"}));

    struct Case {
        std::optional<std::string> answer;
        const char* sends;
    };
    // Counts from 1 to 20 are accepted. Values outside are refused, not clamped: "0" and "21" send
    // nothing, just like text, an empty answer or a cancel. Blanks around a number are ignored,
    // and "2.5" counts as 2.
    const std::vector<Case> cases = {{"0", nullptr},   {"21", nullptr}, {"many", nullptr}, {"", nullptr},
                                     {std::nullopt, nullptr}, {" 20 ", "1501(3,20)"}, {"2.5", "1501(3,2)"}};
    for (const Case& k : cases) {
        sent.clear();
        ui.textAnswers.push_back(k.answer);
        const std::int32_t stops = ed->KeyTimersStopped;
        ed->Mnu_BarRClick_Click(9);
        EXPECT_EQ(ui.inputs.back().prompt, "Number of bars: ");
        EXPECT_EQ(ui.inputs.back().title, "Insert multiple bars");
        // The key timers are stopped once for each prompt, whether or not its answer leads to a
        // message.
        EXPECT_EQ(ed->KeyTimersStopped, stops + 1);
        EXPECT_EQ(sent, k.sends ? std::vector<std::string>{k.sends} : std::vector<std::string>{})
            << k.answer.value_or("<cancel>");
    }
    EXPECT_EQ(mcCalls().back(), "mc.Bars_AddFreeBars(3,2)");
    // A left click opens nothing.
    ed->Label3_MouseUp(4, 1);
    ed->Label3_Click(4);
    EXPECT_EQ(ed->EditorMenuRequests.size(), 1u);
}

TEST_F(MenusTest, WithoutAMusicCreatorWindowTheBarMenusEntriesAreDisabled) {
    // The bar operations end in the Music Creator window. Without it the menu still opens, but
    // with every entry disabled.
    Views().MusicCreator = nullptr;
    ed->Label3_MouseUp(0, 2);
    ed->Label3_Click(0);
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::Bar});
    for (const auto& e : ed->Mnu_BarRClick) EXPECT_FALSE(e.Enabled) << e.Caption;
    sent.clear();
    // The handlers are called directly for all twelve indices, because a disabled entry alone
    // would not stop such a call. Entry 9 must not even ask for a number.
    for (std::int32_t i = 0; i < 12; ++i) ed->Mnu_BarRClick_Click(i);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(ui.inputs.empty());
}

// ---- The bar rule's tempo menu ----

TEST_F(MenusTest, TheTempoBoxAddsAHeldTempoAtTheBeatBeforeTheClick) {
    // The tempo map is shared state, so it is emptied before the test and again at its end.
    TempoMap = TempoChangeClass();
    ed->ScrollX = 14;
    ed->Picture3_MouseUp(2, 40);  // (14 + 40) / 14 = 3.86: beat 3
    ed->Picture3_Click();
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::TimeRule});
    struct Case {
        std::optional<std::string> answer;
        std::int32_t clickX;
        const char* sends;
    };
    // Tempos are clamped to 30 to 250, unlike the bar count: "300" sends 250 and "10" sends 30.
    // The order of the rows matters, since the third expects the tempo that the first one placed
    // on beat 3. A click at 70 gives beat 6 (84 / 14), and one at 100 gives beat 8 (114 / 14 =
    // 8.14).
    const std::vector<Case> cases = {
        {"300", 40, "1600(d:3,250)"}, {"10", 70, "1600(d:6,30)"},  {"120", 40, nullptr},  // beat 3 holds one now
        {"fast", 100, nullptr},       {"", 100, nullptr},          {std::nullopt, 100, nullptr},
        {" 99.5 ", 100, "1600(d:8,100)"},
    };
    for (const Case& k : cases) {
        sent.clear();
        // The mouse-up alone moves the remembered beat. No click follows it, so the number of menu
        // requests stays at one through the loop.
        ed->Picture3_MouseUp(2, k.clickX);
        ui.textAnswers.push_back(k.answer);
        ed->Mnu_TimeRuleRClick_Click(0);
        // The prompt is checked for each row, so the box opens even over a beat that already holds
        // a tempo; the refusal comes after the answer.
        EXPECT_EQ(ui.inputs.back().prompt, "BPM:");
        EXPECT_EQ(ui.inputs.back().title, "Add new tempo change");
        EXPECT_EQ(ui.inputs.back().defaultText, "100");
        EXPECT_EQ(sent, k.sends ? std::vector<std::string>{k.sends} : std::vector<std::string>{})
            << k.answer.value_or("<cancel>");
    }
    // A left click on the rule opens nothing.
    ed->Picture3_MouseUp(1, 10);
    ed->Picture3_Click();
    EXPECT_EQ(ed->EditorMenuRequests.size(), 1u);
    TempoMap = TempoChangeClass();
}

TEST_F(MenusTest, ATempoLabelOpensTheSharedTempoMenuForItsChange) {
    // Button 1 goes first and must open nothing, so the single request found afterwards can only
    // come from button 2.
    ed->TempoLabel_MouseUp(17, 1);
    ed->TempoLabel_Click(17);
    EXPECT_TRUE(ed->TempoMenuRequests.empty());
    ed->TempoLabel_MouseUp(17, 2);
    ed->TempoLabel_Click(17);
    EXPECT_EQ(ed->TempoMenuRequests, std::vector<std::int32_t>{17});
}

// ---- The marks strip ----

TEST_F(MenusTest, TheMarkMenuSetsTheColourOrDeletesTheMark) {
    SendMsg(Msg_AddMark, 2.0, -1.0, std::string("verse"));
    // The message does not tell which slot the mark was given, so the table is searched for the
    // one in use; InUse is -1 for a taken slot.
    std::int32_t slot = -1;
    for (std::int32_t i = 0; i < kMarksSlots; ++i)
        if (MarksTable[static_cast<std::size_t>(i)].InUse == -1) slot = i;
    ASSERT_GE(slot, 0);
    ed->MarkAreaLabel_MouseUp(slot, 2);
    ed->MarkAreaLabel_Click(slot);
    ASSERT_EQ(ed->EditorMenuRequests, std::vector<Menu>{Menu::Mark});
    sent.clear();
    // An empty answer is a cancelled colour dialog, which must send nothing and leave the mark's
    // colour alone.
    ui.colorAnswers.push_back(std::nullopt);
    ed->mnuMarkClick_Click(0);
    EXPECT_TRUE(sent.empty());
    ui.colorAnswers.push_back(0x0000FF);
    ed->mnuMarkClick_Click(0);
    // The dialog opened on the default colour, because the cancelled try before it had changed
    // nothing.
    EXPECT_EQ(ui.colorDialogs.back().initial, static_cast<std::uint32_t>(kDefaultMarkColour));
    EXPECT_EQ(sent, std::vector<std::string>{"1225(" + std::to_string(slot) + ",255)"});
    EXPECT_EQ(MarksTable[static_cast<std::size_t>(slot)].Colour, 255);
    // Delete is index 2, after the separator. The slot must then be free again.
    ed->mnuMarkClick_Click(2);
    EXPECT_EQ(sent.back(), "1203(" + std::to_string(slot) + ")");
    EXPECT_NE(MarksTable[static_cast<std::size_t>(slot)].InUse, -1);
}

// ---- Small readings ----

TEST(EventsMenusReading, TheVolumeDialogStaysOnTheScreen) {
    EXPECT_EQ(VolumeDialogPlace(100, 200, 177, 61, 1024, 768), std::make_pair(100, 200));
    EXPECT_EQ(VolumeDialogPlace(-5, -9, 177, 61, 1024, 768), std::make_pair(0, 0));
    // A place too far right or down is pulled back so that the whole dialog fits: 1024 - 177 = 847
    // and 768 - 61 = 707.
    EXPECT_EQ(VolumeDialogPlace(1000, 760, 177, 61, 1024, 768), std::make_pair(847, 707));
}

}  // namespace
}  // namespace mvr::test
