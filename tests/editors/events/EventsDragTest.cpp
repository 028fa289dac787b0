// Gestures on the labels, fed as the window feeds them: the screen pointer,
// then the label's press, moves and release (with the click that follows).

#include "EditTestSupport.h"

namespace mvr::test {
namespace {

// The zoom levels are single-precision values, so a drag of whole pixels lands within this of the beat.
constexpr double kBeatTolerance = 1e-6;


// Replays mouse gestures on event labels and checks what the release commits. A press is followed
// by moves; the one that passes a threshold merely starts the drag, later ones shift the outlines,
// and the release records an undo step, sends the messages and brings the view records into line.
// Resizing takes another way in: the pointer must first hover over the grab zone of a selected
// label. The pressed label and pointer position carry over from one helper call to the next, so
// press, moves and release have to come in that order.
class DragTest : public EditTest {
protected:
    // The base set-up must come first, since the editor is created on what it prepares. Snapping
    // is off so that pixel distances turn directly into beats; tests of the grid switch it on
    // again.
    void SetUp() override {
        EditTest::SetUp();
        ed = &NewEditor();
        ed->SnapOn = 0;
    }
    // Press inside the event's label at (4, 5), the moves (relative steps), the release.
    void Gesture(std::int32_t id, std::initializer_list<std::array<std::int32_t, 2>> moves, std::int32_t releaseShift = 0,
                 std::int32_t moveShift = 0) {
        // The moves and the release take separate shift states because Ctrl during a move merely
        // colours the outlines, while Ctrl at the release decides whether copies are left.
        Press(*ed, id, 4, 5);
        for (const auto& m : moves) MoveBy(*ed, m[0], m[1], 1, moveShift);
        Release(*ed, 1, releaseShift);
    }
    // Read from the view records and sorted by id, so expected lists go through Sorted before they
    // are compared.
    std::vector<std::int32_t> Selected() const {
        std::vector<std::int32_t> out;
        ed->ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected) out.push_back(r.EventID);
        });
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::int32_t> Sorted(std::vector<std::int32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Takes the time from the event list, so it shows what was committed and not what the view
    // believes. The id must still exist.
    double StartOf(std::int32_t id) { return CC().GetEventSlot(CC().GetEvent_I(id)).StartTime; }
    std::size_t AllEvents() { return ChainSlots(CC()).size(); }
    std::int32_t NoteNumber(std::int32_t id) { return NoteOf(CC(), id)->Note; }
    // Builds the tail of a message, closing bracket included; the caller puts the number and the
    // opening bracket in front.
    std::string Moves(std::int32_t id, const std::string& change) {
        return std::to_string(channel) + "," + std::to_string(id) + ",i16:0," + change + ")";
    }
    // The pointers lead into the editor's own shapes, in their order there. Fetch them again after
    // a further move or release, since visibility may have changed.
    std::vector<const TestEditor::OutlineShape*> Outlines() const {
        std::vector<const TestEditor::OutlineShape*> out;
        for (const auto& s : ed->MoveShape)
            if (s.Visible) out.push_back(&s);
        return out;
    }

    // Borrowed from NewEditor and valid once SetUp has run; the fixture does not delete it.
    TestEditor* ed = nullptr;
};

TEST_F(DragTest, ClicksSelectAddAndToggle) {
    const std::int32_t a = AddNoteEvent(0, 60), b = AddNoteEvent(2, 62), c = AddNoteEvent(4, 64);
    Reload(*ed);
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t clicked, button, shift;
        std::vector<std::int32_t> after;
    };
    const std::vector<Case> cases = {
        {{a}, b, 1, 0, {b}},          // plain: the clicked alone
        {{a}, b, 1, 1, {a, b}},       // Shift adds
        {{a, b}, b, 1, 1, {a, b}},
        {{a}, b, 1, 2, {a, b}},       // Ctrl toggles
        {{a, b}, a, 1, 2, {b}},
        {{a, c}, b, 1, 3, {b}},       // Shift+Ctrl as plain
        {{a}, b, 2, 0, {b}},          // a right click selects an unselected event alone
        {{a, c}, c, 2, 0, {a, c}},    // and keeps a selection it is part of
    };
    for (const Case& k : cases) {
        ed->ClearSelection();
        // Marks the records directly, so the starting selection does not depend on the click rules
        // under test.
        for (std::int32_t id : k.before) ed->ViewRecords.Edit(Rec(*ed, id)).Selected = -1;
        const int steps = Steps();
        Press(*ed, k.clicked, 3, 3, k.button, k.shift);
        Release(*ed, k.button, k.shift);
        EXPECT_EQ(Selected(), Sorted(k.after)) << k.clicked << " " << k.button << " " << k.shift;
        // A press and release without movement must leave no undo step, whatever it does to the
        // selection.
        EXPECT_EQ(Steps(), steps);
    }
    EXPECT_EQ(SentWith(Msg_SetEventStart).size() + SentWith(Msg_SetEventNote).size(), 0u);
}

