#pragma once
// "Time Properties": a start position (bar:beat) or a length (beats) for the
// events editor's selected events, applied absolutely or added. It changes
// nothing itself: Closed(1, value in beats, add mode, property) after a valid
// "Ok" (or Enter); Closed(0, 0, 0, 0) when it closes any other way (Cancel, Esc,
// the close box). Closed is raised exactly once; then the dialog unloads.

#include <cstdint>

#include "ui/program/UnloadingDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mvr {

class frmEvEd_TimePosProperties : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmEvEd_TimePosProperties(QWidget* owner = nullptr);

    // The start in beats, shown as bar:beat (9.5 beats: "3:2.5").
    void Set_StartValue(double Start);
    // The length in beats, shown with one to four decimals (4: "4.0").
    void Set_LengthValue(double Length);

    QLabel* Label2(int i) const { return heading_[i]; }
    QRadioButton* Option1(int i) const { return option_[i]; }
    QLineEdit* Text2(int i) const { return text_[i]; }
    QCheckBox* Check1() const { return add_; }
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return cancel_; }
    QPushButton* Command3() const { return help_; }

Q_SIGNALS:
    void Closed(std::int32_t CloseMode, double Value, std::int32_t AddMode, std::int32_t PropertyI);

protected:
    void Closing() override;

private:
    void TextChanged(int i);
    void Ok();
    void KeepChoices();

    QLabel* heading_[2];
    QRadioButton* option_[2];
    QLineEdit* text_[2];
    QCheckBox* add_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
    bool SettingValue = false;
    bool ClosedRaised = false;
};

}  // namespace mvr
