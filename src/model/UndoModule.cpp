// The undo and redo stacks, the push operations, Undo and Redo, and the captions.

#include "model/UndoModule.h"

#include <algorithm>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "platform/text/Encoding.h"

namespace mvr {

bool ProjectChanged = false;
bool UndoEnabled = false;

namespace UndoModule {
namespace {

constexpr std::int32_t kLastSlot = kStackSlots - 1;

struct Stack {
    std::array<std::unique_ptr<UndoClass>, kStackSlots> Steps;
    std::int32_t Count = -1;  // slot of the oldest step
};

Stack g_undo;
Stack g_redo;
std::int32_t g_undoFileCounter = 0;
std::int32_t g_redoFileCounter = 0;

UndoClass& Push(Stack& s, std::int32_t mode) {
    ProjectChanged = true;
    // On a full stack the oldest step falls off the bottom and is released.
    std::unique_ptr<UndoClass> dropped;
    if (s.Count >= kLastSlot) dropped = std::move(s.Steps[kLastSlot]);
    for (std::int32_t i = std::min(s.Count, kLastSlot - 1); i >= 0; --i)
        s.Steps[static_cast<std::size_t>(i + 1)] = std::move(s.Steps[static_cast<std::size_t>(i)]);
    s.Steps[0] = std::make_unique<UndoClass>(mode);
    s.Count = std::min(s.Count + 1, kLastSlot);
    return *s.Steps[0];
}

// Takes a step off the stack (the newest, unless a restore pushed another over
// it) and releases it.
void Remove(Stack& s, const UndoClass* step) {
    if (s.Count < 0) return;
    std::int32_t at = 0;
    if (step)
        while (at <= s.Count && s.Steps[static_cast<std::size_t>(at)].get() != step) ++at;
    if (at > s.Count) return;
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

std::string CaptionText(const char* command, const Stack& s) {
    if (s.Count == -1) return command;
    return std::string(command) + " " + text::ToLower(s.Steps[0]->Caption);
}

// Records one step: pushed, filled, captioned. A step whose items could not all
// be recorded would restore half an edit: it is dropped and the failure passed on.
template <typename Fill>
void Record(const std::string& caption, Fill&& fill) {
    if (!UndoEnabled) return;
    UndoClass& step = PushUndoStep(true);
    try {
        fill(step);
    } catch (...) {
        Remove(g_undo, &step);
        UpdateUndoCaption();
        throw;
    }
    step.Caption = caption;
    UpdateUndoCaption();
}

template <typename F>
void ForEachChannelInUse(F&& f) {
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i)) f(i);
}

void AddOutputCurves(UndoClass& step) {
    for (std::int32_t out = 0; out < kOutputChannelCount; ++out) {
        step.AddData(UndoKind_VolumeMap, out);
        step.AddData(UndoKind_PanMap, out);
    }
}

// The curves of every audio channel in use but the one in slot Except.
void AddAudioCurves(UndoClass& step, std::int32_t Except = -1) {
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
    void UndoPush_ChannelEvents(std::int32_t i, const std::string& c) override { UndoModule::UndoPush_ChannelEvents(i, c); }
    void UndoPush_MusicCreator(const std::string& c) override { UndoModule::UndoPush_MusicCreator(c); }
    void UndoPush_TempoMap(const std::string& c) override { UndoModule::UndoPush_TempoMap(c); }
    void UndoPush_SongAndMC(const std::string& c) override { UndoModule::UndoPush_SongAndMC(c); }
    void UndoPush_ChannelAdded(const std::string& c, std::int32_t id) override { UndoModule::UndoPush_ChannelAdded(c, id); }
    void UndoPush_ChannelRemoved(const std::string& c, std::int32_t id) override {
        UndoModule::UndoPush_ChannelRemoved(c, id);
    }
    void UndoPush_ChannelFX(std::int32_t s, const std::string& c) override { UndoModule::UndoPush_ChannelFX(s, c); }
    void UndoPush_Item(std::int32_t k, std::int32_t i, const std::string& c) override { UndoModule::UndoPush_Item(k, i, c); }
    void UndoPush_ChannelAndMaps(std::int32_t i, const std::string& c) override {
        UndoModule::UndoPush_ChannelAndMaps(i, c);
    }
    void UndoPush_AllChannels(const std::string& c) override { UndoModule::UndoPush_AllChannels(c); }
    void UndoPush_AllChannelsAndMC(const std::string& c) override { UndoModule::UndoPush_AllChannelsAndMC(c); }
    void UndoPush_ChannelRecord(std::int32_t i, const std::string& c) override {
        UndoModule::UndoPush_ChannelRecord(i, c);
    }
    void UndoPush_ChannelVolume(std::int32_t i, const std::string& c) override {
        UndoModule::UndoPush_ChannelVolume(i, c);
    }
    void UndoPush_VolumeMap(std::int32_t o, const std::string& c) override { UndoModule::UndoPush_VolumeMap(o, c); }
    void UndoPush_AudioCurve(std::int32_t id, std::int32_t cv, const std::string& c) override {
        UndoModule::UndoPush_AudioCurve(id, cv, c);
    }
    void UndoPush_ChannelName(std::int32_t i) override { UndoModule::UndoPush_ChannelName(i); }
    void UndoPush_PanMap(std::int32_t o, const std::string& c) override { UndoModule::UndoPush_PanMap(o, c); }
    void PopUndoStep() override { UndoModule::PopUndoStep(); }
};

ModuleTarget g_target;

}  // namespace

std::int32_t UndoCount() { return g_undo.Count; }
std::int32_t RedoCount() { return g_redo.Count; }

UndoClass* UndoStep(std::int32_t Slot) {
    return Slot < 0 || Slot > kLastSlot ? nullptr : g_undo.Steps[static_cast<std::size_t>(Slot)].get();
}
UndoClass* RedoStep(std::int32_t Slot) {
    return Slot < 0 || Slot > kLastSlot ? nullptr : g_redo.Steps[static_cast<std::size_t>(Slot)].get();
}

std::int32_t& UndoFileCounter() { return g_undoFileCounter; }
std::int32_t& RedoFileCounter() { return g_redoFileCounter; }

UndoClass& PushUndoStep(bool ClearRedo) {
    ProjectChanged = true;
    if (ClearRedo) ClearRedoStack();
    return Push(g_undo, 0);
}

UndoClass& PushRedoStep() { return Push(g_redo, 1); }

void PopUndoStep() {
    Remove(g_undo, nullptr);
    UpdateUndoCaption();
}

void ClearRedoStack() {
    Clear(g_redo);
    UpdateRedoCaption();
}

void ClearAllSteps() {
    Clear(g_undo);
    Clear(g_redo);
    g_undoFileCounter = 0;
    g_redoFileCounter = 0;
    UpdateUndoCaption();
    UpdateRedoCaption();
}

void Undo() {
    if (!UndoEnabled || g_undo.Count == -1) return;
    UndoClass* step = g_undo.Steps[0].get();
    step->LoadData(true, false);
    Remove(g_undo, step);
    UpdateUndoCaption();
}

void Redo() {
    if (!UndoEnabled || g_redo.Count == -1) return;
    UndoClass* step = g_redo.Steps[0].get();
    step->LoadData(false, true);
    Remove(g_redo, step);
    UpdateRedoCaption();
}

std::string UndoCaptionText() { return CaptionText("Undo", g_undo); }
std::string RedoCaptionText() { return CaptionText("Redo", g_redo); }

void UpdateUndoCaption() {
    const std::string text = UndoCaptionText();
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

void UndoPush_ChannelEvents(std::int32_t ChannelIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(UndoKind_ChannelEvents, ChannelIndex); });
}