// A single kind of event gets its own menu, a mixture gets Various, and patch changes alone get
// none. The common volume is the shared value, or -1 when the events differ: notes of 90 and 100
// give -1, a note and a QChord both of 90 give 90. A Music Creator event among notes switches the
// volume entry off.
TEST_F(DragTest, TheRightClickChoosesTheMenuByTheSelectedKinds) {
    const std::int32_t n90 = AddNoteEvent(0, 60, 1, 90), n100 = AddNoteEvent(2, 62, 1, 100);
    const std::int32_t q90 = AddQChordEvent(4, 48, 1, 90), q91 = AddQChordEvent(6, 50, 1, 91);
    const std::int32_t mc = AddMCEvent(8, 2, 1), patch = AddPatchEvent(10, 3), patch2 = AddPatchEvent(12, 5);
    Reload(*ed);
    using M = TestEditor::EventMenu;
    struct Case {
        std::vector<std::int32_t> selection;
        std::int32_t clicked;
        M menu;
        std::int32_t volume;
        bool volumeEnabled;
    };
    const std::vector<Case> cases = {
        {{n90}, n90, M::Note, 90, true},
        {{n90, n100}, n100, M::Note, -1, true},
        {{q90}, q90, M::QChord, 90, true},
        {{q90, q91}, q90, M::QChord, -1, true},
        {{n90, q90}, q90, M::Various, 90, true},
        {{n90, q91}, n90, M::Various, -1, true},
        {{mc}, mc, M::MCEvent, -1, true},
        {{mc, n90}, n90, M::Various, -1, false},
        {{patch}, patch, M::None, -1, true},
        {{patch, patch2}, patch2, M::None, -1, true},
    };
    for (const Case& k : cases) {
        ed->ClearSelection();
        for (std::int32_t id : k.selection) ed->ViewRecords.Edit(Rec(*ed, id)).Selected = -1;
        ed->MenuRequests.clear();
        Press(*ed, k.clicked, 2, 2, 2);
        Release(*ed, 2);
        ASSERT_EQ(ed->MenuRequests.size(), 1u);
        const auto& d = ed->MenuRequests[0];
        EXPECT_EQ(d.Menu, k.menu) << k.clicked;
        // The volume is compared just for the Note, QChord and Various menus with the entry
        // enabled; the -1 in the remaining rows is a filler that nothing checks.
        if (k.menu != M::None && k.menu != M::MCEvent && k.volumeEnabled) {
            EXPECT_EQ(d.CommonVolume, k.volume) << k.clicked;
        }
        EXPECT_EQ(d.VolumeEnabled, k.volumeEnabled) << k.clicked;
        EXPECT_EQ(Selected(), Sorted(k.selection));
        EXPECT_EQ(ed->MenuCursorPosX, ed->PointerScreenX);
    }
}

// The threshold is the last pixel that still moves the event; the next one resizes. A label 20 px
// wide arms at 13, one of 8 px at 5. The zone works on selected events alone, which is why the
// same pixel is tried before and after Select.
TEST_F(DragTest, TheGrabZoneArmsAResizeWhateverTheDirection) {
    struct Case {
        std::int32_t width, threshold;
    };
    for (const Case c : {Case{20, 12}, Case{8, 4}, Case{3, 2}, Case{2, 1}}) {
        // A fresh channel for each width keeps the notes of the previous case out of the selection
        // and the resize.
        CC() = ChannelClass();
        // CurZoom is beats per pixel, so this length makes a label of exactly the wanted width.
        const std::int32_t id = AddNoteEvent(1.0, 60, c.width * ed->CurZoom);
        const std::int32_t other = AddNoteEvent(3.0, 62, 2.0);
        Reload(*ed);
        ASSERT_EQ(ed->LabelRect(Rec(*ed, id)).W, c.width);
        Hover(*ed, id, c.threshold);
        EXPECT_EQ(ed->ResizeArmed, 0) << c.width;
        Hover(*ed, id, c.threshold + 1);
        EXPECT_EQ(ed->ResizeArmed, 0) << "unselected " << c.width;
        Select(*ed, {id, other});
        Hover(*ed, id, c.threshold);
        EXPECT_EQ(ed->ResizeArmed, 0) << c.width;
        EXPECT_FALSE(ed->SizingPointer);
        Hover(*ed, id, c.threshold + 1);
        EXPECT_EQ(ed->ResizeArmed, -1) << c.width;
        EXPECT_TRUE(ed->SizingPointer);
        // A press there resizes, even dragged up and to the left.
        const int steps = Steps();
        Press(*ed, id, c.threshold + 1, 5);
        MoveBy(*ed, -3, -40);
        EXPECT_EQ(ed->Resizing, -1);
        // A resize keeps its own state and never turns into a drag, although 40 px upwards would
        // be far beyond the row threshold.
        EXPECT_EQ(ed->DragStarted, 0);
        MoveBy(*ed, 31, -10);
        Release(*ed);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo resize events");
        // The moves add up to -3 + 31 = 28 px. The other selected note grows by the same amount as
        // the pressed one, and the 50 px upwards leave the note number alone.
        EXPECT_NEAR(CC().GetEvent_Length(CC().GetEvent_I(other)), 2.0 + 28 * ed->CurZoom, 1e-9);
        EXPECT_EQ(NoteNumber(id), 60);
        Hover(*ed, id, 0);
    }
}

