// The mouse on the events editor's labels: selection by click, the right
// click's menu decision, moving the selected events in time or between rows
// (copying them with Ctrl at the release), resizing them by their right edge,
// the outlines shown meanwhile and the automatic scrolling at the edges. Labels
// never move during a gesture; the release records one undo step and sends the
// messages, and the dispatcher's notifications update the records.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "base/TextRoutines.h"
#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

constexpr std::int32_t kButtonLeft = 1, kButtonRight = 2;
constexpr std::int32_t kShiftBit = 1, kCtrlBit = 2;
constexpr std::int32_t kKeyControl = 17, kCharEscape = 27;
constexpr std::int32_t kDragThresholdY = 10, kDragThresholdX = 15;
constexpr std::int32_t kEdgeZone = 15, kScrollStepX = 50, kScrollStepY = 30, kScrollIntervalMs = 200;
constexpr std::int32_t kLabelHeight = 15;

std::int32_t Nearest(double v) { return ClampToLong(RoundHalfEven(v)); }

bool IsSelected(const EventViewRecord& r) { return r.Used != 0 && r.Selected != 0; }

}  // namespace

// Takes the box from the drawn label when there is one. A label that isn't drawn gets a box
// computed from its record, where CurZoom is beats per pixel: 4 beats at 0.05 are 80 pixels wide.
// Index isn't checked here, so it must be that of an existing record.
EventsEditorModel::LabelBox EventsEditorModel::LabelRect(std::int32_t Index) const {
    for (const DrawnItem& it : Items[DrawnPane::NoteArea])
        if (it.Kind == DrawnKind::EventLabel && it.Tag == Index) return {it.X, it.Y, it.W, it.H};
    const EventViewRecord& r = ViewRecords[Index];
    return {TimeToViewX(r.StartTime), std::max<std::int32_t>(r.Top, 0), Nearest(r.Length / CurZoom), kLabelHeight};
}

void EventsEditorModel::ClearSelection() {
    ViewRecords.ForEachUsed([this](std::int32_t i, const EventViewRecord& r) {
        if (r.Selected != 0) ViewRecords.SetSelected(i, 0);
    });
}

// The list grows to the highest index used and isn't shrunk here. The whole shape is overwritten,
// which leaves no colour or Tag behind from an earlier drag.
void EventsEditorModel::ShowOutline(std::int32_t Index, const OutlineShape& Shape) {
    // An outline that exists already is reused.
    if (Index >= static_cast<std::int32_t>(MoveShape.size())) MoveShape.resize(static_cast<std::size_t>(Index) + 1);
    MoveShape[static_cast<std::size_t>(Index)] = Shape;
    MoveShape[static_cast<std::size_t>(Index)].Visible = true;
}

void EventsEditorModel::HideMoveShapes() {
    for (OutlineShape& s : MoveShape) s.Visible = false;
}

void EventsEditorModel::SetOutlinesRed(bool Red) {
    for (std::int32_t i = 0; i <= LastMoveOutline && i < static_cast<std::int32_t>(MoveShape.size()); ++i)
        MoveShape[static_cast<std::size_t>(i)].Red = Red;
}

void EventsEditorModel::StopScrollTimers() {
    MoveEventsScrollTimerOn = false;
    ResizeEventsScrollTimerOn = false;
}

