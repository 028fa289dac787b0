// The mouse on the clip views: selection by click (plain, Shift, Ctrl) with the
// song position moved to the clicked point, and dragging the selected clips in
// time (the shift snapped to the grid, never before beat 0) or to other takes.
// While a drag runs only the outlines move; the release records one undo step
// and sends the messages, and the dispatcher reloads the editor.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

// Follows a clip drag from press to release and decides what a click selects. The press arms the
// drag and works out the allowed take shifts; the first move past the threshold fixes the
// direction and lays an outline over each visible selected view. Later moves place the outlines
// from the starting position in their Tag, and the release hands over to CommitTakeMove or
// CommitTimeMove. ClickAllowed keeps the click after a drag from changing the selection, while the
// stored release values tell an ordinary click which button and keys were used.
constexpr std::int32_t kButtonLeft = 1, kButtonRight = 2;
// The click handler compares these for equality, so a combined value such as 3 acts as a plain
// click.
constexpr std::int32_t kShiftShift = 1, kShiftCtrl = 2;
constexpr std::int32_t kCharEscape = 27;
constexpr std::int32_t kDragThreshold = 20;  // pixels in either direction
constexpr std::int32_t kEdgeZone = 10;       // pixels at the viewport's edges
constexpr std::int32_t kHighestTake = 20;

enum AutoScrollZone : std::int32_t { kZoneNone = -1, kZoneLeft = 0, kZoneRight = 1, kZoneBottom = 2, kZoneTop = 3 };

std::int32_t Nearest(double v) { return ClampToLong(RoundHalfEven(v)); }

// An outline's Tag: the starting Left or Top of its view.
double TagValue(const ElementState& e) {
    // std::stod throws on empty or non-numeric text; such a Tag counts as 0.
    try {
        return std::stod(e.Tag);
    } catch (const std::exception&) {
        return 0.0;
    }
}

// A vertical drag's release: every selected clip moves by the shown take shift.
void CommitTakeMove(AudioEditorModel& ed) {
    const std::int32_t slot = ed.ChannelSlot();
    if (!ed.CC || slot < 0) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change event's take number", slot)) return;
    // The changed copies are collected before anything is sent, so the messages cannot disturb the
    // walk over the records, and the pointers sent below refer to a list that no longer grows.
    std::vector<std::pair<std::int32_t, AudioClipData>> changes;
    for (std::size_t i = 0; i < ed.ClipViews.size(); ++i) {
        if (!ed.RecordSelected(static_cast<std::int32_t>(i))) continue;
        std::int32_t index = -1;
        double start = 0.0;
        AudioClipData changed;
        if (!ed.ReadRecordClip(static_cast<std::int32_t>(i), index, start, changed)) continue;
        // The clamp matters for a clip that was not selected at the press: its upper shift is not
        // held to the highest take, so take 20 moved by 1 stays at 20.
        changed.Take = static_cast<std::int16_t>(std::clamp(changed.Take + ed.TakeOffset, 0, kHighestTake));
        changes.emplace_back(ed.ClipViews[i].EventID, changed);
    }
    for (const auto& [id, clip] : changes) EditorSendMsg(Msg_SetEventProperties, ed.ChannelID, id, &clip);
    EditorSendMsg(Msg_EventPropertiesDone, ed.ChannelID);
    // The move may have emptied the highest take, so the playback take is checked again.
    ed.ClampPlaybackTake(true);
}

