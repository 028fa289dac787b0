// The undo and redo stacks, the push operations, Undo and Redo, and the captions.

#include "model/UndoModule.h"

#include <algorithm>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

bool ProjectChanged = false;
bool UndoEnabled = false;

namespace UndoModule {
namespace {

// With 201 slots this is 200, the highest value Count can reach.
constexpr std::int32_t kLastSlot = kStackSlots - 1;

// Steps[0..Count] are filled without gaps, newest first, and the slots above Count are null. Count
// is an index, not a number of steps: -1 when empty, 0 with one step, 200 when full. Code that
// moves or drops steps must keep both halves in agreement, because readers test Count and then
// dereference Steps[0].
struct Stack {
    std::array<std::unique_ptr<UndoClass>, kStackSlots> Steps;
    std::int32_t Count = -1;  // slot of the oldest step
};

Stack g_undo;
Stack g_redo;
std::int32_t g_undoFileCounter = 0;
std::int32_t g_redoFileCounter = 0;

void Put(Stack& s, std::unique_ptr<UndoClass> step) {
    ProjectChanged = true;
    // On a full stack the oldest step falls off the bottom and is released.
    std::unique_ptr<UndoClass> dropped;
    // The oldest step is only parked in dropped here. Its destructor, which deletes its files,
    // runs when Put returns, after the slots and Count agree again.
    if (s.Count >= kLastSlot) dropped = std::move(s.Steps[kLastSlot]);
    // Works from the oldest down so that no step is overwritten before it has moved. With Count 2,
    // slots 2, 1, 0 go to 3, 2, 1 and Count becomes 3. With Count 200 the loop starts at 199,
    // filling the slot just vacated, and Count stays 200.
    for (std::int32_t i = std::min(s.Count, kLastSlot - 1); i >= 0; --i)
        s.Steps[static_cast<std::size_t>(i + 1)] = std::move(s.Steps[static_cast<std::size_t>(i)]);
    s.Steps[0] = std::move(step);
    s.Count = std::min(s.Count + 1, kLastSlot);
}

// Takes a step off the stack (the newest, unless a restore pushed another over
// it) and releases it.
void Remove(Stack& s, const UndoClass* step) {
    if (s.Count < 0) return;
    std::int32_t at = 0;
    // A null step means the newest, slot 0. Otherwise the step is searched for by address; if it
    // isn't on the stack, the search ends at Count + 1 and nothing is removed.
    if (step)
        while (at <= s.Count && s.Steps[static_cast<std::size_t>(at)].get() != step) ++at;
    if (at > s.Count) return;
    // Held in a local so that the step is destroyed on return, once the gap is closed and Count is
    // lowered. Removing slot 1 with Count 3 moves 2 to 1 and 3 to 2, leaving Count 2.
    std::unique_ptr<UndoClass> released = std::move(s.Steps[static_cast<std::size_t>(at)]);
    for (std::int32_t i = at; i < s.Count; ++i)
        s.Steps[static_cast<std::size_t>(i)] = std::move(s.Steps[static_cast<std::size_t>(i + 1)]);
    s.Steps[static_cast<std::size_t>(s.Count)].reset();
    --s.Count;
}

void Clear(Stack& s) {
    for (auto& step : s.Steps) step.reset();
    s.Count = -1;
}

// Count must be tested first, since Steps[0] is null on an empty stack. A newest step captioned
// "Move Notes" gives "Undo move notes".
std::string CaptionText(const char* command, const Stack& s) {
    if (s.Count == -1) return command;
    return std::string(command) + " " + text::ToLower(s.Steps[0]->Caption);
}

void TellFileFailure(const UndoFileError& e) {
    ConsoleLog(std::string("An undo step was not recorded: ") + e.what());
    ui::MsgBox(kUndoFileErrorMessage + e.Path(), ui::Buttons::OK, ui::Icon::Error);
}

// Records one step off the stack; only a whole step goes onto it. A step that
// fails deletes what it wrote as it goes, and the file counter takes back the
// names it gave.
template <typename Fill>
UndoPushResult Record(const std::string& caption, Fill&& fill) {
    // The result is the same default one a recorded step returns, so a caller can't tell from it
    // that undo is switched off.
    if (!UndoEnabled) return {};
    // Remembered before the step takes its first file name. If it starts at 5 and the step fails
    // after taking two names, the counter goes back from 7 to 5.
    const std::int32_t firstFile = g_undoFileCounter;
    auto step = std::make_unique<UndoClass>(0);
    try {
        fill(*step);
    } catch (const UndoFileError& e) {
        // The step goes before the counter is set back: its destructor deletes the files written
        // so far, and only then do their names become available to the next step.
        step.reset();
        g_undoFileCounter = firstFile;
        TellFileFailure(e);
        return UndoPushResult{false, e.Path(), e.what()};
    } catch (...) {
        // Other failures, such as the ModelError for a slot without a channel, get the same
        // cleanup but no message; the caller receives the exception.
        step.reset();
        g_undoFileCounter = firstFile;
        throw;
    }
    step->Caption = caption;
    // Reached only with every item recorded. The redo stack is emptied here and not earlier, so a
    // failed recording leaves the redo steps in place.
    PushUndoStep(std::move(step), true);
    UpdateUndoCaption();
    return {};
}

template <typename F>
void ForEachChannelInUse(F&& f) {
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i)) f(i);
}

