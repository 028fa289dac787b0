/*
 * Draws a level bar from precomputed gradient columns and turns left-button drags into values. A
 * change of end colour or width refreshes columns_ through BuildGradient, and a change of value
 * refreshes the read-out text through DrawFill; both only schedule a repaint, and paintEvent then
 * draws from the stored results. Code that assigns left_, right_ or value_ directly must call the
 * matching one afterwards. The property setters raise no signal: Changed and ChangedMouseUp come
 * from the mouse handlers.
 */
#include "ui/controls/CoolHBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/controls/ControlSupport.h"
#include "ui/controls/ControlsLogic.h"

namespace mvr::controls {
// Qt does not erase an opaque widget before painting, so paintEvent must cover the whole area
// itself.
CoolHBar::CoolHBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

std::int32_t CoolHBar::FillCount() const { return hbar::FillCount(width(), maxValue_, value_); }

void CoolHBar::SetValue(std::int32_t v) {
    if (v == value_) return;
    // Beyond either end the bar has no columns to show: the value stops at the end.
    v = hbar::ClampValue(v, maxValue_);
    // Compares again after clamping: at a maximum of 200 with the value already there, 500 passes
    // the first test, becomes 200 and stops here without a repaint.
    if (v == value_) return;
    value_ = v;
    DrawFill();
}

void CoolHBar::SetMaxValue(std::int32_t v) {
    maxValue_ = v;
    value_ = hbar::ClampValue(value_, maxValue_);
    DrawFill();
}

void CoolHBar::SetViewValue(std::int32_t v) {
    viewValue_ = v;
    // A positive value switches the read-out on for good; a later 0 does not hide it.
    if (v > 0) readoutShown_ = true;
    DrawFill();
}

void CoolHBar::SetBackColor(std::int32_t v) {
    backColor_ = v;
    update();
}

void CoolHBar::SetBorderColor(std::int32_t v) {
    borderColor_ = v;
    update();
}

void CoolHBar::SetForeColor(std::int32_t v) {
    foreColor_ = v;
    update();
}

void CoolHBar::SetPart(std::int32_t& part, std::int32_t v) {
    // Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255. The rebuild follows whatever
    // AvoidColorUpdate says.
    part = v & 255;
    BuildGradient();
}

void CoolHBar::SetRGB1(std::int32_t colour) {
    rgb1_ = colour;
    left_ = SplitRGB(colour);
    // With AvoidColorUpdate set, the new colour is stored but the old columns stay until something
    // else calls BuildGradient, so several colours can be changed for one rebuild.
    if (!AvoidColorUpdate) BuildGradient();
}

void CoolHBar::SetRGB2(std::int32_t colour) {
    rgb2_ = colour;
    right_ = SplitRGB(colour);
    if (!AvoidColorUpdate) BuildGradient();
}

void CoolHBar::BuildGradient() {
    // SetPart changes a single component, so the packed colours are composed again here to keep
    // RGB1 and RGB2 in step with the parts.
    rgb1_ = ComposeRGB(left_);
    rgb2_ = ComposeRGB(right_);
    columns_ = hbar::Columns(left_, right_, width());
    update();
}

void CoolHBar::DrawFill() {
    // When Readout yields no text, the previous one stays.
    if (const auto text = hbar::Readout(viewValue_, value_, maxValue_)) readout_ = QString::fromStdString(*text);
    update();
}

QRectF CoolHBar::ReadoutRect() const { return QRectF(0, height() / 2.0 - 6.5, width(), 13); }

void CoolHBar::resizeEvent(QResizeEvent*) {
    BuildGradient();
    DrawFill();
}

void CoolHBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    const QColor back = ToQColor(static_cast<std::uint32_t>(backColor_));
    p.fillRect(rect(), back);
    const std::int32_t n = FillCount();
    // Column i is painted at x = i + 1, leaving x = 0 to the border. The size test guards against
    // a fill count larger than the gradient.
    for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(columns_.size()); ++i) {
        p.fillRect(i + 1, 0, 1, 64, ToQColor(columns_[i]));
    }
    p.fillRect(n, 1, W, H, back);
    if (readoutShown_) {
        p.setFont(DefaultControlFont());
        p.setPen(ToQColor(static_cast<std::uint32_t>(foreColor_)));
        p.drawText(ReadoutRect(), Qt::AlignHCenter | Qt::AlignTop, readout_);
    }
    DrawShape(p, kShapeRectangle, {0, 0, W, H}, ToQColor(static_cast<std::uint32_t>(borderColor_)), QColor());
}

void CoolHBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        dragging_ = false;  // another button ends a drag without an event
        return;
    }
    dragging_ = true;
    // The press is handled as a first move, so a click without any movement already sets the
    // value.
    mouseMoveEvent(event);
}

void CoolHBar::mouseMoveEvent(QMouseEvent* event) {
    // The left button must be the only one held; moves with a second button down are ignored.
    if (!dragging_ || event->buttons() != Qt::LeftButton) return;
    value_ = hbar::ValueAt(event->position().x(), width(), maxValue_);
    if (RaiseOnMouseMove) Q_EMIT Changed(value_);
    DrawFill();
}

void CoolHBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    value_ = hbar::ValueAt(event->position().x(), width(), maxValue_);
    DrawFill();
    // Cleared before the signal, so a slot that asks Dragging() gets false.
    dragging_ = false;
    Q_EMIT ChangedMouseUp(value_);
}

bool CoolHBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (readoutShown_ && !toolTip2_.isEmpty() && ReadoutRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), toolTip2_, this);
        } else {
            QToolTip::hideText();
        }
        // Handled in both cases, so the widget's ordinary tool tip is not shown.
        return true;
    }
    return QWidget::event(e);
}

void CoolHBar::InitProperties() {
    left_ = {0, 0, 0};
    right_ = {150, 150, 150};
    BuildGradient();
}

void CoolHBar::ReadProperties(const DesignStore& s) {
    // The maximum is read first because the value is clamped against it: a stored maximum of 20
    // turns the default value 50 into 20.
    maxValue_ = s.ReadLong("MaxValue", 100);
    value_ = hbar::ClampValue(s.ReadLong("Value", 50), maxValue_);
    SetViewValue(s.ReadLong("ViewValue", 0));
    backColor_ = s.ReadLong("BackColor", 0x808080);
    borderColor_ = s.ReadLong("BorderColor", kSysWindowText);
    foreColor_ = s.ReadLong("ForeColor", kSysButtonText);
    DrawFill();
    toolTip2_ = QString::fromStdString(s.ReadText("ToolTipText2", ""));
    left_ = {s.ReadLong("R1", 0) & 255, s.ReadLong("G1", 0) & 255, s.ReadLong("B1", 0) & 255};
    right_ = {s.ReadLong("R2", 150) & 255, s.ReadLong("G2", 150) & 255, s.ReadLong("B2", 150) & 255};
    BuildGradient();
}

void CoolHBar::WriteProperties(DesignStore& s) const {
    // The defaults here must equal the fallbacks in ReadProperties (100 and 50, not the member
    // initialisers 200 and 0), or a value left out would come back changed.
    s.WriteUnlessDefault("MaxValue", maxValue_, std::int32_t{100});
    s.WriteUnlessDefault("Value", value_, std::int32_t{50});
    s.WriteUnlessDefault("ViewValue", viewValue_, std::int32_t{0});
    s.WriteUnlessDefault("BackColor", backColor_, std::int32_t{0x808080});
    s.WriteUnlessDefault("BorderColor", borderColor_, kSysWindowText);
    s.WriteUnlessDefault("ForeColor", foreColor_, kSysButtonText);
    s.WriteUnlessDefault("ToolTipText2", toolTip2_.toStdString(), std::string());
    s.WriteUnlessDefault("R1", left_.r, std::int32_t{0});
    s.WriteUnlessDefault("G1", left_.g, std::int32_t{0});
    s.WriteUnlessDefault("B1", left_.b, std::int32_t{0});
    s.WriteUnlessDefault("R2", right_.r, std::int32_t{150});
    s.WriteUnlessDefault("G2", right_.g, std::int32_t{150});
    s.WriteUnlessDefault("B2", right_.b, std::int32_t{150});
}

}  // namespace mvr::controls
