/*
 * Builds the set of callbacks through which lane code changes channels, each one a single SendMsg
 * call.
 */
#include "program/MCLaneMessages.h"

#include "model/MsgTypes.h"
#include "program/MsgManager.h"

namespace mvr {

arranger::LaneSends DispatcherLaneSends() {
    arranger::LaneSends sends;
    // The one callback that hands back SendMsg's result, which is Const_NoValue when an outermost
    // send fails.
    sends.AddChannel = [](std::uint8_t ChannelStyle) {
        return SendMsg(Msg_AddChannel, false, true, true, true, static_cast<std::int16_t>(ChannelStyle));
    };
    sends.SetPatch = [](std::int32_t ChannelID, std::int32_t Patch) {
        SendMsg(Msg_SetChannelPatch, ChannelID, Patch, true);
    };
    sends.SetPan = [](std::int32_t ChannelID, std::int32_t Pan) { SendMsg(Msg_SetChannelPan, ChannelID, Pan, true); };
    sends.DeleteChannel = [](std::int32_t ChannelID) { SendMsg(Msg_DeleteChannel, ChannelID); };
    return sends;
}

}  // namespace mvr