// Two items for each output, whether or not a channel plays on it, all going to the step's shared
// curve file.
void AddOutputCurves(UndoClass& step) {
    for (std::int32_t out = 0; out < kOutputChannelCount; ++out) {
        step.AddData(UndoKind_VolumeMap, out);
        step.AddData(UndoKind_PanMap, out);
    }
}

// The curves of every audio channel in use but the one in slot Except.
void AddAudioCurves(UndoClass& step, std::int32_t Except = -1) {
    // Except at its default of -1 matches no slot, as slots count from 0. The last argument picks
    // the curve: 0 is volume, 1 is pan.
    ForEachChannelInUse([&](std::int32_t i) {
        if (i == Except || !IsAudioChannel(ChannelTable[static_cast<std::size_t>(i)])) return;
        step.AddData(UndoKind_AudioCurve, i, 0);
        step.AddData(UndoKind_AudioCurve, i, 1);
    });
}

void AddAllChannels(UndoClass& step) {
    ForEachChannelInUse([&](std::int32_t i) { step.AddData(UndoKind_ChannelEvents, i); });
    AddOutputCurves(step);
    AddAudioCurves(step);
}

class ModuleTarget final : public UndoPushTarget {
public:
    // The namespace has to be spelled out in both methods: a bare Push or PopUndoStep would find
    // the member itself and call it without end.
    UndoPushResult Push(const UndoPushRequest& r) override { return UndoModule::Push(r); }
    void PopUndoStep() override { UndoModule::PopUndoStep(); }
};

ModuleTarget g_target;

}  // namespace

// Gives the slot of the oldest step, not how many there are: -1 for none, 0 for one, 2 for three.
std::int32_t UndoCount() { return g_undo.Count; }
std::int32_t RedoCount() { return g_redo.Count; }

// The stack keeps ownership. The pointer is good only until the step is removed, dropped off a
// full stack or cleared.
UndoClass* UndoStep(std::int32_t Slot) {
    return Slot < 0 || Slot > kLastSlot ? nullptr : g_undo.Steps[static_cast<std::size_t>(Slot)].get();
}
UndoClass* RedoStep(std::int32_t Slot) {
    return Slot < 0 || Slot > kLastSlot ? nullptr : g_redo.Steps[static_cast<std::size_t>(Slot)].get();
}

std::int32_t& UndoFileCounter() { return g_undoFileCounter; }
std::int32_t& RedoFileCounter() { return g_redoFileCounter; }

// ClearRedo must be false while a redo step is being restored: emptying the redo stack would
// destroy the step whose LoadData is still running. The Undo caption is left to the caller, as
// Record does.
void PushUndoStep(std::unique_ptr<UndoClass> Step, bool ClearRedo) {
    ProjectChanged = true;
    if (ClearRedo) ClearRedoStack();
    Put(g_undo, std::move(Step));
}

void PushRedoStep(std::unique_ptr<UndoClass> Step) { Put(g_redo, std::move(Step)); }

void PopUndoStep() {
    Remove(g_undo, nullptr);
    UpdateUndoCaption();
}

void ClearRedoStack() {
    Clear(g_redo);
    UpdateRedoCaption();
}

void ClearAllSteps() {
    // Both stacks are released before the counters return to 0, so the old files are deleted
    // before their names can be given out again.
    Clear(g_undo);
    Clear(g_redo);
    g_undoFileCounter = 0;
    g_redoFileCounter = 0;
    UpdateUndoCaption();
    UpdateRedoCaption();
}