// Builds the resize outlines afresh from the records, for the start of a resize and after an
// automatic scroll, when other events may have come into view. MinResizeDelta must already be set,
// because the change in width is held at or above it.
void EventsEditorModel::UpdateDragOutlines() {
    const std::int32_t x = PointerScreenX - ResizeOriginX;
    std::int32_t delta = x + ScrollX - ResizePressX - ResizePressScrollX;
    ScrollLeftAllowed = -1;
    if (delta < MinResizeDelta) {
        delta = MinResizeDelta;
        ScrollLeftAllowed = 0;
    }
    const std::int32_t W = NoteAreaWidth();
    // The most a label can still grow before the pointer reaches the right border. Events ending
    // left of the view by less than this are outlined too, since their edge may come into view:
    // with W 800, a press at 600 and no scrolling, reach is 200.
    const std::int32_t reach = W - ResizePressX + (ScrollX - ResizePressScrollX);
    std::int32_t n = 0;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0 || r.CanResize == 0) return;
        const std::int32_t s = Nearest(r.StartTime / CurZoom);
        const std::int32_t w = Nearest(r.Length / CurZoom);
        if (!(ScrollX < s + w + reach && s < W + ScrollX)) return;
        OutlineShape o;
        o.X = s - ScrollX;
        o.Y = r.Top;
        // Tag keeps the original width, so each later move sets W from it plus the change and no
        // error adds up.
        o.Tag = w;
        o.W = w + delta;
        o.H = kLabelHeight;
        ShowOutline(n++, o);
    });
    for (std::size_t i = static_cast<std::size_t>(n); i < MoveShape.size(); ++i) MoveShape[i].Visible = false;
    LastResizeX = x;
    LastResizeOutline = n - 1;
}

// Scrolls one step when the pointer is within 15 pixels of a border and more than 200 ms have
// passed since the last step. The result is true even when the bar is already at its end, so it
// tells that a step was due, not that the view moved.
bool EventsEditorModel::AutoScrollWhileDragging(std::int32_t X, std::int32_t Y, bool Horizontal, bool Vertical) {
    bool due = false;
    const std::int32_t now = TickMs();
    const bool waited = now - LastAutoScrollTime > kScrollIntervalMs;
    if (Horizontal && HScroll1.Enabled) {
        if (X > NoteAreaWidth() - kEdgeZone && waited) {
            if (ScrollX < HScroll1.Max) {
                HScroll1.Value = std::min(HScroll1.Value + kScrollStepX, HScroll1.Max);
                HScroll1_Change();
            }
            due = true;
        }
        if (X < kEdgeZone && ScrollLeftAllowed != 0 && waited) {
            if (ScrollX > 0) {
                HScroll1.Value = std::max(HScroll1.Value - kScrollStepX, 0);
                HScroll1_Change();
            }
            due = true;
        }
    }
    if (Vertical && VScroll1.Enabled) {
        // The vertical bar runs from 0 at the top down to a negative Max, so scrolling up raises
        // Value. NoteAreaTop + Y is the pointer's place in the container: -300 and 305 give 5,
        // inside the edge zone.
        if (NoteAreaTop + Y < kEdgeZone && waited) {
            if (VScroll1.Value < 0) {
                VScroll1.Value = std::min(VScroll1.Value + kScrollStepY, 0);
                VScroll1_Change();
            }
            due = true;
        }
        if (Y + NoteAreaTop > ContainerHeight - kEdgeZone && waited) {
            if (VScroll1.Value > VScroll1.Max) {
                VScroll1.Value = std::max(VScroll1.Value - kScrollStepY, VScroll1.Max);
                VScroll1_Change();
            }
            due = true;
        }
    }
    if (due) LastAutoScrollTime = now;
    return due;
}

// ---- The label's mouse ----

void EventsEditorModel::Label1_MouseDown(std::int32_t Index, std::int32_t, std::int32_t, std::int32_t X,
                                         std::int32_t Y) {
    if (Index < 0 || Index >= ViewRecords.Size() || ViewRecords[Index].Used == 0) return;
    LabelPressed = -1;
    ScrollLeftAllowed = -1;
    DragLabelIndex = -1;
    PressViewIndex = Index;
    const LabelBox label = LabelRect(Index);
    const std::int32_t sx = PointerScreenX, sy = PointerScreenY;
    // The screen position of the note area's corner, found from the label under the pointer.
    // Subtracting it from a later screen position gives a place in the note area, even when the
    // pointer has left the label.
    PictureOriginX = sx - (label.X + X);
    PressScrollX = ScrollX;
    PressX = sx - PictureOriginX;
    PictureOriginY = sy - (label.Y + Y);
    // Remembered because vertical scrolling moves the note area itself; later positions are
    // corrected by the difference.
    PressPictureTop = NoteAreaTop;
    PressY = sy - PictureOriginY;
    MoveOutlinesShown = 0;
    DragStarted = 0;
    CopyMode = 0;
    StopScrollTimers();
    // A press prepares both a move and a resize; ResizeArmed, left by the last hover, decides
    // which one the moves perform.
    ResizePressScrollX = PressScrollX;
    ResizePressX = PressX;
    ResizeOriginX = PictureOriginX;
    Resizing = 0;
    HideMoveShapes();
}

