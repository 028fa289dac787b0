/*
 * Carries out the track menu's commands on one lane, named by its record index. Each command first
 * checks that the record is a lane in use; deleting and adding then need a recorded undo step
 * before they touch the song. Deleting frees records by clearing Used instead of erasing them, so
 * the indices of the other lanes and events stay the same.
 */
#include "musiccreator/window/LaneCommands.h"

#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/TrackPanelLogic.h"
#include "platform/ui/Ui.h"

namespace mvr::arranger {

namespace {

// The lane at record ChannelI when it is in use; nullptr otherwise.
MCChannelData* UsedLaneAt(std::int32_t ChannelI) {
    // The range is tested before the record is read, so a negative or outdated index gives
    // nullptr. The pointer leads into MCSong.Channels and must not be kept over a call that may
    // change that array.
    if (ChannelI < 0 || static_cast<std::size_t>(ChannelI) >= MCSong.Channels.size()) return nullptr;
    MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(ChannelI)];
    return c.Used == 0 ? nullptr : &c;
}

void Redraw() {
    if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
}

}  // namespace

std::vector<std::string> ChannelListLines() {
    std::vector<std::string> lines;
    for (const MCChannelData& c : MCSong.Channels)
        if (c.Used != 0) lines.push_back(TrackRowName(c));
    return lines;
}

bool DeleteMCChannel(std::int32_t ChannelI, const std::function<void(std::int32_t ChannelID)>& DeleteChannel) {
    const MCChannelData* lane = UsedLaneAt(ChannelI);
    if (lane == nullptr) return false;
    if (ui::MsgBox(kDeleteChannelQuestion, ui::Buttons::YesNo, ui::Icon::Question, TrackRowName(*lane)) !=
        ui::Answer::Yes)
        return false;
    // Both IDs are copied now because the undo step and DeleteChannel run before the lane's events
    // are freed, and the lane pointer is not used after them.
    const std::int32_t channelID = lane->ChannelID;
    const std::int16_t trackID = lane->TrackID;
    const bool hasChannel = GetChannelIndexEx(channelID, false) >= 0;
    // The step keeps the project channel with the song, so that undoing it
    // brings back both; a lane without a channel has only the song to keep.
    if (hasChannel) {
        if (!UndoPush(UndoPushKind::ChannelRemoved, kDeleteChannelCaption, channelID)) return false;
        if (DeleteChannel) DeleteChannel(channelID);
    } else if (!UndoPush(UndoPushKind::MusicCreator, kDeleteChannelCaption)) {
        return false;
    }
    // The message may have redrawn the window: the record is taken anew.
    MCSong.Channels[static_cast<std::size_t>(ChannelI)].Used = 0;
    // Events refer to their lane by TrackID, not by record index, so the copied ID finds them.
    for (MCData& d : MCSong.Events)
        if (d.Used != 0 && d.TrackID == trackID) d.Used = 0;
    Redraw();
    return true;
}

std::int32_t AddMissingEvents(std::int32_t ChannelI, bool SelectedBarsOnly,
                              const std::function<std::int32_t(std::int32_t Bar, std::int32_t ChannelI)>& AddBarEvents) {
    if (UsedLaneAt(ChannelI) == nullptr) return -1;
    if (!UndoPush(UndoPushKind::MusicCreator, kAddMissingEventsCaption)) return -1;
    std::int32_t added = 0;
    // The bound is read once, so bars that AddBarEvents might append are not visited.
    const std::int32_t last = LastBarInArray();
    for (std::int32_t bar = 0; bar <= last; ++bar) {
        const BarsData& b = MCSong.Bars[static_cast<std::size_t>(bar)];
        // Only a HasChord of exactly -1 lets a bar through; any other value skips it.
        if (b.HasChord != -1 || (SelectedBarsOnly && b.Selected == 0)) continue;
        if (AddBarEvents) added += AddBarEvents(bar, ChannelI);
    }
    Redraw();
    return added;
}

bool SelectLaneEventsInSelectedBars(std::int32_t ChannelI) {
    const MCChannelData* lane = UsedLaneAt(ChannelI);
    return lane != nullptr && SelectTrackEventsInSelectedBars(lane->TrackID);
}

}  // namespace mvr::arranger
