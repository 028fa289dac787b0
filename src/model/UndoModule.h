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
// Sets ProjectChanged, empties the redo stack when ClearRedo, and puts a new
// empty undo step in slot 0; returns it.
UndoClass& PushUndoStep(bool ClearRedo);
UndoClass& PushRedoStep();
// Releases the newest undo step and refreshes the Undo captions. Nothing
// happens on an empty stack.
void PopUndoStep();
void ClearRedoStack();
// Releases every step of both stacks, sets the file counters back to 0 and
// refreshes both captions (the project is being cleared).
void ClearAllSteps();

// --- Commands ---------------------------------------------------------------------------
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
// Each does nothing unless UndoEnabled; otherwise it pushes a new undo step
// (emptying the redo stack), adds its items, sets the caption and refreshes the
// Undo captions. A step whose items could not be recorded is dropped again and
// the failure passed on.
void UndoPush_ChannelEvents(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_MusicCreator(const std::string& Caption);
void UndoPush_TempoMap(const std::string& Caption);
void UndoPush_SongAndMC(const std::string& Caption);
void UndoPush_ChannelAdded(const std::string& Caption, std::int32_t ChannelID);
void UndoPush_ChannelRemoved(const std::string& Caption, std::int32_t ChannelID);
void UndoPush_ChannelFX(std::int32_t EffectSlot, const std::string& Caption);
void UndoPush_Item(std::int32_t Kind, std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_ChannelAndMaps(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_AllChannels(const std::string& Caption);
void UndoPush_AllChannelsAndMC(const std::string& Caption);
void UndoPush_ChannelRecord(std::int32_t ChannelIndex, const std::string& Caption);
// The channel's volume: its volume curve (the output's for a MIDI channel, its
// own for an audio channel), then its record (an audio channel's volume byte).
void UndoPush_ChannelVolume(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_VolumeMap(std::int32_t OutputIndex, const std::string& Caption);
void UndoPush_AudioCurve(std::int32_t ChannelID, std::int32_t Curve, const std::string& Caption);
void UndoPush_ChannelName(std::int32_t ChannelIndex);
// The output's pan curve, and the record of the first channel on the output
// (none when no channel plays on it).
void UndoPush_PanMap(std::int32_t OutputIndex, const std::string& Caption);

// The push operations as the program reaches them (UndoPush.h).
UndoPushTarget& Target();

// Empty stacks, counters 0, undo off, project unchanged (for tests).
void ResetUndoModule();

}  // namespace UndoModule
}  // namespace mvr
