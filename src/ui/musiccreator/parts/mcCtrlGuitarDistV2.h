#pragma once
// The distorted-guitar part box: its layout and looks over the shared part-box widget,
// and its items' actions. What it decides is GuitarDistBoxLogic.

#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"

namespace mvr {

class mcCtrlGuitarDistV2 : public PartBoxWidget {
    Q_OBJECT
public:
    explicit mcCtrlGuitarDistV2(QWidget* Parent = nullptr);
    GuitarDistBoxLogic& Kind() { return static_cast<GuitarDistBoxLogic&>(Logic()); }
    const GuitarDistBoxLogic& Kind() const { return static_cast<const GuitarDistBoxLogic&>(Logic()); }

protected:
    void PaintItems(QPainter& Painter, PaintLayer Layer) override;
    void RunItemAction(std::int32_t Code) override;
    QString ToolTipAt(const QPoint& At) const override;
};

}  // namespace mvr