void EventsEditorModel::Label1_MouseMove(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X,
                                         std::int32_t Y) {
    if (Index < 0 || Index >= ViewRecords.Size() || ViewRecords[Index].Used == 0) return;
    const EventViewRecord& rec = ViewRecords[Index];
    const LabelBox label = LabelRect(Index);
    UpdateCursorReadout(label.X + X + ScrollX, label.Y + Y);

    if (Button == 0) {
        // The hover test: the grab zone of a selected resizable label.
        bool armed = false;
        if (rec.Selected != 0 && rec.CanResize != 0) {
            const std::int32_t W = label.W;
            // T is where the grab zone starts: a 40 pixel label is grabbed beyond 32, a 6 pixel
            // one beyond 4, so narrow labels keep some room for being moved.
            const std::int32_t T = W <= 2 ? 1 : W <= 4 ? 2 : W <= 8 ? 4 : W - 8;
            armed = X > T;
        }
        SizingPointer = armed;
        // The hover test doesn't run while a button is down, so this value holds for the whole
        // gesture.
        ResizeArmed = armed ? -1 : 0;
        return;
    }
    // An unselected label can't be dragged; the click at the release selects it first.
    if (Button != kButtonLeft || rec.Selected == 0) return;

    const std::int32_t sx = PointerScreenX, sy = PointerScreenY;
    const std::int32_t x = sx - PictureOriginX;
    const std::int32_t y = sy - PictureOriginY - (NoteAreaTop - PressPictureTop);

    if (ResizeArmed != 0) {
        const std::int32_t rx = sx - ResizeOriginX;
        if (Resizing == 0) {
            if (rx == ResizePressX) return;
            DragLabelIndex = PressViewIndex;
            std::int32_t count = 0;
            double shortest = 268435455.0;
            ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
                if (r.Selected == 0 || r.CanResize == 0) return;
                ++count;
                shortest = std::min(shortest, r.Length);
            });
            if (count == 0) return;
            // The shortest of the selected events must keep 4 pixels. At 0.05 beats per pixel a 2
            // beat event is 40 pixels wide, so the minimum is -36. One limit serves the group, as
            // the labels all change by the same amount.
            MinResizeDelta = Nearest(4.0 - shortest / CurZoom);
            UpdateDragOutlines();
            Resizing = -1;
            LastResizeX = rx;
            ResizeEventsScrollTimerOn = true;
            return;
        }
        if (rx == LastResizeX) return;
        std::int32_t delta = rx - ResizePressX + (ScrollX - ResizePressScrollX);
        // Snapping applies to the change in length, not to the end of the event: 17 pixels at 0.05
        // beats are 0.85 beats, cut to 0.75 with 4 divisions per beat, shown as 15 pixels.
        if (SnapOn != 0) delta = Nearest(FloorToMultiple(delta * CurZoom, 1.0 / GridDivisionNow()) / CurZoom);
        ScrollLeftAllowed = -1;
        if (delta < MinResizeDelta) {
            delta = MinResizeDelta;
            ScrollLeftAllowed = 0;
        }
        for (std::int32_t i = 0; i <= LastResizeOutline && i < static_cast<std::int32_t>(MoveShape.size()); ++i)
            MoveShape[static_cast<std::size_t>(i)].W = MoveShape[static_cast<std::size_t>(i)].Tag + delta;
        LastResizeX = rx;
        return;
    }

    if (DragStarted != 0 && VerticalDrag != 0) {
        // A row move.
        const std::int32_t offset = ((y - PressY) / RowHeight) * RowHeight;
        if (MoveOutlinesShown == 0) {
            if (LabelPressed == 0 || y == PressY) return;
            Show_RefLines();
            DragLabelIndex = PressViewIndex;
            std::int32_t n = 0;
            // Outlines come from the labels drawn now; selected events out of view get none but
            // are still moved at the release, which goes through the records.
            for (const DrawnItem& it : Items[DrawnPane::NoteArea]) {
                if (it.Kind != DrawnKind::EventLabel || it.Tag < 0 || it.Tag >= ViewRecords.Size()) continue;
                const EventViewRecord& r = ViewRecords[it.Tag];
                if (!IsSelected(r) || r.CanChangeNote == 0) continue;
                OutlineShape o;
                o.X = it.X;
                o.Tag = it.Y;
                o.Y = it.Y + offset + 2;
                o.W = it.W;
                o.H = it.H;
                ShowOutline(n++, o);
            }
            LastRowOffset = offset;
            LastMoveOutline = n - 1;
            MoveOutlinesShown = -1;
            LastDragY = y;
            MoveEventsScrollTimerOn = true;
            return;
        }
        LabelPressed = 0;
        if (y == LastDragY) return;
        if (offset != LastRowOffset) {
            for (std::int32_t i = 0; i <= LastMoveOutline && i < static_cast<std::int32_t>(MoveShape.size()); ++i)
                MoveShape[static_cast<std::size_t>(i)].Y = MoveShape[static_cast<std::size_t>(i)].Tag + offset + 2;
            LastRowOffset = offset;
        }
        LastDragY = y;
        return;
    }

    if (DragStarted != 0) {
        // A time move.
        if (MoveOutlinesShown == 0) {
            if (LabelPressed == 0 || x == PressX) return;
            DragLabelIndex = PressViewIndex;
            const std::int32_t offset = x - PressX;
            std::int32_t n = 0;
            PressedOutline = -1;
            for (const DrawnItem& it : Items[DrawnPane::NoteArea]) {
                if (it.Kind != DrawnKind::EventLabel || it.Tag < 0 || it.Tag >= ViewRecords.Size()) continue;
                if (!IsSelected(ViewRecords[it.Tag])) continue;
                OutlineShape o;
                o.X = it.X + offset;
                o.Y = it.Y;
                o.W = it.W;
                o.H = it.H;
                o.Red = (Shift & kCtrlBit) != 0;
                if (it.Tag == PressViewIndex) PressedOutline = n;
                ShowOutline(n++, o);
            }
            LastMoveOutline = n - 1;
            MoveOutlinesShown = -1;
            LastDragX = x;
            MoveEventsScrollTimerOn = true;
            return;
        }
        LabelPressed = 0;
        if (x == LastDragX) return;
        // The same step goes to all outlines of the move, so the selected events keep their
        // distances. With snapping it is the way from the pressed outline to its grid place rather
        // than the pointer's travel.
        std::int32_t step = x - LastDragX;
        if (SnapOn != 0 && PressedOutline >= 0 && PressedOutline < static_cast<std::int32_t>(MoveShape.size())) {
            const std::int32_t target = LabelRect(PressViewIndex).X + ScrollX + (x - PressX);
            // The grid step in pixels: 1 / (0.05 * 4) is 5, so a target of 43 becomes 45.
            const double grid = 1.0 / (CurZoom * GridDivisionNow());
            const std::int32_t snapped = Nearest(RoundHalfUp(target / grid) * grid);
            step = snapped - (MoveShape[static_cast<std::size_t>(PressedOutline)].X + ScrollX);
        }
        // The state of Ctrl at this point sets the colour; whether events are copied is settled by
        // the keys held at the release.
        CopyMode = (Shift & kCtrlBit) != 0 ? -1 : 0;
        for (std::int32_t i = 0; i <= LastMoveOutline && i < static_cast<std::int32_t>(MoveShape.size()); ++i) {
            MoveShape[static_cast<std::size_t>(i)].X += step;
            MoveShape[static_cast<std::size_t>(i)].Red = CopyMode != 0;
        }
        LastDragX = x;
        return;
    }

    // The thresholds: nothing moves on this step.
    const std::int32_t dx = std::abs(x - PressX);
    const std::int32_t dy = std::abs(sy - PictureOriginY - PressY);
    if (dy > kDragThresholdY) {
        VerticalDrag = -1;
        DragStarted = -1;
    }
    // Tested last, so a move past both limits at once becomes a time move. VerticalDrag then stays
    // as it is until the release, because the branches above return first.
    if (dx > kDragThresholdX) {
        VerticalDrag = 0;
        DragStarted = -1;
    }
}

