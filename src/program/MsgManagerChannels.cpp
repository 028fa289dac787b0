// The channel messages: one channel's settings, adding, deleting and selecting a
// channel. Each records its undo step first, changes the channel table, sends
// what the output needs, then tells the open windows.

#include <algorithm>
#include <exception>

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "base/TextRoutines.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/UndoPush.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "output/OutputFX.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"
#include "program/ChannelTemplate.h"
#include "program/MsgManagerHandlers.h"

namespace mvr::msg {
namespace {

// A step of filling a new channel; a step that fails is skipped and the next runs.
template <typename F>
void Skippable(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ConsoleLog(std::string("Msg_AddChannel: a step of filling the new channel was skipped: ") + e.what());
    }
}

std::int32_t RefuseNewChannel() {
    ui::MsgBox(kMaxChannelsMessage, ui::Buttons::OK, ui::Icon::Warning);
    return Const_NoValue;
}

constexpr std::int16_t kTrue = -1;
constexpr std::int32_t kPatchSlots = 11;

ChannelRecord& Record(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

// The optional no-undo flag (A3): the step is recorded unless it is given and non-zero.
bool RecordsUndo(const MsgArg& flag) { return !ArgFlag(flag); }

// Solo and mute: the model operation and the four views told of the new state.
struct ChannelFlag {
    std::int16_t (*Set)(std::int32_t ChannelID, std::int16_t Value, std::int16_t Toggle);
    void (ChannelPropertiesView::*PropertiesChanged)(std::int32_t ChannelID, bool State);
    void (ChannelsListView::*ListChanged)(std::int32_t ChannelID, bool State);
    void (MainWindowView::*MainChanged)();
    void (MusicCreatorView::*MusicCreatorChanged)(std::int32_t ChannelID, bool State);
};
constexpr ChannelFlag kSolo{SetChannelSolo, &ChannelPropertiesView::SoloChanged, &ChannelsListView::Channel_Solo_Changed,
                            &MainWindowView::ChannelSoloChanged, &MusicCreatorView::msgSoloStatusChanged};
constexpr ChannelFlag kMute{SetChannelMute, &ChannelPropertiesView::MuteChanged, &ChannelsListView::Channel_Mute_Changed,
                            &MainWindowView::ChannelMuteChanged, &MusicCreatorView::msgMuteStatusChanged};

void SetFlag(const ChannelFlag& flag, const MsgArgs& a, FlagChange change) {
    const std::int32_t id = ArgLong(a[1]);
    bool state = change == FlagChange::On;
    if (change == FlagChange::Toggle)
        state = flag.Set(id, 0, kTrue) != 0;
    else
        flag.Set(id, state ? kTrue : 0, 0);
    if (ChannelPropertiesView* props = Views().ChannelProperties) (props->*flag.PropertiesChanged)(id, state);
    if (ChannelsListView* list = Views().ChannelsList) (list->*flag.ListChanged)(id, state);
    if (MainWindowView* main = Views().Main) (main->*flag.MainChanged)();
    if (MusicCreatorView* mc = Views().MusicCreator) (mc->*flag.MusicCreatorChanged)(id, state);
}

// A template's number where the record keeps a byte.
std::uint8_t TemplateByte(std::int32_t value, const char* what) {
    if (value < 0 || value > 255) throw ModelError(FailureKind::Overflow, std::string("the template's ") + what + " does not fit in a byte");
    return static_cast<std::uint8_t>(value);
}

constexpr double kDefaultVolumePercent = 114.0;

// The effect slot a new channel starts with switched off: an audio channel's
// own slot, or the output a MIDI channel plays on while no other channel uses it
// (a full set of outputs puts a new channel on output 0, whose effects other
// channels keep).
void ClearNewChannelEffects(std::int32_t slot) {
    const ChannelRecord& r = Record(slot);
    if (!IsAudioChannel(r))
        for (std::int32_t i = 0; i < kUserChannelSlots; ++i)
            if (i != slot && ChannelSlotInUse(i) && !IsAudioChannel(Record(i)) && Record(i).OutputIndex == r.OutputIndex)
                return;
    ClearOutChannelFX(ChannelEffectSlot(r));
}

}  // namespace

std::int32_t AddChannel(const MsgArgs& a) {
    if (ChannelCount > kMaxChannels - 1) return RefuseNewChannel();
    // The required flags are read before anything changes.
    const bool isAudio = ArgBoolean(a[1]);
    const bool lastListPosition = ArgBoolean(a[2]);
    const bool hidden = ArgFlag(a[3]);
    const bool fromTemplate = ArgFlag(a[6]);
    const std::int32_t newID = GetFreeChannelID();

    std::int32_t slot = -1;
    double volumePercent = kDefaultVolumePercent;
    if (!fromTemplate) {
        slot = mvr::AddChannel(newID, isAudio, -1, hidden, "");
        if (slot < 0) return RefuseNewChannel();  // the table has no free slot after all
        ChannelRecord& r = Record(slot);
        Skippable([&] { r.Style = ArgByte(a[5]); });
        r.KeyboardSetupFile = "default";
        ClearNewChannelEffects(slot);
        Skippable([&] {
            if (!ArgFlag(a[7]) || isAudio) return;
            const std::uint8_t out = ArgByte(a[7]);
            if (out > 31) throw ModelError(FailureKind::IndexOutOfRange, "output " + std::to_string(out) + " is outside 0..31");
            r.OutputIndex = out;
        });
    } else {
        const ChannelTemplate& t = LoadedChannelTemplate;
        std::string name = t.ChannelName;
        if (t.AddChannelCountToName) name += " " + std::to_string(NextChannelNameNumber(name));
        slot = mvr::AddChannel(newID, isAudio, -1, hidden, name);
        if (slot < 0) return RefuseNewChannel();
        ChannelRecord& r = Record(slot);
        r.KeyboardSetupFile = t.KeyboardSetupFile;
        // The drum output is for MIDI channels; an audio channel keeps its own.
        if (t.OutputChannel == kDrumOutput && !isAudio) r.OutputIndex = kDrumOutput;
        Skippable([&] { r.Pan = TemplateByte(t.Pan, "pan"); });
        // A drum template's program and bank name a kit of the drum list.
        r.Patch = static_cast<std::int16_t>(r.OutputIndex == kDrumOutput && !isAudio
                                                ? FindDrumKit(t.PatchByte0, t.PatchByte1)
                                                : FindMelodicPatch(t.PatchByte0, t.PatchByte1));
        Skippable([&] { r.PatchByte0 = TemplateByte(t.PatchByte0, "program"); });
        Skippable([&] { r.PatchByte1 = TemplateByte(t.PatchByte1, "bank"); });
        Skippable([&] { r.Style = TemplateByte(t.Style, "style"); });
        r.StyleSettings = t.StyleSettings;
        r.CustomInt = t.CustomInt;
        r.Intensity = 80;
        volumePercent = t.Vol;
        Skippable([&] { LoadChannelFX(slot); });
    }

    // The volume is a curve start 0..127 (and an audio channel's volume byte):
    // 100 % and more is full volume.
    const std::int32_t volume = std::clamp<std::int32_t>(ClampToLong(RoundHalfEven(volumePercent * 1.27)), 0, 127);
    mvr::SetChannelVolume(newID, volume);
    if (ChannelsListView* list = Views().ChannelsList) list->AddNew_Channel(newID, lastListPosition);
    if (isAudio && MsgServices().AddAudioChannelFxChain) MsgServices().AddAudioChannelFxChain(newID);
    if (!hidden) {
        const UndoPushResult pushed = UndoPush(UndoPushKind::Item, "Add channel", GetChannelIndex(newID), UndoKind_ChannelAdded);
        if (!pushed) {
            // A channel that cannot be undone is not added: it goes again as a deletion would take it.
            SendMsg(Msg_DeleteChannel, newID);
            RequireUndoStep(pushed);
        }
    }
    EvEditors_AddChannelToView(newID);
    if (ChannelCount == 1)
        if (ChannelsListView* list = Views().ChannelsList) list->SetInfoStatus(true, 1);
    EvEditor_AlignForDrums(newID);
    if (MsgServices().RebuildAudioRouting) MsgServices().RebuildAudioRouting(false, 0);
    return newID;
}

void DeleteChannel(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    if (id == CurrentPropertiesChannelID())
        if (KeyboardSetupView* kb = Views().KeyboardSetup) kb->UpdateChannelStyle(-1, Const_NoValue, false);
    RemoveChannel(id);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->ChannelDeleted(id);
    if (ChannelsListView* list = Views().ChannelsList) list->Channel_Deleted(id);
    if (RecorderView* rec = Views().Recorder) rec->ChannelDeleted(id);
    SendMsg(Msg_UpdateSongLength);
    EvEditors_HideChannelEvents(id);
}

void SetChannelPatch(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    if (RecordsUndo(a[3])) RequireUndoStep(UndoPush(UndoPushKind::ChannelRecord, "Change patch", RequireChannelIndex(id)));
    const std::int32_t patch = ArgLong(a[2]);
    SetOutputPatch(id, patch);
    if (ChannelsListView* list = Views().ChannelsList) list->UpdatePatches_From_GlobalChannels();
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->PatchChanged(id, patch);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->msgPatchChanged(id, patch);
    const std::int32_t slot = RequireChannelIndex(id);
    // An audio channel has no output: its slot would name output 0, another
    // channel's sound.
    if (!IsAudioChannel(Record(slot))) Channel_SetPatch(slot, patch);
}

void SetChannelIntensity(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t slot = RequireChannelIndex(id);
    if (RecordsUndo(a[3])) RequireUndoStep(UndoPush(UndoPushKind::ChannelRecord, "Change channel intensity", slot));
    const std::uint8_t intensity = ArgByte(a[2]);
    Record(slot).Intensity = intensity;
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->IntensityChanged(id, intensity);
    // A running player scales the channel's velocities from now on.
    if (IsBusy() && Global_UseThreadEngine != 0)
        corvane::Channel_SetVolFactor(slot, static_cast<float>(intensity) / 100.0f);
}

void SetChannelName(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    if (RecordsUndo(a[3])) RequireUndoStep(UndoPush(UndoPushKind::ChannelName, "change name", RequireChannelIndex(id)));
    const std::string name = ArgString(a[2]);
    mvr::SetChannelName(id, name);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->NameChanged(id, name);
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateChannelsName(id, name);
    if (RecorderView* rec = Views().Recorder) rec->NameChanged(id);
}

void SetChannelPan(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t pan = ArgLong(a[2]);
    mvr::SetChannelPan(id, pan, true);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->PanChanged(id, pan);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->msgUpdateAllPanValues();
}

void SetSolo(const MsgArgs& a, FlagChange change) { SetFlag(kSolo, a, change); }

void SetMute(const MsgArgs& a, FlagChange change) { SetFlag(kMute, a, change); }

void SetOutputChannel(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    RequireUndoStep(UndoPush(UndoPushKind::ChannelRecord, "Change output channel", RequireChannelIndex(id)));
    const std::int32_t out = ArgLong(a[2]);
    // Sends Msg_SetChannelPatch with the patch the channel keeps on its new output.
    SetChannelOutput(id, out, ArgBoolean(a[3]));
    if (ChannelPropertiesView* props = Views().ChannelProperties) {
        props->OutputChannel_Changed(id, out);
        props->UpdateVSTDsp(id);
    }
    if (MsgServices().RebuildAudioRouting) MsgServices().RebuildAudioRouting(false, 0);
}

void SetChannelPatchSlot(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t slot = RequireChannelIndex(id);
    const std::int32_t patchSlot = ArgLong(a[2]);
    if (patchSlot < 0 || patchSlot >= kPatchSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "patch slot " + std::to_string(patchSlot) + " is outside 0..10");
    const std::int32_t index = ArgLong(a[3]);
    if (index < 0 || static_cast<std::size_t>(index) >= MelodicPatchList.size())
        throw ModelError(FailureKind::IndexOutOfRange, "patch " + std::to_string(index) + " is outside the list");
    const PatchEntry& e = MelodicPatchList[static_cast<std::size_t>(index)];
    Record(slot).CustomInt[static_cast<std::size_t>(patchSlot)] = PackPatchRef(index, e.Program, e.Bank);
    ChannelPropertiesView* props = Views().ChannelProperties;
    if (props && props->CurrentChannelID == id) props->UpdateChannelProperties();
}

void SetChannelVolume(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    // The volume lives in the channel's volume curve: the step holds the curve with the record.
    if (RecordsUndo(a[3]))
        RequireUndoStep(UndoPush(UndoPushKind::ChannelVolume, "Change channel volume", RequireChannelIndex(id)));
    const std::int32_t volume = ArgLong(a[2]);
    mvr::SetChannelVolume(id, volume);
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateVolume_From_GlobalChannels();
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->VolumeChanged(id, volume);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->msgVolumeChanged(id, ClampToLong(RoundHalfEven(volume / 1.27)));
    ApplyVolumeAutomationStart();
}

void SelectChannel(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    KeyboardSetupView* kb = Views().KeyboardSetup;
    const std::int32_t previous = CurrentPropertiesChannelID();
    if (kb) {
        kb->SaveStyleSettings(previous);
        const std::int32_t previousSlot = previous == Const_NoValue ? -1 : GetChannelIndex(previous);
        if (previousSlot >= 0 && !IsAudioChannel(Record(previousSlot)))
            Record(previousSlot).KeyboardSetupFile = kb->CurSettingsFile();
    }
    if (ChannelPropertiesView* props = Views().ChannelProperties) {
        props->ShowPanel();
        props->CurrentChannelID = id;
        props->UpdateChannelProperties();
    }
    const ChannelRecord& r = Record(RequireChannelIndex(id));
    if (kb && !IsAudioChannel(r)) {
        const std::string settingsFile = r.KeyboardSetupFile;
        kb->UpdateChannelStyle(r.Style, id, false);
        kb->LoadKeyboardSettings(settingsFile);
    }
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateChannelsView();
    if (RecorderView* rec = Views().Recorder) rec->UpdateTitle(id);
    if (kb) kb->ChannelSelected_Changed = true;
}

void ChannelFXChanged(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->UpdateFX(id);
    const std::int32_t slot = RequireChannelIndex(id);
    const ChannelRecord& r = Record(slot);
    const std::int32_t fxSlot = ChannelEffectSlot(r);
    if (IsAudioChannel(r)) {
        // A running player picks the change up from the channel's modification log.
        if (IsBusy()) RequireChannelClass(slot).Add_Special_Mod(ModType_AudioEffects);
    } else {
        ShareVSTChannelFX(fxSlot);
    }
    // An audio channel's slot names no output stream: its player applies the effects.
    ApplyOutChannelFX(fxSlot, 0);
}

void ChannelVSTChanged(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    UpdateChannelVSTDsp(id);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->UpdateVSTDsp(id);
    if (!IsBusy() && MsgServices().RebuildAudioRouting) MsgServices().RebuildAudioRouting(false, 0);
}

}  // namespace mvr::msg
