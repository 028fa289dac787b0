// The events editor's toolbar, boxes and dialog answers under the real
// dispatcher and undo stacks: the buttons' guards, the add point, the length
// and grid menus, the zoom and marks boxes, the thumb's redraw rate, the
// overlay chooser's answer and the batches each confirmed dialog sends.

#include "EditTestSupport.h"

#include <cstring>
#include <random>
#include <map>
#include <set>

#include "model/ModelTestSupport.h"
#include "model/UndoModule.h"
#include "support/RecordingUi.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"

namespace mvr::test {
namespace {

// An editor whose transport buttons are recorded instead of starting a run.
class ToolbarEditor : public TestEditor {
public:
    // The overrides only note their name and start nothing, so a test that needs a running
    // transport sets IsPlaying or the recorder itself.
    void RunRecord() override { runs.push_back("record"); }
    void RunPlay() override { runs.push_back("play"); }
    void RunStop() override { runs.push_back("stop"); }
    std::vector<std::string> runs;
};

class ToolbarFactory : public EditorFactory {
public:
    using EditorFactory::EditorFactory;
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool) override {
        auto ed = std::make_unique<ToolbarEditor>();
        // The caller gets the ownership; the list keeps a plain pointer, which is good only while
        // the caller keeps the editor.
        made.push_back(ed.get());
        return ed;
    }
};

class ToolbarTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // Set after the base set-up, so that nothing done there can replace it. NewToolbarEditor's
        // cast depends on this factory being the one in use.
        Views().Factory = &toolbarFactory;
        // The positions are shared program state that the transport test changes; without the
        // reset its values would reach the tests after it.
        PlayPos = 0.0;
        RecStartPos = -1.0;
    }
    // The run state is cleared before the base tears down, which also covers a test that ends with
    // playing on or leaves early through a failed ASSERT.
    void TearDown() override {
        IsPlaying = false;
        MainRecorder().reset();
        EditTest::TearDown();
    }
    // The cast is unchecked. It holds because SetUp installed the factory whose editors are all
    // ToolbarEditor.
    ToolbarEditor& NewToolbarEditor() { return static_cast<ToolbarEditor&>(NewEditor()); }
    // The id is first turned into a slot. A deleted event gives a negative slot, so call this only
    // for events that still exist.
    double StartOf(std::int32_t id) { return CC().GetEventSlot(CC().GetEvent_I(id)).StartTime; }
    // Reads the length from the event's own data, chosen by its type. Types other than notes and
    // QChords give -1, which no expected length here equals.
    double LengthOf(std::int32_t id) {
        double start = 0;
        std::int32_t type = -1, eid = 0;
        EventData data;
        CC().ReadEvent(CC().GetEvent_I(id), start, type, eid, data);
        if (type == EventType_Note) return std::get<const NoteData*>(data)->Length;
        if (type == EventType_QChord) return std::get<const QChordData*>(data)->Length;
        return -1;
    }
    // Switching off removes the recorder instead of clearing its flag, so the idle state is having
    // no recorder at all. Switching on makes a new one with only the flag set; no recording is
    // started.
    static void SetRecording(bool on) {
        if (!on) {
            MainRecorder().reset();
            return;
        }
        MainRecorder() = std::make_unique<RecorderClass>();
        MainRecorder()->Is_Recording = true;
    }

    ToolbarFactory toolbarFactory{views.log};
    // Stands in for the message boxes: a test puts the answers in before the call and reads the
    // texts, icons and buttons afterwards.
    RecordingUi ui;
};