void UndoPush_MusicCreator(const std::string& Caption) {
    Record(Caption, [](UndoClass& s) { s.AddData(UndoKind_MusicCreator, 0); });
}

void UndoPush_TempoMap(const std::string& Caption) {
    Record(Caption, [](UndoClass& s) { s.AddData(UndoKind_TempoMap, 0); });
}

void UndoPush_SongAndMC(const std::string& Caption) {
    Record(Caption, [](UndoClass& s) {
        s.AddData(UndoKind_MusicCreator, 0);
        ForEachChannelInUse([&](std::int32_t i) { s.AddData(UndoKind_ChannelEvents, i); });
        AddOutputCurves(s);
    });
}

void UndoPush_ChannelAdded(const std::string& Caption, std::int32_t ChannelID) {
    Record(Caption, [&](UndoClass& s) {
        s.AddData(UndoKind_MusicCreator, 0);
        s.AddData(UndoKind_ChannelAdded, RequireChannelIndex(ChannelID));
    });
}

void UndoPush_ChannelRemoved(const std::string& Caption, std::int32_t ChannelID) {
    Record(Caption, [&](UndoClass& s) {
        const std::int32_t slot = RequireChannelIndex(ChannelID);
        s.AddData(UndoKind_ChannelRemoved, slot);
        s.AddData(UndoKind_MusicCreator, 0);
        // Removing a channel can shorten the song, and a shorter song deletes the
        // curve points past its new end: the step holds the curves, as the steps
        // of event edits do, so that undoing brings those points back. The removed
        // channel's own curves go and come back with it.
        AddOutputCurves(s);
        AddAudioCurves(s, slot);
    });
}

