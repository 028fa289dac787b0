#pragma once
// Where the arranger's lanes and part boxes lie on the canvas: the lanes stacked
// by display order (TrackTop per TrackID), the box height of each style, and
// which events a canvas of a given width shows at a given time scale, with the
// box of each. Beat B lies at x = (B - ViewStartBeat) x PixelsPerBeat.
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

namespace mvr {

// The arranger's time scale, as the window's zoom and scroll bar set it.
struct MCTimeScale {
    std::int32_t PixelsPerBeat = 24;
    std::int32_t ViewStartBeat = 0;  // whole beats
};

// One box the canvas shows: the event's index and the box in canvas pixels.
struct MCBoxPlace {
    std::int32_t EventI = 0;
    std::int32_t left = 0;
    std::int32_t Width = 0;
    std::int32_t top = 0;
    std::int32_t Height = 0;
    std::int32_t DataType = 0;  // the lane's style
};

inline constexpr std::int32_t kMCLastTrackID = 100;
inline constexpr std::int32_t kMCLaneGap = 4;

class MCCanvasLayout {
public:
    // Lane tops in pixels by TrackID 0..100; -1 for a TrackID without a lane.
    std::array<std::int16_t, kMCLastTrackID + 1> TrackTop{};
    // The screen's vertical dots per inch over 96; heights are scaled by it.
    double DpiScaleY = 1.0;

    MCCanvasLayout() { TrackTop.fill(-1); }

    // The box and lane height of a style: drums 150, clean guitar, distorted
    // guitar and bass 120, piano and any other code 102, scaled and taken to
    // the nearest pixel.
    std::int32_t GetTrackHeight(std::int32_t Style) const;
    // Stacks the used lanes from y = 0 by ascending display order (index order
    // on a tie), each followed by a 4-pixel gap. A lane whose style lies
    // outside 0..4 or whose TrackID lies outside 0..100 gets no place. Answers
    // the y below the last lane.
    std::int32_t View_UpdateTrackLayout();
    // The index of the lane placed for TrackID, -1 when there is none.
    std::int32_t PlacedLane(std::int32_t TrackID) const;
    // The boxes of every used event of a placed lane whose box overlaps a
    // canvas CanvasWidth pixels wide (its left edge before the right edge and
    // its right edge at 0 or more, so an event wider than the canvas is shown
    // too), in event-array order; left and width to the nearest pixel.
    void VisibleBoxes(const MCTimeScale& Scale, std::int32_t CanvasWidth, std::vector<MCBoxPlace>& Out) const;

private:
    // Lane index per TrackID from the last layout, -1 none.
    std::array<std::int16_t, kMCLastTrackID + 1> laneOf_ = MakeNone();
    static std::array<std::int16_t, kMCLastTrackID + 1> MakeNone() {
        std::array<std::int16_t, kMCLastTrackID + 1> a{};
        a.fill(-1);
        return a;
    }
};

}  // namespace mvr