void EventsEditorModel::Label1_MouseUp(std::int32_t, std::int32_t Button, std::int32_t Shift, std::int32_t,
                                       std::int32_t) {
    LabelPressed = 0;
    // Label1_Click reads the button and keys stored here. ClickAllowed is set first and cleared by
    // either commit below, so that a finished drag isn't also taken as a click.
    ClickAllowed = -1;
    ReleaseShift = Shift;
    ReleaseButton = Button;
    DragStarted = 0;
    ScrollLeftAllowed = -1;
    DragLabelIndex = -1;
    StopScrollTimers();
    const std::int32_t sx = PointerScreenX, sy = PointerScreenY;
    if (MoveOutlinesShown != 0) CommitMove(sx, sy);
    if (Resizing != 0) CommitResize(sx);
}

// Turns the finished move into messages; false means the undo step was refused or the user
// declined. The event ids are collected before sending, since the messages lead to changes in the
// records being walked.
bool EventsEditorModel::CommitMove(std::int32_t sx, std::int32_t sy) {
    HideMoveShapes();
    ClickAllowed = 0;
    // The step stays recorded when the user then cancels.
    const bool recorded = static_cast<bool>(UndoPush(UndoPushKind::ChannelAndMaps, "Move Events", UndoChannelIndex()));
    if (VerticalDrag != 0) Hide_RefLines();
    if (!recorded) return false;
    const bool copy = (ReleaseShift & kCtrlBit) != 0;
    std::vector<std::int32_t> ids;
    // Asks when events would be deleted, then (copying through clipboard 1 when
    // Ctrl was held) sends one message per event and the closing done message.
    const auto commit = [&](std::int32_t atRisk, const char* why, std::int32_t code, std::int32_t doneCode,
                            const MsgArg& change) {
        if (atRisk > 0 && ui::MsgBox(std::to_string(atRisk) + " event(s) will be deleted " + why + "\r\nContinue ?",
                                     ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
            return false;
        // A copy puts the originals into clipboard 1 before they move, then pastes them back at
        // the start time that copying returned. The moved events are therefore the old ones and
        // the pasted events the copies. ClipboardIndex returns to 0 afterwards, for the next
        // ordinary copy or paste.
        double earliest = 0.0;
        if (copy) {
            ClipboardIndex = 1;
            earliest = Copy_SelectedEvents_To_Clipboard();
        }
        for (std::int32_t id : ids) EditorSendMsg(code, ChannelID, id, std::int16_t{0}, change);
        EditorSendMsg(doneCode, ChannelID);
        if (copy) Paste_Events_From_Clipboard(earliest);
        ClipboardIndex = 0;
        return true;
    };

    if (VerticalDrag != 0) {
        const std::int32_t y = sy - PictureOriginY - (NoteAreaTop - PressPictureTop);
        // Rows count downwards and notes upwards, so the change sent is -rows: three rows down
        // turn note 60 into 57.
        const std::int32_t rows = (y - PressY) / RowHeight;
        // Counted by the event list's rule: a note, or a QChord by its first
        // note, that leaves 0..127 is deleted; a Music Creator event is transposed.
        std::int32_t atRisk = 0;
        ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected == 0 || r.CanChangeNote == 0) return;
            ids.push_back(r.EventID);
            if (r.Kind != EventType_Note && r.Kind != EventType_QChord) return;
            // A chord's first note is worked out from its row, 127 at Top 8 and one less per
            // RowHeight below; the channel's own value replaces it when the event is found there.
            std::int32_t base = r.Kind == EventType_Note ? r.DataRef : 127 - (r.Top - 8) / RowHeight;
            if (CC) {
                const std::int32_t slot = CC->GetEvent_I(r.EventID);
                if (slot >= 0) base = CC->Get_Event_BaseNote(slot);
            }
            const std::int32_t moved = base - rows;
            if (moved < 0 || moved > 127) ++atRisk;
        });
        return commit(atRisk, "(the range of the notes\r\nmust be between 0-127)", Msg_SetEventNote, Msg_EventNoteDone,
                      MsgArg(-rows));
    }

    const std::int32_t pixels = (sx - PictureOriginX) + ScrollX - PressScrollX - PressX;
    double delta = pixels * CurZoom;
    // The start of the pressed event lands on the grid and the others shift by the same amount.
    // With a start of 1.1, a move of 0.55 and steps of 0.25, 1.65 goes to 1.75, so the move is
    // 0.65. A start that falls exactly on the grid is left as it is.
    if (SnapOn != 0 && PressViewIndex >= 0 && PressViewIndex < ViewRecords.Size()) {
        const double step = 1.0 / GridDivisionNow();
        const double start = ViewRecords[PressViewIndex].StartTime;
        const double u = start + delta;
        if (std::floor(u / step) * step != u) delta = RoundHalfUp(u / step) * step - start;
    }
    std::int32_t atRisk = 0;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        ids.push_back(r.EventID);
        if (r.StartTime + delta < 0) ++atRisk;
    });
    return commit(atRisk, "(the start of the events\r\ncan't be less than 1:0:0)", Msg_SetEventStart, Msg_EventStartDone,
                  MsgArg(delta));
}