// A time drag's release at X in the pressed view.
void CommitTimeMove(AudioEditorModel& ed, double X) {
    const std::int32_t slot = ed.ChannelSlot();
    if (!ed.CC || slot < 0) return;
    if (!UndoPush(UndoPushKind::ChannelAndMaps, "Move Events", slot)) return;
    // A scroll of the view during the drag counts.
    const double ppb = ed.PixelsPerBeat;
    // Both points are measured from beat 0. At 20 pixels per beat, a press at 50 with the view at
    // beat 4 and a release at 30 with it at beat 6 give 120 + 30 - (80 + 50) = 20 pixels, one
    // beat.
    const std::int32_t px = Nearest(ed.ViewStartBeat * ppb + X - (ed.PressViewStart * ppb + ed.PressX));
    // Snapping the distance instead of the target keeps a clip's place between grid lines: 2.25
    // moved by 1 becomes 3.25.
    double s = ed.SnapTimePos(px / ppb);
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < ed.ClipViews.size(); ++i) {
        if (!ed.RecordSelected(static_cast<std::int32_t>(i))) continue;
        // The earliest clip limits the whole group: a shift of -3 with clips at 2 and 5 becomes
        // -2, and they land at 0 and 3. The messages wait for the loop's end because the shift is
        // final only then.
        if (s + ed.ClipViews[i].StartTime < 0) s = -ed.ClipViews[i].StartTime;
        ids.push_back(ed.ClipViews[i].EventID);
    }
    for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventStart, ed.ChannelID, id, 0.0, s);
    EditorSendMsg(Msg_EventStartDone, ed.ChannelID);
}

}  // namespace

// ---- Press ---------------------------------------------------------------------------------

void AudioEditorModel::WavView_MouseDown(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X,
                                         double Y) {
    // Clears what an unfinished drag left behind, for any button; the press point and the take
    // range below are set for a plain left press only.
    if (Dragging) HideMoveOutlines();
    MouseArmed = true;
    Dragging = false;
    StopScrollTimer();
    AutoScrollDir = kZoneNone;
    TakeOffset = 0;
    if (Button != kButtonLeft || Shift != 0) return;
    PressX = Nearest(X);
    PressY = Nearest(Y);
    PressViewStart = ViewStartBeat;

    const std::int32_t r = RecordOfView(Index);
    if (r < 0) return;
    const std::int32_t M = MaxTakeInUse();
    if (!RecordSelected(r)) {
        const std::int32_t take = ClipViews[static_cast<std::size_t>(r)].Take;
        // Moving this clip alone, it may go from take 0 to one past the highest in use: with M at
        // 2 and take 1, the shift runs from -1 to 2.
        TakeOffsetMax = M + 1 - take;
        TakeOffsetMin = -take;
        return;
    }
    std::int32_t lo = kHighestTake, hi = 0;
    for (std::size_t i = 0; i < ClipViews.size(); ++i) {
        if (!RecordSelected(static_cast<std::int32_t>(i))) continue;
        lo = std::min<std::int32_t>(lo, ClipViews[i].Take);
        hi = std::max<std::int32_t>(hi, ClipViews[i].Take);
    }
    // The lowest clip may reach one past the highest take, unless that lifts the top clip over the
    // limit. With M 3 and clips on takes 1 to 3 the largest shift is 3; with M 19 and takes 15 to
    // 19 it is only 1.
    TakeOffsetMax = M + 1 + hi - lo > kHighestTake ? kHighestTake - hi : M + 1 - lo;
    TakeOffsetMin = -lo;
}

// ---- Move ----------------------------------------------------------------------------------

