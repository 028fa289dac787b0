// The script editor's decisions without its window: list lines, new events and
// their times, the value floors, the commands over the selection, and undo and
// redo by snapshots.

#include <gtest/gtest.h>

#include "LumetraTestSupport.h"
#include "tools/lumetra/ScriptEditor.h"

namespace mvr::test::lumetra {
namespace {

// Drives a ScriptEditor over an in-memory script and checks what its commands leave behind: event
// order by ID, field values, list lines and the tops of the undo and redo stacks. Event builds
// loose records for the line texts, while Editing pairs a script with its editor for the other
// tests. There, events are added, rows are built so that they get selection entries, a selection
// is stored, and a command then acts on it. Top() is the index of the newest step, so -1 means an
// empty stack and 0 means one step.
ScriptEvent Event(std::int16_t type, double time, double value, const std::string& text = {},
                  const std::string& bookmark = {}) {
    ScriptEvent e;
    e.EventType = type;
    e.Time = time;
    e.Value = value;
    e.Text = text;
    e.BookmarkName = bookmark;
    return e;
}

TEST(LumetraEditorLines, EachKindOfEventHasItsLine) {
    struct Case {
        ScriptEvent event;
        const char* line;
    };
    // A negative time shows as dashes, and a pause shows its value only when it is above 0.
    // Numbers drop a leading zero and an empty fraction, so 0.05 gives [.05] and 5 gives [5]. A
    // line break inside a text becomes " - " to keep the event on one line.
    const Case cases[] = {
        {Event(PauseVideo, 5, 5), "<00:05.0>Pause video [5]"},
        {Event(PauseVideo, 10, 0), "<00:10.0>Pause video"},
        {Event(PauseVideo, 10, -1), "<00:10.0>Pause video"},
        {Event(ResumeVideo, -1, -1), "<--:--.->Resume video"},
        {Event(Bookmark, 65.3, 0, "", "Intro"), "<01:05.3>Bookmark: Intro"},
        {Event(TextEvent, -1, 2.5, "a\r\nb"), "<--:--.->Text [2.5]: a - b"},
        {Event(SkipSeconds, 0, 0.05), "<00:00.0>Skip seconds [.05]"},
        {Event(TextWithNext, 3, 5, "page one>>two"), "<00:03.0>Text [button]: page one>>two"},
        {Event(7, 1, 0), "<00:01.0>Event of type 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(EventLineText(c.event), c.line) << c.line;
    EXPECT_EQ(NumberText(-0.25), "-.25");
    // Unlike NumberText, ValueText keeps the zero before the point.
    EXPECT_EQ(ValueText(0.5), "0.5");
}

// A script of timed events, each selected or not, through the editor.
struct Editing {
    // The script must be declared before the editor: members are initialised in declaration order,
    // and the editor is constructed on this script.
    ScriptModel script;
    ScriptEditor editor{script};
    Editing() { editor.NewScript(); }
    // Puts the event straight into the model instead of through AddEvent, so the setup leaves no
    // undo step and tests can count steps from an empty stack. BuildRows then gives the new event
    // its selection entry.
    std::int32_t Add(std::int16_t type, double time, double value = 5) {
        // The qualification is needed because the member Add hides the helper of the same name.
        const std::int32_t id = lumetra::Add(script, type, time, value, "t");
        editor.BuildRows();
        return id;
    }
    // Passes a flag for every line, not just the named ones, so the call replaces the former
    // selection and an empty list clears it.
    void Select(std::initializer_list<std::int32_t> ids) {
        std::vector<std::pair<std::int32_t, bool>> lines;
        for (const ScriptEditor::Row& r : editor.BuildRows())
            lines.emplace_back(r.ID, std::find(ids.begin(), ids.end(), r.ID) != ids.end());
        editor.StoreListSelection(lines);
    }
    // IDs in the order of the list lines, which MoveSelected takes. Fetch them again after a move,
    // since the order has changed.
    std::vector<std::int32_t> LineIDs() {
        std::vector<std::int32_t> ids;
        for (const ScriptEditor::Row& r : editor.BuildRows()) ids.push_back(r.ID);
        return ids;
    }
    // Looks the event up anew on each call. Don't keep the reference across a command that may
    // grow or replace the script's events.
    ScriptEvent& E(std::int32_t id) { return Ev(script, id); }
};

TEST(LumetraEditorAdd, TheNewEventsTimeComesFromItsNewNeighbours) {
    struct Case {
        const char* name;
        std::vector<double> times;  // the script's events
        // An index into times, not an event ID; the loop translates it through ids.
        int after;                  // the current line; -1 none
        double expected;
    };
    // Traced: after 8 as the last event the new time is 8 + 5 = 13, and between 10 and 20 it is
    // the middle, 15. A neighbour without a time on either side leaves the new event without one
    // too, stored as -1.
    const Case cases[] = {
        {"no current line, first with 0", {3, 8}, -1, 0},
        {"after the last timed event, 5 on", {3, 8}, 1, 13},
        {"after the last event without time", {3, -1}, 1, -1},
        {"between 10 and 20", {10, 20}, 0, 15},
        {"between 10 and one without time", {10, -1}, 0, -1},
        {"into an empty script", {}, -1, 0},
    };
    for (const Case& c : cases) {
        Editing ed;
        std::vector<std::int32_t> ids;
        for (double t : c.times) ids.push_back(ed.Add(TextEvent, t));
        const auto current = c.after < 0 ? std::nullopt : std::optional<std::int32_t>(ids[c.after]);
        const std::optional<std::int32_t> id = ed.editor.AddEvent(0, current);
        ASSERT_TRUE(id) << c.name;
        EXPECT_DOUBLE_EQ(ed.E(*id).Time, c.expected) << c.name;
        const std::vector<std::int32_t> order = Order(ed.script);
        const auto at = std::find(order.begin(), order.end(), *id) - order.begin();
        // The new event stands right after the current line; with none, -1 + 1 = 0 puts it first.
        EXPECT_EQ(at, c.after + 1) << c.name;
    }
}

TEST(LumetraEditorAdd, EachKindStartsFromAClearedRecord) {
    struct Case {
        int index;
        std::int16_t type;
        const char* text;
        double value;
        const char* bookmark;
    };
    const Case cases[] = {{0, TextEvent, "Text", 5, ""},    {1, PauseVideo, "", -1, ""}, {2, ResumeVideo, "", 0, ""},
                          {3, SkipSeconds, "", 2, ""},      {4, TextWithNext, "Text", 5, ""},
                          {5, Bookmark, "", 0, "Bookmark"}};
    for (const Case& c : cases) {
        Editing ed;
        // The new event takes the slot of a deleted 5-second text with a name and flags.
        const std::int32_t old = ed.Add(TextEvent, 4, 5);
        ed.E(old).BookmarkName = "old";
        ed.E(old).Spare = 7;
        ed.Select({old});
        ASSERT_TRUE(ed.editor.DeleteSelected());
        const std::int32_t id = *ed.editor.AddEvent(c.index, std::nullopt);
        const ScriptEvent& e = ed.E(id);
        EXPECT_EQ(ed.script.FindEventIndex(id), 0) << c.index;  // the freed slot
        EXPECT_EQ(e.EventType, c.type) << c.index;
        EXPECT_EQ(e.Text, c.text) << c.index;
        EXPECT_DOUBLE_EQ(e.Value, c.value) << c.index;
        EXPECT_EQ(e.BookmarkName, c.bookmark) << c.index;
        EXPECT_EQ(e.Spare, 0) << c.index;
    }
    // A bookmark so made takes no time on the timeline.
    Editing ed;
    const std::int32_t text = ed.Add(TextEvent, -1, 5);
    ed.Select({text});
    ed.editor.DeleteSelected();
    const std::int32_t mark = *ed.editor.AddEvent(5, std::nullopt);
    const std::int32_t after = ed.Add(TextEvent, -1, 1);
    // Fills AbsTime for both events. Had the bookmark kept the deleted text's value of 5, the
    // event after it would land 5 seconds later instead of at the same time.
    ed.script.ValidateTimeline();
    EXPECT_DOUBLE_EQ(ed.E(after).AbsTime, ed.E(mark).AbsTime);
}

TEST(LumetraEditorAdd, TwiceOnTheSameLineGoesRightAfterIt) {
    Editing ed;
    const std::int32_t a = ed.Add(TextEvent, 1);
    const std::int32_t z = ed.Add(TextEvent, 9);
    const std::int32_t first = *ed.editor.AddEvent(0, a);
    // Also inserted after a, so it pushes first one place down. By the midpoint rule first gets (1
    // + 9) / 2 = 5 and second (1 + 5) / 2 = 3, so times still rise along the list.
    const std::int32_t second = *ed.editor.AddEvent(0, a);
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{a, second, first, z}));
}

TEST(LumetraEditorFields, TypedValuesKeepTheirFloors) {
    struct Case {
        std::int16_t type;
        const char* typed;
        double stored;
    };
    // The leading number is read and the rest ignored, with unreadable text counting as 0. The
    // floor then depends on the type: a negative pause becomes -1, a skip is at least 0.05, and a
    // negative value of the other types becomes 1. So "x" gives a skip 0.05, while "abc" leaves a
    // text at 0.
    const Case cases[] = {{PauseVideo, "-3", -1},  {PauseVideo, "0", 0},     {PauseVideo, " 4.5 ", 4.5},
                          {SkipSeconds, "0", 0.05}, {SkipSeconds, "x", 0.05}, {SkipSeconds, ".2", 0.2},
                          {TextEvent, "-2", 1},     {TextEvent, "abc", 0},    {Bookmark, "-0.1", 1},
                          {TextWithNext, "7s", 7}};
    for (const Case& c : cases) {
        Editing ed;
        const std::int32_t id = ed.Add(c.type, 1, 3);
        EXPECT_TRUE(ed.editor.EditValue(id, c.typed));
        EXPECT_DOUBLE_EQ(ed.E(id).Value, c.stored) << c.type << " " << c.typed;
    }
    Editing ed;
    const std::int32_t skip = ed.Add(SkipSeconds, 1, 3);
    ed.editor.EditValue(skip, "0");
    EXPECT_EQ(EventLineText(ed.E(skip)), "<00:01.0>Skip seconds [.05]");
    EXPECT_FALSE(ed.editor.EditValue(12345, "1"));  // no such event: nothing, no step
    // Index 0 is the one step made by the edit of skip; the failed edit added none.
    EXPECT_EQ(ed.editor.UndoSteps.Top(), 0);
}

TEST(LumetraEditorCommands, ShiftMoveSwitchAndDeleteActOnTheSelection) {
    Editing ed;
    const std::int32_t a = ed.Add(TextEvent, 3);
    const std::int32_t b = ed.Add(TextEvent, 10);
    const std::int32_t c = ed.Add(TextWithNext, 20);
    const std::int32_t d = ed.Add(PauseVideo, 30);

    ed.Select({a});
    ed.editor.ShiftTimes("5", false);  // 3 - 5 is below 0
    EXPECT_DOUBLE_EQ(ed.E(a).Time, 0);
    // The amount is read like a typed value, skipping the space and the trailing letters. 0 + 12.5
    // passes b at 10, so the event is also moved in the list to keep order and time in agreement.
    ed.editor.ShiftTimes(" 12.5xyz", true);  // to 12.5: after b
    EXPECT_DOUBLE_EQ(ed.E(a).Time, 12.5);
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{b, a, c, d}));