// A row move needs more than 10 px vertically, a time move more than 15 px horizontally: 10 and 15
// do nothing, 11 and 16 start. When both are passed, as with -16 and 30, time wins.
TEST_F(DragTest, ThresholdsDecideBetweenRowAndTimeMoves) {
    const std::int32_t a = AddNoteEvent(2.0, 60, 4.0);
    Reload(*ed);
    Select(*ed, {a});
    struct Case {
        std::int32_t dx, dy;
        std::int16_t started, vertical;
    };
    for (const Case c : {Case{15, 10, 0, 0}, Case{-15, -10, 0, 0}, Case{0, 11, -1, -1}, Case{3, -11, -1, -1},
                         Case{16, 0, -1, 0}, Case{-16, 30, -1, 0}}) {
        Press(*ed, a, 20, 5);
        MoveBy(*ed, c.dx, c.dy);
        EXPECT_EQ(ed->DragStarted, c.started) << c.dx << "," << c.dy;
        // The direction has a meaning only once the drag has started, so it is not checked for the
        // cases that stay below both thresholds.
        if (c.started) {
            EXPECT_EQ(ed->VerticalDrag, c.vertical) << c.dx << "," << c.dy;
        }
        EXPECT_TRUE(Outlines().empty());  // nothing moves on the step that starts the drag
        // Calls the handler itself and not Release, which ends the gesture and keeps the note
        // selected for the next case.
        ed->Label1_MouseUp(pressIndex, 1, 0, 0, 0);
    }
}

// The moves add up to 36 px, two rows of 18, and the 12 px that started the drag count towards
// them. The selected patch change has no row, so it gets neither an outline nor a message but
// stays selected.
TEST_F(DragTest, ARowMoveIsOneStepOfNoteChangesAndOneDone) {
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(3.0, 62), p = AddPatchEvent(0.0, 1);
    Reload(*ed);
    Select(*ed, {a, b, p});
    const int steps = Steps();
    sent.clear();
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 0, -12);
    MoveBy(*ed, 0, -24);
    // Outlines of the two notes, two rows up, 2 px lower than their labels' tops.
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 2u);
    // Tag holds the top of the label the outline belongs to, so the shift can be checked without
    // knowing which note comes first.
    EXPECT_EQ(outlines[0]->Y, outlines[0]->Tag - 36 + 2);
    Release(*ed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
    // Messages follow the order of the view records, not the order in which the notes were added,
    // so the expected list is arranged by record index.
    EXPECT_EQ(SentWith(Msg_SetEventNote),
              (std::vector<std::string>{"1022(" + Moves(Rec(*ed, a) < Rec(*ed, b) ? a : b, "2"),
                                        "1022(" + Moves(Rec(*ed, a) < Rec(*ed, b) ? b : a, "2")}));
    EXPECT_EQ(SentWith(Msg_EventNoteDone), std::vector<std::string>{"1023(" + std::to_string(channel) + ")"});
    EXPECT_EQ(NoteNumber(a), 62);
    EXPECT_EQ(NoteNumber(b), 64);
    EXPECT_EQ(ed->ViewRecords[Rec(*ed, a)].Top, (127 - 62) * 18);
    EXPECT_TRUE(Outlines().empty());
    EXPECT_EQ(Selected(), Sorted({a, b, p}));  // the release committed: no click

    // 17 px is less than a row: the notes stay, the step and the messages go.
    sent.clear();
    Gesture(a, {{0, 11}, {0, 6}});
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(SentWith(Msg_SetEventNote).size(), 2u);
    // The last eight characters are the change in rows: a move of zero rows is still sent, with 0
    // as its value.
    EXPECT_EQ(SentWith(Msg_SetEventNote)[0].substr(SentWith(Msg_SetEventNote)[0].size() - 8), "i16:0,0)");
    EXPECT_EQ(NoteNumber(a), 62);
}