void AudioEditorModel::WavView_MouseMove(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X,
                                         double Y) {
    if (Button != kButtonLeft || Shift != 0 || !WavViewExists(Index)) return;
    WavViewLogic& view = WavView(Index);
    bool started = false;
    if (!Dragging) {
        // A drag starts only from a fresh press: the flag falls once dragging begins, so moves
        // after Escape do not start it again.
        if (!MouseArmed) return;
        const std::int32_t dx = Nearest(std::abs(X - PressX));
        const std::int32_t dy = Nearest(std::abs(Y - PressY));
        if (dx <= kDragThreshold && dy <= kDragThreshold) return;
        const std::int32_t r = RecordOfView(Index);
        if (r < 0) return;
        // Fixed for the whole drag; equal distances count as a move in time.
        DragVertical = dy > dx;
        SetMouseMoveReserved(Index);
        // Dragging an unselected clip makes it the only selected one, which fits the take range
        // worked out at the press.
        if (!RecordSelected(r)) {
            UnselectAllClips(-1);
            ClipViews[static_cast<std::size_t>(r)].Selected = -1;
            view.ctrlSelect(true);
        }
        std::int32_t k = 0;
        for (std::int32_t n = 0; n < WavViewCount(); ++n) {
            const WavViewLogic& v = WavView(n);
            if (!v.Visible || !RecordSelected(RecordOfView(n))) continue;
            ElementState& o = Element(AudioElement::MoveEvShape, k);
            o.Left = v.Left;
            o.Top = v.Top;
            o.Width = v.Width;
            o.Height = v.Height;
            // The starting coordinate along the drag's axis; later positions are computed from it,
            // so rounding does not add up from move to move.
            o.Tag = std::to_string(DragVertical ? v.Top : v.Left);
            o.Visible = true;
            BringToFront(AudioElement::MoveEvShape, k);
            ++k;
        }
        LastOutlineI = k - 1;
        Dragging = true;
        // Makes the placing below run on the first move even if the pointer matches the LastMoveX
        // or LastMoveY of an earlier drag.
        started = true;
    }
    MouseArmed = false;

    // The pointer in the viewport: near an edge the scroll timer runs.
    const std::int32_t px = Nearest(view.Left + X);
    const std::int32_t py = Picture4Top + Nearest(view.Top + Y);
    const std::int32_t W = Layout.InnerWidth(), H = Layout.InnerHeight();
    std::int32_t zone = kZoneNone;
    // The sides are tested before top and bottom, so a corner counts as left or right.
    if (px >= W - kEdgeZone) zone = kZoneRight;
    else if (px > kEdgeZone) zone = py >= H - kEdgeZone ? kZoneBottom : py <= kEdgeZone ? kZoneTop : kZoneNone;
    else zone = kZoneLeft;
    if (zone == kZoneNone) {
        StopScrollTimer();
    } else if (zone != AutoScrollDir) {
        StopScrollTimer();
        StartScrollTimer();
    }
    AutoScrollDir = zone;

    const std::int32_t x = Nearest(X), y = Nearest(Y);
    if (DragVertical && (started || y != LastMoveY)) {
        const std::int32_t P = LanePitch();
        // Counts lanes between the view's top and the pointer: with a pitch of 60, a view at 60
        // and Y at 70 give 130 / 60 - 60 / 60 = 1. A shift outside the allowed range is ignored
        // and the last valid one stays.
        const std::int32_t k = Nearest(view.Top + Y) / P - view.Top / P;
        if (k != TakeOffset && k >= TakeOffsetMin && k <= TakeOffsetMax) {
            for (std::int32_t i = 0; i <= LastOutlineI; ++i) {
                ElementState& o = Element(AudioElement::MoveEvShape, i);
                const std::int32_t top = Nearest(TagValue(o) + static_cast<double>(P) * k);
                if (o.Top == top) continue;
                o.Top = top;
                Changed(AudioElement::MoveEvShape, i);
            }
            TakeOffset = k;
        }
    }
    if (!DragVertical && (started || x != LastMoveX)) {
        const double viewStartX = ViewStartBeat * PixelsPerBeat;
        // The outlines follow the pointer without snapping; the grid comes in at the release, in
        // CommitTimeMove.
        std::int32_t d = Nearest(X - PressX);
        for (std::int32_t i = 0; i <= LastOutlineI; ++i) {
            const double tag = TagValue(Element(AudioElement::MoveEvShape, i));
            // Stops the group at beat 0: with the view start at pixel 80 and an outline from 30, a
            // distance of -150 becomes -110. The outlines are placed in a second loop so that all
            // use the final distance.
            if (tag + d + viewStartX < 0) d = Nearest(-(tag + viewStartX));
        }
        for (std::int32_t i = 0; i <= LastOutlineI; ++i) {
            ElementState& o = Element(AudioElement::MoveEvShape, i);
            const std::int32_t left = Nearest(TagValue(o) + d);
            if (o.Left == left) continue;
            o.Left = left;
            Changed(AudioElement::MoveEvShape, i);
        }
    }
    LastMoveX = x;
    LastMoveY = y;
}

// ---- Release -------------------------------------------------------------------------------

