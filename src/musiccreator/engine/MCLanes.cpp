/*
 * Adds, names and orders the lanes held in MCSong.Channels, where a record with Used 0 is free to
 * be taken again. Adding a lane works through the refusals first, then creates the project channel
 * through the caller's functions, records the undo step, and only then fills the record, so a
 * refused lane is not left half made. Changes of order go through one renumbering by sort keys,
 * which gives the lanes in use places without gaps.
 */
#include "musiccreator/engine/MCLanes.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MCStyles.h"
#include "output/GMPatchNames.h"
#include "platform/ui/Ui.h"

namespace mvr::arranger {

const std::array<const char*, 5> StyleDisplayNames = {"Drums", "Clean Guitar", "Distorted Guitar", "Bass Guitar",
                                                      "Piano"};

namespace {

// Flags are written as -1, while the tests here only ask for nonzero. MCTimeline.cpp compares Used
// with exactly -1, so another nonzero value would count as a lane here but would not play.
constexpr std::int16_t kTrue = -1;
constexpr std::size_t kLaneGrowth = 10;
// With at most 51 lanes in use, renumbered orders end at 50, so 90 sorts a new lane behind them
// until it gets its real place.
constexpr std::uint8_t kNewLaneOrder = 90;
constexpr std::uint8_t kDrumOutput = 9;
constexpr std::int32_t kHarmonicsPatch = 31;
constexpr std::int32_t kMutedPatch = 26;

// What a new lane of a style sends and writes: the channel style byte of the
// new channel, its patch (drums: a kit), its pan (-1: none), and the style its
// channel record takes (-1: as the dispatcher set it).
struct StyleSetup {
    std::uint8_t ChannelStyle;
    std::int32_t Patch;
    std::int32_t Pan;
    std::int32_t RecordStyle;
};
// Indexed by MCStyle, so the rows must keep the order of the enum. The row count is also
// AddMCChannel's range check for the style, and StyleDisplayNames needs an entry for each row.
constexpr std::array<StyleSetup, 5> kStyleSetups = {{
    {4, 0, -1, -1},   // drums
    {1, 25, 19, 1},   // clean guitar
    {2, 29, 109, 2},  // distorted guitar
    {3, 33, -1, 3},   // bass
    {4, 0, -1, -1},   // piano
}};

// A patch reference of a melodic entry; a free entry packs program and bank 0.
std::int32_t MelodicPatchRef(std::int32_t Index) {
    const PatchEntry* e = PatchAt(MelodicPatchList, Index);
    return e ? PackPatchRef(Index, e->Program, e->Bank) : PackPatchRef(Index, 0, 0);
}

// Tries each value against the lanes in use, so gaps are filled first: with 0, 1 and 3 taken the
// result is 2.
template <typename Taken>
std::int32_t SmallestFree(Taken taken) {
    for (std::int32_t v = 0; v < kMaxLanes; ++v) {
        bool used = false;
        for (const MCChannelData& c : MCSong.Channels)
            if (c.Used != 0 && taken(c, v)) used = true;
        if (!used) return v;
    }
    return 0;
}

// Gives the lanes in use their places 0, 1, 2, ... by the keys (ties in record order).
void Renumber(const std::vector<std::int32_t>& keys) {
    // There must be one key per record, in use or not. Records not in use keep their old
    // DisplayOrder. Example: keys 5, 2, 5 of three lanes in use give places 1, 0, 2.
    auto& lanes = MCSong.Channels;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].Used != 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    // DisplayOrder is written as a byte; places above 255 stay at 255 instead of wrapping round to
    // the top.
    for (std::size_t place = 0; place < order.size(); ++place)
        lanes[order[place]].DisplayOrder = static_cast<std::uint8_t>(std::min<std::size_t>(place, 255));
}

std::vector<std::int32_t> CurrentKeys() {
    std::vector<std::int32_t> keys;
    for (const MCChannelData& c : MCSong.Channels) keys.push_back(c.DisplayOrder);
    return keys;
}

bool InUseAt(std::int32_t Index) {
    return Index >= 0 && static_cast<std::size_t>(Index) < MCSong.Channels.size() &&
           MCSong.Channels[static_cast<std::size_t>(Index)].Used != 0;
}

// Moves the lane at Index to the key Target after every lane in use whose key
// is at least From has moved one further; true when an order changed.
bool MoveLane(std::int32_t Index, std::int32_t From, std::int32_t Target) {
    // Index must be a valid record, which both callers check with InUseAt. The keys are wider than
    // the stored byte, so shifting them cannot wrap.
    std::vector<std::int32_t> keys = CurrentKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (MCSong.Channels[i].Used != 0 && keys[i] >= From) ++keys[i];
    // This replaces whatever the shift did to the lane's own key, so it must come after the loop.
    keys[static_cast<std::size_t>(Index)] = Target;
    const std::vector<std::int32_t> before = CurrentKeys();
    Renumber(keys);
    // All records are compared, so closing a gap in the old orders counts as a change too.
    return CurrentKeys() != before;
}

}  // namespace