// Defined here because Stack is local to this source file; the header only declares the name.
struct SavedSteps::Data {
    Stack Undo, Redo;
    std::int32_t UndoFileCounter = 0, RedoFileCounter = 0;
};

// These are defaulted here, where Data is complete. The unique_ptr must be able to delete a Data,
// which it couldn't do from the header's declaration alone.
SavedSteps::SavedSteps() = default;
SavedSteps::~SavedSteps() = default;
SavedSteps::SavedSteps(SavedSteps&&) noexcept = default;
SavedSteps& SavedSteps::operator=(SavedSteps&&) noexcept = default;

SavedSteps TakeAllSteps() {
    SavedSteps saved;
    saved.data_ = std::make_unique<SavedSteps::Data>();
    saved.data_->Undo = std::move(g_undo);
    saved.data_->Redo = std::move(g_redo);
    saved.data_->UndoFileCounter = g_undoFileCounter;
    saved.data_->RedoFileCounter = g_redoFileCounter;
    // Moving a Stack empties its pointers but merely copies Count. Without this Clear, the old
    // Count would stay beside null slots, and the next caption would dereference Steps[0].
    Clear(g_undo);
    Clear(g_redo);
    g_undoFileCounter = 0;
    g_redoFileCounter = 0;
    return saved;
}

void GiveBackSteps(SavedSteps&& Steps) {
    // Nothing is held when the object was default-constructed, moved from or already given back;
    // the current stacks then stay as they are.
    if (!Steps.data_) return;
    // The move assignment replaces slot by slot, releasing the steps recorded in the meantime, and
    // brings the saved Count with it.
    g_undo = std::move(Steps.data_->Undo);
    g_redo = std::move(Steps.data_->Redo);
    g_undoFileCounter = Steps.data_->UndoFileCounter;
    g_redoFileCounter = Steps.data_->RedoFileCounter;
    Steps.data_.reset();
    UpdateUndoCaption();
    UpdateRedoCaption();
}

void Undo() {
    if (!UndoEnabled || g_undo.Count == -1) return;
    UndoClass* step = g_undo.Steps[0].get();
    try {
        // The step stays on the undo stack while it restores itself, so a file failure leaves it
        // there. The inverse goes to the redo stack.
        step->LoadData(true, false);
    } catch (const UndoFileError& e) {
        TellFileFailure(e);
        return;
    }
    // Named by address because a push during the restore may have moved the step from slot 0 to
    // slot 1. The pointer is dangling after this call.
    Remove(g_undo, step);
    UpdateUndoCaption();
}

void Redo() {
    if (!UndoEnabled || g_redo.Count == -1) return;
    UndoClass* step = g_redo.Steps[0].get();
    try {
        // Mirror of Undo: the inverse becomes an undo step, and the remaining redo steps are kept
        // so that the user can go on redoing.
        step->LoadData(false, true);
    } catch (const UndoFileError& e) {
        TellFileFailure(e);
        return;
    }
    Remove(g_redo, step);
    UpdateRedoCaption();
}

std::string UndoCaptionText() { return CaptionText("Undo", g_undo); }
std::string RedoCaptionText() { return CaptionText("Redo", g_redo); }

void UpdateUndoCaption() {
    const std::string text = UndoCaptionText();
    // Windows that don't exist are skipped, so the stacks also work without a user interface. Undo
    // has menu entry 0, main toolbar button 14 and arranger button 0; Redo has 1, 15 and 1.
    if (MainWindowView* main = Views().Main) {
        main->SetEditMenuEntry(0, text, g_undo.Count != -1);
        main->SetToolbarButtonCaption(14, text);
    }
    if (MusicCreatorView* mc = Views().MusicCreator) mc->SetToolbarButtonCaption(0, text);
}

void UpdateRedoCaption() {
    const std::string text = RedoCaptionText();
    if (MainWindowView* main = Views().Main) {
        main->SetEditMenuEntry(1, text, g_redo.Count != -1);
        main->SetToolbarButtonCaption(15, text);
    }
    if (MusicCreatorView* mc = Views().MusicCreator) mc->SetToolbarButtonCaption(1, text);
}

// --- Push operations ---------------------------------------------------------------------