    // Moving the first line up moves nothing; the pass stops there.
    ed.Select({b, c});
    // c could have moved above a on its own, so the unchanged order shows that the blocked b ends
    // the whole pass.
    ed.editor.MoveSelected(ed.LineIDs(), true);
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{b, a, c, d}));
    // Two adjacent selected events both move and keep their order.
    ed.Select({a, c});
    // Worked from the top: a passes b, giving a, b, c, d, then c passes b, giving a, c, b, d.
    ed.editor.MoveSelected(ed.LineIDs(), true);
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{a, c, b, d}));
    ed.Select({d});
    ed.editor.MoveSelected(ed.LineIDs(), false);  // the last one: nothing
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{a, c, b, d}));
    ed.Select({a, c});
    // Downwards the lower event has to go first: c passes b, then a passes b. Starting with a
    // would only swap it with c and then back again.
    ed.editor.MoveSelected(ed.LineIDs(), false);
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{b, a, c, d}));

    ed.Select({a, c, d});
    // Swaps the two text types for each other and leaves the selected pause alone.
    ed.editor.SwitchTextMode();
    EXPECT_EQ(ed.E(a).EventType, TextWithNext);
    EXPECT_EQ(ed.E(c).EventType, TextEvent);
    EXPECT_EQ(ed.E(d).EventType, PauseVideo);

    ed.editor.InvertSelection();
    EXPECT_TRUE(ed.editor.IsSelected(b));
    EXPECT_FALSE(ed.editor.IsSelected(a));

    // Nothing selected: nothing removed and no undo step.
    const std::int32_t steps = ed.editor.UndoSteps.Top();
    ed.Select({});
    EXPECT_FALSE(ed.editor.DeleteSelected());
    EXPECT_EQ(ed.editor.UndoSteps.Top(), steps);
    ed.Select({a, d});
    EXPECT_TRUE(ed.editor.DeleteSelected());
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{b, c}));
    // Two events were removed, but one command makes one step.
    EXPECT_EQ(ed.editor.UndoSteps.Top(), steps + 1);
}