std::int32_t GetFreeTrackID() {
    return SmallestFree([](const MCChannelData& c, std::int32_t v) { return c.TrackID == v; });
}

std::int32_t GetFreeInstanceNumber(std::uint8_t Style) {
    return SmallestFree([Style](const MCChannelData& c, std::int32_t v) { return c.Style == Style && c.InstanceN == v; });
}

std::int32_t UsedLaneCount() {
    return static_cast<std::int32_t>(
        std::count_if(MCSong.Channels.begin(), MCSong.Channels.end(), [](const MCChannelData& c) { return c.Used != 0; }));
}

std::string LaneChannelName(const MCChannelData& Lane) {
    std::string style(Lane.StyleName.data(), Lane.StyleName.size());
    // The text is cut at the first null before the blanks are trimmed, since blanks may stand in
    // front of it. "Piano" with InstanceN 0 gives "MC Piano", with InstanceN 1 "MC Piano 2".
    const auto end = style.find('\0');
    if (end != std::string::npos) style.resize(end);
    while (!style.empty() && style.back() == ' ') style.pop_back();
    std::string name = "MC " + style;
    if (Lane.InstanceN > 0) name += " " + std::to_string(Lane.InstanceN + 1);
    return name;
}

AddLaneResult AddMCChannel(std::uint8_t Style, const LaneSends& Sends) {
    AddLaneResult result;
    if (Style >= kStyleSetups.size()) return result;
    const StyleSetup& setup = kStyleSetups[Style];

    auto& lanes = MCSong.Channels;
    bool drumsExist = false;
    std::size_t record = lanes.size();
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].Used != 0 && lanes[i].Style == MCStyle_Drums) drumsExist = true;
        if (lanes[i].Used == 0 && record == lanes.size()) record = i;
    }
    // The old size is the index of the first appended record, so record is right after the growth
    // without being set again.
    if (record == lanes.size()) lanes.resize(lanes.size() + kLaneGrowth);
    if (Style == MCStyle_Drums && drumsExist) {
        result.Outcome = AddLaneOutcome::DrumsExist;
        return result;
    }
    // A 52nd lane would share TrackID 0 with the first.
    if (UsedLaneCount() >= kMaxLanes) {
        ui::ShowError(kTooManyLanesMessage);
        result.Outcome = AddLaneOutcome::TooManyLanes;
        return result;
    }

    // A missing AddChannel function is treated like a refusal by the dispatcher.
    const std::int32_t id = Sends.AddChannel ? Sends.AddChannel(setup.ChannelStyle) : Const_NoValue;
    if (id == Const_NoValue) {
        result.Outcome = AddLaneOutcome::ChannelTableFull;
        return result;
    }
    // The step needs the channel's ID, so the channel has to exist by now. If the step fails, only
    // the channel must be undone, because the lane record is still untouched.
    if (!UndoPush(UndoPushKind::ChannelAdded, "add MC channel", id)) {
        if (Sends.DeleteChannel) Sends.DeleteChannel(id);
        result.Outcome = AddLaneOutcome::UndoFailed;
        return result;
    }

    MCChannelData& lane = lanes[record];
    lane.DisplayOrder = kNewLaneOrder;
    lane.StyleName.fill(' ');
    const char* styleName = StyleDisplayNames[Style];
    // Copied without the closing null and cut to the field; the blanks filled in above pad the
    // rest, and LaneChannelName strips them again.
    std::memcpy(lane.StyleName.data(), styleName, std::min(std::strlen(styleName), lane.StyleName.size()));
    // The free instance number and TrackID are looked up while Used is still 0. Set earlier, the
    // flag would make the record's own leftover values count as taken.
    lane.InstanceN = static_cast<std::uint8_t>(GetFreeInstanceNumber(Style));
    lane.ChannelID = id;
    lane.Style = Style;
    lane.TrackID = static_cast<std::int16_t>(GetFreeTrackID());
    lane.Used = kTrue;
    lane.Auto = kTrue;

    // When the ID has no table slot the lane is still added and the patch and pan are still sent,
    // but the channel record's fields and name are left alone.
    const std::int32_t slot = GetChannelIndexEx(id, false);
    ChannelRecord* channel = slot >= 0 ? &ChannelTable[static_cast<std::size_t>(slot)] : nullptr;
    if (channel) {
        channel->IsMCChannel = kTrue;
        if (Style == MCStyle_Drums) channel->OutputIndex = kDrumOutput;
    }
    if (Sends.SetPatch) Sends.SetPatch(id, setup.Patch);
    if (setup.Pan >= 0 && Sends.SetPan) Sends.SetPan(id, setup.Pan);
    if (channel) {
        if (setup.RecordStyle >= 0) channel->Style = static_cast<std::uint8_t>(setup.RecordStyle);
        if (Style == MCStyle_GuitarDist) {
            channel->CustomInt[0] = MelodicPatchRef(kHarmonicsPatch);
            channel->CustomInt[1] = MelodicPatchRef(kMutedPatch);
        }
        const std::string name = LaneChannelName(lane);
        SetChannelName(id, name);
        if (ChannelsListView* list = Views().ChannelsList) list->UpdateChannelsName(id, name);
    }
    // Turns the provisional order into the next place: after lanes 0, 1 and 2 the new one goes
    // from 90 to 3.
    RenumberTrackOrder();

    result.Outcome = AddLaneOutcome::Added;
    result.Record = static_cast<std::int32_t>(record);
    result.ChannelID = id;
    return result;
}

void RenumberTrackOrder() { Renumber(CurrentKeys()); }

bool MoveLaneUp(std::int32_t Index) {
    if (!InUseAt(Index)) return false;
    const std::int32_t a = MCSong.Channels[static_cast<std::size_t>(Index)].DisplayOrder;
    if (a == 0) return false;
    // For order 2 among 0, 1, 2 the shift gives keys 0, 2, 3 and the lane takes 1, so 0, 2, 1
    // swaps the last two.
    return MoveLane(Index, a - 1, a - 1);
}

bool MoveLaneDown(std::int32_t Index) {
    if (!InUseAt(Index)) return false;
    const std::int32_t a = MCSong.Channels[static_cast<std::size_t>(Index)].DisplayOrder;
    // The target is 2 further because the lane must pass its neighbour at a + 1. Order 0 among 0,
    // 1, 2 gives keys 2, 1, 3 and so places 1, 0, 2. For the bottom lane nothing shifts and the
    // places come out as before.
    return MoveLane(Index, a + 2, a + 2);
}

}  // namespace mvr::arranger