void UndoPush_ChannelFX(std::int32_t EffectSlot, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(UndoKind_ChannelFX, EffectSlot); });
}

void UndoPush_Item(std::int32_t Kind, std::int32_t ChannelIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(Kind, ChannelIndex); });
}

void UndoPush_ChannelAndMaps(std::int32_t ChannelIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) {
        s.AddData(UndoKind_ChannelEvents, ChannelIndex);
        AddOutputCurves(s);
        AddAudioCurves(s);
    });
}

void UndoPush_AllChannels(const std::string& Caption) { Record(Caption, AddAllChannels); }

void UndoPush_AllChannelsAndMC(const std::string& Caption) {
    Record(Caption, [](UndoClass& s) {
        AddAllChannels(s);
        s.AddData(UndoKind_MusicCreator, 0);
    });
}

void UndoPush_ChannelRecord(std::int32_t ChannelIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(UndoKind_ChannelRecord, ChannelIndex); });
}

void UndoPush_ChannelVolume(std::int32_t ChannelIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) {
        if (ChannelIndex < 0 || ChannelIndex >= kUserChannelSlots || !ChannelSlotInUse(ChannelIndex))
            throw ModelError(FailureKind::NoChannel, "channel slot " + std::to_string(ChannelIndex) + " holds no channel");
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelIndex)];
        if (IsAudioChannel(r)) s.AddData(UndoKind_AudioCurve, ChannelIndex, 0);
        else s.AddData(UndoKind_VolumeMap, r.OutputIndex);
        s.AddData(UndoKind_ChannelRecord, ChannelIndex);
    });
}

void UndoPush_VolumeMap(std::int32_t OutputIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(UndoKind_VolumeMap, OutputIndex); });
}

void UndoPush_AudioCurve(std::int32_t ChannelID, std::int32_t Curve, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) { s.AddData(UndoKind_AudioCurve, RequireChannelIndex(ChannelID), Curve); });
}

void UndoPush_ChannelName(std::int32_t ChannelIndex) {
    Record("change name", [&](UndoClass& s) { s.AddData(UndoKind_ChannelName, ChannelIndex); });
}

void UndoPush_PanMap(std::int32_t OutputIndex, const std::string& Caption) {
    Record(Caption, [&](UndoClass& s) {
        s.AddData(UndoKind_PanMap, OutputIndex);
        // The pan of the channels on the output follows the curve's start; with
        // no channel on the output there is no record to keep.
        for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
            if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].OutputIndex == OutputIndex) {
                s.AddData(UndoKind_ChannelRecord, i);
                break;
            }
        }
    });
}

UndoPushTarget& Target() { return g_target; }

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
