#pragma once
// What the arranger decides when the user works on its event boxes: selection
// by click (plain, Shift, Ctrl) and by right click, and the drag of one box
// that moves or resizes every selected event of the song together. The drag is
// armed by a box press, set up by its first step (limits from the neighbouring
// events of each lane, outlines of the selected events, placeholders of the
// other shown boxes), follows the pointer clamped to its limits and changes the
// events once, at its end, under one undo step, snapped to the grid.
// Works on MCSong; the window shows the shapes and the boxes. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/ModelGlobals.h"

namespace mvr {
class MCCanvasLayout;
}

namespace mvr::arranger {

// A drag shape on the canvas, in canvas pixels. Tag: for an outline its left
// edge (move) or its width (resize) when the drag was set up.
struct DragShape {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Tag = 0;
};

// One box of the canvas as the drag sees it: the event it shows and whether it is shown.
struct DragBoxFact {
    std::int32_t EventID = 0;
    bool Visible = false;
};

// What the drag reads of the window when it is set up.
struct DragView {
    std::int32_t PixelsPerBeat = 24;
    std::int32_t ViewStartBeat = 0;
    std::int32_t VisibleWidth = 0;  // the visible timeline in pixels
    std::int32_t ScreenWidth = 0;   // the screen in pixels: a room no drag reaches
    const MCCanvasLayout* Layout = nullptr;
    // The boxes 0..EventBoxesLast.
    std::function<std::vector<DragBoxFact>()> Boxes;
};

// The limits of a drag of the selected events in pixels: MinDelta <= 0 in a
// move (MinDelta may exceed 0 in a resize of an event shorter than half a beat),
// MaxDelta >= 0.
struct DragLimits {
    std::int32_t MinDelta = 0;
    std::int32_t MaxDelta = 0;
};
// Mode 0 move: the nearest unselected event of the lane ending at or before a
// selected event's start, else beat 0 for the earliest selected event; the
// nearest unselected event starting at or after a selected event's start
// (none when it overlaps). Mode 1 resize: the next event of the lane, selected
// or not, and half a beat of the shortest selected event.
DragLimits ComputeDragLimits(std::int32_t Mode, std::int32_t PixelsPerBeat, std::int32_t ScreenWidth);

// What a click did to the selection.
struct ClickResult {
    bool Changed = false;      // the boxes are to show their events' flags again
    bool BarsCleared = false;  // the chord labels are to be shown unselected
};

class EventBoxDrag {
public:
    // Active: the window's flag that a box press turned into a drag (its canvas
    // clears it on every press).
    explicit EventBoxDrag(bool& Active) : BoxDrag_Active(Active) {}

    bool& BoxDrag_Active;
    std::int32_t BoxDrag_BoxI = 0;
    std::int32_t BoxDrag_LastDelta = Const_NoValue;
    std::int32_t BoxDrag_MinDelta = 0;
    std::int32_t BoxDrag_MaxDelta = 0;
    // The event of the last right-clicked box; the event menu acts on it.
    std::int32_t CtrlMenuEventI = -1;

    // A click on the box of event EventI with the key mask Shift (1 Shift, 2
    // Ctrl, 4 Alt): 0 selects it alone and clears the bar selection; 1 adds the
    // lane's events of the selected run of bars and the event; 2 clears the bar
    // selection and toggles the event; any other mask does nothing.
    static ClickResult OnCtrlClicked(std::int32_t EventI, std::int32_t Shift);
    // A right click: the event becomes the menu's (CtrlMenuEventI); an
    // unselected event becomes the only selected one, a selected one keeps the
    // whole selection. True when the selection changed.
    bool OnCtrlRightClicked(std::int32_t EventI);

    // A press on box BoxI arms a drag.
    void OnCtrlMoveStart(std::int32_t BoxI);

    // What a drag step asks of the window.
    struct Step {
        bool Rearmed = false;           // another box: the shapes hidden, the step ignored
        bool SetUp = false;             // the first step: shapes made, boxes hidden
        bool SelectionChanged = false;  // the dragged event became the only selected one
        std::optional<std::int32_t> Delta;  // the outlines move to this offset
    };
    // A drag step of box BoxI showing event EventI, DeltaX pixels from the press.
    Step OnCtrlMoveUpdate(std::int32_t BoxI, std::int32_t EventI, std::int32_t Mode, std::int32_t DeltaX,
                          const DragView& View);
    // The end of the drag: without a drag step nothing happens (false).
    // Otherwise one undo step ("move events" / "resize events"), the selected
    // events moved or resized by the clamped offset, snapped when AlignToGrid,
    // and the bars fitted with a full redraw. An undo step that cannot be
    // recorded changes no event; the window is still redrawn.
    bool OnCtrlMoveEnd(std::int32_t Mode, std::int32_t DeltaX, std::int32_t PixelsPerBeat, bool AlignToGrid,
                       double GridStep);

    // DeltaX within the limits (the lower bound first).
    std::int32_t Clamp(std::int32_t DeltaX) const;

    // The shapes of the last set-up.
    const std::vector<DragShape>& Outlines() const { return outlines_; }
    const std::vector<DragShape>& Placeholders() const { return placeholders_; }
    std::int32_t Mode() const { return mode_; }
    // An outline at offset Delta: its left (move) or width (resize) = Tag + Delta.
    DragShape Displaced(const DragShape& Outline, std::int32_t Delta) const;

private:
    void SetUpShapes(const DragView& View);

    std::int32_t mode_ = 0;
    std::vector<DragShape> outlines_;
    std::vector<DragShape> placeholders_;
};

}  // namespace mvr::arranger