// Empty when equal, else where the bytes part.
std::string Differ(const std::string& a, const std::string& b) {
    if (a == b) return {};
    // The walk stops at the end of the shorter string, so when one is the beginning of the other
    // the reported place is the shorter size: 3 for sizes 3 and 5. For equal sizes it is the first
    // differing byte.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

// What the editor and the program show of a command having run.
struct Trace {
    // Counts are enough here, because the test only asks whether anything changed between two
    // traces, not what.
    std::size_t sent = 0, lengthMenus = 0, gridMenus = 0, help = 0, timeDialogs = 0, runs = 0;
    std::int32_t undo = 0, redo = 0;
    bool clipboard = false;
    // The default comparison takes in each field, so a counter added to the struct joins the check
    // without further work.
    bool operator==(const Trace&) const = default;
};

// Crosses each table row with the three states and clicks once in each, on a newly made editor, so
// that no click's effect carries over. A click counts as acting when the traces before and after
// it differ.
TEST_F(ToolbarTest, EachButtonKeepsItsGuardWhileRecordingAndWhilePlaying) {
    enum State { Free, Playing, Recording };
    struct Case {
        std::int32_t button, mouse;
        // There is no column for the free state, because there every button must act. That also
        // proves the set-up gave the button something to do, so silence in the other states comes
        // from the guard.
        bool actsWhilePlaying, actsWhileRecording;
    };
    // Buttons 7, 8, 12 and 13 are blocked in both states, 4, 9, 10 and 11 in neither, and the rest
    // only while recording. Only buttons 0 and 1 have a row for mouse button 2, which opens their
    // length menu.
    const Case cases[] = {
        {0, 1, true, false},  {0, 2, true, false},  {1, 1, true, false}, {1, 2, true, false},
        {2, 1, true, false},  {3, 1, true, false},  {4, 1, true, true},  {5, 1, true, false},
        {6, 1, true, false},  {7, 1, false, false}, {8, 1, false, false}, {9, 1, true, true},
        {10, 1, true, true},  {11, 1, true, true},  {12, 1, false, false}, {13, 1, false, false},
    };
    for (const Case& c : cases) {
        for (State state : {Free, Playing, Recording}) {
            SCOPED_TRACE("button " + std::to_string(c.button) + " mouse " + std::to_string(c.mouse) + " state " +
                         std::to_string(state));
            ResetClipboards();
            ToolbarEditor& ed = NewToolbarEditor();
            const std::int32_t a = AddNoteEvent(1.0, 60), b = AddNoteEvent(3.0, 62);
            Reload(ed);
            Select(ed, {a, b});
            // Something to paste, to undo and to redo.
            if (c.button == 5) ed.Copy_SelectedEvents_To_Clipboard();
            // Two pushes and one undo leave a step on each stack, so a command in either direction
            // finds something to work on.
            UndoPush(UndoPushKind::ChannelEvents, "first", ed.UndoChannelIndex());
            UndoPush(UndoPushKind::ChannelEvents, "second", ed.UndoChannelIndex());
            UndoModule::Undo();
            // The click on button 4 shows in the clipboard going from empty to filled, so it must
            // be empty in the trace taken before.
            if (c.button == 4) ResetClipboards();
            sent.clear();
            // The state is switched on only now, so that the copying, pushing and undoing above
            // run with the transport free whichever state is being tested.
            IsPlaying = state == Playing;
            SetRecording(state == Recording);
            const auto trace = [&] {
                // The current clipboard may not exist yet; the null check below then counts it as
                // empty.
                const ClipboardClass* board = Clipboards.at(static_cast<std::size_t>(ClipboardIndex)).get();
                return Trace{sent.size(), ed.NoteLengthMenuRequests.size(), ed.GridMenuRequests.size(),
                             ed.HelpRequests.size(), ed.TimePropertiesRequests.size(), ed.runs.size(),
                             UndoModule::UndoCount(), UndoModule::RedoCount(),
                             board && !board->Clipboard_Is_Empty};
            };
            const Trace before = trace();
            ed.CoolToolBar1_ButtonClicked(c.button, c.mouse);
            const bool acts = state == Free ? true : state == Playing ? c.actsWhilePlaying : c.actsWhileRecording;
            EXPECT_EQ(!(trace() == before), acts);
            // Cleared inside the loop, because the next round builds its editor and events before
            // it sets its own state.
            IsPlaying = false;
            SetRecording(false);
        }
    }
}

TEST_F(ToolbarTest, TheTransportButtonsMoveThePositionsOutOfViewFirst) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.ScrollX = 1400;  // 100 beats at 100 %
    // CurZoom is in beats per pixel, 1/14 at 100 %, so multiplying a pixel position by it gives
    // beats.
    const double left = ed.ScrollX * ed.CurZoom;
    struct Case {
        std::int32_t button;
        double playPos, recStart;
        std::vector<std::string> messages;
        std::string run;
    };
    const std::string ch = std::to_string(channel);
    char edge[32];
    // The text must match the recorded messages character for character. %g also hides a tiny
    // rounding error in 1400 * (1/14), which would otherwise not print as 100.
    std::snprintf(edge, sizeof edge, "d:%g", left);
    // Play sends 1102 with the left edge when the position lies before the view or past its right
    // edge, and nothing when it lies 10 beats inside. Record sends 1201 each time and adds 1100
    // only when the start position is out of view; a start exactly on the left edge counts as in
    // view.
    const Case cases[] = {
        {8, 0.0, -1.0, {"1102(" + std::string(edge) + ")"}, "play"},
        {8, left + 10.0, -1.0, {}, "play"},
        {8, left + ed.ContainerWidth * ed.CurZoom + 1.0, -1.0, {"1102(" + std::string(edge) + ")"}, "play"},
        {7, 0.0, -1.0, {"1201(" + ch + ")", "1100(" + std::string(edge) + ")"}, "record"},
        {7, 0.0, left, {"1201(" + ch + ")"}, "record"},
        {7, 0.0, 3.0, {"1201(" + ch + ")", "1100(" + std::string(edge) + ")"}, "record"},
        {9, 0.0, -1.0, {}, "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " at " + std::to_string(c.playPos) + "/" + std::to_string(c.recStart));
        PlayPos = c.playPos;
        RecStartPos = c.recStart;
        sent.clear();
        ed.runs.clear();
        ed.CoolToolBar1_ButtonClicked(c.button);
        // The messages the editor sent, before the run started.
        std::vector<std::string> own;
        // Keeps only messages that begin with one of the three codes, in the order sent, so other
        // traffic does not disturb the comparison while a wrong order still fails.
        for (const auto& s : sent)
            if (s.rfind("1102(", 0) == 0 || s.rfind("1100(", 0) == 0 || s.rfind("1201(", 0) == 0) own.push_back(s);
        EXPECT_EQ(own, c.messages);
        EXPECT_EQ(ed.runs, std::vector<std::string>{c.run});
    }
}

TEST_F(ToolbarTest, TheToolbarAddsAtFiftyPixelsRightOfTheLeftEdgeOnTheMiddleRow) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.Setup->GridDivision = 4;
    ed.SnapOn = -1;
    ed.ScrollX = 700;
    ed.NoteAreaTop = -1000;  // the note area scrolled up by 1000 px
    ed.ContainerHeight = 401;  // half of it: 200.5, to the even 200
    const std::int32_t steps = Steps();
    ed.CoolToolBar1_ButtonClicked(0);
    // GetTotalEvents gives the highest index, not a count: -1 for an empty channel, 0 for one
    // event and 1 for two.
    ASSERT_EQ(CC().GetTotalEvents(), 0);
    double start = 0;
    std::int32_t type = -1, id = 0;
    EventData data;
    ASSERT_GE(CC().ReadEvent(0, start, type, id, data), 0);
    ASSERT_EQ(type, EventType_Note);
    // (700 + 50) px at 14 px a beat is 53.57 beats, down to the quarter: 53.5.
    EXPECT_DOUBLE_EQ(start, 53.5);
    // The middle of the view is 1000 + 200 = 1200 px down a note area of 128 * 18 = 2304 px. (2304
    // - 1200) / 18 is 61.3, cut to note 61, whose row runs from 1188 to 1206.
    EXPECT_EQ(std::get<const NoteData*>(data)->Note, (2304 - 1200) / 18);
    EXPECT_DOUBLE_EQ(std::get<const NoteData*>(data)->Length, 4.0);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add note");

    ed.CoolToolBar1_ButtonClicked(1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add chord");
    ASSERT_EQ(CC().GetTotalEvents(), 1);
}

TEST_F(ToolbarTest, TheLengthMenuTicksTheCurrentLengthAndTheChoiceLastsForNotesAndChords) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.CoolToolBar1_ButtonClicked(0, 2);
    ASSERT_EQ(ed.NoteLengthMenuRequests.size(), 1u);
    // The seven flags are the menu's entries. With nothing chosen yet the first one is ticked, the
    // 4 beats that the add test above expects.
    EXPECT_EQ(ed.NoteLengthMenuRequests[0], (std::array<bool, 7>{true, false, false, false, false, false, false}));
    EXPECT_EQ(CC().GetTotalEvents(), -1);  // a right click adds nothing
    ed.NoteLengthMenu_Chosen(4);           // "1/4 beats"
    ed.NoteLengthMenu_Chosen(-1);          // dismissed the next time: kept
    ed.CoolToolBar1_ButtonClicked(1, 2);
    // Entry 4 is still ticked although -1 came after it, and the chord's button shows the choice
    // made from the note's menu.
    EXPECT_EQ(ed.NoteLengthMenuRequests[1], (std::array<bool, 7>{false, false, false, false, true, false, false}));
    ed.CoolToolBar1_ButtonClicked(0);
    ed.CoolToolBar1_ButtonClicked(1);
    std::vector<double> lengths;
    // Follows the list's links from the first slot until a negative one ends the chain.
    for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s)) lengths.push_back(LengthOf(CC().GetEvent_ID(s)));
    // Both events were added at the same point, so the lengths are sorted to keep the check free
    // of their order in the list.
    std::sort(lengths.begin(), lengths.end());
    // The QChord is at least one beat long.
    EXPECT_EQ(lengths, (std::vector<double>{0.25, 1.0}));
}

