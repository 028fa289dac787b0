// The control's share of a drag: the timers the logic asks for while a label is
// dragged (the 200 ms auto-scroll of a move and of a resize, the 2000 ms "Copy
// Mode" label), the clock they read, the width of captions in the fonts they are
// drawn in, and the outlines and the "Copy Mode" label painted over the labels.

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/ControlSupport.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

constexpr int kScrollTimerMs = 200;
constexpr int kCopyModeTimerMs = 2000;
constexpr int kCopyModeLabelLeft = 8;

QFont DrawnQFont(DrawnFont f) {
    switch (f) {
        case DrawnFont::BoldLabel: return controls::BoldLabelSansFont();
        case DrawnFont::Mark: return controls::MarkSerifFont();
        case DrawnFont::Label:
        case DrawnFont::None: break;
    }
    return controls::LabelSansFont();
}

void Run(QTimer& timer, bool on) {
    if (on && !timer.isActive()) timer.start();
    else if (!on && timer.isActive()) timer.stop();
}

}  // namespace

std::int32_t EventsEditorCtrl::TickMs() const { return TimerClock ? TimerClock() : EventsEditorModel::TickMs(); }

std::int32_t EventsEditorCtrl::TextWidth(DrawnFont Font, const std::string& Caption) const {
    if (Caption.empty()) return 0;
    const QFontMetrics metrics(DrawnQFont(Font));
    return metrics.horizontalAdvance(QString::fromStdString(Caption));
}

void EventsEditorCtrl::DragCancelled() { MarkDialogClosed(); }

void EventsEditorCtrl::SetUpDragTimers() {
    moveScrollTimer_.setObjectName(QStringLiteral("MoveEvents_ScrollTimer"));
    resizeScrollTimer_.setObjectName(QStringLiteral("ResizeEvents_ScrollTimer"));
    copyModeTimer_.setObjectName(QStringLiteral("CopyModeTimer"));
    moveScrollTimer_.setInterval(kScrollTimerMs);
    resizeScrollTimer_.setInterval(kScrollTimerMs);
    copyModeTimer_.setInterval(kCopyModeTimerMs);
    // Each tick works with the pointer as the last mouse event left it; a
    // scroll step redraws, and the flags may stop the timer again.
    const auto tick = [this](void (EventsEditorModel::*step)()) {
        return [this, step] {
            (this->*step)();
            FollowDragState();
            ItemsChanged();
        };
    };
    ConnectCommand(&moveScrollTimer_, &QTimer::timeout, this, [this] {
        // A row move works in the note area's pixels, which the last step may
        // have scrolled under a pointer held still: the drag step runs again at
        // the pointer's last place first, so the outlines and the edge test see
        // where it lies now.
        if (DragStarted != 0 && VerticalDrag != 0 && MoveOutlinesShown != 0) ReplayRowMoveStep();
        MoveEvents_ScrollTimer_Tick();
        FollowDragState();
        ItemsChanged();
    });
    ConnectCommand(&resizeScrollTimer_, &QTimer::timeout, this,
                   tick(&EventsEditorModel::ResizeEvents_ScrollTimer_Tick));
    ConnectCommand(&copyModeTimer_, &QTimer::timeout, this, tick(&EventsEditorModel::CopyModeTimer_Tick));
}

void EventsEditorCtrl::ReplayRowMoveStep() {
    if (PressViewIndex < 0 || PressViewIndex >= ViewRecords.Size()) return;
    const QPoint origin = mapToGlobal(NoteAreaOrigin());
    const EventsEditorModel::LabelBox label = EventsEditorModel::LabelRect(PressViewIndex);
    Label1_MouseMove(PressViewIndex, 1, 0, PointerScreenX - origin.x() - label.X, PointerScreenY - origin.y() - label.Y);
}

void EventsEditorCtrl::FollowDragState(const QEvent* e) {
    Run(moveScrollTimer_, MoveEventsScrollTimerOn);
    Run(resizeScrollTimer_, ResizeEventsScrollTimerOn);
    Run(copyModeTimer_, CopyModeTimerOn);
    if (!e || e->type() != QEvent::MouseMove) return;
    const auto* move = static_cast<const QMouseEvent*>(e);
    if (move->buttons() != Qt::NoButton || LabelItemAt(move->position().toPoint()) < 0) return;
    const Qt::CursorShape shape = SizingPointer ? Qt::SizeHorCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape) setCursor(shape);
}

void EventsEditorCtrl::PaintDragShapes(QPainter& p) const {
    p.save();
    p.setBrush(Qt::NoBrush);
    for (const OutlineShape& s : MoveShape) {
        if (!s.Visible || s.W <= 0 || s.H <= 0) continue;
        p.setPen(QPen(s.Red ? QColor(255, 0, 0) : QColor(0, 0, 0), 1));
        p.drawRect(QRect(s.X, s.Y, s.W, s.H).adjusted(0, 0, -1, -1));
    }
    if (CopyModeLabelVisible) {
        p.setFont(controls::BoldLabelSansFont());
        p.setPen(QColor(255, 0, 0));
        const QString text = QStringLiteral("Copy Mode");
        const QFontMetrics metrics(p.font());
        p.drawText(QRect(kCopyModeLabelLeft, CopyModeLabelTop, metrics.horizontalAdvance(text) + 2, metrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

}  // namespace mvr