void EventsEditorModel::CommitResize(std::int32_t sx) {
    ClickAllowed = 0;
    if (!UndoPush(UndoPushKind::ChannelAndMaps, "Resize events", UndoChannelIndex())) {
        HideMoveShapes();
        return;
    }
    HideMoveShapes();
    // Kept as a fraction, unlike the outline's width, so a snapped change isn't rounded to whole
    // pixels.
    double pixels = ScrollX + (sx - ResizeOriginX) - ResizePressScrollX - ResizePressX;
    if (SnapOn != 0) pixels = FloorToMultiple(pixels * CurZoom, 1.0 / GridDivisionNow()) / CurZoom;
    // Applied after snapping, so the minimum width wins over the grid.
    if (pixels < MinResizeDelta) pixels = MinResizeDelta;
    const double delta = pixels * CurZoom;
    std::vector<std::int32_t> ids;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0 && r.CanResize != 0) ids.push_back(r.EventID);
    });
    for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventLength, ChannelID, id, std::int16_t{0}, delta);
    EditorSendMsg(Msg_EventLengthDone, ChannelID);
}

void EventsEditorModel::Label1_Click(std::int32_t Index) {
    if (ClickAllowed != -1) return;
    if (Index < 0 || Index >= ViewRecords.Size() || ViewRecords[Index].Used == 0) return;
    if (ReleaseButton == kButtonLeft) {
        // Exact comparisons: Shift and Ctrl held together match neither and act as a plain click.
        if (ReleaseShift == kShiftBit) {
            ViewRecords.Edit(Index).Selected = -1;
        } else if (ReleaseShift == kCtrlBit) {
            ViewRecords.Edit(Index).Selected = ViewRecords[Index].Selected != 0 ? 0 : -1;
        } else {
            ClearSelection();
            ViewRecords.Edit(Index).Selected = -1;
        }
        Update_View();
    } else if (ReleaseButton == kButtonRight) {
        RightClick(Index);
    }
}