// The question appears when a note would leave 0 to 127: 1 down two is -1 and asks, 126 up one is
// 127 and does not. A QChord is judged by the one note it was created on, so 120 up seven passes
// and up eight asks. A Music Creator event on root 0 goes down five without a question.
TEST_F(DragTest, TheRowMoveWarningCountsWhatTheListWillDelete) {
    const std::string question =
        " event(s) will be deleted (the range of the notes\r\nmust be between 0-127)\r\nContinue ?";
    struct Case {
        const char* what;
        std::int32_t kind;  // 0 note, 1 QChord, 5 Music Creator event
        std::uint8_t note;
        std::int32_t rows;  // up
        bool asks;
    };
    const Case cases[] = {
        {"note 1 down one", 0, 1, -1, false},
        {"note 1 down two", 0, 1, -2, true},
        {"note 127 up one", 0, 127, 1, true},
        {"note 126 up one", 0, 126, 1, false},
        {"QChord on 0, zero rows", 1, 0, 0, false},
        {"QChord on 0 up one", 1, 0, 1, false},
        {"QChord on 0 down one", 1, 0, -1, true},
        {"QChord on 120 up seven", 1, 120, 7, false},
        {"QChord on 120 up eight", 1, 120, 8, true},
        {"Music Creator root 0 down five", 5, 0, -5, false},
    };
    for (const Case& c : cases) {
        CC() = ChannelClass();
        const std::int32_t id = c.kind == 0   ? AddNoteEvent(2.0, c.note)
                                : c.kind == 1 ? AddQChordEvent(2.0, c.note)
                                              : AddMCEvent(2.0, c.note, 1);
        Reload(*ed);
        Select(*ed, {id});
        ui.messages.clear();
        ui.answers = {ui::Answer::No};
        const int steps = Steps();
        sent.clear();
        const std::int32_t dy = -c.rows * 18;
        // The first step of 11 px passes the row threshold, the second brings the total to 5 px
        // beyond the wanted rows. One row up is -11 and -12, together -23, which is one full row
        // and well clear of the next. Zero rows is 11 and -6, a drag that starts and ends within
        // its row.
        Gesture(id, {{0, dy < 0 ? -11 : 11}, {0, dy + (dy < 0 ? 11 : -11) + (dy < 0 ? -5 : 5)}});
        // The undo step is counted for a No as well, so it does not depend on the answer.
        EXPECT_EQ(Steps(), steps + 1) << c.what;
        if (c.asks) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.what;
            EXPECT_EQ(ui.messages[0].text, "1" + question);
            EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
            EXPECT_TRUE(SentWith(Msg_SetEventNote).empty()) << c.what;  // No keeps the notes
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.what;
            EXPECT_EQ(SentWith(Msg_SetEventNote).size(), 1u) << c.what;
        }
    }
    // Yes deletes the note the move takes out of range.
    CC() = ChannelClass();
    const std::int32_t low = AddNoteEvent(2.0, 1), mid = AddNoteEvent(3.0, 50);
    Reload(*ed);
    Select(*ed, {low, mid});
    ui.answers = {ui::Answer::Yes};
    // 41 px down is two rows: note 1 would become -1 and is deleted, note 50 becomes 48. The
    // deleted note has to vanish from the list and from the view records alike.
    Gesture(low, {{0, 11}, {0, 30}});
    EXPECT_EQ(CC().GetEvent_I(low), -1);
    EXPECT_EQ(Rec(*ed, low), -1);
    EXPECT_EQ(NoteNumber(mid), 48);
}

