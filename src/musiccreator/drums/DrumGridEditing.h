#pragma once
// How the user edits the drum grid: pointer feedback (hovered row and hit with
// their 50 ms timers), hits added from the keyboard, optional groups, selection
// by click and by rectangle, dragging hits in time (with the beat-line snap) and
// between rows, the volume menu and dialog, delete, copy and paste.
//
// The drawn control forwards its input here and reads the state back to paint;
// everything the window layer has to do goes through DrumGridEditingSeams.
// Positions on the background are the control's pixels; positions on a hit box
// are pixels within that box (its left-top is 0, 0), as the box reports them.
// Buttons: 1 left, 2 right, 4 middle. Modifier state: 1 Shift, 2 Ctrl, 4 Alt,
// summed (ui::ShiftMaskFromQtModifiers).

#include <cstdint>
#include <vector>

namespace mvr {

class DrumGridModel;

inline constexpr std::int32_t kDrumButtonLeft = 1;
inline constexpr std::int32_t kDrumButtonRight = 2;
inline constexpr std::int32_t kDrumButtonMiddle = 4;
inline constexpr std::int32_t kDrumShiftMask = 1;
inline constexpr std::int32_t kDrumCtrlMask = 2;
inline constexpr std::int32_t kDrumAltMask = 4;

// Virtual-key codes the keys arrive as (ui::VirtualKeyFromQtKey): the number
// pad's + and - have codes of their own, apart from the main keyboard's.
inline constexpr std::int32_t kDrumKeySpace = 32;
inline constexpr std::int32_t kDrumKeyDelete = 46;
inline constexpr std::int32_t kDrumKey0 = 48;  // ... 57 for 9
inline constexpr std::int32_t kDrumKeyC = 67;
inline constexpr std::int32_t kDrumKeyV = 86;
inline constexpr std::int32_t kDrumKeyX = 88;
inline constexpr std::int32_t kDrumKeyPadPlus = 107;
inline constexpr std::int32_t kDrumKeyPadMinus = 109;
inline constexpr char kDrumCharEsc = 27;

// The hover timers tick every 50 ms of the clock given to ClockTick.
inline constexpr std::int64_t kDrumHoverTimerMs = 50;

// Items of the volume popup's submenu, in order: "100%" .. "20%" are 0..8,
// then a separator, then "...".
inline constexpr std::int32_t kDrumVolumeItems = 9;
inline constexpr std::int32_t kDrumVolumeDialogItem = 9;
inline constexpr std::int32_t kDrumNoMenuItem = -1;

struct DrumPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// Bounds included on every side.
struct DrumRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool Contains(DrumPoint P) const { return P.X >= Left && P.X <= Right && P.Y >= Top && P.Y <= Bottom; }
};

// A drag outline, in the control's pixels.
struct DrumOutline {
    std::int32_t Slot = 0;
    float Left = 0;
    float Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// What the drawn control has to repaint, summed.
enum DrumRedraw : std::int32_t {
    kDrumRedrawRectangle = 1,     // SelectionRectVisible / SelectionRect
    kDrumRedrawOutlines = 2,      // Outlines
    kDrumRedrawHoverRow = 4,      // the row lines (DrumGridModel::RowLineColor with HoverRow)
    kDrumRedrawHoverCaption = 8,  // CaptionColor of the boxes
    kDrumRedrawBoxes = 16,        // the boxes' places, colours, captions, visibility
};

// What the window layer does for the editing.
class DrumGridEditingSeams {
public:
    virtual ~DrumGridEditingSeams() = default;
    // The pointer's position on the screen (read by the hover timers and for
    // placing the volume dialog).
    virtual DrumPoint PointerScreenPos() = 0;
    // The control's client origin on the screen (to turn its pixels into
    // screen pixels).
    virtual DrumPoint ControlScreenOrigin() = 0;
    // Shows the popup "Volume:" with "100%" .. "20%", a separator and "..." at
    // the pointer, with item CheckedItem (0..8) checked or none (-1), and
    // returns the chosen item (0..8, kDrumVolumeDialogItem, or kDrumNoMenuItem).
    virtual std::int32_t ShowVolumeMenu(std::int32_t CheckedItem) = 0;
    // Places frmSetVol's top-left at the screen point, calls GreyValue when Grey
    // or SetValue(Value) otherwise, and shows it without waiting; its Closed
    // event comes back through DrumGridEditing::frmSetVolObj_Closed.
    virtual void ShowVolumeDialog(DrumPoint ScreenTopLeft, bool Grey, std::int32_t Value) = 0;
    // The control's Playnote event: the hit's optional group and its row minus 1.
    virtual void Playnote(std::int32_t OptionalGroup, std::int32_t RowMinus1) = 0;
    // Parts of the control to repaint (DrumRedraw flags).
    virtual void Redraw(std::int32_t What) = 0;
};

class DrumGridEditing {
public:
    DrumGridEditing(DrumGridModel& Grid, DrumGridEditingSeams& Seams);