void EventsEditorModel::RightClick(std::int32_t Index) {
    // A right click on a selected label keeps the whole selection, so the menu works on all of it;
    // on another label it selects that one alone.
    if (ViewRecords[Index].Selected == 0) {
        ClearSelection();
        ViewRecords.Edit(Index).Selected = -1;
        Update_View();
    }
    std::set<std::int32_t> kinds;
    // The volume common to the selection: Const_NoValue until the first event, -1 as soon as two
    // differ or a Music Creator event is met, and it then stays -1. Volumes 90, 90 give 90; 90,
    // 100, 90 give -1.
    std::int32_t V = Const_NoValue;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        kinds.insert(r.Kind);
        if (r.Kind == EventType_Note || r.Kind == EventType_QChord) {
            if (V == Const_NoValue) V = r.VolumeOrStyle;
            else if (V != -1 && V != r.VolumeOrStyle) V = -1;
        } else {
            V = -1;
        }
    });
    MenuCursorPosX = PointerScreenX;
    MenuCursorPosY = PointerScreenY;
    MenuDecision d;
    d.CommonVolume = V;
    if (kinds.size() == 1) {
        switch (*kinds.begin()) {
            case EventType_Note: d.Menu = EventMenu::Note; break;
            case EventType_QChord: d.Menu = EventMenu::QChord; break;
            case EventType_MCEvent: d.Menu = EventMenu::MCEvent; break;
            default: d.Menu = EventMenu::None; break;
        }
    } else if (kinds.size() > 1) {
        d.Menu = EventMenu::Various;
        d.VolumeEnabled = kinds.count(EventType_MCEvent) == 0;
    }
    OpenEventMenu(d);
}