// The pressed event is rounded to the grid and the others follow by the same distance, so the
// second note ends off the grid at 4.5 or 5.5. From 2.0, 20 px leads to 3.43 and back to 3.0, 21
// px to 3.5 and on to 4.0, and -25 px to 0.21 and down to 0.0.
TEST_F(DragTest, ASnappedTimeMoveLandsThePressedEventOnTheNearestGridLine) {
    ed->SnapOn = -1;
    struct Case {
        std::int32_t dx;
        double pressedAt, otherAt;
    };
    // At 14 px a beat: 20 px = 1.43 beats, 21 px = 1.5 (half a step rounds later).
    for (const Case c : {Case{20, 3.0, 4.5}, Case{21, 4.0, 5.5}, Case{-20, 1.0, 2.5}, Case{-25, 0.0, 1.5}, Case{18, 3.0, 4.5}}) {
        CC() = ChannelClass();
        const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(3.5, 64);
        Reload(*ed);
        Select(*ed, {a, b});
        Press(*ed, a, 4, 5);
        // 16 px is the smallest horizontal step that starts a drag; the next move supplies the
        // rest of the distance.
        MoveBy(*ed, c.dx < 0 ? -16 : 16, 0);
        MoveBy(*ed, c.dx < 0 ? c.dx + 16 : c.dx - 16, 0);
        // One pixel on and back again must end at the same result, so snapping has to work from
        // the total distance and not add up rounded steps.
        MoveBy(*ed, 1, 0);
        MoveBy(*ed, -1, 0);
        // The pressed event's outline sits on a grid line (14 px a beat), the other keeps its distance.
        const auto outlines = Outlines();
        ASSERT_EQ(outlines.size(), 2u);
        EXPECT_EQ((outlines[0]->X + ed->ScrollX) % 14, 0) << c.dx;
        // 21 px are the 1.5 beats between the two notes.
        EXPECT_EQ(outlines[1]->X - outlines[0]->X, 21) << c.dx;
        Release(*ed);
        EXPECT_DOUBLE_EQ(StartOf(a), c.pressedAt) << c.dx;
        EXPECT_DOUBLE_EQ(StartOf(b), c.otherAt) << c.dx;
        EXPECT_DOUBLE_EQ(ed->ViewRecords[Rec(*ed, a)].StartTime, c.pressedAt);
    }
}

// The moves add up to -14 px, one beat back, which would put the early note at -0.5. No comes
// first and must change nothing: had it moved the late note, the Yes that follows would bring it
// to 1.0 and not to 2.0.
TEST_F(DragTest, ATimeMoveBeforeTheSongStartAsksAndYesDeletes) {
    const std::int32_t early = AddNoteEvent(0.5, 60), late = AddNoteEvent(3.0, 62);
    Reload(*ed);
    Select(*ed, {early, late});
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        ui.messages.clear();
        ui.answers = {answer};
        const int steps = Steps();
        Gesture(late, {{-16, 0}, {2, 0}});
        EXPECT_EQ(Steps(), steps + 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "1 event(s) will be deleted (the start of the events\r\ncan't be less than 1:0:0)\r\nContinue ?");
    }
    EXPECT_EQ(CC().GetEvent_I(early), -1);
    EXPECT_EQ(Rec(*ed, early), -1);
    EXPECT_NEAR(StartOf(late), 2.0, kBeatTolerance);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
}

