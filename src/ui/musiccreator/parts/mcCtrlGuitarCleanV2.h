#pragma once
// The clean-guitar part box: its layout and looks over the shared part-box
// widget, and its items' actions (chord menu, grouped pattern menu, play,
// faster, slower, Repeat). What it decides is CleanGuitarBoxLogic.

#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"

namespace mvr {

class mcCtrlGuitarCleanV2 : public PartBoxWidget {
    Q_OBJECT
public:
    explicit mcCtrlGuitarCleanV2(QWidget* Parent = nullptr);
    CleanGuitarBoxLogic& Kind() { return static_cast<CleanGuitarBoxLogic&>(Logic()); }
    const CleanGuitarBoxLogic& Kind() const { return static_cast<const CleanGuitarBoxLogic&>(Logic()); }

protected:
    void PaintItems(QPainter& Painter, PaintLayer Layer) override;
    void RunItemAction(std::int32_t Code) override;
    QString ToolTipAt(const QPoint& At) const override;

private:
    // Fills the grouped pattern menu for the shown pattern and chord type, and pops it up.
    void OpenPatternMenu();
};

}  // namespace mvr
