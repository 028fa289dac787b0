// One clip view's state and drawing decisions.

#include "audio/editor/WavViewLogic.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

// Keeps one clip view's place, colours, fades and play cursor, and computes what each column
// shows. InitData sets the song position, zoom and overview that the fade and column calculations
// read, so it has to come before SetFadeInTime and SetFadeOutTime, whose stored columns it does
// not recompute. Selecting or unselecting changes the colours and redraws through UpdateView,
// which drops the drawn cursor; LastCursorX survives so that the cursor can be put back.
void WavViewLogic::Move(std::int32_t NewLeft, std::int32_t NewTop, std::int32_t NewWidth, std::int32_t NewHeight) {
    Left = NewLeft;
    Top = NewTop;
    Width = std::max(NewWidth, 0);
    Height = std::max(NewHeight, 0);
    Placed();
}

void WavViewLogic::SetVisible(bool Show) {
    Visible = Show;
    Placed();
}

void WavViewLogic::InitData(const std::string& SnapshotFile, double NewBeatPos, std::int32_t NewPosX,
                            double NewCurZoom, std::int32_t NewContainerWidth, std::int32_t NewCurBeatPos,
                            std::int32_t NewLengthMS) {
    // The remembered column belongs to the old placement; kept, it would be drawn again by the
    // next selection change.
    LastCursorX = kNoCursorX;
    BeatPos = NewBeatPos;
    PosX = NewPosX;
    CurZoom = std::max<std::int32_t>(ClampToLong(RoundHalfEven(NewCurZoom)), 1);
    ContainerWidth = NewContainerWidth;
    CurBeatPos = NewCurBeatPos;
    wLengthMS = NewLengthMS;
    // Every redraw places the view anew; the overview is read again only when
    // its file is another one or has changed since (a recording's overview is
    // written when its take ends).
    std::error_code ec;
    const std::filesystem::path path = fs::ToPath(SnapshotFile);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const std::filesystem::file_time_type time = ec ? std::filesystem::file_time_type{}
                                                    : std::filesystem::last_write_time(path, ec);
    // Either file query may have failed. Forgetting the path as well makes the next call that
    // finds the file read it again.
    if (ec) {
        Snapshot = ClipOverview{};
        readFile_.clear();
        return;
    }
    if (SnapshotFile == readFile_ && size == readSize_ && time == readTime_) return;
    Snapshot = ReadClipOverview(SnapshotFile);
    // Stored even when the overview was refused, so a bad file is not read again on each redraw.
    // Size and time were taken before the read, so a later write shows up as a difference.
    readFile_ = SnapshotFile;
    readSize_ = size;
    readTime_ = time;
}

std::int32_t WavViewLogic::FadeX(std::int32_t TimeMS) const {
    const double startMs = TimePos_To_TimeMS(BeatPos);
    const double sum = RoundHalfEven(static_cast<double>(TimeMS) + startMs);
    const std::int32_t ms = ClampToLong(sum);
    // The song position in pixels less the view's own left edge. At 500 ms per beat and zoom 20, a
    // clip at beat 4 with CurBeatPos 0 and PosX 80 puts a fade time of 1000 ms at beat 6, so 120 -
    // 80 = column 40.
    const double x = CurZoom * TimeMS_To_TimePos(ms) - (static_cast<double>(CurZoom) * CurBeatPos + PosX);
    return ClampToLong(std::floor(x));
}

void WavViewLogic::SetFadeInTime(std::int32_t EndMS) {
    FadeInEndMS = EndMS;
    FadeInEndX = FadeX(EndMS);
}

void WavViewLogic::SetFadeOutTime(std::int32_t StartMS) {
    FadeOutStartMS = StartMS;
    FadeOutStartX = FadeX(StartMS);
}

ColumnRange WavViewLogic::DrawnColumns() const { return VisibleColumns(PosX, ContainerWidth, Width); }

std::uint32_t WavViewLogic::LaneColour(std::int32_t Lane) const {
    return Lane == 1 ? clipcolours::kWaveRight : clipcolours::kWaveLeft;
}

std::int32_t WavViewLogic::CentreY(std::int32_t Lane) const {
    if (!Stereo()) return Height / 2;
    // Integer quarters: a stereo view 90 high has its centres at 22 and 66.
    const std::int32_t y0 = Height / 4;
    return Lane == 0 ? y0 : 3 * y0;
}

