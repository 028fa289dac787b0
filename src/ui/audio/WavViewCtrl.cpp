// The drawn clip view: the surface built at every UpdateView, the paint that
// copies it inside the border with the cursor over it, and the mouse events.

#include "ui/audio/WavViewCtrl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "ui/controls/ControlSupport.h"

namespace mvr {

namespace {

// A control x as a surface x (the surface starts at column Start), held in 32 bits.
std::int32_t SurfaceX(std::int64_t X, std::int32_t Start) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(X - Start, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Button: 1 left, 2 right, 4 middle.
int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

// Shift: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

}  // namespace

WavViewCtrl::WavViewCtrl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // moves without a button reach the window too
    resize(0, 0);
}

WavViewCtrl::~WavViewCtrl() = default;

void WavViewCtrl::ZOrderFront() {
    WavViewLogic::ZOrderFront();
    raise();
}

QImage WavViewCtrl::Picture() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }

void WavViewCtrl::Placed() {
    setGeometry(Left, Top, Width, Height);
    setVisible(Visible);
}

void WavViewCtrl::DrawSurface() {
    const ColumnRange columns = DrawnColumns();
    const std::int32_t start = columns.StartX;
    const std::int32_t width = columns.EndX - columns.StartX;
    const std::int32_t height = Height;
    if (!Loaded() || !surface_.Create(this, width, height)) {
        // Nothing to draw: the control shows its plain background.
        surface_.Destroy();
        update();
        return;
    }
    surface_.FillArea(0, 0, width, height, ViewBackColor);
    if (ShadesFadeIn()) surface_.FillArea(SurfaceX(1, start), 1, SurfaceX(FadeInEndX, start), height - 1, FadeInColor);
    if (ShadesFadeOut())
        surface_.FillArea(SurfaceX(FadeOutStartX, start), 1, SurfaceX(Width, start), height - 1, FadeOutColor);

    const std::int32_t lanes = Stereo() ? 2 : 1;
    for (std::int32_t lane = 0; lane < lanes; ++lane)
        surface_.DRAWLine(0, CentreY(lane), width, CentreY(lane), LaneColour(lane));
    for (std::int32_t x = start; x <= columns.EndX; ++x) {
        std::int32_t y1 = 0, y2 = 0;
        if (!ColumnLine(x, 0, y1, y2)) break;  // past the overview's end
        surface_.DRAWLine(x - start, y1, x - start, y2, LaneColour(0));
        if (lanes == 2 && ColumnLine(x, 1, y1, y2)) surface_.DRAWLine(x - start, y1, x - start, y2, LaneColour(1));
    }

    // Inside the one-pixel border; the paint repeats this copy.
    surface_.CopyAreaToHDC(nullptr, start + 1, 1, 1, 1, width - 1, height - 2);
    update();
}

void WavViewCtrl::CursorMoved(std::int32_t OldX, std::int32_t NewX) {
    // The cursor is painted over the surface, never into it: a move repaints the
    // column it leaves (from the surface) and the one it reaches.
    for (const std::int32_t x : {OldX, NewX})
        if (x != kNoCursorX) update(QRect(x, 0, 1, height()));
}

void WavViewCtrl::paintEvent(QPaintEvent*) {
    {
        QPainter p(this);
        p.fillRect(rect(), controls::PlainQColor(clipcolours::kDesignBack));
    }
    if (Loaded() && surface_.IsCreated()) surface_.CopyLastArea(this);
    QPainter p(this);
    if (CursorX != kNoCursorX && height() > 2)
        p.fillRect(QRect(CursorX, 1, 1, height() - 2), controls::PlainQColor(clipcolours::kCursor));
    // The border lies in front of everything.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void WavViewCtrl::mousePressEvent(QMouseEvent* event) {
    afterDoubleClick_ = false;
    Q_EMIT MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), event->position().x(),
                     event->position().y());
}

void WavViewCtrl::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), event->position().x(),
                     event->position().y());
}

void WavViewCtrl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = !afterDoubleClick_ && rect().contains(event->position().toPoint());
    afterDoubleClick_ = false;
    Q_EMIT MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), event->position().x(),
                   event->position().y());
    if (click) Q_EMIT Click();
}

void WavViewCtrl::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click: DblClick in place of MouseDown, and
    // its release raises MouseUp alone.
    afterDoubleClick_ = true;
    Q_EMIT DblClick();
}

}  // namespace mvr
