// The curve editor's mouse gestures, popup menus and edit commands, with the
// messages and undo captions of each kind of curve.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editors/EditorServices.h"
#include "editors/automation/PanVolEditorModel.h"
#include "model/ClipboardClass.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

// Halves go to the even neighbour (2.5 gives 2), and values beyond 32 bits saturate.
std::int32_t Round(double v) { return ClampToLong(RoundHalfEven(v)); }

}  // namespace

// The tables are filled by position, so their order must match the fields of CurveMessages. Audio
// pan and volume share one table because SendToCurve adds the channel ID and WMode, which tell the
// two curves apart.
const CurveMessages& MessagesOf(CurveTarget Target) {
    static const CurveMessages pan{Msg_MovePanPointTime, Msg_MovePanPointValue, Msg_PanPointsMoved,
                                   Msg_PanPointsChanged, Msg_AddPanPoint,       Msg_PanPointsAdded,
                                   Msg_PanPointsAdded,   Msg_DeletePanPoint,    Msg_PanPointsDeleted};
    static const CurveMessages vol{Msg_MoveVolumePointTime, Msg_MoveVolumePointValue, Msg_VolumePointsMoved,
                                   Msg_VolumePointsChanged, Msg_AddVolumePoint,       Msg_VolumePointsAdded,
                                   Msg_VolumePointsAdded,   Msg_DeleteVolumePoint,    Msg_VolumePointsDeleted};
    static const CurveMessages audio{Msg_MoveChannelMapPointTime, Msg_MoveChannelMapPointValue,
                                     Msg_ChannelMapPointsMoved,   Msg_ChannelMapPointsChanged,
                                     Msg_AddChannelMapPoint,      Msg_ChannelMapPointsChanged,
                                     Msg_ChannelMapPointsAdded,   Msg_DeleteChannelMapPoint,
                                     Msg_ChannelMapPointsDeleted};
    switch (Target) {
        case CurveTarget::OutputPan: return pan;
        case CurveTarget::OutputVolume: return vol;
        default: return audio;
    }
}

// Output and audio curves differ in wording and case: a cut reads "Cut Vol points" for an output
// and "cut vol points" for an audio channel. The audio words carry their own blanks.
std::string UndoCaptionOf(CurveTarget Target, CurveEdit Edit) {
    if (Target == CurveTarget::OutputPan || Target == CurveTarget::OutputVolume) {
        const std::string word = Target == CurveTarget::OutputPan ? "Pan" : "Vol";
        switch (Edit) {
            case CurveEdit::Add: return "Add " + word + " point";
            case CurveEdit::Paste: return "Paste " + word + " points";
            case CurveEdit::Cut: return "Cut " + word + " points";
            case CurveEdit::Delete: return "Delete " + word + " points";
            case CurveEdit::Move: return "Move " + word + " points";
        }
    }
    const std::string word = Target == CurveTarget::AudioPan ? " pan " : " vol ";
    switch (Edit) {
        case CurveEdit::Add: return "add" + word + "point";
        case CurveEdit::Paste: return "paste" + word + "points";
        case CurveEdit::Cut: return "cut" + word + "points";
        case CurveEdit::Delete: return "Delete" + word + "points";
        case CurveEdit::Move: return "move" + word + "points";
    }
    return {};
}

// PointMenuClick goes by position in this list, the separator included, so Delete is 3. Moving an
// entry means changing the cases there.
const std::vector<std::string>& PanVolEditorModel::PointMenuCaptions() {
    static const std::vector<std::string> c{"Cut", "Copy", "-", "Delete"};
    return c;
}

// AreaMenuClick counts the separator too: Add Point is 0 and Paste is 2.
const std::vector<std::string>& PanVolEditorModel::AreaMenuCaptions() {
    static const std::vector<std::string> c{"Add Point", "-", "Paste..."};
    return c;
}

CurveTarget PanVolEditorModel::Target() const {
    if (PCMAudio_Mode) return WMode == 1 ? CurveTarget::AudioPan : CurveTarget::AudioVolume;
    return WMode == 1 ? CurveTarget::OutputPan : CurveTarget::OutputVolume;
}

