#pragma once
// The arranger's track panel without its controls: which lane each row shows,
// where the rows and the play cursor's segments lie, the row's name and colours,
// and the vertical scroll range of the panel and the canvas.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

// One shown row: the lane's record index, its top in the panel, its name.
struct TrackRowPlan {
    std::int32_t ChannelI = 0;
    std::int32_t Top = 0;
    std::int32_t Height = 0;  // the lane's height (without the 4-pixel gap)
    std::string Name;
};

struct TrackPanelPlan {
    std::vector<TrackRowPlan> Rows;
    std::int32_t TotalHeight = 0;  // the sum of (lane height + 4)
};

// The used lanes by ascending display order (ties: lower record first), each
// at the sum of (lane height + 4) of the rows above. LaneHeight gives a style's
// lane height; a lane with a style outside 0..4 or a TrackID outside 0..100
// (a damaged project) gets no row.
TrackPanelPlan PlanTrackRows(const std::vector<MCChannelData>& Channels,
                             const std::function<std::int32_t(std::int32_t Style)>& LaneHeight);

// A row's name: the style name without surrounding blanks, then " " and
// InstanceN + 1 when InstanceN is not 0.
std::string TrackRowName(const MCChannelData& Channel);

// The play cursor's segments: one 4 pixels above each row (top = row top - 4),
// and one from the gap under the last row down to CanvasHeight.
struct CursorSegment {
    std::int32_t Top = 0;
    std::int32_t Height = 0;
};
std::vector<CursorSegment> CursorSegments(const TrackPanelPlan& Plan, std::int32_t CanvasHeight);

// The vertical scroll bar: off (and both pictures back at the top) when the
// visible frame holds every row, else on with maximum total - frame height.
struct VerticalScroll {
    bool Enabled = false;
    std::int32_t Max = 0;
};
VerticalScroll PlanVerticalScroll(std::int32_t TotalHeight, std::int32_t FrameHeight);

// Colours of a row (RGB as 0xBBGGRR, as the drawn controls take them).
inline constexpr std::int32_t kMuteOnColour = 0xC0FFC0;   // RGB(192, 255, 192)
inline constexpr std::int32_t kSoloOnColour = 0xC0FFFF;   // RGB(255, 255, 192)
inline constexpr std::int32_t kSwitchOffColour = 0xE0E0E0;
inline constexpr std::int32_t kAutoOnColour = 0x202020;
inline constexpr std::int32_t kAutoOffColour = 0x909090;

// The lane heights at 96 dpi: drums 150, piano 102, the other styles 120.
std::int32_t LaneHeightAt96(std::int32_t Style);

}  // namespace mvr::arranger
