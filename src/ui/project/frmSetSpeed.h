#pragma once
// "Change Speed": re-times the whole song to 50 % .. 200 % of its speed (the
// song's times multiplied by a length factor; the tempo stays), as one undo
// step ("change speed").

#include <cstdint>

#include "ui/project/ProjectDialogBase.h"

class QLabel;
class QScrollBar;

namespace mvr {

class frmSetSpeed : public ProjectDialog {
    Q_OBJECT
public:
    explicit frmSetSpeed(QWidget* owner);

    // The speed in percent, and the length factor that goes with it.
    std::int32_t Curvalue = 100;
    double LengthFactor = 1.0;

    void HScroll1_Change();
    void Command1_Click();

private:
    QScrollBar* hscroll1_;
    QLabel* label2_;
    QLabel* label4_;
};

}  // namespace mvr