namespace {

// A message naming the editor's curve: the output, or the audio channel's ID and curve.
template <class... A>
void SendToCurve(const PanVolEditorModel& m, std::int32_t Code, A... Args) {
    if (m.PCMAudio_Mode) EditorSendMsg(Code, m.Aud_ChannelID, m.WMode, Args...);
    else EditorSendMsg(Code, m.OutChannelI, Args...);
}

}  // namespace

// Called before an edit's first message. On false the callers drop the edit, so no curve changes
// without an undo step.
bool PanVolEditorModel::RecordUndo(CurveEdit Edit) {
    const std::string caption = UndoCaptionOf(Target(), Edit);
    switch (Target()) {
        case CurveTarget::OutputPan: return UndoPush(UndoPushKind::PanMap, caption, OutChannelI).Recorded;
        case CurveTarget::OutputVolume: return UndoPush(UndoPushKind::VolumeMap, caption, OutChannelI).Recorded;
        default: return UndoPush(UndoPushKind::AudioCurve, caption, Aud_ChannelID, WMode).Recorded;
    }
}

void PanVolEditorModel::SetScrollTimer(bool On) {
    // Asking for the state it already has must not restart the running period, so the elapsed time
    // is cleared on a real change only.
    if (ScrollTimerOn == On) return;
    ScrollTimerOn = On;
    timerElapsed_ = 0;
    ScrollTimerChanged();
}

void PanVolEditorModel::AdvanceClock(std::int32_t Ms) {
    if (!ScrollTimerOn) return;
    timerElapsed_ += Ms;
    // One advance can hold several ticks: two and a half periods tick twice and carry half a
    // period over. The timer state is tested again each round, so ticking ends as soon as it is
    // switched off.
    while (ScrollTimerOn && timerElapsed_ >= kScrollTimerMs) {
        timerElapsed_ -= kScrollTimerMs;
        ScrollTimer_Timer();
    }
}

// --- Hit tests and selection ---------------------------------------------------------------------

std::int32_t PanVolEditorModel::HitTestPoint(std::int32_t X, std::int32_t Y) const {
    // A handle covers its 9 x 9 pixels, its edge pixels included.
    for (std::size_t j = 0; j < handleXY_.size(); ++j) {
        // A handle centred on x 100 covers 96 to 104. Where handles overlap, the first in the list
        // wins. The result is an index into the handles, which Click translates to a point through
        // HandlePoints.
        const std::int32_t left = handleXY_[j].first - kHandleSize / 2, top = handleXY_[j].second - kHandleSize / 2;
        if (X >= left && X <= left + kHandleSize - 1 && Y >= top && Y <= top + kHandleSize - 1)
            return static_cast<std::int32_t>(j);
    }
    return -1;
}

void PanVolEditorModel::ClearPointSelection() {
    for (MapViewPoint& p : MapViewPoints) p.Selected = false;
    Compose();
}

// The rectangle is in unscrolled curve pixels with X1 <= X2 and Y1 <= Y2, edges included. Mode 0
// replaces the selection, 1 adds to it and 2 flips the points inside.
void PanVolEditorModel::SelectPointsInRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                                           std::int32_t Mode) {
    if (Mode == 0)
        for (MapViewPoint& p : MapViewPoints) p.Selected = false;
    for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
        MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (!p.Used) continue;
        // CurZoom is time per pixel and the value axis runs downwards: at CurZoom 2 a point at
        // time 300 with value 100 lies at x 150, y 27.
        const std::int32_t px = Round(ResolveEndTime(p.TimePos) / CurZoom), py = 127 - p.Value;
        if (X1 <= px && px <= X2 && Y1 <= py && py <= Y2) p.Selected = Mode == 2 ? !p.Selected : true;
    }
    Compose();
}

// --- Mouse ---------------------------------------------------------------------------------------

