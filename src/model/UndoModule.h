#pragma once
// The undo and redo stacks of the open project, the push operations through
// which every edit records its step before it changes the project, the Undo and
// Redo commands and the captions of their menu entries and toolbar buttons. The
// steps themselves are UndoClass (UndoClass.h).
//
// Each stack holds up to 201 steps, the newest in slot 0; pushing onto a full
// stack releases the oldest (deleting its files). Every new edit empties the redo
// stack; Undo moves the newest undo step's inverse to the redo stack and Redo the
// newest redo step's inverse to the undo stack. Main thread only.
//
// The program reaches the push operations through UndoPush.h: the start-up
// installs UndoModule::Target() there.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/UndoClass.h"
#include "model/UndoPush.h"

namespace mvr {

// Set by every push of an undo or redo step (so by every edit, Undo and Redo);
// the shut-down asks whether to save while it is set; saving, loading and
// starting a project clear it.
extern bool ProjectChanged;
// Off at program start; the main window's start-up switches it on. While it is
// off the push operations, Undo and Redo do nothing.
extern bool UndoEnabled;

namespace UndoModule {

inline constexpr int kStackSlots = 201;  // slots 0..200

// The slot of the oldest step, -1 for an empty stack.
std::int32_t UndoCount();
std::int32_t RedoCount();
// The step in a slot 0..200; nullptr for an empty slot.
UndoClass* UndoStep(std::int32_t Slot);
UndoClass* RedoStep(std::int32_t Slot);
// The counters behind the work files' names; each name takes the value, then
// the counter moves on. 0 at start and after the project is cleared.
std::int32_t& UndoFileCounter();
std::int32_t& RedoFileCounter();

// --- Stack operations (these do not look at UndoEnabled) ----------------------------
// Sets ProjectChanged, empties the redo stack when ClearRedo, and puts the step
// in slot 0 (releasing the oldest step of a full stack).
void PushUndoStep(std::unique_ptr<UndoClass> Step, bool ClearRedo);
void PushRedoStep(std::unique_ptr<UndoClass> Step);
// Releases the newest undo step and refreshes the Undo captions. Nothing
// happens on an empty stack.
void PopUndoStep();
void ClearRedoStack();
// Releases every step of both stacks, sets the file counters back to 0 and
// refreshes both captions (the project is being cleared).
void ClearAllSteps();

// Both stacks with their file counters, held apart from the project while a
// file is read in its place: a file that is refused gets them back
// (GiveBackSteps); dropped, they release their steps (and the steps' files).
class SavedSteps {
public:
    SavedSteps();
    ~SavedSteps();
    SavedSteps(SavedSteps&&) noexcept;
    SavedSteps& operator=(SavedSteps&&) noexcept;
    struct Data;

private:
    friend SavedSteps TakeAllSteps();
    friend void GiveBackSteps(SavedSteps&& Steps);
    std::unique_ptr<Data> data_;
};
// Takes every step off both stacks as they are, with the file counters; the
// stacks are then empty and the counters 0 (the captions are not refreshed).
SavedSteps TakeAllSteps();
// Puts steps taken before back in place of what the stacks hold (which is
// released), and refreshes both captions.
void GiveBackSteps(SavedSteps&& Steps);

// --- Commands ---------------------------------------------------------------------------
// A step whose inverse cannot be written is not restored: the user is told, and
// the stacks and the project stay as they were.
void Undo();
void Redo();

// --- Captions ------------------------------------------------------------------------------
// "Undo" alone when the stack is empty, else "Undo " and the newest step's caption
// in lower case; the same with "Redo".
std::string UndoCaptionText();
std::string RedoCaptionText();
// Gives the Edit menu entry (enabled while there is a step) and the Undo buttons
// of the main toolbar and the arranger's toolbar the Undo text.
void UpdateUndoCaption();
void UpdateRedoCaption();

// --- Push operations ---------------------------------------------------------------------
// Does nothing unless UndoEnabled; otherwise records the step the request names
// (UndoPush.h) off the stacks, and only when every item is recorded empties the
// redo stack, pushes the step, sets ProjectChanged and refreshes the Undo
// captions. A work file that cannot be written leaves the stacks, the file
// counters and ProjectChanged as they were, deletes what the step had written,
// tells the user ("Can't write the undo file: " and the path) and says so in the
// result. A broken precondition (a slot that holds no channel) throws ModelError
// with the same guarantee.
UndoPushResult Push(const UndoPushRequest& Request);

// The push operations as the program reaches them (UndoPush.h).
UndoPushTarget& Target();

// Empty stacks, counters 0, undo off, project unchanged (for tests).
void ResetUndoModule();

}  // namespace UndoModule
}  // namespace mvr
