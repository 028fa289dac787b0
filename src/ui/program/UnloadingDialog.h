#pragma once
// A dialog that is unloaded when it closes: fixed in size, with a title bar and
// a close box. Esc closes it as its close box does; however it closes, the main
// window's hot keys first learn that a dialog closed, then the dialog's own
// closing steps run, once.

#include <QDialog>
#include <QPointer>

namespace mvr {

class UnloadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnloadingDialog(QWidget* owner);

    // Shows the dialog application-modal: the main windows take no input while
    // it is open (a disabled owner would disable the dialog too).
    void ShowApplicationModal();

    // The window that was active when the dialog showed: it gets the focus back.
    QWidget* Opener() const { return opener_.data(); }

protected:
    // The dialog's own closing steps.
    virtual void Closing() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool closed_ = false;
    QPointer<QWidget> opener_;
};

// Gives the main windows their input back, and the focus to the window that
// opened the dialog closing now (the pattern editor a sound picker was opened
// from, for example) while it can take it; otherwise to the main window,
// through the main frame, or without one by enabling the main windows.
void ReturnToMainWindows();

}  // namespace mvr