void PanVolEditorModel::MouseDown(std::int32_t Button, std::int32_t, double X, double Y) {
    DownX = Round(X);
    DownY = Round(Y);
    DownScrollX = ScrollX;
    // Cleared for every button, so a right press starts no gesture and its release ends as a plain
    // click.
    Dragging = DragPossible = RectSelecting = RectShown = DragCancelled = false;
    SetScrollTimer(false);
    if (Button != 1) return;
    // A press beside all handles may become a rubber band, which is shown from the first move on.
    // Without a move it stays a click.
    if (HitTestPoint(DownX, DownY) < 0) {
        RectSelecting = true;
        return;
    }
    TimeMovable = true;
    std::int32_t vmax = 0, vmin = 127, count = 0;
    for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
        const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (!p.Used || !p.Selected) continue;
        // A single point that is not moveable locks the time of the whole selection; the drag then
        // changes values only.
        if (!PanVol_Class::PointIs_Moveable(p.ID)) TimeMovable = false;
        vmax = std::max(vmax, p.Value);
        vmin = std::min(vmin, p.Value);
        ++count;
    }
    if (TimeMovable && count > 0) {
        double gapPrev = 1e300, gapNext = 1e300;
        for (std::int32_t j = 0; j <= LastPointIndex; ++j) {
            const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(j)];
            if (!p.Used || !p.Selected) continue;
            std::int32_t k = j - 1;
            while (k > 0 && (!MapViewPoints[static_cast<std::size_t>(k)].Used || MapViewPoints[static_cast<std::size_t>(k)].Selected)) --k;
            // Both walks pass over unused and selected points: selected ones travel along, so they
            // set no limit for each other.
            std::int32_t l = j + 1;
            while (l < LastPointIndex &&
                   (!MapViewPoints[static_cast<std::size_t>(l)].Used || MapViewPoints[static_cast<std::size_t>(l)].Selected))
                ++l;
            const double t = ResolveEndTime(p.TimePos);
            if (k >= 0) gapPrev = std::min(gapPrev, t - ResolveEndTime(MapViewPoints[static_cast<std::size_t>(k)].TimePos));
            if (l <= LastPointIndex)
                gapNext = std::min(gapNext, ResolveEndTime(MapViewPoints[static_cast<std::size_t>(l)].TimePos) - t);
        }
        // Keeps the moved points at least 0.01 away from their unselected neighbours, so the time
        // order holds. A point at 250 between neighbours at 100 and 400 may move by -149.99 to
        // 149.99.
        MinTimeDelta = 0.01 - gapPrev;
        MaxTimeDelta = gapNext - 0.01;
    }
    // Deltas are in screen direction, where down is positive and lowers the value. With selected
    // values from 20 to 100 the range is -27 to 20, which keeps the highest at 127 or less and the
    // lowest at 0 or more.
    MinValueDelta = vmax - 127;
    MaxValueDelta = vmin;
    // The drag moves the selected points, whichever handle was pressed. With none selected the
    // press can only become a click.
    DragPossible = count > 0;
}

void PanVolEditorModel::DragDeltas(double X, double Y, std::int32_t& Dy, double& Dt) const {
    double dy = Round(Y - DownY);
    dy = std::max(dy, MinValueDelta);
    dy = std::min(dy, MaxValueDelta);
    Dy = static_cast<std::int32_t>(dy);
    Dt = 0.0;
    if (TimeMovable) {
        // Scrolling since the press counts as movement: pressed at x 200 with scroll 0 and now at
        // x 210 with scroll 50 makes 60 pixels. MinTimeDelta is applied last, so it wins should
        // the limits cross.
        Dt = (X + ScrollX - (DownScrollX + DownX)) * CurZoom;
        Dt = std::min(Dt, MaxTimeDelta);
        Dt = std::max(Dt, MinTimeDelta);
    }
}

