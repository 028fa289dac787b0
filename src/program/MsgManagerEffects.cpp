// The effects of a channel's output on behalf of the channel messages and the
// channel wizard: the effects a channel template names, loaded from their preset
// files into the channel's effect slot, and a MIDI channel's VST effect chain
// shared with the other outputs of its instrument.

#include <string>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/OutputFX.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "program/ChannelTemplate.h"
#include "program/MsgManager.h"

namespace mvr {
namespace {

// The preset file of one template entry: the config folder, the effect's preset
// folder, the preset's name and ".dat".
std::string PresetPath(std::string_view EffectName, const std::string& PresetName) {
    const std::string folder = fs::Join(AppPaths().GetPath("config"), FXPresetFolder(EffectName));
    return fs::Join(folder, PresetName + ".dat");
}

}  // namespace

std::int32_t ChannelEffectSlot(const ChannelRecord& r) {
    return IsAudioChannel(r) ? r.AudioOutputIndex : r.OutputIndex;
}

void LoadChannelFX(std::int32_t ChannelSlot) {
    if (ChannelSlot < 0 || ChannelSlot >= kChannelTableSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "channel slot " + std::to_string(ChannelSlot) + " is outside 0..109");
    // An audio channel's output number (255) names no effect slot: its effects are its own slot's.
    const std::int32_t slot = ChannelEffectSlot(ChannelTable[static_cast<std::size_t>(ChannelSlot)]);
    ClearOutChannelFX(slot);
    for (const TemplateEffect& e : LoadedChannelTemplate.Effects) {
        const std::string name = text::ToUpper(e.EffectName);
        const auto type = FXTypeFromName(name);
        if (!type) continue;
        // A kind is switched on only with the parameters of a preset that was read:
        // a missing preset leaves it as it was and the later entries still count.
        std::string preset;
        const std::string path = PresetPath(name, e.PresetName);
        if (!ReadFXPresetFile(path, preset)) {
            ConsoleLog("The channel template's effect preset " + path + " cannot be read: its entry is passed over");
            continue;
        }
        SetFXRecordBytes(slot, *type, preset);
        SetFXEnabled(slot, *type, true);
    }
    ApplyOutChannelFX(slot, 0);
}

void ReloadChannelFX(std::int32_t ChannelSlot) { LoadChannelFX(ChannelSlot); }

void UpdateChannelVSTDsp(std::int32_t ChannelID) {
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(RequireChannelIndex(ChannelID))];
    if (IsAudioChannel(r) || r.OutputIndex >= kOutputChannelCount) return;
    const OutputChannelRecord& out = OutputChannels[r.OutputIndex];
    if (out.IsVSTi == 0) return;
    if (MsgServices().CopyFxChainToSharedOutputs) MsgServices().CopyFxChainToSharedOutputs(ChannelID, out.VSTiHandle);
}

}  // namespace mvr
