// The effects of a channel's output on behalf of the channel messages and the
// channel wizard.

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "program/MsgManager.h"

namespace mvr {

void UpdateChannelVSTDsp(std::int32_t ChannelID) {
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(RequireChannelIndex(ChannelID))];
    if (IsAudioChannel(r) || r.OutputIndex >= kOutputChannelCount) return;
    const OutputChannelRecord& out = OutputChannels[r.OutputIndex];
    if (out.IsVSTi == 0) return;
    if (MsgServices().CopyFxChainToSharedOutputs) MsgServices().CopyFxChainToSharedOutputs(ChannelID, out.VSTiHandle);
}

}  // namespace mvr