void PanVolEditorModel::MouseMove(std::int32_t Button, std::int32_t, double X, double Y) {
    MoveX = Round(X);
    MoveY = Round(Y);
    UpdateCursorReadout(MoveX, MoveY);
    // Button is a bit mask here, and bit 1 is the left button.
    if ((Button & 1) == 0) return;
    if (DragPossible) {
        // More than 5 pixels on either axis are needed, so a slightly shaky click does not move
        // points.
        if (!Dragging && (std::abs(Y - DownY) > 5 || std::abs(X - DownX) > 5)) {
            SetScrollTimer(true);
            Dragging = true;
            // Taken before the first change. MouseUp reads the original values from it and
            // restores the points from it when no undo step can be made.
            DragBackup.assign(MapViewPoints.begin(), MapViewPoints.begin() + (LastPointIndex + 1));
        }
        if (Dragging) {
            std::int32_t dy = 0;
            double dt = 0;
            DragDeltas(X, Y, dy, dt);
            for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
                MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
                // Each move starts again from the backup, because the deltas are measured from the
                // press and would otherwise add up. The limits found in MouseDown also hold for
                // those original positions only.
                p = DragBackup[static_cast<std::size_t>(i)];
                if (!p.Used || !p.Selected) continue;
                p.Value -= dy;
                p.TimePos += dt;
            }
            UpdateView();
        }
    } else if (RectSelecting) {
        if (!RectShown) {
            SetScrollTimer(true);
            RectShown = true;
        }
        // The press point is shifted by the scrolling since then, so the band stays fixed to the
        // curve: pressed at x 100 with scroll 0, its edge is drawn at 50 once ScrollX is 50.
        const std::int32_t ax = DownScrollX + DownX - ScrollX, ay = DownY, bx = MoveX, by = MoveY;
        BandX1 = std::min(ax, bx);
        BandX2 = std::max(ax, bx);
        BandY1 = std::min(ay, by);
        BandY2 = std::max(ay, by);
        RubberBandVisible = true;
        Compose();
    }
}

// Ends the gesture in one of four ways: cancelled, drag, rubber band or click. Only the last sets
// ClickValid, which Click needs in order to act. The release position is kept for Click and for
// the area menu's commands.
void PanVolEditorModel::MouseUp(std::int32_t Button, std::int32_t Shift, double X, double Y) {
    UpX = Round(X);
    UpY = Round(Y);
    UpButton = Button;
    UpShift = Shift;
    DragPossible = false;
    if (DragCancelled) {
        DragCancelled = false;
        ClickValid = false;
    } else if (Dragging) {
        ClickValid = false;
        Dragging = false;
        SetScrollTimer(false);
        std::int32_t dy = 0;
        double dt = 0;
        DragDeltas(X, Y, dy, dt);
        if (!RecordUndo(CurveEdit::Move)) {
            // No undo step, no edit: the points go back.
            for (std::int32_t i = 0; i <= LastPointIndex; ++i)
                MapViewPoints[static_cast<std::size_t>(i)] = DragBackup[static_cast<std::size_t>(i)];
            UpdateView();
        } else {
            const CurveMessages& msg = MessagesOf(Target());
            for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
                const MapViewPoint& p = DragBackup[static_cast<std::size_t>(i)];
                if (!p.Used || !p.Selected) continue;
                if (dy != 0) {
                    // The message carries a difference, not the new value; dragging upwards gives
                    // a negative dy and so a positive change.
                    SendToCurve(*this, msg.MoveValue, p.ID, -dy);
                    // The fixed point at time 0 is the value the curve starts with, so the
                    // channel's own pan or volume is told as well: value 64 dragged down by 10
                    // sends 54.
                    if (!PanVol_Class::PointIs_Moveable(p.ID) && p.TimePos == 0.0) {
                        const std::int32_t s = p.Value - dy;
                        switch (Target()) {
                            case CurveTarget::OutputPan: EditorSendMsg(Msg_ChannelPanFromMap, true, OutChannelI, s); break;
                            case CurveTarget::AudioPan: EditorSendMsg(Msg_ChannelPanFromMap, Aud_ChannelID, false, s); break;
                            case CurveTarget::AudioVolume: EditorSendMsg(Msg_ChannelVolumeFromMap, Aud_ChannelID, s); break;
                            case CurveTarget::OutputVolume:
                                EditorSendMsg(Msg_ChannelVolumeFromMap, true, OutChannelI, s);
                                break;
                        }
                    }
                }
                if (dt != 0.0) SendToCurve(*this, msg.MoveTime, p.ID, dt);
            }
            // The closing messages go out once, after the last point, and only for the kind of
            // change that took place.
            if (dt != 0.0) SendToCurve(*this, msg.AfterMove);
            if (dy != 0) SendToCurve(*this, msg.AfterChange);
        }
    } else if (RectShown) {
        ClickValid = false;
        RubberBandVisible = false;
        RectShown = false;
        // Both corners are taken to unscrolled curve pixels, so points that scrolled out of view
        // during the gesture are still caught. They are then ordered, as SelectPointsInRect
        // expects.
        std::int32_t x1 = DownX + DownScrollX, x2 = Round(X + ScrollX), y1 = DownY, y2 = Round(Y);
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        // Shift is compared as a whole: exactly 1 adds, exactly 2 flips, and other combinations
        // replace the selection.
        SelectPointsInRect(x1, y1, x2, y2, Shift == 1 ? 1 : Shift == 2 ? 2 : 0);
    } else {
        ClickValid = true;
    }
    RectSelecting = false;
    SetScrollTimer(false);
}

