#pragma once
// A drawn horizontal slider for pan settings: a dotted mark shows the centre, a
// 5-pixel bar the value, an optional fill runs from the mark to the bar, and an
// optional read-out prints the position ("Center", "57% R") beside them, where
// neither hides the other. The left button drags the bar; the control reports
// the start of a drag, every new value and right clicks. What it draws follows
// from its size and value alone: a resize places the bar for the value again.

#include <QWidget>
#include <cstdint>

#include "base/DesignStore.h"
#include "ui/controls/ControlsLogic.h"

namespace mvr::controls {

class NHScrollbar : public QWidget {
    Q_OBJECT
public:
    explicit NHScrollbar(QWidget* parent = nullptr);

    // Whether the read-out text is updated (writing it does not show or hide it).
    bool ShowValue = false;

    void SetValue(std::int32_t v);
    std::int32_t Value() const { return value_; }
    // A write of another value moves the bar without raising ValueChanged.
    void WriteValue(std::int32_t v);
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v);
    std::int32_t BarColor() const { return barColor_; }
    void SetBarColor(std::int32_t v);
    std::int32_t CenterMarkColor() const { return centerMarkColor_; }
    void SetCenterMarkColor(std::int32_t v);
    bool UseNewLayout() const { return useNewLayout_; }
    void SetUseNewLayout(bool v);
    bool ShowCurValue() const { return ShowValue; }
    void SetShowCurValue(bool v);

    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    // What is shown.
    std::int32_t BarLeft() const { return barLeft_; }
    std::int32_t Travel() const { return travel_; }
    pan::Fill FillArea() const;
    bool ReadoutShown() const { return readoutShown_; }
    QString ReadoutText() const { return readout_; }
    // The stretch, the control's height high, in whose middle the read-out is drawn.
    QRect ReadoutArea() const;

Q_SIGNALS:
    // A handler that assigns to the argument changes the control's Value.
    void ValueChanged(std::int32_t& value);
    void LeftMouseDown();
    void RightClick();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Recompute();
    void PlaceBarForValue();
    void Movement(double x, Qt::MouseButtons buttons);

    std::int32_t maxValue_ = 0;
    std::int32_t value_ = 0;
    double pixelsPerUnit_ = 0.0;
    std::int32_t travel_ = 0;
    bool enabled_ = true;
    bool useNewLayout_ = true;
    bool writing_ = false;
    std::int32_t backColor_ = kSysButtonFace;
    std::int32_t barColor_ = 0x8000;
    std::int32_t centerMarkColor_ = 0x80;
    std::int32_t barLeft_ = 0;
    bool readoutShown_ = false;
    QString readout_;
};

}  // namespace mvr::controls