void EventsEditorModel::OpenEventMenu(const MenuDecision& Decision) {
    MenuRequests.push_back(Decision);
    PrepareEventMenu(Decision);
}

// ---- Keys and timers during a drag ----

bool EventsEditorModel::Drag_KeyDown(std::int32_t KeyCode, std::int32_t) {
    // Key repeat sends the same key again while Ctrl is held; CopyMode, already set, turns those
    // away. Moves with no outlines yet are left alone.
    if (KeyCode != kKeyControl || DragStarted == 0 || MoveOutlinesShown == 0 || CopyMode != 0) return false;
    SetOutlinesRed(true);
    CopyMode = -1;
    CopyModeLabelTop = std::abs(NoteAreaTop) + 30;
    CopyModeLabelVisible = true;
    CopyModeTimerOn = true;
    return true;
}

bool EventsEditorModel::Drag_KeyUp(std::int32_t KeyCode, std::int32_t) {
    if (KeyCode != kKeyControl || DragStarted == 0) return false;
    if (MoveOutlinesShown != 0) {
        SetOutlinesRed(false);
        CopyModeLabelVisible = false;
        CopyModeTimerOn = false;
    }
    CopyMode = 0;
    return true;
}

bool EventsEditorModel::Drag_KeyPress(std::int32_t KeyAscii) {
    // Escape cancels a move, not a resize, which doesn't set MoveOutlinesShown. Clearing that flag
    // is what keeps Label1_MouseUp from committing.
    if (KeyAscii != kCharEscape || MoveOutlinesShown == 0) return false;
    HideMoveShapes();
    Hide_RefLines();
    StopScrollTimers();
    ScrollLeftAllowed = -1;
    DragLabelIndex = -1;
    MoveOutlinesShown = 0;
    ClickAllowed = 0;
    DragCancelled();
    return true;
}

void EventsEditorModel::MoveEvents_ScrollTimer_Tick() {
    // A pointer resting at the edge sends no mouse moves, so the timer repeats the last known
    // position. The unused axis is passed as 0 and switched off.
    if (VerticalDrag != 0) {
        AutoScrollWhileDragging(0, LastDragY, false, true);
    } else if (AutoScrollWhileDragging(LastDragX, 0, true, false)) {
        ItemsChanged();  // the outlines stay over the labels the scroll redrew
    }
}

void EventsEditorModel::ResizeEvents_ScrollTimer_Tick() {
    if (AutoScrollWhileDragging(LastResizeX, 0, true, false)) UpdateDragOutlines();
}

void EventsEditorModel::CopyModeTimer_Tick() {
    CopyModeLabelVisible = false;
    CopyModeTimerOn = false;
}

}  // namespace mvr
