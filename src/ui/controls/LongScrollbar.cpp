/*
 * Drives one child scroll bar whose limits and steps are clamped to 16 bits, while max_ keeps the
 * full 32-bit maximum. Value is not stored: it is worked out from the bar's position and max_ on
 * each read, and a write goes the opposite way. User moves come back as Scroll and Change, and the
 * property setters raise PropertyChanged.
 */
#include "ui/controls/LongScrollbar.h"

#include <algorithm>

#include "ui/controls/ControlsLogic.h"
#include "ui/program/CommandGuard.h"

namespace mvr::controls {

LongScrollbar::LongScrollbar(QWidget* parent) : QWidget(parent), bar_(new QScrollBar(Qt::Horizontal, this)) {
    bar_->setObjectName("HScroll1");
    // A new QScrollBar runs from 0 to 99; this makes it agree with max_, which starts at 0.
    bar_->setRange(0, 0);
    // Position changes while the thumb is dragged are scrolls; the change comes when it is let go.
    bar_->setTracking(false);
    ConnectCommand(bar_, &QScrollBar::sliderMoved, this, [this] { Q_EMIT Scroll(); });
    ConnectCommand(bar_, &QScrollBar::valueChanged, this, [this] { Q_EMIT Change(); });
}

// Out-of-range numbers stop at the nearest limit instead of wrapping: 40000 becomes 32767.
std::int32_t LongScrollbar::To16(std::int32_t v) { return std::clamp<std::int32_t>(v, -32768, 32767); }

void LongScrollbar::resizeEvent(QResizeEvent*) { bar_->setGeometry(0, 0, width(), height()); }

void LongScrollbar::SetMin(std::int32_t v) {
    bar_->setMinimum(To16(v));
    Q_EMIT PropertyChanged("Min");
}

void LongScrollbar::SetMax(std::int32_t v) {
    max_ = v;
    scale_ = longscroll::ScaleFactor(v);
    // The position stays where it is (unless the new maximum lies below it).
    bar_->setMaximum(To16(longscroll::BarMax(v)));
    Q_EMIT PropertyChanged("Max");
}

std::int32_t LongScrollbar::Value() const { return longscroll::ValueFor(bar_->value(), max_); }

void LongScrollbar::SetValue(std::int32_t v) {
    bar_->setValue(To16(longscroll::PositionFor(v, max_, bar_->minimum())));
    Q_EMIT PropertyChanged("Value");
}

void LongScrollbar::SetSmallChange(std::int32_t v) {
    bar_->setSingleStep(To16(v));
    Q_EMIT PropertyChanged("SmallChange");
}

void LongScrollbar::SetLargeChange(std::int32_t v) {
    bar_->setPageStep(To16(v));
    Q_EMIT PropertyChanged("LargeChange");
}

void LongScrollbar::SetEnabled(bool v) {
    bar_->setEnabled(v);
    Q_EMIT PropertyChanged("Enabled");
}

void LongScrollbar::ReadProperties(const DesignStore& s) {
    // The range goes in before the position, because the bar clamps a position to the range it has
    // at that moment.
    bar_->setMinimum(To16(s.ReadLong("Min", 0)));
    SetMax(s.ReadLong("Max", 100));
    bar_->setValue(To16(s.ReadLong("Value", 0)));  // the raw position, not divided by the scale
    bar_->setSingleStep(To16(s.ReadLong("SmallChange", 1)));
    bar_->setPageStep(To16(s.ReadLong("LargeChange", 1)));
    bar_->setEnabled(s.ReadBool("Enabled", true));
}

void LongScrollbar::WriteProperties(DesignStore& s) const {
    s.WriteUnlessDefault("Min", std::int32_t{bar_->minimum()}, std::int32_t{0});
    s.WriteUnlessDefault("Max", max_, std::int32_t{100});
    // The raw position again, as ReadProperties puts it back without scaling.
    s.WriteUnlessDefault("Value", std::int32_t{bar_->value()}, std::int32_t{0});
    s.WriteUnlessDefault("SmallChange", std::int32_t{bar_->singleStep()}, std::int32_t{1});
    s.WriteUnlessDefault("LargeChange", std::int32_t{bar_->pageStep()}, std::int32_t{1});
    s.WriteUnlessDefault("Enabled", bar_->isEnabled(), true);
}

}  // namespace mvr::controls