bool WavViewLogic::ColumnLine(std::int32_t X, std::int32_t Lane, std::int32_t& Y1, std::int32_t& Y2) const {
    if (!Snapshot.Loaded) return false;
    ClipColumnMap map{BeatPos, CurZoom, Snapshot.SnpMsPerBlock};
    const std::int32_t block = map.BlockOfColumn(X);
    std::uint8_t neg = 0, pos = 0;
    if (!Snapshot.Levels(block, Lane, neg, pos)) return false;
    const std::int32_t centre = CentreY(Lane);
    const std::int32_t half = Stereo() ? Height / 4 : Height / 2;
    const double gain = Snapshot.DisplayGain();
    // Y grows downwards, so the negative level ends below the centre and the positive one above. A
    // mono view 90 high with gain 5.2 and both levels 10 runs from 54 to 36.
    Y1 = centre + LevelPixels(neg, gain, half);
    Y2 = centre - LevelPixels(pos, gain, half);
    return true;
}

void WavViewLogic::UpdateView() {
    CursorX = kNoCursorX;
    if (Snapshot.Loaded) ++Redraws;
    DrawSurface();
}

void WavViewLogic::ctrlSelect(bool Redraw_PlayCursor) {
    // Already in these colours, so there is no redraw and the cursor on the surface stays as it
    // is.
    if (ViewBackColor == clipcolours::kSelectedBack && FadeInColor == clipcolours::kSelectedFadeIn &&
        FadeOutColor == clipcolours::kSelectedFadeOut)
        return;
    ViewBackColor = clipcolours::kSelectedBack;
    FadeInColor = clipcolours::kSelectedFadeIn;
    FadeOutColor = clipcolours::kSelectedFadeOut;
    UpdateView();
    if (Redraw_PlayCursor) SetPlayCursor(LastCursorX);
}

void WavViewLogic::ctrlUnSelect(bool Redraw_PlayCursor) {
    if (ViewBackColor == clipcolours::kPlainBack && FadeInColor == clipcolours::kPlainFade &&
        FadeOutColor == clipcolours::kPlainFade)
        return;
    ViewBackColor = clipcolours::kPlainBack;
    FadeInColor = clipcolours::kPlainFade;
    FadeOutColor = clipcolours::kPlainFade;
    UpdateView();
    if (Redraw_PlayCursor) SetPlayCursor(LastCursorX);
}

void WavViewLogic::SetPlayCursor(std::int32_t newX) {
    const std::int32_t old = CursorX;
    if (newX == Const_NoValue || newX == kNoCursorX) {
        CursorX = LastCursorX = kNoCursorX;
    } else {
        // Worked out before the cursor moves, from the drawing rules and not from the screen.
        CursorUnderColor = PixelUnder(newX);
        CursorX = LastCursorX = newX;
    }
    // After UpdateView the old column is already kNoCursorX, so CursorMoved is told of no earlier
    // line.
    if (old != kNoCursorX || CursorX != kNoCursorX) CursorMoved(old, CursorX);
}

ColumnRange WavViewLogic::CopiedColumns() const {
    const ColumnRange drawn = DrawnColumns();
    return {drawn.StartX + 1, drawn.EndX - 1};
}

std::uint32_t WavViewLogic::PixelUnder(std::int32_t X) const {
    // Outside the copied part of the surface the control shows its own background.
    const ColumnRange copied = CopiedColumns();
    // The colour is that of row 1, which needs a height of 3 or more to lie between the first and
    // last rows.
    if (!Snapshot.Loaded || X < copied.StartX || X > copied.EndX || Height < 3) return clipcolours::kDesignBack;
    // The fade-out area is filled after the fade-in area, each up to its right end.
    std::uint32_t colour = ViewBackColor;
    // Tested first because the fade-out fill covers the fade-in: with a fade-in end of 60 and a
    // fade-out start of 50, column 55 takes FadeOutColor.
    if (ShadesFadeOut() && X >= FadeOutStartX)
        colour = FadeOutColor;
    else if (ShadesFadeIn() && X >= 1 && X < FadeInEndX)
        colour = FadeInColor;
    // Then the centre lines and the column's lines, in the order they are drawn
    // (a line covers its first point and stops before its last).
    const std::int32_t lanes = Stereo() ? 2 : 1;
    // Row 1 is a centre line only in very low views: mono at height 3, stereo at heights 4 to 7.
    for (std::int32_t lane = 0; lane < lanes; ++lane)
        if (CentreY(lane) == 1) colour = LaneColour(lane);
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        std::int32_t y1 = 0, y2 = 0;
        // True when the line crosses row 1. In a mono view 90 high the positive level must reach
        // at least 45 pixels above the centre at 45.
        if (ColumnLine(X, lane, y1, y2) && y2 < 1 && y1 >= 1) colour = LaneColour(lane);
    }
    return colour;
}

}  // namespace mvr