void PanVolEditorModel::CancelDrag() {
    if (!Dragging && !DragPossible) return;
    // The button is still down at this point. The flag lasts until MouseUp, which then neither
    // sends an edit nor counts the release as a click.
    DragCancelled = true;
    Dragging = DragPossible = false;
    DragBackup.clear();
    SetScrollTimer(false);
}

void PanVolEditorModel::Click() {
    if (!ClickValid) return;
    // Used up here, so one release acts at most once.
    ClickValid = false;
    const std::int32_t h = HitTestPoint(UpX, UpY);
    const std::int32_t p = h >= 0 ? HandlePoints[static_cast<std::size_t>(h)] : -1;
    if (UpButton == 1) {
        if (p < 0) {
            // A left click on empty ground also moves the play position to the clicked time.
            ClearPointSelection();
            EditorSendMsg(Msg_SetPlayPos, XToTime(UpX));
            return;
        }
        MapViewPoint& pt = MapViewPoints[static_cast<std::size_t>(p)];
        // The same scheme as for the rubber band: 2 flips the point, 1 adds it, anything else
        // selects it alone.
        if (UpShift == 2) {
            pt.Selected = !pt.Selected;
        } else if (UpShift == 1) {
            pt.Selected = true;
        } else {
            for (MapViewPoint& q : MapViewPoints) q.Selected = false;
            pt.Selected = true;
        }
        Compose();
    } else if (UpButton == 2) {
        if (p < 0) {
            ShowAreaMenu();
            return;
        }
        // A right click on a point already selected keeps the whole selection, so the menu acts on
        // all of it. On another point the selection changes to that one first.
        if (!MapViewPoints[static_cast<std::size_t>(p)].Selected) {
            for (MapViewPoint& q : MapViewPoints) q.Selected = false;
            MapViewPoints[static_cast<std::size_t>(p)].Selected = true;
            Compose();
        }
        ShowPointMenu();
    }
}

void PanVolEditorModel::ScrollTimer_Timer() {
    if (!HScrollEnabled) return;
    const std::int32_t before = ScrollX;
    // Scrolls 50 pixels a tick while the mouse is near or beyond an edge: at AreaWidth 600, up to
    // x 14 to the left and from 586 to the right. ScrollX stays within 0..HScrollMax, and
    // DragDeltas takes the change in at the next mouse event.
    if (MoveX <= 14) ScrollX = std::max(ScrollX - 50, 0);
    else if (MoveX > AreaWidth - 15) ScrollX = std::min(ScrollX + 50, HScrollMax);
    if (ScrollX != before) UpdateView();
}

// --- Menus and edits --------------------------------------------------------------------------

void PanVolEditorModel::PointMenuClick(std::int32_t Index) {
    switch (Index) {
        case 0:
            // Asked before copying, so a refused cut leaves the clipboard as it was. Points that
            // are not moveable are copied but stay in the curve.
            if (!RecordUndo(CurveEdit::Cut)) return;
            CopySelectedPoints();
            DeleteSelectedPoints();
            break;
        case 1: CopySelectedPoints(); break;
        case 3:
            if (!RecordUndo(CurveEdit::Delete)) return;
            DeleteSelectedPoints();
            break;
        default: break;
    }
}

void PanVolEditorModel::AreaMenuClick(std::int32_t Index) {
    if (Index == 0) {
        if (!RecordUndo(CurveEdit::Add)) return;
        // Uses the position of the click that opened the menu, not where the mouse is now. Value
        // is 127 minus y, the reverse of the drawing.
        if (!AddPoint(XToTime(UpX), 127 - UpY, true)) {
            // Nothing was added, so the step just recorded would undo nothing and is taken off
            // again.
            PopUndoStep();
            return;
        }
        ClearPointSelection();
        SendToCurve(*this, MessagesOf(Target()).AfterAdd);
    } else if (Index == 2) {
        if (!RecordUndo(CurveEdit::Paste)) return;
        PastePoints(XToTime(UpX));
    }
}