// With Ctrl at the release the original events travel and the copies stay behind at the old times,
// selected. The 28 px are two beats, so the originals go from 2.0 and 4.0 to 4.0 and 6.0.
TEST_F(DragTest, CtrlAtTheReleaseLeavesSelectedCopiesAndTheClipboardAlone) {
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(4.0, 64), c = AddNoteEvent(9.0, 40);
    Reload(*ed);
    Select(*ed, {c});
    ed->Copy_SelectedEvents_To_Clipboard();
    // Kept for its identity: after the copying drag the first clipboard must still be this same
    // object.
    const ClipboardClass* ordinary = Clipboards[0].get();
    Select(*ed, {a, b});
    // Ctrl held while moving turns the outlines red; the release decides.
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 16, 0, 1, 2);
    MoveBy(*ed, 12, 0, 1, 2);
    auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_TRUE(outlines[0]->Red);
    Release(*ed, 1, 2);
    EXPECT_NEAR(StartOf(a), 4.0, kBeatTolerance);
    EXPECT_NEAR(StartOf(b), 6.0, kBeatTolerance);
    std::vector<double> copies;
    for (std::int32_t id : Selected()) copies.push_back(StartOf(id));
    std::sort(copies.begin(), copies.end());
    // Compared exactly, since the copies take over the old times; the moved events went through
    // pixels and need the tolerance.
    EXPECT_EQ(copies, (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(CC().GetEvent_I(c) >= 0, true);
    EXPECT_EQ(Clipboards[0].get(), ordinary);
    EXPECT_EQ(ordinary->CC.GetTotalEvents(), 0);
    EXPECT_EQ(ClipboardIndex, 0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");

    // Ctrl pressed and released before the button: a plain move.
    const auto before = Selected();
    const std::size_t count = before.size();
    Press(*ed, Rec(*ed, before[0]) >= 0 ? before[0] : a, 4, 5);
    MoveBy(*ed, 16, 0);
    MoveBy(*ed, 12, 0);
    // Ctrl going down in mid-drag is taken by the drag and switches to copying without a mouse
    // move. The caption is a passing hint: its timer hides it while copy mode goes on, which is
    // why a second key-down reports false.
    EXPECT_TRUE(ed->Drag_KeyDown(17, 2));
    EXPECT_TRUE(ed->CopyModeLabelVisible);
    EXPECT_EQ(ed->CopyModeLabelTop, std::abs(ed->NoteAreaTop) + 30);
    ASSERT_EQ(Outlines().size(), 2u);
    EXPECT_TRUE(Outlines()[0]->Red);
    EXPECT_TRUE(ed->CopyModeTimerOn);
    ed->CopyModeTimer_Tick();
    EXPECT_FALSE(ed->CopyModeLabelVisible);
    EXPECT_FALSE(ed->CopyModeTimerOn);
    EXPECT_FALSE(ed->Drag_KeyDown(17, 2));  // once in copy mode
    EXPECT_TRUE(ed->Drag_KeyUp(17, 0));
    EXPECT_FALSE(ed->CopyModeLabelVisible);
    EXPECT_FALSE(Outlines()[0]->Red);
    const std::size_t events = AllEvents();
    Release(*ed, 1, 0);
    // The key was up again before the button, so the event count shows that no copies were made.
    EXPECT_EQ(AllEvents(), events);
    EXPECT_EQ(Selected().size(), count);
    EXPECT_FALSE(ed->Drag_KeyUp(17, 0));  // no drag: the key goes the ordinary way
}

// After Escape the mouse button is still down, so a release is yet to come. It must not commit the
// 26 px already dragged; it counts as a plain click and leaves the pressed note alone selected.
TEST_F(DragTest, EscapeHidesTheOutlinesAndTheReleaseActsAsAClick) {
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(4.0, 64);
    Reload(*ed);
    Select(*ed, {a, b});
    const int steps = Steps();
    sent.clear();
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 16, 0);
    MoveBy(*ed, 10, 0);
    ASSERT_EQ(Outlines().size(), 2u);
    EXPECT_TRUE(ed->Drag_KeyPress(27));
    EXPECT_TRUE(Outlines().empty());
    EXPECT_EQ(ed->cancels, 1);
    EXPECT_FALSE(ed->MoveEventsScrollTimerOn);
    Release(*ed);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{a});
    EXPECT_NEAR(StartOf(a), 2.0, kBeatTolerance);
    // With the drag gone, the same key is no longer taken.
    EXPECT_FALSE(ed->Drag_KeyPress(27));
}

// The shortest note is 2 beats or 28 px wide, so the change can go no lower than 4 - 28 = -24 px
// for the whole selection. A drag of -100 px therefore leaves widths of 4 and 70 - 24 = 46. The
// patch change takes no part: it sets no limit, has no outline and keeps its 500 beats.
TEST_F(DragTest, AResizeKeepsTheShortestSelectedEventFourPixelsWide) {
    const std::int32_t a = AddNoteEvent(1.0, 60, 2.0), b = AddNoteEvent(1.0, 62, 5.0), p = AddPatchEvent(0.0, 2);
    Reload(*ed);
    Select(*ed, {a, b, p});
    // Hovering has to come before the press, because that is what arms the resize; the press then
    // acts on it.
    Hover(*ed, a, 25);
    ASSERT_EQ(ed->ResizeArmed, -1);
    sent.clear();
    Press(*ed, a, 25, 5);
    MoveBy(*ed, -10, 0);
    EXPECT_EQ(ed->MinResizeDelta, -24);
    MoveBy(*ed, -90, 0);
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 2u);
    std::vector<std::int32_t> widths{outlines[0]->W, outlines[1]->W};
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<std::int32_t>{4, 70 - 24}));
    EXPECT_EQ(ed->ScrollLeftAllowed, 0);
    Release(*ed);
    EXPECT_NEAR(CC().GetEvent_Length(CC().GetEvent_I(a)), 2.0 - 24 * ed->CurZoom, 1e-9);
    EXPECT_NEAR(CC().GetEvent_Length(CC().GetEvent_I(b)), 5.0 - 24 * ed->CurZoom, 1e-9);
    EXPECT_EQ(SentWith(Msg_SetEventLength).size(), 2u);
    EXPECT_EQ(SentWith(Msg_EventLengthDone).size(), 1u);
    EXPECT_DOUBLE_EQ(ed->ViewRecords[Rec(*ed, a)].Length, CC().GetEvent_Length(CC().GetEvent_I(a)));
    EXPECT_DOUBLE_EQ(ed->ViewRecords[Rec(*ed, p)].Length, 500.0);
}

