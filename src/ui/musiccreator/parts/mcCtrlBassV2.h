#pragma once
// The bass part box: its layout and looks over the shared part-box widget,
// and its items' actions. What it decides is BassBoxLogic.

#include "musiccreator/parts/BassBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"

namespace mvr {

class mcCtrlBassV2 : public PartBoxWidget {
    Q_OBJECT
public:
    explicit mcCtrlBassV2(QWidget* Parent = nullptr);
    BassBoxLogic& Kind() { return static_cast<BassBoxLogic&>(Logic()); }
    const BassBoxLogic& Kind() const { return static_cast<const BassBoxLogic&>(Logic()); }

    // The selected look also whitens the "Pre:" and "Fill:" captions.
    void ctrlSelect() override;
    void ctrlUnSelect() override;

protected:
    void PaintItems(QPainter& Painter, PaintLayer Layer) override;
    QRgb StillState() const override;
    void RunItemAction(std::int32_t Code) override;
    QString ToolTipAt(const QPoint& At) const override;

private:
    QColor labelGround_;
};

}  // namespace mvr
