/*
 * Applies editing commands to a script and keeps the list's selection. The selection is an array
 * of its own, joined to the events by ID: building the rows gives new events their entries, the
 * list's flags are stored into them, and commands act on what is flagged. Events are looked up by
 * ID when needed, because an insertion may move the slot array and an undo replaces it. A command
 * pushes a snapshot before it changes the script, so undo and redo exchange whole states.
 * LastEditedID joins successive field edits of one event into one step.
 */
#include "tools/lumetra/ScriptEditor.h"

#include <cstdio>

#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"

namespace mvr::lumetra {
namespace {

// The first entries an undo step holds, and how many it grows by.
constexpr std::size_t kStepEntries = 101;
constexpr std::size_t kStepEntryGrowth = 20;

std::string OneLine(const std::string& text) { return ReplaceAll(text, "\r\n", " - "); }

// The leading number of a box's trimmed text.
double BoxNumber(const std::string& text) { return LeadingNumber(text::TrimBlanks(text)); }

}  // namespace

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Unlike NumberText, this
// keeps the leading zero.
std::string ValueText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string EventLineText(const ScriptEvent& e) {
    std::string line = e.Time < 0 ? "<--:--.->" : "<" + FormatTimeText(e.Time, false) + ">";
    switch (e.EventType) {
        case PauseVideo:
            return line + (e.Value > 0 ? "Pause video [" + NumberText(e.Value) + "]" : "Pause video");
        case ResumeVideo: return line + "Resume video";
        case Bookmark: return line + "Bookmark: " + e.BookmarkName;
        case TextEvent: return line + "Text [" + NumberText(e.Value) + "]: " + OneLine(e.Text);
        case SkipSeconds: return line + "Skip seconds [" + NumberText(e.Value) + "]";
        case TextWithNext: return line + "Text [button]: " + OneLine(e.Text);
        default: return line + "Event of type " + std::to_string(e.EventType);
    }
}

UndoClass::UndoClass() : entries_(kStepEntries) {}

// Entries fill the array from index 0 without gaps. Index 101 no longer fits the first 101 places,
// so the array becomes 122 long: that entry and 20 spare ones.
void UndoClass::LoadUndo_ListData(std::int32_t ID, std::int16_t Selected, std::int16_t Used) {
    ++last_;
    const auto at = static_cast<std::size_t>(last_);
    if (at >= entries_.size()) entries_.resize(at + kStepEntryGrowth + 1);
    entries_[at] = SelectionEntry{Selected, ID, Used};
}

void UndoClass::LoadUndo_CopyEvensA(const ScriptModel& script) { events_ = script.Events; }

void UndoClass::Undo_ListData(std::int32_t index, std::int32_t& ID, std::int16_t& Selected,
                              std::int16_t& Used) const {
    const SelectionEntry& e = entries_.at(static_cast<std::size_t>(index));
    ID = e.ID;
    Selected = e.Selected;
    Used = e.Used;
}

void UndoClass::Undo_CopyEventsA(ScriptModel& script) const { script.Events = events_; }

void UndoStack::Push(std::unique_ptr<UndoClass> step) {
    if (steps_.size() >= kUndoSteps) steps_.pop_front();
    steps_.push_back(std::move(step));
}

std::unique_ptr<UndoClass> UndoStack::Pop() {
    if (steps_.empty()) return nullptr;
    std::unique_ptr<UndoClass> step = std::move(steps_.back());
    steps_.pop_back();
    return step;
}

ScriptEditor::ScriptEditor(ScriptModel& script) : Script(script), Selection(kSelectionStart) {}

std::int32_t ScriptEditor::FindSelectionEntry(std::int32_t id) const {
    for (std::size_t i = 0; i < Selection.size(); ++i)
        if (Selection[i].Used != 0 && Selection[i].ID == id) return static_cast<std::int32_t>(i);
    return -1;
}

// Hands out the first free entry, marked used but with ID 0, so the caller must set the ID.
// Growing may move the array, so keep the returned index rather than a reference across this call.
std::int32_t ScriptEditor::AllocSelectionEntry() {
    std::size_t i = 0;
    while (i < Selection.size() && Selection[i].Used != 0) ++i;
    if (i == Selection.size()) Selection.resize(Selection.size() + kSelectionGrowth);
    Selection[i] = SelectionEntry{0, 0, -1};
    return static_cast<std::int32_t>(i);
}

void ScriptEditor::ForgetSelection() {
    for (SelectionEntry& e : Selection) e = SelectionEntry{};
}

bool ScriptEditor::IsSelected(std::int32_t id) const {
    const std::int32_t i = FindSelectionEntry(id);
    return i >= 0 && Selection[static_cast<std::size_t>(i)].Selected != 0;
}

std::vector<ScriptEditor::Row> ScriptEditor::BuildRows() {
    std::vector<Row> rows;
    for (const std::int32_t slot : Script.OrderedSlots()) {
        const ScriptEvent& e = Script.Events[static_cast<std::size_t>(slot)];
        std::int32_t entry = FindSelectionEntry(e.ID);
        if (entry < 0) {
            entry = AllocSelectionEntry();
            Selection[static_cast<std::size_t>(entry)].ID = e.ID;
        }
        rows.push_back(Row{e.ID, EventLineText(e), Selection[static_cast<std::size_t>(entry)].Selected != 0});
    }
    return rows;
}

// A line whose event has no entry is passed over, so BuildRows has to run for new events before
// their flags can be kept.
void ScriptEditor::StoreListSelection(const std::vector<std::pair<std::int32_t, bool>>& lines) {
    for (const auto& [id, selected] : lines) {
        const std::int32_t entry = FindSelectionEntry(id);
        if (entry >= 0) Selection[static_cast<std::size_t>(entry)].Selected = selected ? -1 : 0;
    }
}

// Resetting the script starts its IDs over, so whatever remembers an ID goes too; an old entry or
// undo step could otherwise be matched to a new event with the same ID.
void ScriptEditor::NewScript() {
    LastEditedID = NoEventID;
    RedoSteps.Clear();
    UndoSteps.Clear();
    Script.Reset(kNewScriptSlots);
    Selection.assign(kSelectionStart, SelectionEntry{});
}

void ScriptEditor::AddSampleEvents() {
    struct Sample {
        std::int16_t type;
        double time;
        double value;
    };
    for (const Sample& s : {Sample{PauseVideo, 0, 5}, Sample{PauseVideo, 5, 5}, Sample{PauseVideo, 10, -1},
                            Sample{TextEvent, -1, 5}, Sample{ResumeVideo, -1, -1}}) {
        const std::int32_t slot = Script.InsertEvent(InsertAtEnd);
        if (slot < 0) return;
        ScriptEvent& e = Script.Events[static_cast<std::size_t>(slot)];
        e.EventType = s.type;
        e.Time = s.time;
        e.Value = s.value;
    }
}

ScriptEvent* ScriptEditor::Find(std::int32_t id) {
    const std::int32_t i = Script.FindEventIndex(id);
    return i < 0 ? nullptr : &Script.Events[static_cast<std::size_t>(i)];
}

// With nothing before it, the new event gets time 0. After an event at 10 with none following it
// gets 15, and between 10 and 20 it gets the midpoint, 15; if a neighbour it would be reckoned
// from has no time, it gets -1. A current ID that is not found inserts at the front.
std::optional<std::int32_t> ScriptEditor::AddEvent(int index, std::optional<std::int32_t> currentID) {
    SaveUndoStep(true);
    LastEditedID = NoEventID;
    const std::int32_t slot = Script.InsertEvent(currentID ? *currentID : InsertAtStart);
    if (slot < 0) return std::nullopt;
    const std::int32_t id = Script.Events[static_cast<std::size_t>(slot)].ID;
    const std::int32_t prevID = Script.Events[static_cast<std::size_t>(slot)].PrevID;
    const std::int32_t nextID = Script.Events[static_cast<std::size_t>(slot)].NextID;
    const ScriptEvent* prev = prevID == NoEventID ? nullptr : Find(prevID);
    const ScriptEvent* next = nextID == NoEventID ? nullptr : Find(nextID);
    double time = 0;
    if (prev && !next) time = prev->Time != -1 ? prev->Time + 5 : -1;
    else if (prev && next) time = prev->Time >= 0 && next->Time >= 0 ? prev->Time + (next->Time - prev->Time) / 2 : -1;
    ScriptEvent& e = *Find(id);
    e.Time = time;
    struct Kind {
        std::int16_t type;
        const char* text;
        double value;
        const char* bookmark;
    };
    static constexpr Kind kKinds[6] = {{TextEvent, "Text", 5, ""},   {PauseVideo, "", -1, ""},
                                       {ResumeVideo, "", 0, ""},     {SkipSeconds, "", 2, ""},
                                       {TextWithNext, "Text", 5, ""}, {Bookmark, "", 0, "Bookmark"}};
    const Kind& k = kKinds[index < 0 || index > 5 ? 0 : index];
    e.EventType = k.type;
    e.Text = k.text;
    e.Value = k.value;
    e.BookmarkName = k.bookmark;
    return id;
}

bool ScriptEditor::DeleteSelected() {
    bool removed = false;
    for (const SelectionEntry& entry : Selection) {
        // Entries outlive their events, so a flagged one may name an event removed earlier. Find
        // skips it, and no needless undo step is saved.
        if (entry.Used == 0 || entry.Selected == 0 || !Find(entry.ID)) continue;
        if (!removed) {
            SaveUndoStep(true);
            LastEditedID = NoEventID;
            removed = true;
        }
        Script.RemoveEvent(entry.ID, -1);
    }
    return removed;
}

// The walk's direction keeps neighbouring selected events in order. With A, B, C and the last two
// selected, moving up takes B past A, then C past A, giving B, C, A. Ending at the first event
// that cannot move stops the next one from climbing over it.
void ScriptEditor::MoveSelected(const std::vector<std::int32_t>& lineIDs, bool up) {
    SaveUndoStep(true);
    LastEditedID = NoEventID;
    const auto move = [&](std::int32_t id) {
        return up ? Script.MoveEventUp(id, true) : Script.MoveEventDown(id, true);
    };
    if (up) {
        for (const std::int32_t id : lineIDs)
            if (IsSelected(id) && !move(id)) return;
    } else {
        for (auto it = lineIDs.rbegin(); it != lineIDs.rend(); ++it)
            if (IsSelected(*it) && !move(*it)) return;
    }
}

void ScriptEditor::ShiftTimes(const std::string& amountText, bool up) {
    SaveUndoStep(true);
    LastEditedID = NoEventID;
    const double amount = BoxNumber(amountText);
    for (const SelectionEntry& entry : Selection) {
        if (entry.Used == 0 || entry.Selected == 0) continue;
        ScriptEvent* e = Find(entry.ID);
        if (!e) continue;
        double t = up ? e->Time + amount : e->Time - amount;
        // A negative time would mean no time at all, so 3 shifted down by 5 becomes 0 and the
        // event stays timed.
        if (t < 0) t = 0;
        e->Time = t;
        Script.ReorderEventByTime(entry.ID);
    }
}

void ScriptEditor::SwitchTextMode() {
    SaveUndoStep(true);
    LastEditedID = NoEventID;
    for (const SelectionEntry& entry : Selection) {
        if (entry.Used == 0 || entry.Selected == 0) continue;
        ScriptEvent* e = Find(entry.ID);
        if (!e) continue;
        // The else keeps an event that was just switched from being switched straight back.
        if (e->EventType == TextEvent) e->EventType = TextWithNext;
        else if (e->EventType == TextWithNext) e->EventType = TextEvent;
    }
}

void ScriptEditor::InvertSelection() {
    for (SelectionEntry& e : Selection)
        if (e.Used != 0) e.Selected = e.Selected != 0 ? 0 : -1;
}

// Must run before the field changes, because the snapshot has to hold the old value. Three edits
// in a row to one event save one step; an edit to another event in between starts a new one.
void ScriptEditor::NoteEdit(std::int32_t id) {
    if (id == LastEditedID) return;
    LastEditedID = id;
    SaveUndoStep(true);
}

// A bookmark's text is its name. Types without text are left as they are, yet the result is true.
bool ScriptEditor::EditText(std::int32_t id, const std::string& text) {
    if (!Find(id)) return false;
    NoteEdit(id);
    ScriptEvent& e = *Find(id);
    if (e.EventType == Bookmark) e.BookmarkName = text;
    else if (e.EventType == TextEvent || e.EventType == TextWithNext) e.Text = text;
    return true;
}

// The floor depends on the type: -3 becomes -1 for a pause, 0.05 for a skip and 1 for the others.
// A 0 stays 0 except for a skip, which rises to 0.05.
bool ScriptEditor::EditValue(std::int32_t id, const std::string& text) {
    if (!Find(id)) return false;
    NoteEdit(id);
    ScriptEvent& e = *Find(id);
    double v = BoxNumber(text);
    if (e.EventType == PauseVideo) {
        if (v < 0) v = -1;
    } else if (e.EventType == SkipSeconds) {
        if (v < 0.05) v = 0.05;
    } else if (v < 0) {
        v = 1;
    }
    e.Value = v;
    return true;
}

bool ScriptEditor::NoteTimeEdit(std::int32_t id) {
    if (!Find(id)) return false;
    NoteEdit(id);
    return true;
}

// Saves no undo step itself, so NoteTimeEdit has to come first. "1:30" is stored as 90; a negative
// time becomes -1, and the event then keeps its place because ReorderEventByTime ignores it.
bool ScriptEditor::ApplyTime(std::int32_t id, const std::string& text) {
    ScriptEvent* e = Find(id);
    if (!e) return false;
    const double t = ParseTimeText(text);
    e->Time = t < 0 ? -1 : t;
    Script.ReorderEventByTime(id);
    return true;
}

// Used entries are packed together from index 0, while events are copied with their free slots, so
// slot numbers and links come back unchanged.
std::unique_ptr<UndoClass> ScriptEditor::Snapshot() const {
    auto step = std::make_unique<UndoClass>();
    step->LoadUndo_CopyEvensA(Script);
    for (const SelectionEntry& e : Selection)
        if (e.Used != 0) step->LoadUndo_ListData(e.ID, e.Selected, e.Used);
    return step;
}

void ScriptEditor::Restore(const UndoClass& step) {
    step.Undo_CopyEventsA(Script);
    const std::int32_t total = step.ListData_TotalI();
    // Three stored entries give a last index of 2 and so 23 places, 20 of them free. With none
    // stored the index is -1, the loop does not run and 20 free places remain.
    Selection.assign(static_cast<std::size_t>(total) + 21, SelectionEntry{});
    for (std::int32_t i = 0; i <= total; ++i) {
        SelectionEntry& e = Selection[static_cast<std::size_t>(i)];
        step.Undo_ListData(i, e.ID, e.Selected, e.Used);
    }
}

// Redo passes false, since clearing the stack there would drop the step it is about to pop.
void ScriptEditor::SaveUndoStep(bool clearRedo) {
    if (clearRedo) RedoSteps.Clear();
    UndoSteps.Push(Snapshot());
}

void ScriptEditor::SaveRedoStep() { RedoSteps.Push(Snapshot()); }

// The present state is pushed first, because Restore overwrites both the script's events and the
// selection.
bool ScriptEditor::Undo() {
    if (UndoSteps.Top() < 0) return false;
    SaveRedoStep();
    Restore(*UndoSteps.Pop());
    return true;
}

bool ScriptEditor::Redo() {
    if (RedoSteps.Top() < 0) return false;
    SaveUndoStep(false);
    Restore(*RedoSteps.Pop());
    return true;
}

}  // namespace mvr::lumetra
