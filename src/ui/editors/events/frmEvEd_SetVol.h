#pragma once
// "Volume": a volume 0..127 for the events editor's selected notes, on a slider
// with its number beside it. It changes nothing itself: when it unloads it raises
// Closed(1) after "Ok" (or Enter), Closed(0) after "Cancel", Esc or the close box.
// The opener reads GetVolume inside its Closed handler.

#include <cstdint>

#include "ui/program/UnloadingDialog.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmEvEd_SetVol : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmEvEd_SetVol(QWidget* owner = nullptr);

    // The slider at Vol and its number in the box.
    void SetVolume(std::int32_t Vol);
    // The slider's value.
    std::int32_t GetVolume() const;

    QScrollBar* HScroll1() const { return scroll_; }
    QLineEdit* Text1() const { return text_; }
    QPushButton* Command2() const { return ok_; }
    QPushButton* Command3() const { return cancel_; }

Q_SIGNALS:
    void Closed(std::int32_t CloseMode);

protected:
    void Closing() override;

private:
    void Moved(int value);
    void TextChanged();

    QScrollBar* scroll_;
    QLineEdit* text_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::int32_t OkPressed = 0;
};

}  // namespace mvr
