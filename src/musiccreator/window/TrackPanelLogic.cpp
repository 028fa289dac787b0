/*
 * Turns lane records into panel geometry: PlanTrackRows stacks the lanes and sums their heights,
 * and its tops and total then feed the cursor segments and the scroll range. Each row is followed
 * by a 4-pixel gap, and CursorSegments relies on that same 4.
 */
#include "musiccreator/window/TrackPanelLogic.h"

#include "musiccreator/engine/MCArranger.h"

namespace mvr::arranger {

std::int32_t LaneHeightAt96(std::int32_t Style) {
    switch (Style) {
    case 0: return 150;
    case 4: return 102;
    default: return 120;
    }
}

std::string TrackRowName(const MCChannelData& Channel) {
    std::string name(Channel.StyleName.begin(), Channel.StyleName.end());
    const auto end = name.find('\0');
    // Cuts at the first zero character, so that whatever follows it in the record stays out of the
    // name.
    if (end != std::string::npos) name.resize(end);
    const auto first = name.find_first_not_of(' ');
    // An all-blank name is caught first, since substr would throw on npos.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    // InstanceN counts from 0, so 1 shows as "2".
    if (Channel.InstanceN != 0) name += " " + std::to_string(Channel.InstanceN + 1);
    return name;
}

TrackPanelPlan PlanTrackRows(const std::vector<MCChannelData>& Channels,
                             const std::function<std::int32_t(std::int32_t Style)>& LaneHeight) {
    TrackPanelPlan plan;
    for (const std::size_t i : LanesInDrawOrder(Channels)) {
        const MCChannelData& c = Channels[i];
        TrackRowPlan row;
        row.ChannelI = static_cast<std::int32_t>(i);
        row.Top = plan.TotalHeight;
        row.Height = LaneHeight(c.Style);
        row.Name = TrackRowName(c);
        // Heights 150 and 120 give tops 0 and 154 and a total of 278.
        plan.TotalHeight += row.Height + 4;
        plan.Rows.push_back(std::move(row));
    }
    return plan;
}

std::vector<CursorSegment> CursorSegments(const TrackPanelPlan& Plan, std::int32_t CanvasHeight) {
    std::vector<CursorSegment> segments;
    for (const TrackRowPlan& row : Plan.Rows) segments.push_back({row.Top - 4, 4});
    // A total of 278 starts the last segment at 274, the bottom of the last row; a canvas of 400
    // makes it 126 high.
    const std::int32_t top = Plan.TotalHeight - 4;
    segments.push_back({top, CanvasHeight - top});
    return segments;
}

VerticalScroll PlanVerticalScroll(std::int32_t TotalHeight, std::int32_t FrameHeight) {
    if (FrameHeight >= TotalHeight) return {};
    return {true, TotalHeight - FrameHeight};
}

}  // namespace mvr::arranger