TEST_F(DragTest, AResizeAtTheFourPixelLimitOf2000PercentKeepsRecordAndListTogether) {
    // At this zoom a beat is about 280 px wide, so the note of 0.1 beat is 28 px and can shrink to
    // 4.
    ed->CurZoom = static_cast<double>(0.00357142859f);
    const std::int32_t a = AddNoteEvent(0.01, 60, 0.1);
    Reload(*ed);
    Select(*ed, {a});
    const std::int32_t w = ed->LabelRect(Rec(*ed, a)).W;
    Hover(*ed, a, w - 1);
    ASSERT_EQ(ed->ResizeArmed, -1);
    Press(*ed, a, w - 1, 5);
    MoveBy(*ed, -5, 0);
    MoveBy(*ed, -60, 0);
    Release(*ed);
    // 4 px are 0.0143 beat, below the list's floor of 0.05.
    EXPECT_DOUBLE_EQ(CC().GetEvent_Length(CC().GetEvent_I(a)), 0.05);
    // The list raises the length to its floor, and the view record must take over that value and
    // not the 0.0143 beat that was asked for.
    EXPECT_DOUBLE_EQ(ed->ViewRecords[Rec(*ed, a)].Length, 0.05);
}

TEST_F(DragTest, AutoScrollStepsFiftyPixelsAtMostEvery200ms) {
    // The scroll range follows this channel's events, long enough to scroll.
    ed->Use_Global_Song_MaxLength = false;
    const std::int32_t a = AddNoteEvent(2.0, 60, 40.0);
    AddNoteEvent(300.0, 40, 1.0);
    Reload(*ed);
    Select(*ed, {a});
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 16, 0);
    MoveBy(*ed, 700 - 18 - at[0], 0);  // 18 px from the right edge: no step
    ASSERT_TRUE(ed->MoveEventsScrollTimerOn);
    ed->MoveEvents_ScrollTimer_Tick();
    EXPECT_EQ(ed->HScroll1.Value, 0);
    MoveBy(*ed, 6, 0);  // 12 px from it
    struct Tick {
        std::int32_t advance;
        std::int32_t value;
    };
    // The first step comes at once, the later ones when more than 200 ms have passed since the
    // last: 150 is too early, 150 + 51 = 201 steps, exactly 200 does not, and 1 more does.
    for (const Tick t : {Tick{0, 50}, Tick{150, 50}, Tick{51, 100}, Tick{200, 100}, Tick{1, 150}}) {
        ed->now += t.advance;
        ed->MoveEvents_ScrollTimer_Tick();
        EXPECT_EQ(ed->HScroll1.Value, t.value) << t.advance;
    }
    // The end of the range: no further step.
    ed->HScroll1.Max = 160;
    // The view is put at the end of the range while the bar still stands at 150, so one more step
    // would show as a changed value.
    ed->ScrollX = 160;
    ed->now += 300;
    ed->MoveEvents_ScrollTimer_Tick();
    EXPECT_EQ(ed->HScroll1.Value, 150);
    ed->ScrollX = 0;
    ed->Label1_MouseUp(pressIndex, 1, 0, 0, 0);
    EXPECT_FALSE(ed->MoveEventsScrollTimerOn);
}

TEST_F(DragTest, ASnappedResizeGoesDownToTheGrid) {
    ed->SnapOn = -1;
    ed->Setup->GridDivision = 4;
    const std::int32_t a = AddNoteEvent(1.0, 60, 2.0);
    Reload(*ed);
    Select(*ed, {a});
    Hover(*ed, a, 25);
    Press(*ed, a, 25, 5);
    MoveBy(*ed, 3, 0);
    MoveBy(*ed, 7, 0);  // 10 px = 0.71 beat: down to 0.5 (7 px)
    ASSERT_EQ(Outlines().size(), 1u);
    EXPECT_EQ(Outlines()[0]->W, 28 + 7);
    Release(*ed);
    EXPECT_DOUBLE_EQ(CC().GetEvent_Length(CC().GetEvent_I(a)), 2.5);
}

