/*
 * Turns clicks and box drags into changes of the selection flags, starts and lengths of the song's
 * events. The first step of a drag settles the selection, derives the pixel limits and shapes from
 * it and keeps them with the mode in the object; further steps of the same box clamp the pointer's
 * offset and report it when it differs from the last. Starts and lengths stay untouched until the
 * end of the drag, which clamps again with the stored limits and converts pixels to beats.
 */
#include "musiccreator/window/EventBoxDrag.h"

#include <algorithm>
#include <cmath>

#include "base/TextRoutines.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/BeatPixels.h"
#include "musiccreator/window/MCCanvasLayout.h"
#include "platform/numeric/Rounding.h"

namespace mvr::arranger {

namespace {

// The event commands compare Selected with -1 exactly, so a flag written as 1 would count as
// selected here but be passed over by deleting.
constexpr std::int16_t kTrue = -1;
constexpr double kNoLeftObstacle = 1000000.0;
// Pixels to the nearest integer, halves upward; bounded, so that the sum of
// two limits fits an int32.
std::int32_t PixelsHalfUp(double Pixels) { return RoundHalfUp(BoundedPixels(Pixels)); }

bool IsUsed(const MCData& d) { return d.Used != 0; }
// FreeSelectedEvents clears Used and leaves Selected as it was, so the selection flag alone does
// not prove a live event.
bool IsSelected(const MCData& d) { return d.Used != 0 && d.Selected != 0; }

// The box of event e at the view's scale: its left, width, lane top and lane height.
std::optional<DragShape> ShapeOf(const MCData& e, const DragView& View) {
    // The range check must precede the lookup, because the track ID indexes TrackTop directly,
    // while Channels is indexed by the lane found for that ID.
    if (View.Layout == nullptr || e.TrackID < 0 || e.TrackID > kMCLastTrackID) return std::nullopt;
    const std::int32_t top = View.Layout->TrackTop[static_cast<std::size_t>(e.TrackID)];
    const std::int32_t lane = FindChannelByTrackID(e.TrackID);
    if (top < 0 || lane < 0) return std::nullopt;
    const auto x = BeatToX(e.StartTime, View.ViewStartBeat, View.PixelsPerBeat);
    const auto w = BeatsToPixels(e.Length, View.PixelsPerBeat);
    if (!x || !w) return std::nullopt;
    DragShape s;
    s.Left = *x;
    s.Width = *w;
    s.Top = top;
    s.Height = View.Layout->GetTrackHeight(MCSong.Channels[static_cast<std::size_t>(lane)].Style);
    return s;
}

}  // namespace

DragLimits ComputeDragLimits(std::int32_t Mode, std::int32_t PixelsPerBeat, std::int32_t ScreenWidth) {
    const double ppb = PixelsPerBeat;
    // Room is counted in beats until the final scaling, so with no neighbour this bound lies
    // PixelsPerBeat screen widths away.
    double rightRoom = ScreenWidth;
    double leftRoom = kNoLeftObstacle;
    const auto& events = MCSong.Events;
    for (std::size_t s = 0; s < events.size(); ++s) {
        const MCData& S = events[s];
        if (!IsSelected(S)) continue;
        const double sStart = S.StartTime;
        const double sEnd = sStart + static_cast<double>(S.Length);
        for (std::size_t o = 0; o < events.size(); ++o) {
            const MCData& O = events[o];
            if (o == s || !IsUsed(O) || O.TrackID != S.TrackID) continue;
            // In a move the selected events travel together and cannot block each other. In a
            // resize they keep their starts, so a selected neighbour still limits the growth.
            if (Mode == 0 && O.Selected != 0) continue;
            const double oStart = O.StartTime;
            const double oEnd = oStart + static_cast<double>(O.Length);
            if (Mode != 0) {
                if (oStart >= sEnd) rightRoom = std::min(rightRoom, oStart - sEnd);
            } else {
                // An event starting inside the selected one gives a negative room, for instance 6
                // - 8 = -2, which is raised to 0 below and so blocks any move to the right.
                if (oStart >= sStart) rightRoom = std::min(rightRoom, oStart - sEnd);
                if (oEnd <= sStart) leftRoom = std::min(leftRoom, sStart - oEnd);
            }
        }
        // For a resize this room is in pixels already, unlike the move's, which is scaled by ppb
        // at the end.
        if (Mode != 0) leftRoom = std::min(leftRoom, static_cast<double>(S.Length) * ppb);
    }
    DragLimits limits;
    if (Mode != 0) {
        // Half a beat of the shortest event must remain: 4 beats at 24 pixels give 96 - 12 = 84,
        // so MinDelta is -84. A quarter beat gives 6 - 12 = -6, so MinDelta is +6 and the drag
        // must lengthen it.
        limits.MinDelta = -ClampToLong(RoundHalfEven(BoundedPixels(leftRoom - 0.5 * ppb)));
    } else {
        // The exact comparison works because the value only changes when a smaller room replaces
        // it. With no neighbour on the left, the earliest selected start is the distance to beat
        // 0.
        if (leftRoom == kNoLeftObstacle) {
            bool any = false;
            for (const MCData& S : events) {
                if (!IsSelected(S)) continue;
                leftRoom = any ? std::min(leftRoom, static_cast<double>(S.StartTime)) : static_cast<double>(S.StartTime);
                any = true;
            }
        }
        limits.MinDelta = -PixelsHalfUp(leftRoom * ppb);
    }
    if (!(rightRoom >= 0.0)) rightRoom = 0.0;
    limits.MaxDelta = PixelsHalfUp(rightRoom * ppb);
    return limits;
}

ClickResult EventBoxDrag::OnCtrlClicked(std::int32_t EventI, std::int32_t Shift) {
    MCData* e = UsedEventAt(EventI);
    ClickResult r;
    if (e == nullptr) return r;
    switch (Shift) {
        case 0:
            // Clearing comes before setting the flag, otherwise the clicked event would lose its
            // own selection.
            Bars_ClearSelection();
            Events_ClearSelection();
            e->Selected = kTrue;
            r = {true, true};
            break;
        case 1:
            r.BarsCleared = SelectTrackEventsInSelectedBars(e->TrackID);
            // Set separately, since the clicked event may lie outside the selected bars.
            e->Selected = kTrue;
            r.Changed = true;
            break;
        case 2:
            Bars_ClearSelection();
            e->Selected = e->Selected != 0 ? 0 : kTrue;
            r = {true, true};
            break;
        default: break;
    }
    return r;
}

bool EventBoxDrag::OnCtrlRightClicked(std::int32_t EventI) {
    MCData* e = UsedEventAt(EventI);
    if (e == nullptr) return false;
    // Recorded before the selection test, so the menu has its event even when the selection stays
    // and the result is false.
    CtrlMenuEventI = EventI;
    if (e->Selected != 0) return false;
    Events_ClearSelection();
    e->Selected = kTrue;
    return true;
}

void EventBoxDrag::OnCtrlMoveStart(std::int32_t BoxI) {
    BoxDrag_Active = false;
    BoxDrag_LastDelta = Const_NoValue;
    BoxDrag_BoxI = BoxI;
}

std::int32_t EventBoxDrag::Clamp(std::int32_t DeltaX) const {
    // The upper bound is applied last and wins if the limits cross: with MinDelta 6 and MaxDelta 0
    // every offset becomes 0.
    std::int32_t d = std::max(DeltaX, BoxDrag_MinDelta);
    return std::min(d, BoxDrag_MaxDelta);
}

EventBoxDrag::Step EventBoxDrag::OnCtrlMoveUpdate(std::int32_t BoxI, std::int32_t EventI, std::int32_t Mode,
                                                  std::int32_t DeltaX, const DragView& View) {
    Step step;
    // A step from a box other than the armed one only arms that box; its offset is dropped and the
    // set-up waits for the next step.
    if (BoxI != BoxDrag_BoxI) {
        BoxDrag_Active = false;
        BoxDrag_LastDelta = Const_NoValue;
        BoxDrag_BoxI = BoxI;
        step.Rearmed = true;
        return step;
    }
    if (!BoxDrag_Active) {
        // This has to happen before the limits and shapes are computed, as both are taken from the
        // selected events.
        if (MCData* e = UsedEventAt(EventI); e != nullptr && e->Selected == 0) {
            Events_ClearSelection();
            e->Selected = kTrue;
            step.SelectionChanged = true;
        }
        BoxDrag_MinDelta = 0;
        BoxDrag_MaxDelta = 0;
        BoxDrag_Active = true;
        // SetUpShapes and Displaced read the stored mode, so it is set before the shapes are made.
        mode_ = Mode;
        const DragLimits limits = ComputeDragLimits(Mode, View.PixelsPerBeat, View.ScreenWidth);
        BoxDrag_MinDelta = limits.MinDelta;
        BoxDrag_MaxDelta = limits.MaxDelta;
        SetUpShapes(View);
        step.SetUp = true;
    }
    const std::int32_t d = Clamp(DeltaX);
    if (d != BoxDrag_LastDelta) {
        BoxDrag_LastDelta = d;
        step.Delta = d;
    }
    return step;
}

void EventBoxDrag::SetUpShapes(const DragView& View) {
    outlines_.clear();
    placeholders_.clear();
    // The 64-bit width keeps -w and 2 * w from overflowing. At a width of 800, outlines with a
    // left edge from -799 to 1599 are kept.
    const std::int64_t w = View.VisibleWidth;
    for (const MCData& e : MCSong.Events) {
        if (!IsSelected(e)) continue;
        std::optional<DragShape> s = ShapeOf(e, View);
        // Only the selected events within one view width either side of the view.
        if (!s || !(-w < s->Left && s->Left < 2 * w)) continue;
        s->Tag = mode_ == 0 ? s->Left : s->Width;
        outlines_.push_back(*s);
    }
    if (!View.Boxes) return;
    for (const DragBoxFact& box : View.Boxes()) {
        if (!box.Visible) continue;
        // A box whose event is no longer in use is skipped, and so is a selected event, which
        // belongs to the outlines.
        const MCData* e = UsedEventAt(FindEventByID(box.EventID));
        if (e == nullptr || e->Selected != 0) continue;
        if (std::optional<DragShape> s = ShapeOf(*e, View)) placeholders_.push_back(*s);
    }
}

// Delta counts from the set-up, not from the previous step, so the caller passes the unchanged
// outline each time and offsets do not add up.
DragShape EventBoxDrag::Displaced(const DragShape& Outline, std::int32_t Delta) const {
    DragShape s = Outline;
    if (mode_ == 0)
        s.Left = Outline.Tag + Delta;
    else
        s.Width = Outline.Tag + Delta;
    return s;
}

bool EventBoxDrag::OnCtrlMoveEnd(std::int32_t Mode, std::int32_t DeltaX, std::int32_t PixelsPerBeat, bool AlignToGrid,
                                 double GridStep) {
    if (!BoxDrag_Active) return false;
    if (!UndoPush(UndoPushKind::MusicCreator, Mode == 0 ? "move events" : "resize events")) {
        if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
        return false;
    }
    // The stored limits are in pixels of the set-up's scale, so PixelsPerBeat must still be that
    // scale. For example, 30 pixels at 24 per beat are 1.25 beats.
    const float f = PixelsPerBeat > 0 ? static_cast<float>(Clamp(DeltaX)) / static_cast<float>(PixelsPerBeat) : 0.0f;
    const bool snap = AlignToGrid && GridStep > 0.0;
    for (MCData& e : MCSong.Events) {
        // An event whose place is no number (a damaged project) stays as it is.
        if (!IsSelected(e) || !std::isfinite(e.StartTime) || !std::isfinite(e.Length)) continue;
        if (Mode != 0) {
            e.Length += f;
            // The resulting length is snapped, not the offset, so an event that was off the grid
            // lands on it even when the offset is 0.
            if (snap) e.Length = static_cast<float>(RoundHalfUp(e.Length / GridStep) * GridStep);
            // The minimum follows the snapping because rounding can reach 0: a length of 0.75 on a
            // grid of 2 rounds to 0 and is raised to 0.5.
            if (e.Length < 0.5f) e.Length = 0.5f;
        } else {
            e.StartTime += f;
            // The limits consider beat 0 only when no selected event has a left neighbour, so this
            // keeps the other starts from going negative.
            if (e.StartTime < 0.0f) e.StartTime = 0.0f;
            // With a grid of 0.5, a start of 5.25 is 10.5 steps, which rounds up to 11 and gives
            // 5.5.
            if (snap) e.StartTime = static_cast<float>(RoundHalfUp(e.StartTime / GridStep) * GridStep);
        }
    }
    FitBarsToSong(true);
    return true;
}

}  // namespace mvr::arranger
