#pragma once
// "Change Pitch": transposes every MIDI channel's events by -12 to +12
// semitones, as one undo step ("change pitch").

#include <cstdint>

#include "ui/project/ProjectDialogBase.h"

class QLabel;
class QScrollBar;

namespace mvr {

class frmSetPitch : public ProjectDialog {
    Q_OBJECT
public:
    explicit frmSetPitch(QWidget* owner);

    // The transposition in semitones.
    std::int32_t Curvalue = 0;

    void HScroll1_Change();
    void Command1_Click();

private:
    QScrollBar* hscroll1_;
    QLabel* label2_;
};

}  // namespace mvr