TEST_F(DragTest, ARowMoveScrollsUpAndDownThirtyPixelsAStep) {
    const std::int32_t a = AddNoteEvent(1.0, 60, 2.0);
    Reload(*ed);
    Select(*ed, {a});
    // The bar's value is the top of the note area, a negative number when scrolled down. Both are
    // set so that they agree.
    ed->VScroll1.Value = -1000;
    ed->NoteAreaTop = -1000;
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 0, -12);
    // The term in brackets is where the pointer stands after the first 12 px, counted from the top
    // of the whole area. Adding 1000 + 5 puts it just inside the visible part, which begins at
    // 1000.
    MoveBy(*ed, 0, -(ed->LabelRect(Rec(*ed, a)).Y + 5 - 12) + 1000 + 5);  // 5 px below the visible top
    ASSERT_EQ(ed->MoveShape.empty(), false);
    ed->MoveEvents_ScrollTimer_Tick();
    EXPECT_EQ(ed->VScroll1.Value, -970);
    ed->MoveEvents_ScrollTimer_Tick();
    EXPECT_EQ(ed->VScroll1.Value, -970);  // 200 ms apart
    ed->Label1_MouseUp(pressIndex, 1, 0, 0, 0);
    // Near the container's bottom: down, to the end of the range.
    ed->now += 201;
    // With 10 px left, a full step of 30 would overshoot; the value has to stop at Max.
    ed->VScroll1.Value = ed->VScroll1.Max + 10;
    ed->NoteAreaTop = ed->VScroll1.Max + 10;
    Press(*ed, a, 4, 5);
    MoveBy(*ed, 0, 12);
    MoveBy(*ed, 0, 2290 - (ed->LabelRect(Rec(*ed, a)).Y + 5 + 12));
    ed->MoveEvents_ScrollTimer_Tick();
    EXPECT_EQ(ed->VScroll1.Value, ed->VScroll1.Max);
    ed->Label1_MouseUp(pressIndex, 1, 0, 0, 0);
}

// Each gesture asks for its undo step before it touches anything, and a refusal ends it there. The
// notes therefore stay put, and the next gesture can start from the same label. The refused
// release does not act as a click either: both notes remain selected.
TEST_F(DragTest, AGestureWhoseUndoStepCannotBeRecordedChangesNothing) {
    const std::int32_t a = AddNoteEvent(2.0, 60, 2.0), b = AddNoteEvent(4.0, 62, 2.0);
    Reload(*ed);
    Select(*ed, {a, b});
    FakeUndo refusing;
    refusing.result.Recorded = false;
    sent.clear();
    Gesture(a, {{16, 0}, {12, 0}});                // a time move
    Gesture(a, {{0, -12}, {0, -24}});              // a row move
    Hover(*ed, a, 25);
    Gesture(a, {{4, 0}, {10, 0}});                 // a resize
    EXPECT_EQ(refusing.steps, (CallLog{"ChannelAndMaps(" + std::to_string(GetChannelIndex(channel)) + ",Move Events)",
                                       "ChannelAndMaps(" + std::to_string(GetChannelIndex(channel)) + ",Move Events)",
                                       "ChannelAndMaps(" + std::to_string(GetChannelIndex(channel)) + ",Resize events)"}));
    EXPECT_TRUE(sent.empty());
    EXPECT_NEAR(StartOf(a), 2.0, kBeatTolerance);
    EXPECT_EQ(NoteNumber(a), 60);
    EXPECT_DOUBLE_EQ(CC().GetEvent_Length(CC().GetEvent_I(a)), 2.0);
    EXPECT_TRUE(Outlines().empty());
    EXPECT_EQ(Selected(), Sorted({a, b}));
}

// At 14 px a beat, the note at 100.0 lies 1400 px to the right and has no visible label, yet it is
// selected and must follow. The three gestures add two beats to the start, take one off again
// while copying, and add one beat of length.
TEST_F(DragTest, EventsOutsideTheViewMoveCopyAndResizeToo) {
    const std::int32_t in = AddNoteEvent(2.0, 60, 2.0), out = AddNoteEvent(100.0, 62, 2.0);
    Reload(*ed);
    Select(*ed, {in, out});
    Gesture(in, {{16, 0}, {12, 0}});
    EXPECT_NEAR(StartOf(in), 4.0, kBeatTolerance);
    EXPECT_NEAR(StartOf(out), 102.0, kBeatTolerance);
    Gesture(in, {{16, 0}, {-30, 0}}, 2);  // back one beat, copying
    EXPECT_NEAR(StartOf(in), 3.0, kBeatTolerance);
    EXPECT_NEAR(StartOf(out), 101.0, kBeatTolerance);
    // Two originals and the two copies left behind.
    EXPECT_EQ(AllEvents(), 4u);
    // The copies hold the selection after the Ctrl release, so the originals are selected again
    // before they are resized.
    Select(*ed, {in, out});
    Hover(*ed, in, 25);
    Press(*ed, in, 25, 5);
    MoveBy(*ed, 4, 0);
    MoveBy(*ed, 10, 0);
    Release(*ed);
    EXPECT_NEAR(CC().GetEvent_Length(CC().GetEvent_I(out)), 3.0, kBeatTolerance);
    EXPECT_NEAR(ed->ViewRecords[Rec(*ed, out)].Length, 3.0, kBeatTolerance);
}

}  // namespace
}  // namespace mvr::test