void AudioEditorModel::WavView_MouseUp(std::int32_t Index, std::int32_t Button, std::int32_t Shift, double X,
                                       double) {
    StopScrollTimer();
    MouseArmed = false;
    // Kept for the click and double-click handlers, which receive only the view's index.
    ReleaseButton = Button;
    ReleaseShift = Shift;
    ReleaseX = Nearest(X);
    ClickAllowed = true;
    SetMouseMoveReserved(-1);
    if (Dragging) {
        ClickAllowed = false;
        HideMoveOutlines();
        // Cleared before the commit, whose messages reload the editor; the view is looked up again
        // afterwards for the same reason.
        Dragging = false;
        if (DragVertical) CommitTakeMove(*this);
        else CommitTimeMove(*this, X);
    }
    if (WavViewExists(Index)) WavView(Index).MouseMoveReserved = false;
}

// ---- Click ---------------------------------------------------------------------------------

void AudioEditorModel::WavView_Click(std::int32_t Index) {
    if (!ClickAllowed) return;
    if (ReleaseButton == kButtonRight) {
        ClipMenu_RightClick(Index);
        return;
    }
    if (ReleaseButton != kButtonLeft) return;
    const std::int32_t r = RecordOfView(Index);
    if (r < 0) return;
    WavViewLogic& view = WavView(Index);
    ClipViewRecord& rec = ClipViews[static_cast<std::size_t>(r)];
    if (Index != FrontViewI) {
        view.ZOrderFront();
        FrontViewI = Index;
    }
    // Shift only adds the clip and Ctrl toggles it; both return before the song position is moved.
    if (ReleaseShift == kShiftShift) {
        rec.Selected = -1;
        view.ctrlSelect(true);
        return;
    }
    if (ReleaseShift == kShiftCtrl) {
        rec.Selected = rec.Selected != 0 ? 0 : -1;
        if (rec.Selected != 0) view.ctrlSelect(true);
        else view.ctrlUnSelect(true);
        return;
    }
    // The view's Left plus the point inside it gives the pixel in the lane: (40 + 60) / 20 + 8 is
    // beat 13.
    if (!IsBusy()) EditorSendMsg(Msg_SetPlayPos, SnapTimePos((view.Left + ReleaseX) / PixelsPerBeat + ViewStartBeat));
    std::int32_t total = -1;
    GetTotalSelected(total);
    // A total of 0 means one selected clip, so clicking the only selected clip changes nothing.
    if (total == 0 && RecordSelected(r)) return;
    UnselectAllClips(Index);
    rec.Selected = -1;
    view.ctrlSelect(true);
}

// ---- Shared members ------------------------------------------------------------------------

void AudioEditorModel::EventDeleted(std::int32_t EventID) {
    std::int32_t found = -1;
    for (std::size_t i = 0; i < ClipViews.size() && found < 0; ++i)
        if (ClipViews[i].Used != 0 && ClipViews[i].EventID == EventID) found = static_cast<std::int32_t>(i);
    if (found < 0) return;
    for (std::int32_t n = 0; n < WavViewCount(); ++n) {
        if (RecordOfView(n) != found || !WavView(n).Visible) continue;
        WavView(n).SetVisible(false);
        break;
    }
    // The record is marked free and stays in the list, so the numbers of the other records remain
    // valid.
    ClipViews[static_cast<std::size_t>(found)].Used = 0;
}

void AudioEditorModel::SetMouseMoveReserved(std::int32_t Index) {
    for (std::int32_t n = 0; n < WavViewCount(); ++n) WavView(n).MouseMoveReserved = false;
    if (Index != -1 && WavViewExists(Index)) WavView(Index).MouseMoveReserved = true;
}

void AudioEditorModel::HideMoveOutlines() {
    // Bounded by the element count too, as LastOutlineI still holds the value of the last drag.
    for (std::int32_t i = 0; i <= LastOutlineI && i < ElementCount(AudioElement::MoveEvShape); ++i) {
        ElementState& o = Element(AudioElement::MoveEvShape, i);
        if (!o.Visible) continue;
        o.Visible = false;
        Changed(AudioElement::MoveEvShape, i);
    }
}

void AudioEditorModel::Form_KeyPress(std::int32_t KeyAscii) {
    if (KeyAscii != kCharEscape) return;
    StopScrollTimer();
    if (!Dragging) return;
    // With this cleared, the button's later release commits nothing, and the clips stay where they
    // were.
    Dragging = false;
    HideMoveOutlines();
}

}  // namespace mvr
