/*
 * Computes where lanes and part boxes lie on the canvas. View_UpdateTrackLayout stacks the lanes
 * and remembers each lane's top and record index by TrackID; PlacedLane and VisibleBoxes read that
 * result. It must therefore run again after lanes change, before boxes are asked for.
 */
#include "musiccreator/window/MCCanvasLayout.h"

#include <algorithm>
#include <cmath>

#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/BeatPixels.h"

namespace mvr {

namespace {
// In the default rounding mode a half goes to the even number: 102 at scale 1.75 is 178.5 and
// becomes 178.
std::int32_t Nearest(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
}  // namespace

std::int32_t MCCanvasLayout::GetTrackHeight(std::int32_t Style) const {
    std::int32_t h = 102;
    if (Style == MCStyle_Drums)
        h = 150;
    else if (Style >= MCStyle_GuitarClean && Style <= MCStyle_Bass)
        h = 120;
    return Nearest(h * DpiScaleY);
}

std::int32_t MCCanvasLayout::View_UpdateTrackLayout() {
    // Cleared first, so a TrackID whose lane is gone does not keep its old place.
    TrackTop.fill(-1);
    laneOf_.fill(-1);
    const auto& lanes = MCSong.Channels;
    const std::vector<std::size_t> order = arranger::LanesInDrawOrder(lanes);
    for (const std::size_t i : order) laneOf_[static_cast<std::size_t>(lanes[i].TrackID)] = static_cast<std::int16_t>(i);
    std::int32_t y = 0;
    for (const std::size_t i : order) {
        TrackTop[static_cast<std::size_t>(lanes[i].TrackID)] = static_cast<std::int16_t>(y);
        // At scale 1, drums followed by bass get tops 0 and 154, and the answer is 154 + 120 + 4 =
        // 278.
        y += GetTrackHeight(lanes[i].Style) + kMCLaneGap;
    }
    return y;
}

std::int32_t MCCanvasLayout::PlacedLane(std::int32_t TrackID) const {
    if (TrackID < 0 || TrackID > kMCLastTrackID) return -1;
    return laneOf_[static_cast<std::size_t>(TrackID)];
}

void MCCanvasLayout::VisibleBoxes(const MCTimeScale& Scale, std::int32_t CanvasWidth, std::vector<MCBoxPlace>& Out) const {
    // Emptied before the scale is checked, so a bad scale leaves no boxes from an earlier call.
    Out.clear();
    if (Scale.PixelsPerBeat <= 0) return;
    const double ppb = Scale.PixelsPerBeat;
    const double start = Scale.ViewStartBeat;
    const auto& events = MCSong.Events;
    // Whole pixels of margin around the canvas: an event clear of them is
    // skipped before the rounding that decides the edge cases.
    const double firstBeat = start - 2.0 / ppb;
    const double lastBeat = start + (CanvasWidth + 2.0) / ppb;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MCData& e = events[i];
        if (e.Used == 0 || e.StartTime > lastBeat || static_cast<double>(e.StartTime) + e.Length < firstBeat) continue;
        // A start or length without pixels (damaged project) gets no box.
        const std::optional<std::int32_t> left = arranger::BeatToX(e.StartTime, Scale.ViewStartBeat, Scale.PixelsPerBeat);
        const std::optional<std::int32_t> width = arranger::BeatsToPixels(e.Length, Scale.PixelsPerBeat);
        if (!left || !width) continue;
        // At 24 pixels per beat, view start 0 and width 480, an event at beat 20 passes the margin
        // test above but has left = 480 and is dropped here.
        if (*left >= CanvasWidth) continue;
        // Both are within the pixel limit, so their sum is a finite number.
        if (std::nearbyint(static_cast<double>(e.Length) * ppb + *left) < 0) continue;
        const std::int32_t lane = PlacedLane(e.TrackID);
        if (lane < 0) continue;
        // Uses the index remembered by the last layout, which must still name a record in the
        // array.
        const MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(lane)];
        Out.push_back({static_cast<std::int32_t>(i), *left, *width, TrackTop[static_cast<std::size_t>(e.TrackID)],
                       GetTrackHeight(c.Style), c.Style});
    }
}

}  // namespace mvr
