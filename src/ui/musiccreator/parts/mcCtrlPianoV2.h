#pragma once
// The piano part box: its layout and looks over the shared part-box widget,
// and its items' actions. What it decides is PianoBoxLogic.

#include "musiccreator/parts/PianoBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"

namespace mvr {

class mcCtrlPianoV2 : public PartBoxWidget {
    Q_OBJECT
public:
    explicit mcCtrlPianoV2(QWidget* Parent = nullptr);
    PianoBoxLogic& Kind() { return static_cast<PianoBoxLogic&>(Logic()); }
    const PianoBoxLogic& Kind() const { return static_cast<const PianoBoxLogic&>(Logic()); }

protected:
    void PaintItems(QPainter& Painter, PaintLayer Layer) override;
    void RunItemAction(std::int32_t Code) override;
    QString ToolTipAt(const QPoint& At) const override;
};

}  // namespace mvr