TEST(LumetraEditorCommands, TheSampleEventsOfANewEditor) {
    Editing ed;
    ed.editor.AddSampleEvents();
    std::vector<std::string> lines;
    for (const ScriptEditor::Row& r : ed.editor.BuildRows()) lines.push_back(r.Text);
    EXPECT_EQ(lines, (std::vector<std::string>{"<00:00.0>Pause video [5]", "<00:05.0>Pause video [5]",
                                               "<00:10.0>Pause video", "<--:--.->Text [5]: ",
                                               "<--:--.->Resume video"}));
    // Events counts slots, free ones included, so its size is larger than the five lines listed.
    EXPECT_EQ(ed.script.Events.size(), 31u);
}

TEST(LumetraEditorUndo, AddUndoRedoKeepsTheIDAndTheSelection) {
    Editing ed;
    const std::int32_t a = ed.Add(TextEvent, 1);
    ed.Select({a});
    const std::int32_t id = *ed.editor.AddEvent(3, a);
    ed.editor.BuildRows();
    ed.Select({id});
    // The step holds the selection as it was before the add, so a is selected again.
    ASSERT_TRUE(ed.editor.Undo());
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{a}));
    EXPECT_TRUE(ed.editor.IsSelected(a));
    // Undo kept the state it left, with id selected, and Redo returns to that state.
    ASSERT_TRUE(ed.editor.Redo());
    EXPECT_EQ(Order(ed.script), (std::vector<std::int32_t>{a, id}));
    EXPECT_TRUE(ed.editor.IsSelected(id));
    EXPECT_FALSE(ed.editor.IsSelected(a));
    // The counter is not part of a step: the next event gets a new ID.
    ed.editor.Undo();
    EXPECT_EQ(*ed.editor.AddEvent(0, std::nullopt), id + 1);
}

