#pragma once
// The volume percent dialog: a small tool window "Volume" with a vertical
// slider whose top end is the highest percentage, "Set" and "Cancel". It
// changes nothing itself: Closed(1) after "Set" (Curvalue holds the choice),
// Closed(2) after "Cancel", Escape or the close box; then it unloads.

#include <cstdint>

#include "program/ChannelPropertiesLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmSetVol : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmSetVol(QWidget* owner = nullptr);

    std::int32_t Curvalue() const { return logic_.Curvalue; }
    std::int32_t Exitvalue() const { return logic_.Exitvalue; }

    // A maximum other than 100, set before SetValue or GreyValue.
    void SetMaximum(std::int32_t Maximum);
    // The slider at Value (the read-out shows it, "Set" enabled).
    void SetValue(std::int32_t Value);
    // For values that differ: "= %" in grey and "Set" disabled until the slider moves.
    void GreyValue();

    QScrollBar* VScroll1() const { return vscroll_; }
    QPushButton* Command1() const { return set_; }
    QPushButton* Command2() const { return cancel_; }
    QLabel* Label1() const { return label_; }

Q_SIGNALS:
    void Closed(int Exitvalue);

protected:
    void Closing() override;

private:
    void Moved(int position);
    void Finish(int exitvalue);

    SetVolLogic logic_;
    QScrollBar* vscroll_;
    QPushButton* set_;
    QPushButton* cancel_;
    QLabel* label_;
    bool raised_ = false;
};

}  // namespace mvr
