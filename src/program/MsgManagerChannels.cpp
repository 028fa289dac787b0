// The channel messages that add and delete a channel.

#include <exception>

#include "program/MsgManagerHandlers.h"
#include "model/GlobalChannelsManager.h"
#include "base/TextRoutines.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"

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

}  // namespace

std::int32_t AddChannel(const MsgArgs& a) {
    if (ChannelCount > kMaxChannels - 1) return RefuseNewChannel();
    // The required audio flag is read before anything changes.
    const bool isAudio = ArgBoolean(a[1]);
    const bool hidden = ArgFlag(a[3]);
    const std::int32_t newID = GetFreeChannelID();

    // Channel templates come with the channel wizard; until then a channel is
    // always made from the defaults.
    const std::int32_t slot = mvr::AddChannel(newID, isAudio, -1, hidden, "");
    if (slot < 0) return RefuseNewChannel();  // the table has no free slot after all
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    Skippable([&] { r.Style = ArgByte(a[5]); });
    r.KeyboardSetupFile = "default";
    Skippable([&] {
        if (MsgServices().ClearOutChannelFX) MsgServices().ClearOutChannelFX(r.OutputIndex);
    });
    Skippable([&] {
        if (!ArgFlag(a[7])) return;
        const std::uint8_t out = ArgByte(a[7]);
        if (out > 31) throw ModelError(FailureKind::IndexOutOfRange, "output " + std::to_string(out) + " is outside 0..31");
        r.OutputIndex = out;
    });
    const std::int32_t volume = 114;

    SetChannelVolume(newID, ClampToLong(RoundHalfEven(volume * 1.27)));
    if (ChannelsListView* list = Views().ChannelsList) list->AddNew_Channel(newID, ArgBoolean(a[2]));
    if (isAudio && MsgServices().AddAudioChannelFxChain) MsgServices().AddAudioChannelFxChain(newID);
    if (!hidden) UndoPush_Item(UndoKind_ChannelAdded, GetChannelIndex(newID), "Add channel");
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

}  // namespace mvr::msg