TEST_F(ToolbarTest, TheGridMenuTicksNoneWithSnapOffAndNoneKeepsTheDivision) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.SnapOn = 0;
    ed.Setup->GridDivision = 2;
    struct Step {
        std::int32_t choose;
        std::int32_t checkedBefore;
        std::int16_t snap;
        std::int32_t division;
    };
    // Each row starts from what the row before left, and checkedBefore is the tick seen when the
    // menu opens, before the choice. From entry 2 on the division doubles with each entry: entry 2
    // gives 1, entry 5 gives 8 and entry 6 gives 16. With snap off the tick is on entry 0 whatever
    // the division is.
    const Step steps[] = {
        {5, 0, -1, 8},   // "1/8 beats"
        {1, 5, -1, 8},   // the separator changes nothing
        {0, 5, 0, 8},    // "None" keeps 8
        {-1, 0, 0, 8},   // dismissed
        {2, 0, -1, 1},   // "1/1 beats"
        {6, 2, -1, 16},  // "1/16 beats"
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choose);
        ed.CoolToolBar1_ButtonClicked(10);
        EXPECT_EQ(ed.GridMenuRequests.back(), s.checkedBefore);
        ed.GridMenu_Chosen(s.choose);
        EXPECT_EQ(ed.SnapOn, s.snap);
        EXPECT_EQ(ed.Setup->GridDivision, s.division);
    }
}

