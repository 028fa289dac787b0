#pragma once
// What the script editor window decides: the text of each list line, the
// selection entries behind the list's flags, the commands over the selected
// events (add, delete, move, shift times, switch text mode), the edits of the
// current event with their floors, and undo and redo by whole snapshots of
// the script and the selection. The window shows it and forwards the clicks.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/lumetra/ScriptModel.h"

namespace mvr::lumetra {

// One event that has had a line in the list.
struct SelectionEntry {
    std::int16_t Selected = 0;  // -1 selected
    std::int32_t ID = 0;
    std::int16_t Used = 0;      // -1 in use, 0 free
    bool operator==(const SelectionEntry&) const = default;
};

// The selection entries of a new script, and how many more come when none is free.
inline constexpr std::int32_t kSelectionStart = 31;
inline constexpr std::int32_t kSelectionGrowth = 20;
// The slots of the editor's new script.
inline constexpr std::int32_t kNewScriptSlots = 31;
// Steps each of the undo and redo stacks holds; a further one drops the oldest.
inline constexpr std::size_t kUndoSteps = 101;

// A number as the edit boxes show it ("0.5", "5", "-1").
std::string ValueText(double value);
// An event's line: "<mm:ss.t>" (or "<--:--.->" without a time) and its description.
std::string EventLineText(const ScriptEvent& e);

// One undo or redo step: the whole event array and the used selection entries.
class UndoClass {
public:
    UndoClass();
    // Appends one selection entry.
    void LoadUndo_ListData(std::int32_t ID, std::int16_t Selected, std::int16_t Used);
    // Takes a copy of every slot of the script.
    void LoadUndo_CopyEvensA(const ScriptModel& script);
    void Undo_ListData(std::int32_t index, std::int32_t& ID, std::int16_t& Selected, std::int16_t& Used) const;
    // Puts the copy back as the script's array (its counter of IDs stays).
    void Undo_CopyEventsA(ScriptModel& script) const;
    // The index of the last stored entry; -1 when none is.
    std::int32_t ListData_TotalI() const { return last_; }

private:
    std::vector<ScriptEvent> events_;
    std::vector<SelectionEntry> entries_;
    std::int32_t last_ = -1;
};

// A stack of at most kUndoSteps steps.
class UndoStack {
public:
    void Push(std::unique_ptr<UndoClass> step);
    std::unique_ptr<UndoClass> Pop();
    void Clear() { steps_.clear(); }
    // The index of the newest step; -1 when empty.
    std::int32_t Top() const { return static_cast<std::int32_t>(steps_.size()) - 1; }

private:
    std::deque<std::unique_ptr<UndoClass>> steps_;
};

class ScriptEditor {
public:
    explicit ScriptEditor(ScriptModel& script);

    ScriptModel& Script;
    std::vector<SelectionEntry> Selection;
    // The event whose field edits go into the newest undo step; NoEventID when none.
    std::int32_t LastEditedID = NoEventID;
    UndoStack UndoSteps;
    UndoStack RedoSteps;

    std::int32_t FindSelectionEntry(std::int32_t id) const;
    std::int32_t AllocSelectionEntry();
    // Every entry free (the array keeps its size).
    void ForgetSelection();
    bool IsSelected(std::int32_t id) const;

    // The list's lines in script order; an event without an entry gets one,
    // not selected.
    struct Row {
        std::int32_t ID = 0;
        std::string Text;
        bool Selected = false;
    };
    std::vector<Row> BuildRows();
    // The list's selection flags, (event ID, selected) line by line, into the entries.
    void StoreListSelection(const std::vector<std::pair<std::int32_t, bool>>& lines);

    // A new script: no undo or redo, kNewScriptSlots free slots and entries.
    void NewScript();
    // The five events a freshly loaded editor shows.
    void AddSampleEvents();

    // The commands; each records an undo step first (clearing the redo stack).
    // A new event of kind `index` (0 text, 1 pause, 2 resume, 3 skip, 4 text with
    // Next button, 5 bookmark) after the current line's event, or first without
    // one; its ID, or nullopt when no ID is left.
    std::optional<std::int32_t> AddEvent(int index, std::optional<std::int32_t> currentID);
    // Removes every selected event; false (and no undo step) when none was there.
    bool DeleteSelected();
    // Moves the selected events of the lines one place up (lines top down) or
    // down (bottom up), each fitted to its new neighbours; an event that
    // cannot move ends the pass.
    void MoveSelected(const std::vector<std::int32_t>& lineIDs, bool up);
    // Adds the leading number of `amountText` to every selected event's time, or
    // takes it away, a negative result giving 0, and reorders it by time.
    void ShiftTimes(const std::string& amountText, bool up);
    // Selected texts become texts with a Next button and the other way round.
    void SwitchTextMode();
    void InvertSelection();

    // Edits of the current event. A run of edits into one event is one undo step.
    // False when the event is not there.
    bool EditText(std::int32_t id, const std::string& text);
    bool EditValue(std::int32_t id, const std::string& text);
    // A typed time: only its undo step; ApplyTime sets it later.
    bool NoteTimeEdit(std::int32_t id);
    bool ApplyTime(std::int32_t id, const std::string& text);

    void SaveUndoStep(bool clearRedo);
    void SaveRedoStep();
    // The present state goes on the other stack and the newest step comes back;
    // false with an empty stack.
    bool Undo();
    bool Redo();

private:
    ScriptEvent* Find(std::int32_t id);
    std::unique_ptr<UndoClass> Snapshot() const;
    void Restore(const UndoClass& step);
    // The undo rule of the edit boxes.
    void NoteEdit(std::int32_t id);
};

}  // namespace mvr::lumetra