    // Input from the drawn control.
    void MouseDownBackground(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void MouseMoveBackground(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void MouseUpBackground(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void MouseDownHit(std::int32_t Slot, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void MouseMoveHit(std::int32_t Slot, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void MouseUpHit(std::int32_t Slot, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    // The click that follows a release on the same box (forward it after
    // MouseUpHit when the release lies inside the box).
    void ClickHit(std::int32_t Slot);
    // A key pressed while the control has the focus (virtual-key code). Key
    // releases change nothing, so the control need not forward them.
    void KeyDown(std::int32_t KeyCode, std::int32_t Shift);
    // A character typed; Esc cancels the running operation.
    void KeyPress(char Ascii);
    // The clock the hover timers run on, in milliseconds (a steady clock; tests
    // drive it). A timer started since the last call ticks 50 ms after that
    // call's time, so the control calls it at least while TimersRunning().
    void ClockTick(std::int64_t NowMs);
    // The volume dialog closed: Exitvalue 1 for Set, 2 for Cancel.
    void frmSetVolObj_Closed(std::int32_t Exitvalue, std::int32_t Curvalue);

    // Copy, copy-then-delete, paste and delete of the selection (the keys'
    // actions, also for the window's menus).
    void CopySelection();
    void CutSelection();
    void PasteSelection();
    void DeleteSelection();

    // State the control paints from.
    std::int32_t EditState() const { return editState_; }
    std::int32_t HoverRow() const { return hoverRow_; }
    std::int32_t HoverHit() const { return hoverHit_; }
    bool TimersRunning() const { return hoverRowTimer_ || hoverHitTimer_; }
    bool HoverRowTimerRunning() const { return hoverRowTimer_; }
    bool HoverHitTimerRunning() const { return hoverHitTimer_; }
    // Caption colour of a box (blue while hovered, else black).
    std::uint32_t CaptionColor(std::int32_t Slot) const;
    bool SelectionRectVisible() const { return rectVisible_; }
    DrumRect SelectionRect() const { return rect_; }
    const std::vector<DrumOutline>& Outlines() const { return outlines_; }
    DrumPoint PressPoint() const { return pressPoint_; }
    bool HasPressPoint() const { return hasPressPoint_; }

private:
    DrumGridModel& grid_;
    DrumGridEditingSeams& seams_;

    std::int32_t editState_ = 0;
    DrumPoint pressPoint_;
    bool hasPressPoint_ = false;
    std::int32_t lastDragX_ = -1;
    std::int32_t lastDragY_ = -1;
    std::int32_t hoverRow_ = 0;
    DrumRect hoverRowRect_;
    std::int32_t hoverX_ = 0;
    std::int32_t hoverHit_ = 0;
    DrumRect hoverHitRect_;
    bool hoverRowTimer_ = false;
    bool hoverHitTimer_ = false;
    std::int64_t nowMs_ = 0;
    std::int64_t hoverRowDue_ = 0;
    std::int64_t hoverHitDue_ = 0;
    std::int32_t lastClickButton_ = 0;
    std::int32_t lastClickShift_ = 0;
    std::int32_t pressSlot_ = 0;
    float dragMin_ = 0;
    float dragMax_ = 0;
    float dragD_ = 0;
    std::int32_t rowGrab_ = 0;
    std::int32_t rowMin_ = 0;
    std::int32_t rowMax_ = 0;
    std::int32_t rowTarget_ = 0;
    bool rectVisible_ = false;
    DrumRect rect_;
    std::vector<DrumOutline> outlines_;
    std::vector<float> outlineStart_;  // each outline's start left (time drag) or top (row drag)
    bool dragMoved_ = false;

    void Esc();
    void ClearHoverRow();
    void StartOutlines();
    void RectangleRelease(std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void TimeDragMove(std::int32_t X);
    void RowDragMove(std::int32_t Y);
    void VolumeMenu();
    void SetSelectedVolumes(std::int32_t Volume);
    DrumRect ToScreen(DrumRect R);
};

}  // namespace mvr