TEST_F(ToolbarTest, AZoomChangeKeepsTheLeftEdgesBeatAndGoesToTheStartDuringARun) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.Use_Global_Song_MaxLength = false;
    // Puts the end of the channel far beyond the view, so that there is a range to scroll; the
    // ASSERT below makes sure the bar is on.
    AddNoteEvent(400.0, 60);
    Reload(ed);
    ed.Update_HScrollBar();
    ASSERT_TRUE(ed.HScroll1.Enabled);
    // Entries are found by their text, so the test does not depend on the box's order. A text that
    // is missing is reported as a failure and gives -1, which the box takes as nothing chosen.
    const auto entry = [&](const std::string& text) {
        for (std::size_t i = 0; i < ed.ZoomComboItems.size(); ++i)
            if (ed.ZoomComboItems[i] == text) return static_cast<std::int32_t>(i);
        ADD_FAILURE() << text;
        return -1;
    };
    // 100 %: 14 px a beat; 1477 px is beat 105.5, to the even 106.
    ed.HScroll1.Value = ed.ScrollX = 1477;
    ed.Combo1_Click(entry("200 %"));
    EXPECT_EQ(ed.ZoomComboText, "200 %");
    // At 200 % a beat is 28 px wide, so beat 106 lies at 2968 px.
    EXPECT_EQ(ed.ScrollX, 106 * 28);
    EXPECT_EQ(ed.HScroll1.Value, ed.ScrollX);
    // Near the end the scroll range lowers it.
    ed.HScroll1.Value = ed.ScrollX = ed.HScroll1.Max;
    ed.Combo1_Click(entry("40 %"));
    // At 40 % more beats fit into the view, so the last possible left edge is an earlier beat than
    // the one at the end of the 200 % range.
    EXPECT_EQ(ed.ScrollX, ed.HScroll1.Max);
    ed.Combo1_Click(-1);  // nothing chosen
    EXPECT_EQ(ed.ZoomComboText, "40 %");
    // During a run the bar is off and the view goes back to the start.
    ed.HScroll1.Value = ed.ScrollX = 300;
    // The run is represented by the disabled bar alone; IsPlaying stays false here.
    ed.Disable_H_Scrollbar();
    ed.Combo1_Click(entry("100 %"));
    EXPECT_EQ(ed.ScrollX, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(ed.CurZoom), 1.0f / 14.0f);
}

TEST_F(ToolbarTest, TheMarksBoxPutsTheMarkAtTheLeftEdgeButNotDuringARun) {
    ToolbarEditor& ed = NewToolbarEditor();
    ed.Use_Global_Song_MaxLength = false;
    AddNoteEvent(200.0, 60);
    Reload(ed);
    ed.Update_HScrollBar();
    MarksTable[7] = MarkRecord{-1, 40.0, -1.0, "Verse", 0};
    MarksTable[2] = MarkRecord{-1, 10.5, -1.0, "Intro", 0};
    MarksTable[9] = MarkRecord{-1, 199.0, -1.0, "End", 0};
    ed.LoadMarks();
    // The rows of the box are not the slots of the table: slots 2, 7 and 9 become rows 0, 1 and 2,
    // so a click has to find its way back from the row to the mark.
    ASSERT_EQ(ed.MarksComboItems, (std::vector<std::string>{"Intro", "Verse", "End"}));
    ed.Combo2_Click(1);
    // At 14 px a beat, beat 40 lies at 560 px, and beat 10.5 below at 147 px.
    EXPECT_EQ(ed.ScrollX, 560);
    EXPECT_EQ(ed.HScroll1.Value, 560);
    ed.Combo2_Click(0);
    EXPECT_EQ(ed.ScrollX, 147);
    ed.Combo2_Click(2);
    EXPECT_EQ(ed.ScrollX, ed.HScroll1.Max);  // as near as the range allows
    ed.Combo2_Click(3);                      // no such row
    EXPECT_EQ(ed.ScrollX, ed.HScroll1.Max);
    ed.Disable_H_Scrollbar();
    // With the bar off the view stays at the end of the range instead of going to 560.
    ed.Combo2_Click(1);
    EXPECT_EQ(ed.ScrollX, ed.HScroll1.Max);
    // The table is shared program state and TearDown does not empty it, so the marks are removed
    // here.
    MarksTable = {};
}

TEST_F(ToolbarTest, ADraggedThumbRedrawsAtMostOncePer50Ms) {
    ToolbarEditor& ed = NewToolbarEditor();
    ASSERT_EQ(ed.LastScrollRedraw, 0);  // the first drag redraws at once
    struct Step {
        std::int32_t at, value;
        bool redraws;
    };
    // The time counts from the last redraw, not from the last drag, and has to be more than 50 ms:
    // 100070 is exactly 50 after 100020 and is skipped, 100071 redraws. In the same way 100121 is
    // skipped and 100122 redraws.
    const Step steps[] = {{100020, 100, true},  {100051, 110, false}, {100070, 115, false}, {100071, 120, true},
                          {100100, 130, false}, {100121, 140, false}, {100122, 150, true}};
    // The position the view should have: a skipped drag must leave ScrollX at the value of the
    // last redraw, not at the thumb's.
    std::int32_t shown = ed.ScrollX;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        ed.now = s.at;
        const int redraws = ed.redraws;
        ed.HScroll1_Scroll(s.value);
        EXPECT_EQ(ed.redraws > redraws, s.redraws);
        if (s.redraws) shown = s.value;
        EXPECT_EQ(ed.ScrollX, shown);
    }
    EXPECT_EQ(ed.LastScrollRedraw, 100122);
    // The release's change catches up.
    ed.HScroll1.Value = 170;
    // The clock still stands at the last redraw, so this also shows that the change handler does
    // not wait for the 50 ms.
    ed.HScroll1_Change();
    EXPECT_EQ(ed.ScrollX, 170);
}