// Sends the Add message alone; the undo step and the closing message are the caller's part, so
// that a paste can add many points under one of each.
bool PanVolEditorModel::AddPoint(double TimePos, std::int32_t Value, bool ShowMessage) {
    Value = std::clamp(Value, 0, 127);
    if (TimePos <= 0.0) TimePos = 1.0;
    if (TimePos >= SongEndTime) TimePos = SongEndTime - 0.1;
    auto taken = [&](double t) {
        // A time at or past the song end, or at or before the start, is as taken as a point's.
        if (t <= 0.0 || t >= SongEndTime) return true;
        for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
            const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
            if (p.Used && ResolveEndTime(p.TimePos) == t) return true;
        }
        return false;
    };
    // There is one second try, 1.0 later: with a point at 500 the new one lands at 501, and if
    // that is occupied too the call fails. With the song end at 1000, a click there becomes 999.9;
    // if that is occupied, 1000.9 is past the end and fails.
    if (taken(TimePos)) {
        TimePos += 1.0;
        if (taken(TimePos)) {
            if (ShowMessage) ui::ShowWarning(kNoRoomMessage);
            return false;
        }
    }
    SendToCurve(*this, MessagesOf(Target()).Add, TimePos, Value);
    return true;
}

void PanVolEditorModel::PastePoints(double At) {
    const ClipboardClass* clip = Clipboards[static_cast<std::size_t>(std::clamp(ClipboardIndex, 0, 5))].get();
    // Type 1 marks curve points, as CopySelectedPoints sets it; other contents are ignored.
    if (!clip || clip->Clipboard_Is_Empty || clip->ClipboardType != 1) return;
    for (std::int32_t i = 0; i <= clip->PV_TotalPoints; ++i) {
        double time = 0;
        std::int32_t value = 0;
        clip->PV_GetPoint(i, time, value);
        // Shifts the copied times to the paste position: with PV_SubValue 200, a point at 260
        // pasted at 1000 goes to 1060.
        const double t = time - clip->PV_SubValue + At;
        // Points outside the song are dropped here, because AddPoint would pull them in to the
        // start or the end. Those without room are skipped without a warning box for each.
        if (t > 0.0 && t < SongEndTime) AddPoint(t, value, false);
    }
    SendToCurve(*this, MessagesOf(Target()).AfterPaste);
}

void PanVolEditorModel::CopySelectedPoints() {
    bool first = true;
    for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
        const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (!p.Used || !p.Selected) continue;
        auto& slot = Clipboards[static_cast<std::size_t>(std::clamp(ClipboardIndex, 0, 5))];
        // The slot is replaced at the first selected point only, so copying with nothing selected
        // keeps the earlier clipboard.
        if (first) {
            slot = std::make_unique<ClipboardClass>();
            slot->Clipboard_Is_Empty = false;
            slot->ClipboardType = 1;
            first = false;
        }
        slot->PV_AddPoint(ResolveEndTime(p.TimePos), p.Value);
    }
}

// An index out of range or a point that is not moveable is ignored. No undo step is recorded and
// no AfterDelete is sent here.
void PanVolEditorModel::DeletePoint(std::int32_t Index) {
    if (Index < 0 || Index > LastPointIndex) return;
    const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(Index)];
    if (PanVol_Class::PointIs_Moveable(p.ID)) SendToCurve(*this, MessagesOf(Target()).Delete, p.ID);
}

void PanVolEditorModel::DeleteSelectedPoints() {
    // The messages may reload the points: the IDs are taken first.
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i <= LastPointIndex; ++i) {
        const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (p.Used && p.Selected && PanVol_Class::PointIs_Moveable(p.ID)) ids.push_back(p.ID);
    }
    for (std::int32_t id : ids) SendToCurve(*this, MessagesOf(Target()).Delete, id);
    // Sent once after all deletions, and also when no selected point could be deleted.
    SendToCurve(*this, MessagesOf(Target()).AfterDelete);
}

}  // namespace mvr
