#include "ui/controls/NHScrollbar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/ControlSupport.h"

namespace mvr::controls {
namespace {
constexpr std::int32_t kFillColour = 0x00C0C000;
constexpr std::int32_t kFillOutline = 0x00400000;
}  // namespace

NHScrollbar::NHScrollbar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void NHScrollbar::Recompute() {
    travel_ = pan::Travel(width());
    pixelsPerUnit_ = pan::PixelsPerUnit(travel_, maxValue_);
}

void NHScrollbar::resizeEvent(QResizeEvent*) {
    if (maxValue_ == 0) maxValue_ = 100;
    Recompute();
    // The bar stands where the value puts it at the new width, not where the old
    // width put it (the first layout would leave it off its value until moved).
    PlaceBarForValue();
    update();
}

void NHScrollbar::PlaceBarForValue() {
    barLeft_ = pan::BarPosition(pan::SetValueX(pixelsPerUnit_, value_), travel_);
}

pan::Fill NHScrollbar::FillArea() const { return pan::FillBetween(pan::CenterMark(width()), barLeft_); }

QRect NHScrollbar::ReadoutArea() const {
    const pan::Stretch s = pan::ReadoutStretch(width(), pan::CenterMark(width()), barLeft_);
    return QRect(s.left, 0, s.width, height());
}

void NHScrollbar::SetMaxValue(std::int32_t v) {
    maxValue_ = v < 0 ? 0 : v;
    Recompute();
}

void NHScrollbar::SetBackColor(std::int32_t v) {
    backColor_ = v;
    Q_EMIT PropertyChanged("BackColor");
    update();
}

void NHScrollbar::SetBarColor(std::int32_t v) {
    barColor_ = v;
    Q_EMIT PropertyChanged("BarColor");
    update();
}

void NHScrollbar::SetCenterMarkColor(std::int32_t v) {
    centerMarkColor_ = v;
    Q_EMIT PropertyChanged("CenterMarkColor");
    update();
}

void NHScrollbar::SetUseNewLayout(bool v) {
    useNewLayout_ = v;
    Q_EMIT PropertyChanged("UseNewLayout");
    update();
}

void NHScrollbar::SetShowCurValue(bool v) {
    ShowValue = v;
    readoutShown_ = v;
    update();
}

void NHScrollbar::Movement(double x, Qt::MouseButtons buttons) {
    if (!enabled_ || buttons != Qt::LeftButton) return;
    barLeft_ = pan::BarPosition(x, travel_);
    value_ = pan::ValueAt(barLeft_, pixelsPerUnit_);
    if (ShowValue) readout_ = QString::fromStdString(pan::Readout(value_));
    update();
    if (!writing_) Q_EMIT ValueChanged(value_);
}

void NHScrollbar::SetValue(std::int32_t v) {
    if (!enabled_) return;
    if (v > maxValue_) v = maxValue_;
    if (v < 0) v = 0;
    // A hidden control is given its width before its resize arrives: the value
    // is placed on the width it has.
    if (travel_ != pan::Travel(width())) Recompute();
    Movement(pan::SetValueX(pixelsPerUnit_, v), Qt::LeftButton);
}

void NHScrollbar::WriteValue(std::int32_t v) {
    if (!enabled_ || v == value_) return;
    writing_ = true;
    SetValue(v);
    writing_ = false;
}

void NHScrollbar::mousePressEvent(QMouseEvent* event) {
    if (!enabled_) return;
    if (event->button() == Qt::LeftButton) Q_EMIT LeftMouseDown();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        Movement(event->position().x(), event->buttons());
    }
}

void NHScrollbar::mouseMoveEvent(QMouseEvent* event) { Movement(event->position().x(), event->buttons()); }

void NHScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    // A right click resets the pan in the owners, enabled or not.
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint())) Q_EMIT RightClick();
}

void NHScrollbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    p.fillRect(rect(), ToQColor(static_cast<std::uint32_t>(backColor_)));
    // Without travel or range there is no bar to place: only the background and the mark.
    const bool placed = pixelsPerUnit_ > 0;
    const pan::Fill fill = FillArea();
    if (placed && useNewLayout_ && fill.width > 0) {
        DrawShape(p, kShapeRectangle, {fill.left, 0, fill.width, H - 2}, PlainQColor(kFillOutline),
                  PlainQColor(kFillColour));
    }
    QPen mark(ToQColor(static_cast<std::uint32_t>(centerMarkColor_)));
    mark.setStyle(Qt::DotLine);
    mark.setWidth(0);
    p.setPen(mark);
    const int c = pan::CenterMark(W);
    p.drawLine(c, 0, c, H);
    if (placed) p.fillRect(barLeft_, 0, pan::kBarWidth, H, ToQColor(static_cast<std::uint32_t>(barColor_)));
    if (readoutShown_ && !readout_.isEmpty()) {
        // Beside the bar, the fill and the mark: a pan a step off the centre
        // still shows its bar, and no letter lies under any of them.
        p.setFont(DefaultControlFont());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(ReadoutArea(), Qt::AlignCenter, readout_);
    }
}

void NHScrollbar::ReadProperties(const DesignStore& s) {
    backColor_ = s.ReadLong("BackColor", kSysButtonFace);
    barColor_ = s.ReadLong("BarColor", 0x8000);
    centerMarkColor_ = s.ReadLong("CenterMarkColor", 0x80);
    useNewLayout_ = s.ReadBool("UseNewLayout", true);
    SetShowCurValue(s.ReadBool("ShowValue", false));
    SetMaxValue(s.ReadLong("MaxValue", 100));
    SetValue(s.ReadLong("Value", 0));
}

void NHScrollbar::WriteProperties(DesignStore& s) const {
    s.WriteUnlessDefault("BackColor", backColor_, kSysButtonFace);
    s.WriteUnlessDefault("BarColor", barColor_, std::int32_t{0x8000});
    s.WriteUnlessDefault("CenterMarkColor", centerMarkColor_, std::int32_t{0x80});
    s.WriteUnlessDefault("MaxValue", maxValue_, std::int32_t{100});
    s.WriteUnlessDefault("Value", value_, std::int32_t{0});
    s.WriteUnlessDefault("UseNewLayout", useNewLayout_, true);
    s.WriteUnlessDefault("ShowValue", ShowValue, false);
}

}  // namespace mvr::controls