namespace {

using Fill = void (*)(UndoClass& s, const UndoPushRequest& r);

void FillChannelVolume(UndoClass& s, const UndoPushRequest& r) {
    const std::int32_t slot = r.Index;
    // The range is tested before the slot is looked up, and the throw comes before any item is
    // added.
    if (slot < 0 || slot >= kUserChannelSlots || !ChannelSlotInUse(slot))
        throw ModelError(FailureKind::NoChannel, "channel slot " + std::to_string(slot) + " holds no channel");
    const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
    // An audio channel has a volume curve of its own, recorded by slot. Any other channel uses the
    // curve of its output, so a channel in slot 3 on output 9 records volume map 9.
    if (IsAudioChannel(c)) s.AddData(UndoKind_AudioCurve, slot, 0);
    else s.AddData(UndoKind_VolumeMap, c.OutputIndex);
    s.AddData(UndoKind_ChannelRecord, slot);
}

void FillPanMap(UndoClass& s, const UndoPushRequest& r) {
    s.AddData(UndoKind_PanMap, r.Index);
    // The pan of the channels on the output follows the curve's start; with
    // no channel on the output there is no record to keep.
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].OutputIndex == r.Index) {
            s.AddData(UndoKind_ChannelRecord, i);
            break;
        }
    }
}

void FillChannelRemoved(UndoClass& s, const UndoPushRequest& r) {
    const std::int32_t slot = RequireChannelIndex(r.Index);
    s.AddData(UndoKind_ChannelRemoved, slot);
    s.AddData(UndoKind_MusicCreator, 0);
    // Removing a channel can shorten the song, and a shorter song deletes the
    // curve points past its new end: the step holds the curves, as the steps
    // of event edits do, so that undoing brings those points back. The removed
    // channel's own curves go and come back with it.
    AddOutputCurves(s);
    AddAudioCurves(s, slot);
}

// What each kind records, in the order of UndoPushKind.
constexpr std::array<Fill, kUndoPushKinds> kFills = {
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(UndoKind_ChannelEvents, r.Index); },
    [](UndoClass& s, const UndoPushRequest&) { s.AddData(UndoKind_MusicCreator, 0); },
    [](UndoClass& s, const UndoPushRequest&) { s.AddData(UndoKind_TempoMap, 0); },
    [](UndoClass& s, const UndoPushRequest&) {  // SongAndMC
        s.AddData(UndoKind_MusicCreator, 0);
        ForEachChannelInUse([&](std::int32_t i) { s.AddData(UndoKind_ChannelEvents, i); });
        AddOutputCurves(s);
    },
    [](UndoClass& s, const UndoPushRequest& r) {  // ChannelAdded
        s.AddData(UndoKind_MusicCreator, 0);
        s.AddData(UndoKind_ChannelAdded, RequireChannelIndex(r.Index));
    },
    FillChannelRemoved,
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(UndoKind_ChannelFX, r.Index); },
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(r.Param, r.Index); },  // Item
    [](UndoClass& s, const UndoPushRequest& r) {  // ChannelAndMaps
        s.AddData(UndoKind_ChannelEvents, r.Index);
        // Although one channel is edited, the curves of all outputs and audio channels are kept,
        // because an edit that shortens the song also cuts their points past the new end.
        AddOutputCurves(s);
        AddAudioCurves(s);
    },
    [](UndoClass& s, const UndoPushRequest&) { AddAllChannels(s); },
    [](UndoClass& s, const UndoPushRequest&) {  // AllChannelsAndMC
        AddAllChannels(s);
        s.AddData(UndoKind_MusicCreator, 0);
    },
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(UndoKind_ChannelRecord, r.Index); },
    FillChannelVolume,
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(UndoKind_VolumeMap, r.Index); },
    [](UndoClass& s, const UndoPushRequest& r) {  // AudioCurve
        s.AddData(UndoKind_AudioCurve, RequireChannelIndex(r.Index), r.Param);
    },
    [](UndoClass& s, const UndoPushRequest& r) { s.AddData(UndoKind_ChannelName, r.Index); },
    FillPanMap,
};

}  // namespace

UndoPushResult Push(const UndoPushRequest& Request) {
    // The kind's number picks the row, so kFills must keep the enum's order. A value outside the
    // table throws here, before Record has made a step and even while undo is off.
    const Fill fill = kFills.at(static_cast<std::size_t>(Request.What));
    return Record(Request.Caption, [&](UndoClass& s) { fill(s, Request); });
}

UndoPushTarget& Target() { return g_target; }

// Unlike ClearAllSteps this refreshes no captions, and it also puts both flags back to their start
// values.
void ResetUndoModule() {
    Clear(g_undo);
    Clear(g_redo);
    g_undoFileCounter = 0;
    g_redoFileCounter = 0;
    UndoEnabled = false;
    ProjectChanged = false;
}

}  // namespace UndoModule
}  // namespace mvr
