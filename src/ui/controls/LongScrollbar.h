#pragma once
// A horizontal scroll bar with a 32-bit range: it wraps one standard scroll bar,
// HScroll1, whose positions stop at 32767, and above that maps Value onto the
// bar's positions by a scale factor.

#include <QScrollBar>
#include <QWidget>
#include <cstdint>

#include "base/DesignStore.h"

namespace mvr::controls {

class LongScrollbar : public QWidget {
    Q_OBJECT
public:
    explicit LongScrollbar(QWidget* parent = nullptr);

    std::int32_t min() const { return bar_->minimum(); }
    void SetMin(std::int32_t v);
    std::int32_t max() const { return max_; }
    void SetMax(std::int32_t v);
    std::int32_t Value() const;
    void SetValue(std::int32_t v);
    std::int32_t SmallChange() const { return bar_->singleStep(); }
    void SetSmallChange(std::int32_t v);
    std::int32_t LargeChange() const { return bar_->pageStep(); }
    void SetLargeChange(std::int32_t v);
    bool Enabled() const { return bar_->isEnabled(); }
    void SetEnabled(bool v);

    double ScaleFactor() const { return scale_; }
    QScrollBar* HScroll1() const { return bar_; }

    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

Q_SIGNALS:
    // While the user drags the thumb.
    void Scroll();
    // After every change of the bar's position, by the user or by a Value write that moves it.
    void Change();
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::int32_t To16(std::int32_t v);
    QScrollBar* bar_;
    std::int32_t max_ = 0;
    double scale_ = 1.0;
};

}  // namespace mvr::controls
