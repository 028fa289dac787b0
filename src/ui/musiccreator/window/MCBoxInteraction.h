#pragma once
// The arranger window's answers to its event boxes: selection by click and
// right click, and the drag that moves or resizes the selected events, shown by
// drag shapes on the canvas while the boxes are hidden: outlines (Shape1) that
// follow the pointer and hatched placeholders (Shape2) standing in for the
// other shown boxes. The decisions are arranger::EventBoxDrag's; this shows
// them. It also passes event blocks through a box for a song key change.
// The window owns one, given its canvas host. Main thread only.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "musiccreator/window/EventBoxDrag.h"
#include "musiccreator/window/MCCanvasLayout.h"

namespace mvr {

class MCCanvasHost;

// One drag shape: a rounded rectangle, an outline (no fill) or a placeholder
// (grey downward-diagonal hatch). It takes no mouse events.
class MCDragShape : public QWidget {
    Q_OBJECT
public:
    MCDragShape(QWidget* Parent, bool Placeholder);
    bool IsPlaceholder() const { return placeholder_; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool placeholder_;
};

class MCBoxInteraction {
public:
    // What the drag reads of the window.
    struct WindowSide {
        std::function<MCTimeScale()> Scale;
        std::function<std::int32_t()> VisibleWidth;
        std::function<bool()> AlignToGrid;
        std::function<double()> GridStep;
    };
    // Binds the host's box handlers to this.
    MCBoxInteraction(MCCanvasHost& Host, WindowSide Window);
    ~MCBoxInteraction();
    MCBoxInteraction(const MCBoxInteraction&) = delete;
    MCBoxInteraction& operator=(const MCBoxInteraction&) = delete;

    arranger::EventBoxDrag Drag;
    // The chord labels are to be shown with no bar selected (unset: nothing).
    std::function<void()> ChordLabelsUnselected;
    // The event menu at the pointer for the right-clicked event; IsTemplate
    // ticks its "Use as template" (unset: nothing).
    std::function<void(std::int32_t EventI, bool IsTemplate)> ShowEventMenu;

    // The handlers of the boxes' events, by box (proxy) index.
    void OnCtrlClicked(std::int32_t BoxI, std::int32_t Shift);
    void OnCtrlRightClicked(std::int32_t BoxI);
    void OnCtrlMoveStart(std::int32_t BoxI);
    void OnCtrlMoveUpdate(std::int32_t BoxI, std::int32_t Mode, std::int32_t DeltaX);
    void OnCtrlMoveEnd(std::int32_t BoxI, std::int32_t Mode, std::int32_t DeltaX);
    void OnCtrlMoveCancel(std::int32_t BoxI);
    // Every drag shape made so far hidden.
    void HideDragShapes();

    // The drag shapes made so far (grown on demand, kept).
    const std::vector<MCDragShape*>& Shape1() const { return shape1_; }
    const std::vector<MCDragShape*>& Shape2() const { return shape2_; }

    // A song key change's pass of event EventI through a box of Style, driven
    // by a scratch proxy in the first slot of the host's list (one box per
    // style serves the whole pass): the box learns the old key, then the new
    // one, and its report goes into the event without an undo step.
    void PassEventForKeyChange(std::int32_t EventI, std::int32_t Style, std::int32_t OldKey, std::int32_t OldMode,
                               std::int32_t NewKey, std::int32_t NewMode);

private:
    // The MCData index of the event box BoxI shows; -1 when none.
    std::int32_t EventOf(std::int32_t BoxI) const;
    // Every box shows its event's selected flag.
    void ShowSelection();
    void StopPreview();
    MCDragShape* ShapeAt(std::vector<MCDragShape*>& Shapes, std::size_t Index, bool Placeholder);
    static void Place(QWidget* Shape, const arranger::DragShape& Geometry);

    MCCanvasHost& host_;
    WindowSide window_;
    std::vector<MCDragShape*> shape1_;
    std::vector<MCDragShape*> shape2_;
};

}  // namespace mvr