TEST(LumetraEditorUndo, ARunOfTypingIsOneStep) {
    Editing ed;
    const std::int32_t a = ed.Add(TextEvent, 1);
    // Written directly into the model, so it makes no step and "x" is the text before the typing
    // run.
    ed.E(a).Text = "x";
    for (const char* typed : {"x1", "x12", "x123"}) ed.editor.EditText(a, typed);
    EXPECT_EQ(ed.editor.UndoSteps.Top(), 0);
    ed.editor.Undo();
    EXPECT_EQ(ed.E(a).Text, "x");
    ed.editor.EditText(a, "again");  // LastEditedID still names it: no new step
    EXPECT_EQ(ed.editor.UndoSteps.Top(), -1);
    EXPECT_EQ(ed.editor.RedoSteps.Top(), 0);  // and the redo stack stays
}

TEST(LumetraEditorUndo, ANewChangeEmptiesRedoAndRedoThenUndoComesBack) {
    Editing ed;
    ed.editor.AddEvent(0, std::nullopt);
    ed.editor.AddEvent(0, std::nullopt);
    ed.editor.Undo();
    ed.editor.Undo();
    // Two undone steps, at indices 0 and 1; the single change below drops both.
    EXPECT_EQ(ed.editor.RedoSteps.Top(), 1);
    ed.editor.AddEvent(2, std::nullopt);
    EXPECT_EQ(ed.editor.RedoSteps.Top(), -1);

    Editing r;
    r.editor.AddEvent(0, std::nullopt);
    r.editor.AddEvent(1, std::nullopt);
    r.editor.Undo();
    // A copy of whole records, so the later comparison covers links, fields and free slots as well
    // as the order.
    const std::vector<ScriptEvent> afterFirstUndo = r.script.Events;
    r.editor.Redo();
    r.editor.Undo();
    EXPECT_EQ(r.script.Events, afterFirstUndo);
    // Empty stacks only leave things as they are.
    Editing e;
    EXPECT_FALSE(e.editor.Undo());
    EXPECT_FALSE(e.editor.Redo());
}

TEST(LumetraEditorUndo, The102ndStepDropsTheOldestAndStepsHoldManyEntries) {
    Editing ed;
    std::vector<std::vector<std::int32_t>> orders;
    for (int i = 0; i < 130; ++i) {
        // Taken before the add, so orders[i] is the state that undoing add i brings back, with i
        // events in it.
        orders.push_back(Order(ed.script));
        ed.editor.AddEvent(0, std::nullopt);
        ed.editor.BuildRows();  // each event gets its entry
    }
    EXPECT_EQ(ed.editor.UndoSteps.Top(), static_cast<std::int32_t>(kUndoSteps) - 1);
    for (std::size_t i = 0; i < kUndoSteps; ++i) ASSERT_TRUE(ed.editor.Undo());
    EXPECT_FALSE(ed.editor.Undo());
    // With 101 steps kept out of 130, adds 0 to 28 have lost theirs. The oldest step left belongs
    // to add 29, so undoing stops at 29 events and not at an empty script.
    EXPECT_EQ(Order(ed.script), orders[130 - kUndoSteps]);
    // Redo all the way back: the 130 entries come back beyond the step's first 101.
    while (ed.editor.Redo()) {
    }
    EXPECT_EQ(Order(ed.script).size(), 130u);
    for (const std::int32_t id : Order(ed.script)) EXPECT_GE(ed.editor.FindSelectionEntry(id), 0);
}

}  // namespace
}  // namespace mvr::test::lumetra
