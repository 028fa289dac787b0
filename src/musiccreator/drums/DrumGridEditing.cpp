/*
 * Turns mouse, keyboard and clock input into changes of the drum grid model and asks the seams to
 * repaint what changed. editState_ steers it: 0 is idle, 1 a selection rectangle, 2 a drag of hits
 * in time, 3 a drag between rows. A press picks the state, moves update a rectangle or outlines
 * held here, and the release writes the result to the model, so Esc has nothing to undo there.
 * MouseUpHit must run before ClickHit, which acts on the button and modifiers it records. Moves
 * also set the hover state, which ClockTick drops once the pointer has left the stored screen
 * rectangle.
 */
#include "musiccreator/drums/DrumGridEditing.h"

#include <algorithm>
#include <cmath>

#include "musiccreator/drums/DrumGridModel.h"

namespace mvr {

namespace {

// nearbyint follows the current rounding mode; in the default one a half goes to the even
// neighbour, so 20.5 gives 20 and 21.5 gives 22.
std::int32_t RoundToInt(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

bool CornerInside(const DrumRect& R, float X, float Y) {
    return X >= static_cast<float>(R.Left) && X <= static_cast<float>(R.Right) && Y >= static_cast<float>(R.Top) &&
           Y <= static_cast<float>(R.Bottom);
}

}  // namespace

// Both objects are held by reference and must outlive this one.
DrumGridEditing::DrumGridEditing(DrumGridModel& Grid, DrumGridEditingSeams& Seams) : grid_(Grid), seams_(Seams) {}

// hoverHit_ is 0 while no hit is hovered, so slot 0 is ruled out first; otherwise it would match
// and get the hover colour.
std::uint32_t DrumGridEditing::CaptionColor(std::int32_t Slot) const {
    return Slot != 0 && Slot == hoverHit_ ? kDrumHoverCaptionColor : kDrumCaptionColor;
}

// ClockTick compares the hover rectangles with the pointer's screen position, so they are stored
// in screen pixels, using the control's origin at the moment of the call.
DrumRect DrumGridEditing::ToScreen(DrumRect R) {
    const DrumPoint o = seams_.ControlScreenOrigin();
    return {R.Left + o.X, R.Top + o.Y, R.Right + o.X, R.Bottom + o.Y};
}

// Stops the timer even when no row is hovered, but asks for a repaint only if a row really loses
// its highlight.
void DrumGridEditing::ClearHoverRow() {
    hoverRowTimer_ = false;
    if (hoverRow_ == 0) return;
    hoverRow_ = 0;
    seams_.Redraw(kDrumRedrawHoverRow);
}

// Drops the running operation without touching the model, since drags move only the outlines until
// the release. With editState_ and dragMoved_ reset here, the release that follows commits
// nothing.
void DrumGridEditing::Esc() {
    std::int32_t redraw = 0;
    if (editState_ == 1 && rectVisible_) {
        rectVisible_ = false;
        redraw |= kDrumRedrawRectangle;
    }
    if ((editState_ == 2 || editState_ == 3) && !outlines_.empty()) {
        outlines_.clear();
        outlineStart_.clear();
        redraw |= kDrumRedrawOutlines;
    }
    editState_ = 0;
    hasPressPoint_ = false;
    pressPoint_ = {};
    dragMoved_ = false;
    if (redraw != 0) seams_.Redraw(redraw);
}

// ------------------------------------------------------------ background ---

void DrumGridEditing::MouseDownBackground(std::int32_t Button, std::int32_t, std::int32_t X, std::int32_t Y) {
    // A press during a running operation, for example the other button in the middle of a drag,
    // cancels it and starts nothing new.
    if (editState_ != 0) {
        Esc();
        return;
    }
    pressPoint_ = {X, Y};
    hasPressPoint_ = true;
    lastDragX_ = -1;
    lastDragY_ = -1;
    dragMoved_ = false;
    // Other buttons record the press point but leave the state at 0, so moving with them held
    // draws no rectangle.
    if (Button == kDrumButtonLeft) editState_ = 1;
}

void DrumGridEditing::MouseMoveBackground(std::int32_t Button, std::int32_t, std::int32_t X, std::int32_t Y) {
    if (editState_ == 1) {
        // The rectangle appears with the first move, not with the press; a release before that
        // counts as a plain click.
        if (!dragMoved_) {
            dragMoved_ = true;
            rectVisible_ = true;
            ClearHoverRow();
        }
        if (X != lastDragX_ || Y != lastDragY_) {
            // Orders the corners so that Left <= Right and Top <= Bottom whichever way the drag
            // goes: a press at 50, 40 and a move to 20, 60 give 20, 40, 50, 60.
            rect_ = {std::min(pressPoint_.X, X), std::min(pressPoint_.Y, Y), std::max(pressPoint_.X, X),
                     std::max(pressPoint_.Y, Y)};
            lastDragX_ = X;
            lastDragY_ = Y;
            seams_.Redraw(kDrumRedrawRectangle);
        }
        return;
    }
    if (Button != 0) return;
    // Kept even when the row stays the same, because KeyDown places a new hit at this x.
    hoverX_ = X;
    const float half = static_cast<float>(grid_.RowSpacing()) / 2.0f;
    for (std::int32_t r = 1; r <= grid_.RowCount(); ++r) {
        // A row's band reaches half a spacing above and below its line. With the line at 30 and a
        // spacing of 20, t is 20 and the band is 20 to 40. The next band starts at 40 as well, and
        // the lower row number wins there because the loop stops at the first match.
        const std::int32_t t = RoundToInt(grid_.RowY(r) - half);
        if (Y < t || Y > t + grid_.RowSpacing()) continue;
        // Still on the same row: the running timer and the stored rectangle stay as they are.
        if (r == hoverRow_) return;
        hoverRow_ = r;
        hoverRowRect_ = ToScreen({0, t, grid_.Width(), t + grid_.RowSpacing()});
        hoverRowTimer_ = true;
        hoverRowDue_ = nowMs_ + kDrumHoverTimerMs;
        seams_.Redraw(kDrumRedrawHoverRow);
        return;
    }
}

void DrumGridEditing::MouseUpBackground(std::int32_t, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    if (editState_ != 1) return;
    RectangleRelease(Shift, X, Y);
}

// Ends a background press. Without a move it clears the selection whatever the modifiers;
// otherwise it applies the rectangle from the press point to the release point, not the last one
// drawn.
void DrumGridEditing::RectangleRelease(std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    editState_ = 0;
    if (!dragMoved_) {
        grid_.ClearSelection();
        seams_.Redraw(kDrumRedrawBoxes);
        return;
    }
    dragMoved_ = false;
    rectVisible_ = false;
    const DrumRect r{std::min(pressPoint_.X, X), std::min(pressPoint_.Y, Y), std::max(pressPoint_.X, X),
                     std::max(pressPoint_.Y, Y)};
    if (Shift == 0) grid_.ClearSelection();
    // No modifier replaces the selection, Shift alone adds to it and Ctrl alone toggles. Other
    // combinations, such as both together, leave the selection as it was and just remove the
    // rectangle.
    const bool select = Shift == 0 || Shift == kDrumShiftMask;
    const bool toggle = Shift == kDrumCtrlMask;
    if (select || toggle) {
        for (std::int32_t s = 1; s <= grid_.TotalEvents; ++s) {
            // The BoxCount test has to come before Box(s), which is read by slot number.
            if (!grid_.IsUsed(s) || s > grid_.BoxCount() || !grid_.Box(s).Visible) continue;
            const DrumHitBox& b = grid_.Box(s);
            const float right = b.Left + static_cast<float>(kDrumHitBoxWidth);
            const float bottom = b.Top + static_cast<float>(kDrumHitBoxHeight);
            // A box counts as hit when at least one of its four corners lies in the rectangle,
            // edges included. Full enclosure is not needed, but a rectangle drawn wholly inside a
            // box picks nothing.
            if (!CornerInside(r, b.Left, b.Top) && !CornerInside(r, right, b.Top) &&
                !CornerInside(r, b.Left, bottom) && !CornerInside(r, right, bottom))
                continue;
            if (toggle && grid_.IsSelected(s))
                grid_.UnselectEvent(s);
            else
                grid_.SelectEvent(s);
        }
    }
    seams_.Redraw(kDrumRedrawRectangle | kDrumRedrawBoxes);
}

// ------------------------------------------------------------- hit boxes ---

void DrumGridEditing::MouseDownHit(std::int32_t Slot, std::int32_t Button, std::int32_t Shift, std::int32_t X,
                                   std::int32_t Y) {
    if (editState_ != 0) {
        Esc();
        return;
    }
    // A locked grid records no press, so no drag can start from it.
    if (grid_.ControlLocked) return;
    pressPoint_ = {X, Y};
    hasPressPoint_ = true;
    pressSlot_ = Slot;
    lastDragX_ = -1;
    lastDragY_ = -1;
    dragMoved_ = false;
    // Only an unmodified press on an already selected hit can become a drag. In the other cases
    // the state stays 0, and the selection is left to the ClickHit that follows the release.
    if (Slot < 1 || Slot > grid_.TotalEvents || !grid_.IsUsed(Slot) || !grid_.IsSelected(Slot) || Shift != 0) return;
    if (Button == kDrumButtonLeft) editState_ = 2;
    if (Button == kDrumButtonRight) editState_ = 3;
}

// Makes one outline per selected hit, at its present place. The caller must then fill
// outlineStart_ in the same order, with lefts for a time drag or tops for a row drag, because the
// two vectors are read by a shared index.
void DrumGridEditing::StartOutlines() {
    ClearHoverRow();
    outlines_.clear();
    outlineStart_.clear();
    for (std::int32_t s = 1; s <= grid_.TotalEvents; ++s) {
        if (!grid_.IsSelected(s) || !grid_.IsUsed(s)) continue;
        const DrumHitBox& b = grid_.Box(s);
        outlines_.push_back({s, b.Left, b.Top, kDrumHitBoxWidth, kDrumHitBoxHeight});
    }
}

void DrumGridEditing::MouseMoveHit(std::int32_t Slot, std::int32_t Button, std::int32_t, std::int32_t X,
                                   std::int32_t Y) {
    if (editState_ == 2) {
        TimeDragMove(X);
        return;
    }
    if (editState_ == 3) {
        RowDragMove(Y);
        return;
    }
    // Hovering needs all buttons up, and staying on the same hit does not restart its timer.
    if (Button != 0 || Slot == hoverHit_) return;
    if (Slot < 1 || Slot > grid_.TotalEvents || !grid_.IsUsed(Slot)) return;
    const DrumHitBox& b = grid_.Box(Slot);
    const std::int32_t left = RoundToInt(b.Left);
    const std::int32_t top = RoundToInt(b.Top);
    hoverHit_ = Slot;
    // DrumRect includes its right and bottom edges, hence the minus 1: a box of width W at left L
    // covers L to L + W - 1.
    hoverHitRect_ = ToScreen({left, top, left + kDrumHitBoxWidth - 1, top + kDrumHitBoxHeight - 1});
    hoverHitTimer_ = true;
    hoverHitDue_ = nowMs_ + kDrumHoverTimerMs;
    seams_.Redraw(kDrumRedrawHoverCaption);
}

// X is measured within the grabbed box, and that box stays put until the release, so X minus the
// press X is the whole distance dragged. The first move also creates the outlines and works out
// how far they may go.
void DrumGridEditing::TimeDragMove(std::int32_t X) {
    if (!dragMoved_) {
        dragMoved_ = true;
        StartOutlines();
        float minL = 0;
        float maxL = 0;
        for (std::size_t i = 0; i < outlines_.size(); ++i) {
            const float l = outlines_[i].Left;
            outlineStart_.push_back(l);
            minL = i == 0 ? l : std::min(minL, l);
            maxL = i == 0 ? l : std::max(maxL, l);
        }
        // The limits keep the group within the grid. With lefts from 30 to 100, boxes taken as 20
        // wide and a grid of 400, the shift may run from -30 to 400 - 120 = 280.
        dragMin_ = -minL;
        dragMax_ = static_cast<float>(grid_.Width()) - (static_cast<float>(kDrumHitBoxWidth) + maxL);
        dragD_ = 0;
        seams_.Redraw(kDrumRedrawOutlines);
    }
    if (X == lastDragX_) return;
    float d = static_cast<float>(X - pressPoint_.X);
    d = std::max(dragMin_, std::min(d, dragMax_));
    const float start = grid_.Box(pressSlot_).Left;
    if (grid_.AlignMode > 0) {
        const float left = start + d;
        // Snaps the left edge of the grabbed box, testing every AlignMode-th line and taking the
        // first one less than 10 pixels away. From a start of 100, a shift of 43 gives a left of
        // 143; a line at 150 is 7 away, so the shift becomes 50. The other outlines follow by the
        // same shift.
        for (std::int32_t i = 0; i <= kDrumEndLine - 1; i += grid_.AlignMode) {
            const float line = grid_.BeatLineX(i);
            const float off = std::fabs(line - left);
            if (off > 0.0f && off < 10.0f) {
                d = line - start;
                break;
            }
        }
        // The snap may pull the leftmost hit before the bar: it stops at x 0.
        d = std::max(d, dragMin_);
    }
    dragD_ = d;
    // Each place is computed from the start value rather than the last one, so repeated moves do
    // not add up rounding errors.
    for (std::size_t i = 0; i < outlines_.size(); ++i) outlines_[i].Left = outlineStart_[i] + d;
    lastDragX_ = X;
    seams_.Redraw(kDrumRedrawOutlines);
}

void DrumGridEditing::RowDragMove(std::int32_t Y) {
    const DrumHitBox& grabbed = grid_.Box(pressSlot_);
    // Y is relative to the grabbed box, so its top is added to get a position in the control.
    std::int32_t y = Y + RoundToInt(grabbed.Top);
    if (!dragMoved_) {
        dragMoved_ = true;
        StartOutlines();
        rowGrab_ = grid_.Hit(pressSlot_).Row;
        std::int32_t minR = rowGrab_;
        std::int32_t maxR = rowGrab_;
        for (const DrumOutline& o : outlines_) {
            outlineStart_.push_back(o.Top);
            minR = std::min<std::int32_t>(minR, grid_.Hit(o.Slot).Row);
            maxR = std::max<std::int32_t>(maxR, grid_.Hit(o.Slot).Row);
        }
        // Limits for the row the grabbed hit may reach, so that the whole selection stays on the
        // grid. With the grabbed hit in row 3, selected rows 2 to 5 and 8 rows in all, they are 2
        // and 6: target 2 moves the top hit to row 1, target 6 the bottom one to row 8.
        rowMin_ = rowGrab_ - minR + 1;
        rowMax_ = grid_.RowCount() + rowGrab_ - maxR;
        // 0 means that no target row has been found yet; MouseUpHit then moves nothing between
        // rows.
        rowTarget_ = 0;
        lastDragY_ = y;
        seams_.Redraw(kDrumRedrawOutlines);
    }
    y = std::clamp(y, 0, grid_.Height());
    if (y == lastDragY_) return;
    const float h = std::nearbyint(static_cast<float>(grid_.RowSpacing()) / 2.0f);
    std::int32_t target = 0;
    // Counts the bands that begin at or above y, which gives the row number. With lines at 30, 50
    // and 70 and h 10, y 45 passes 20 and 40 but not 60, so the target is 2.
    for (std::int32_t r = 1; r <= grid_.RowCount(); ++r)
        if (grid_.RowY(r) - h <= static_cast<float>(y)) ++target;
    target = std::max(rowMin_, std::min(target, rowMax_));
    if (target != rowTarget_) {
        const float spacing = grid_.RowCount() >= 2 ? grid_.RowY(2) - grid_.RowY(1) : 0.0f;
        for (std::size_t i = 0; i < outlines_.size(); ++i)
            outlines_[i].Top = outlineStart_[i] + static_cast<float>(target - rowGrab_) * spacing;
        seams_.Redraw(kDrumRedrawOutlines);
    }
    lastDragY_ = y;
    rowTarget_ = target;
}

void DrumGridEditing::MouseUpHit(std::int32_t, std::int32_t Button, std::int32_t Shift, std::int32_t, std::int32_t) {
    lastClickButton_ = Button;
    lastClickShift_ = Shift;
    if ((editState_ == 2 || editState_ == 3) && dragMoved_) {
        // The model changes here, by the same shift the outlines showed. rowTarget_ is the grabbed
        // hit's new row, so the difference to rowGrab_ applies to every outlined hit.
        for (const DrumOutline& o : outlines_) {
            if (editState_ == 2)
                grid_.MoveEventTime(o.Slot, dragD_);
            else if (rowTarget_ != 0)
                grid_.MoveEventRow(o.Slot, rowTarget_ - rowGrab_);
        }
        outlines_.clear();
        outlineStart_.clear();
        // Button 0 matches neither branch in ClickHit, so the click after a drag does not change
        // the selection or play a note.
        lastClickButton_ = 0;
        seams_.Redraw(kDrumRedrawOutlines | kDrumRedrawBoxes);
    }
    dragMoved_ = false;
    editState_ = 0;
}

void DrumGridEditing::ClickHit(std::int32_t Slot) {
    if (Slot < 1 || Slot > grid_.TotalEvents || !grid_.IsUsed(Slot)) return;
    const std::int32_t shift = lastClickShift_;
    if (lastClickButton_ == kDrumButtonLeft) {
        if (shift == kDrumShiftMask) {
            grid_.SelectEvent(Slot);
        } else if (shift == kDrumCtrlMask) {
            if (grid_.IsSelected(Slot))
                grid_.UnselectEvent(Slot);
            else
                grid_.SelectEvent(Slot);
        } else {
            grid_.ClearSelection();
            grid_.SelectEvent(Slot);
        }
        seams_.Redraw(kDrumRedrawBoxes);
    } else if (lastClickButton_ == kDrumButtonRight) {
        // A right click plays the hit unless Ctrl alone is held. With Ctrl it opens the volume
        // menu, and then only for a selected hit on an unlocked grid.
        if (shift != kDrumCtrlMask) {
            const DrumHit& h = grid_.Hit(Slot);
            seams_.Playnote(h.OptionalGroup, h.Row - 1);
        } else if (!grid_.ControlLocked && grid_.IsSelected(Slot)) {
            VolumeMenu();
        }
    }
}

// ---------------------------------------------------------------- volume ---

void DrumGridEditing::SetSelectedVolumes(std::int32_t Volume) {
    // Clamped before the narrowing to eight bits; 300 would otherwise wrap round to 44.
    const auto v = static_cast<std::uint8_t>(std::clamp(Volume, 0, 100));
    for (std::int32_t s = 1; s <= grid_.TotalEvents; ++s)
        if (grid_.IsSelected(s) && grid_.IsUsed(s)) grid_.SetEventVolume(s, v);
}

void DrumGridEditing::VolumeMenu() {
    bool mixed = false;
    bool any = false;
    std::int32_t v = 0;
    for (std::int32_t s = 1; s <= grid_.TotalEvents; ++s) {
        if (!grid_.IsSelected(s) || !grid_.IsUsed(s)) continue;
        const std::int32_t vol = grid_.Hit(s).Volume;
        // Comparing each volume with the one before is enough: if any two differ, some
        // neighbouring pair differs as well. v ends as the volume of the last selected hit.
        if (any && vol != v) mixed = true;
        v = vol;
        any = true;
    }
    std::int32_t checked = kDrumNoMenuItem;
    // Volumes with an entry of their own get a check mark: 100 is item 0, 80 item 2, 20 item 8. A
    // volume of 10, 85 or a mixed selection checks none.
    if (!mixed && v > 10 && v <= 100 && v % 10 == 0) checked = (100 - v) / 10;
    const std::int32_t choice = seams_.ShowVolumeMenu(checked);
    if (choice >= 0 && choice < kDrumVolumeItems) {
        SetSelectedVolumes(100 - 10 * choice);
    } else if (choice == kDrumVolumeDialogItem) {
        // The dialog does not hand back a value here; it arrives later through
        // frmSetVolObj_Closed, which applies it to the hits selected at that time.
        seams_.ShowVolumeDialog(seams_.PointerScreenPos(), mixed, v);
    }
}

void DrumGridEditing::frmSetVolObj_Closed(std::int32_t Exitvalue, std::int32_t Curvalue) {
    if (Exitvalue == 1) SetSelectedVolumes(Curvalue);
}

// ------------------------------------------------------------------ keys ---

void DrumGridEditing::KeyDown(std::int32_t KeyCode, std::int32_t Shift) {
    // Keys do nothing during a drag or rectangle, so the selection cannot be deleted or pasted
    // over while outlines refer to its slots.
    if (editState_ != 0 || grid_.ControlLocked) return;
    if (KeyCode == kDrumKeySpace || (KeyCode >= kDrumKey0 && KeyCode <= kDrumKey0 + 9)) {
        if (hoverRow_ == 0) return;
        std::int32_t v = KeyCode == kDrumKeySpace ? 0 : KeyCode - kDrumKey0;
        // Shift and Ctrl raise the digit to 10 and above, which the limit below rejects. What
        // remains is Space or 0 for no group and 1 to 4 for a group.
        if (Shift == kDrumShiftMask) v += 10;
        if (Shift == kDrumCtrlMask) v += 20;
        if (v >= 5) return;
        const float step = grid_.BeatStep();
        // Goes back to the beat line at or before the pointer: with a step of 12.5 and the pointer
        // at 30, floor(2.4) is 2 and x is 25.
        const float x = std::floor(static_cast<float>(hoverX_) / step) * step;
        if (grid_.AddNewEvent(RoundToInt(x), v, hoverRow_) != 0) seams_.Redraw(kDrumRedrawBoxes);
        return;
    }
    if (KeyCode == kDrumKeyPadPlus || KeyCode == kDrumKeyPadMinus) {
        // The hovered slot may have been deleted, or the slot count reduced by a load, since the
        // pointer reached it, so it is checked again.
        if (hoverHit_ == 0 || hoverHit_ > grid_.TotalEvents || !grid_.IsUsed(hoverHit_)) return;
        const std::int32_t g = grid_.Hit(hoverHit_).OptionalGroup;
        if (KeyCode == kDrumKeyPadPlus && g <= kDrumOptionalGroups - 1)
            grid_.SetEventGroup(hoverHit_, g + 1);
        else if (KeyCode == kDrumKeyPadMinus && g > 0)
            grid_.SetEventGroup(hoverHit_, g - 1);
        else
            return;
        seams_.Redraw(kDrumRedrawBoxes);
        return;
    }
    if (KeyCode == kDrumKeyDelete) {
        DeleteSelection();
        return;
    }
    if (Shift != kDrumCtrlMask) return;
    if (KeyCode == kDrumKeyC) CopySelection();
    if (KeyCode == kDrumKeyX) CutSelection();
    if (KeyCode == kDrumKeyV) PasteSelection();
}

void DrumGridEditing::KeyPress(char Ascii) {
    if (Ascii == kDrumCharEsc) Esc();
}

void DrumGridEditing::CopySelection() { grid_.CopytoClipboard(); }

// The copy must come first, because deleting the hits also removes their selection marks.
void DrumGridEditing::CutSelection() {
    grid_.CopytoClipboard();
    DeleteSelection();
}

void DrumGridEditing::PasteSelection() {
    grid_.PasteFromClipboard();
    seams_.Redraw(kDrumRedrawBoxes);
}

void DrumGridEditing::DeleteSelection() {
    grid_.DeleteSelectedEvents();
    seams_.Redraw(kDrumRedrawBoxes);
}

// ---------------------------------------------------------------- timers ---

void DrumGridEditing::ClockTick(std::int64_t NowMs) {
    nowMs_ = NowMs;
    // The due time is moved past NowMs in whole steps, so a late call makes one pointer check
    // instead of one per missed tick: due at 50 and called at 170, the next is 200.
    if (hoverRowTimer_ && NowMs >= hoverRowDue_) {
        while (hoverRowDue_ <= NowMs) hoverRowDue_ += kDrumHoverTimerMs;
        if (!hoverRowRect_.Contains(seams_.PointerScreenPos())) ClearHoverRow();
    }
    if (hoverHitTimer_ && NowMs >= hoverHitDue_) {
        while (hoverHitDue_ <= NowMs) hoverHitDue_ += kDrumHoverTimerMs;
        if (!hoverHitRect_.Contains(seams_.PointerScreenPos())) {
            hoverHitTimer_ = false;
            hoverHit_ = 0;
            seams_.Redraw(kDrumRedrawHoverCaption);
        }
    }
}

}  // namespace mvr
