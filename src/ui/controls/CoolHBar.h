#pragma once
// A horizontal level bar that doubles as a slider: the part left of the value is
// filled with a two-colour gradient, the rest with the back colour, inside a
// one-pixel border, with an optional read-out of the value. Pressing the left
// button and dragging sets the value.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/DesignStore.h"
#include "ui/controls/DrawnLogic.h"

namespace mvr::controls {

class CoolHBar : public QWidget {
    Q_OBJECT
public:
    explicit CoolHBar(QWidget* parent = nullptr);

    bool RaiseOnMouseMove = false;
    bool AvoidColorUpdate = false;

    // Held within 0 .. MaxValue; setting the current value again does nothing.
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t v);
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t v);
    std::int32_t ViewValue() const { return viewValue_; }
    void SetViewValue(std::int32_t v);
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v);
    std::int32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(std::int32_t v);
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t v);
    QString ToolTipText2() const { return toolTip2_; }
    void SetToolTipText2(const QString& t) { toolTip2_ = t; }
    std::int32_t r1() const { return left_.r; }
    std::int32_t g1() const { return left_.g; }
    std::int32_t b1() const { return left_.b; }
    std::int32_t r2() const { return right_.r; }
    std::int32_t g2() const { return right_.g; }
    std::int32_t b2() const { return right_.b; }
    void Setr1(std::int32_t v) { SetPart(left_.r, v); }
    void Setg1(std::int32_t v) { SetPart(left_.g, v); }
    void Setb1(std::int32_t v) { SetPart(left_.b, v); }
    void Setr2(std::int32_t v) { SetPart(right_.r, v); }
    void Setg2(std::int32_t v) { SetPart(right_.g, v); }
    void Setb2(std::int32_t v) { SetPart(right_.b, v); }
    std::int32_t RGB1() const { return rgb1_; }
    void SetRGB1(std::int32_t colour);
    std::int32_t RGB2() const { return rgb2_; }
    void SetRGB2(std::int32_t colour);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v) { setEnabled(v); }

    void InitProperties();
    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    // What is shown: the gradient's columns, how many are shown, the read-out.
    const std::vector<Rgb>& GradientColumns() const { return columns_; }
    std::int32_t FillCount() const;
    bool ReadoutShown() const { return readoutShown_; }
    QString ReadoutText() const { return readout_; }
    bool Dragging() const { return dragging_; }

Q_SIGNALS:
    void Changed(std::int32_t value);
    void ChangedMouseUp(std::int32_t value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetPart(std::int32_t& part, std::int32_t v);
    void BuildGradient();
    void DrawFill();
    QRectF ReadoutRect() const;

    std::int32_t viewValue_ = 0;
    std::int32_t maxValue_ = 200;
    std::int32_t value_ = 0;
    bool dragging_ = false;
    Rgb left_{0, 0, 0};
    Rgb right_{150, 150, 150};
    std::int32_t rgb1_ = 0;
    std::int32_t rgb2_ = 0;
    std::int32_t backColor_ = 0x808080;
    std::int32_t borderColor_ = kSysWindowText;
    std::int32_t foreColor_ = kSysButtonText;
    QString toolTip2_;
    std::vector<Rgb> columns_;
    bool readoutShown_ = false;
    QString readout_;
};

}  // namespace mvr::controls