TEST_F(ToolbarTest, TheOverlayChooserMarksTheOverlaidChannelsAndItsAnswerReplacesThem) {
    ToolbarEditor& ed = NewToolbarEditor();
    // NewChannel moves the fixture's current channel, so the editor's own is kept and put back.
    const std::int32_t own = channel;
    const std::int32_t a = NewChannel(), b = NewChannel(), c = NewChannel();
    channel = own;
    ed.CView_SetChannels({a, b});
    ed.Command1_Click();
    ASSERT_EQ(ed.OverlayChooserRequests.size(), 1u);
    EXPECT_EQ(ed.OverlayChooserRequests[0], (std::vector<std::int32_t>{a, b}));
    // Collects the channels of the slots in use, in slot order, so the checks below also cover the
    // order in which the answer named them.
    const auto overlaid = [&] {
        std::vector<std::int32_t> ids;
        for (const OverlaySlot& s : ed.Setup->Overlays)
            if (s.Used != 0) ids.push_back(s.ChannelID);
        return ids;
    };
    ed.frmSelChannelsViewOBJ_Closed(0, {c});  // not confirmed
    EXPECT_EQ(overlaid(), (std::vector<std::int32_t>{a, b}));
    ed.frmSelChannelsViewOBJ_Closed(1, {c, a});
    EXPECT_EQ(overlaid(), (std::vector<std::int32_t>{c, a}));
    // An empty answer that is confirmed clears the overlays, unlike the unconfirmed one above,
    // which is ignored.
    ed.frmSelChannelsViewOBJ_Closed(1, {});
    EXPECT_TRUE(overlaid().empty());
    IsPlaying = true;
    ed.Command1_Click();
    // Still the one request from before: the button opens no chooser while playing.
    EXPECT_EQ(ed.OverlayChooserRequests.size(), 1u);
}

TEST_F(ToolbarTest, TimePropertiesSetsOneStartOrAddsWithTheQuestion) {
    ToolbarEditor& ed = NewToolbarEditor();
    const std::string ch = std::to_string(channel);
    const std::int32_t a = AddNoteEvent(1.0, 60, 1.0), b = AddNoteEvent(2.0, 61, 2.0), c = AddNoteEvent(6.0, 62, 3.0);
    // Never selected, so its start has to stay at 9.0 through all the changes below.
    const std::int32_t other = AddNoteEvent(9.0, 50);
    Reload(ed);

    // Set mode: the three start together.
    Select(ed, {a, b, c});
    // The arguments after the confirmation are the value, the mode (0 sets, 1 adds) and the
    // property (0 start, 1 length).
    ed.frmTimePropertiesOBJ_Closed(1, 4.5, 0, 0);
    for (std::int32_t id : {a, b, c}) EXPECT_DOUBLE_EQ(StartOf(id), 4.5);
    EXPECT_DOUBLE_EQ(StartOf(other), 9.0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change events time properties");
    EXPECT_EQ(ed.MainWindowEnables, 1);

    // Set mode on the length.
    sent.clear();
    ed.frmTimePropertiesOBJ_Closed(1, 0.5, 0, 1);
    for (std::int32_t id : {a, b, c}) EXPECT_DOUBLE_EQ(LengthOf(id), 0.5);
    EXPECT_EQ(sent.back(), "1021(" + ch + ")");
    // Add mode on the length.
    ed.frmTimePropertiesOBJ_Closed(1, 0.25, 1, 1);
    for (std::int32_t id : {a, b, c}) EXPECT_DOUBLE_EQ(LengthOf(id), 0.75);

    // Add mode moving two of them before the start: No changes nothing.
    UndoModule::Undo();
    // Three undos take back the added length, the set length and the set start, so the starts are
    // 1.0, 2.0 and 6.0 again for the question that follows.
    UndoModule::Undo();
    UndoModule::Undo();
    Reload(ed);
    Select(ed, {a, b, c});
    const std::int32_t steps = Steps();
    ui.answers = {ui::Answer::No};
    sent.clear();
    ed.frmTimePropertiesOBJ_Closed(1, -3.0, 1, 0);
    // Adding -3.0 gives -2.0, -1.0 and 3.0, so two of the three would fall before the start. One
    // question covers them together.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "2 event(s) will be deleted (the start of the events\r\ncan't be less than 1:0:0)\r\nContinue ?");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(sent.empty());
    // The undo step is already pushed when the question is asked, so a No leaves one more step
    // although no event changed.
    EXPECT_EQ(Steps(), steps + 1);  // the step stays
    EXPECT_DOUBLE_EQ(StartOf(a), 1.0);
    EXPECT_DOUBLE_EQ(StartOf(c), 6.0);

    // Yes deletes the two and moves the third.
    ui.answers = {ui::Answer::Yes};
    ed.frmTimePropertiesOBJ_Closed(1, -3.0, 1, 0);
    // A negative slot means that the event is no longer in the list.
    EXPECT_LT(CC().GetEvent_I(a), 0);
    EXPECT_LT(CC().GetEvent_I(b), 0);
    EXPECT_DOUBLE_EQ(StartOf(c), 3.0);
    EXPECT_DOUBLE_EQ(StartOf(other), 9.0);

    // Cancelled: nothing, and the main window takes input again.
    const std::int32_t enables = ed.MainWindowEnables;
    sent.clear();
    ed.frmTimePropertiesOBJ_Closed(0, 0.0, 0, 0);
    EXPECT_TRUE(sent.empty());
    // The main window is enabled again on cancel as well; without that it would stay blocked after
    // the dialog closed.
    EXPECT_EQ(ed.MainWindowEnables, enables + 1);
}

TEST_F(ToolbarTest, VolumeSendsOneMessagePerEventAndOneDoneInOneStep) {
    ToolbarEditor& ed = NewToolbarEditor();
    const std::string ch = std::to_string(channel);
    const std::int32_t a = AddNoteEvent(1.0, 60), q = AddQChordEvent(2.0, 48), b = AddNoteEvent(4.0, 64);
    const std::int32_t other = AddNoteEvent(6.0, 70);
    Reload(ed);
    Select(ed, {a, q, b});
    const std::int32_t steps = Steps();
    sent.clear();
    ed.frmVolumeObj_Closed(1, 80);
    // Compares the whole batch: one 1026 for each selected event, notes and QChord alike, then a
    // single 1027 after the last of them.
    EXPECT_EQ(sent, (std::vector<std::string>{"1026(" + ch + "," + std::to_string(a) + ",80,268435455)",
                                              "1026(" + ch + "," + std::to_string(q) + ",80,268435455)",
                                              "1026(" + ch + "," + std::to_string(b) + ",80,268435455)",
                                              "1027(" + ch + ")"}));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change events volume");
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].VolumeOrStyle, 80);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, q)].VolumeOrStyle, 80);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, other)].VolumeOrStyle, 100);
    UndoModule::Undo();
    Reload(ed);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].VolumeOrStyle, 100);

    // Cancelled, or nothing selected: no step without a confirmation, only the done message with.
    sent.clear();
    // Only an answer of 1 confirms; 2 is treated like a cancel.
    ed.frmVolumeObj_Closed(2, 10);
    EXPECT_TRUE(sent.empty());
    ed.ClearSelection();
    ed.frmVolumeObj_Closed(1, 10);
    EXPECT_EQ(sent, std::vector<std::string>{"1027(" + ch + ")"});
}

