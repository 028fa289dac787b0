#pragma once
// A dialog that is unloaded when it closes: fixed in size, with a title bar and
// a close box. Esc closes it as its close box does; however it closes, the main
// window's hot keys first learn that a dialog closed, then the dialog's own
// closing steps run, once.

#include <QDialog>

namespace mvr {

class UnloadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnloadingDialog(QWidget* owner);

    // Shows the dialog application-modal: the main windows take no input while
    // it is open (a disabled owner would disable the dialog too).
    void ShowApplicationModal();

protected:
    // The dialog's own closing steps.
    virtual void Closing() {}

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool closed_ = false;
};

// Gives the main windows their input and the focus back: through the main frame,
// or without one by enabling them.
void ReturnToMainWindows();

}  // namespace mvr
