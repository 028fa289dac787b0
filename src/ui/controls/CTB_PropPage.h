#pragma once
// The design-time page "Buttons" that lays out an image toolbar's buttons: it
// shows one slot at a time and writes it back through the toolbar's methods. The
// running program has no way to it; a window designer opens it on the toolbars
// selected in a design and works on the first of them. OK, Cancel and Apply stand
// for the design environment's buttons.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <vector>

#include "ui/controls/CTB_PropPageLogic.h"

namespace mvr::controls {

class CTB_PropPage : public QDialog {
    Q_OBJECT
public:
    explicit CTB_PropPage(std::vector<ToolBarSlots*> selected, QWidget* parent = nullptr);

    // The design environment's calls: apply the page, and a new selection of toolbars.
    void ApplyChanges();
    void SelectionChanged(std::vector<ToolBarSlots*> selected);

    void ShowButton(std::int32_t Index);
    std::int32_t CurrentButton() const { return currentButton_; }

private:
    proppage::Fields ReadFields() const;
    ToolBarSlots* Toolbar() const { return selected_.empty() ? nullptr : selected_.front(); }

    std::vector<ToolBarSlots*> selected_;
    std::int32_t currentButton_ = 0;
    QLineEdit* Text1_;
    QLineEdit* Text3_;
    QLineEdit* Text4_;
    QLineEdit* Text5_;
    QLineEdit* Text6_;
    QLineEdit* Text7_;
    QCheckBox* Check1_;
    QLabel* Label2_;
};

}  // namespace mvr::controls