TEST_F(ToolbarTest, TheQChordDialogGivesFiveQChordsOneRecordEachKeepingItsLength) {
    ToolbarEditor& ed = NewToolbarEditor();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(AddQChordEvent(i * 4.0, 48, 1.0 + i));
    Reload(ed);
    // Sets the mark in the records directly; Selected is -1 for a selected record.
    for (std::int32_t id : ids) ed.ViewRecords.Edit(Rec(ed, id)).Selected = -1;
    QChordData work;
    work.Count = 4;
    work.SetNameText("Dm7");
    work.Octave = 4;
    // Differs from the lengths 1.0 to 5.0 of the five chords, so copying it over by mistake would
    // fail the length check below.
    work.Length = 9.0;
    work.Root = 2;
    work.ChordType = 3;
    work.Notes = {62, 65, 69, 72, 0, 0};
    work.Volume = 90;
    sent.clear();
    ed.frmQChordConfigOBJ_Closed(1, work);
    // The chords cannot share one message, since each needs a record with its own length. The
    // single 1025 comes after all five.
    EXPECT_EQ(SentWith(Msg_SetEventProperties).size(), 5u);
    EXPECT_EQ(sent.back(), "1025(" + std::to_string(channel) + ")");
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change qchord properties");
    for (int i = 0; i < 5; ++i) {
        double start = 0;
        std::int32_t type = -1, id = 0;
        EventData data;
        ASSERT_GE(CC().ReadEvent(CC().GetEvent_I(ids[static_cast<std::size_t>(i)]), start, type, id, data), 0);
        const QChordData* q = std::get<const QChordData*>(data);
        EXPECT_DOUBLE_EQ(q->Length, 1.0 + i);
        EXPECT_EQ(q->Notes, work.Notes);
        EXPECT_EQ(q->Volume, 90);
        EXPECT_EQ(q->Count, 4);
    }
    sent.clear();
    ed.frmQChordConfigOBJ_Closed(0, work);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ToolbarTest, ThePianoLayoutGivesTheNotesItsFirstNoteAndVolumeKeepingTheirLengths) {
    ToolbarEditor& ed = NewToolbarEditor();
    const std::int32_t a = AddNoteEvent(1.0, 60, 0.5), b = AddNoteEvent(2.0, 40, 3.0);
    Reload(ed);
    Select(ed, {a, b});
    // The list begins with a 2, followed by two notes. The expected pitch 67 is the first of
    // these; 71 is not used.
    ed.frmPianoLayoutObj_Closed(1, {2, 67, 71}, 55);
    for (std::int32_t id : {a, b}) {
        double start = 0;
        std::int32_t type = -1, eid = 0;
        EventData data;
        CC().ReadEvent(CC().GetEvent_I(id), start, type, eid, data);
        EXPECT_EQ(std::get<const NoteData*>(data)->Note, 67);
        EXPECT_EQ(std::get<const NoteData*>(data)->Velocity, 55);
    }
    EXPECT_DOUBLE_EQ(LengthOf(a), 0.5);
    EXPECT_DOUBLE_EQ(LengthOf(b), 3.0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change note properties");
}

TEST_F(ToolbarTest, TheMusicCreatorAnswerRebuildsEachEventFromItsOwnRecord) {
    ToolbarEditor& ed = NewToolbarEditor();
    const std::int32_t a = AddMCEvent(0.0, 4, 1, 4.0), b = AddMCEvent(4.0, 7, 1, 8.0);
    Reload(ed);
    Select(ed, {a, b});
    // Returns a copy of the event's data, not the pointer, so a value read earlier can still be
    // compared after the list has changed.
    const auto read = [&](std::int32_t id) {
        double start = 0;
        std::int32_t type = -1, eid = 0;
        EventData data;
        CC().ReadEvent(CC().GetEvent_I(id), start, type, eid, data);
        return *std::get<const MCEventData*>(data);
    };
    std::array<std::uint8_t, 200> block{};
    // Byte i holds i + 1, so each position has its own value and the last, 200, still fits a byte.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    ed.frmMCEventPropOBJ_Closed(1, 2, 1, block.data());
    for (std::int32_t id : {a, b}) {
        const MCEventData m = read(id);
        EXPECT_EQ(m.ChordNote, 2);
        EXPECT_EQ(m.ChordType, 1);
        // The block began with 1 and 2, but the event holds 2 and 1: the chosen chord note and
        // type replace the first two bytes. From index 2 on the block's own bytes stand, 3 up to
        // 200.
        EXPECT_EQ(m.CtrlData[0], 2);
        EXPECT_EQ(m.CtrlData[1], 1);
        EXPECT_EQ(m.CtrlData[2], 3);
        EXPECT_EQ(m.CtrlData[199], 200);
        EXPECT_EQ(m.Style, 1);
    }
    EXPECT_DOUBLE_EQ(read(a).Length, 4.0);
    EXPECT_DOUBLE_EQ(read(b).Length, 8.0);
    // Without a part box (no block) only the chord changes; Note -1 keeps it.
    const MCEventData before = read(a);
    ed.frmMCEventPropOBJ_Closed(1, 9, 0, nullptr);
    EXPECT_EQ(read(a).ChordNote, 9);
    // Without a block all 200 bytes stay, the first two included, even though the chord note is
    // now 9.
    EXPECT_EQ(read(a).CtrlData, before.CtrlData);
    ed.frmMCEventPropOBJ_Closed(1, -1, -1, nullptr);
    EXPECT_EQ(read(b).ChordNote, 9);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change event properties");
}

// Random toolbar commands, menu choices and dialog answers on a channel of a few
// hundred events: after every step the records equal a rebuild from the list;
// undo of a step gives back the channel's bytes before it, redo those after it,
// under the step's caption.
TEST_F(ToolbarTest, RandomToolbarScriptsKeepTheRecordsAndUndoEachStep) {
    // The channel's undo data, written to memory, serves as its fingerprint. The eight bytes are
    // overwritten and not cut out, so the sizes and the positions that Differ reports still match
    // the written data.
    const auto bytes = [this] {
        io::BinaryWriter w;
        CC().UNDO_SaveData_To_File(w);
        std::string b = w.Data();
        b.replace(8, 8, 8, '\0');  // the cached channel length, which a length update refills
        return b;
    };
    // Compares the editor's records with ones worked out by hand from the list. The ASSERTs leave
    // only this lambda, so after a failure the script goes on to its next check. Selection is not
    // compared.
    const auto checkRecords = [this](const TestEditor& ed, const std::string& where) {
        TestEditor fresh;
        fresh.CC = &CC();
        fresh.ChannelID = channel;
        fresh.LoadData_From_ChannelClass();
        std::int32_t shown = 0;
        for (std::int32_t s : ChainSlots(CC())) {
            EventViewRecord want;
            if (!HandRecord(CC(), s, want)) continue;
            ++shown;
            // Matched by event id, because a record's place may differ from its event's place in
            // the list.
            const std::int32_t i = ed.ViewRecords.FindByID(want.EventID);
            ASSERT_GE(i, 0) << where << ": no record for event " << want.EventID;
            const EventViewRecord& got = ed.ViewRecords[i];
            ASSERT_EQ(got.Kind, want.Kind) << where;
            ASSERT_DOUBLE_EQ(got.StartTime, want.StartTime) << where << " event " << want.EventID;
            ASSERT_DOUBLE_EQ(got.Length, want.Length) << where << " event " << want.EventID;
            ASSERT_EQ(got.Top, want.Top) << where << " event " << want.EventID;
            ASSERT_EQ(got.VolumeOrStyle, want.VolumeOrStyle) << where << " event " << want.EventID;
        }
        // Each shown event has been found by now, so an equal count rules out records left behind
        // by deleted events.
        ASSERT_EQ(ed.ViewRecords.UsedCount(), shown) << where;
    };
    // Counts captions over all three seeds. The loop at the end wants each of its eight at least
    // once, so a script whose commands had stopped taking effect would not pass unnoticed.
    std::map<std::string, int> captions;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // Gives 0 to n - 1; n must be above 0, which is why the selection loop below checks for an
        // empty list first.
        const auto R = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        // Each seed starts with empty undo stacks and clipboards, so nothing from the script
        // before it can be undone or pasted.
        UndoModule::ClearAllSteps();
        ResetClipboards();
        ToolbarEditor& ed = NewToolbarEditor();
        ed.Use_Global_Song_MaxLength = false;
        for (int i = 0; i < 300; ++i) {
            // Starts lie on quarter beats from 0 to 99.75, so with 300 events many share a start.
            const double start = R(400) / 4.0;
            if (R(6) == 0) AddQChordEvent(start, static_cast<std::uint8_t>(36 + R(40)), 0.5 + R(8) / 2.0, 90);
            else AddNoteEvent(start, static_cast<std::uint8_t>(30 + R(60)), 0.25 + R(12) / 4.0,
                              static_cast<std::uint8_t>(40 + R(80)));
        }
        Reload(ed);
        ed.Update_HScrollBar();
        // Checked before the first command, so a fault in loading is not blamed on step 0.
        checkRecords(ed, "loaded");
        for (int step = 0; step < 120; ++step) {
            const std::string where = "step " + std::to_string(step);
            // A random selection of a few records and a random view.
            ed.ClearSelection();
            std::vector<std::int32_t> used;
            ed.ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) { used.push_back(i); });
            // Makes up to five picks, which may hit the same record twice. With none the command
            // meets an empty selection, which is meant to occur too.
            for (int k = R(6); k > 0 && !used.empty(); --k)
                ed.ViewRecords.Edit(used[static_cast<std::size_t>(R(static_cast<int>(used.size())))]).Selected = -1;
            if (ed.HScroll1.Enabled) {
                ed.HScroll1.Value = R(ed.HScroll1.Max + 1);
                ed.HScroll1_Change();
            }
            // Taken after the selection and the view are set, so that any difference found later
            // comes from the command alone.
            const std::string before = bytes();
            const std::int32_t undoBefore = UndoModule::UndoCount();
            switch (R(12)) {
                case 0: ed.CoolToolBar1_ButtonClicked(0); break;
                case 1: ed.CoolToolBar1_ButtonClicked(1); break;
                case 2: ed.CoolToolBar1_ButtonClicked(3); break;
                case 3: ed.CoolToolBar1_ButtonClicked(4); break;
                case 4: ed.CoolToolBar1_ButtonClicked(5); break;
                case 5: ed.CoolToolBar1_ButtonClicked(6); break;
                case 6:
                    ed.CoolToolBar1_ButtonClicked(R(2), 2);
                    // Ranges from -1, a dismissed menu, to 6, the last entry.
                    ed.NoteLengthMenu_Chosen(R(8) - 1);
                    break;
                case 7:
                    ed.CoolToolBar1_ButtonClicked(10);
                    ed.GridMenu_Chosen(R(8) - 1);
                    break;
                case 8: ed.frmVolumeObj_Closed(R(3) ? 1 : 0, R(128)); break;
                case 9:
                    // Prepared in advance, since the question comes up only if the change would
                    // push events before the start.
                    ui.answers = {R(2) ? ui::Answer::Yes : ui::Answer::No};
                    // The value runs from -4.0 to 3.5 in half beats, with the mode and the
                    // property picked at random.
                    ed.frmTimePropertiesOBJ_Closed(1, (R(16) - 8) / 2.0, R(2), R(2));
                    break;
                case 10: {
                    QChordData work;
                    work.Count = 3;
                    work.SetNameText("G");
                    work.Octave = 3;
                    work.Root = 7;
                    work.Notes = {55, 59, 62, 0, 0, 0};
                    work.Volume = static_cast<std::uint8_t>(R(128));
                    std::vector<std::int32_t> chords;
                    // Drops the random selection, so that the QChord answer is given to QChords
                    // only.
                    ed.ClearSelection();
                    // The walk only collects the indices; the records are edited after it, not
                    // while they are being walked.
                    ed.ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord& r) {
                        if (r.Kind == EventType_QChord && R(8) == 0) chords.push_back(i);
                    });
                    for (std::int32_t i : chords) ed.ViewRecords.Edit(i).Selected = -1;
                    ed.frmQChordConfigOBJ_Closed(1, work);
                    break;
                }
                // Takes the two remaining numbers' place for zooming, from -1 for nothing chosen
                // to the last entry of the box.
                default: ed.Combo1_Click(R(static_cast<int>(ed.ZoomComboItems.size()) + 1) - 1); break;
            }
            checkRecords(ed, where);
            // Menus, zooming and commands that found nothing to do end here: without a new step
            // the channel's bytes must be exactly as before.
            if (UndoModule::UndoCount() == undoBefore) {
                ASSERT_EQ(Differ(bytes(), before), "") << where << ": changed without an undo step";
                continue;
            }
            // A command may add one step at most, however many events it changes, or a single undo
            // would not bring back the bytes before it.
            ASSERT_EQ(UndoModule::UndoCount(), undoBefore + 1) << where;
            const std::string after = bytes();
            const std::string caption = UndoModule::UndoCaptionText();
            ++captions[caption];
            UndoModule::Undo();
            ASSERT_EQ(Differ(bytes(), before), "") << where << " undo of " << caption;
            checkRecords(ed, where + " undone");
            UndoModule::Redo();
            // After the redo the channel is again as the command left it, so the next step of the
            // script goes on from there.
            ASSERT_EQ(Differ(bytes(), after), "") << where << " redo of " << caption;
            ASSERT_EQ(UndoModule::UndoCaptionText(), caption) << where;
            checkRecords(ed, where + " redone");
        }
    }
    // Every kind of step came up.
    for (const char* c : {"Undo add note", "Undo add chord", "Undo cut events", "Undo paste events",
                          "Undo delete events", "Undo change events volume", "Undo change events time properties",
                          "Undo change qchord properties"})
        EXPECT_GT(captions[c], 0) << c;
}

}  // namespace
}  // namespace mvr::test
