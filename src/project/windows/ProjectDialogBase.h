#pragma once
// What the project dialogs of the File menu share: a fixed-size dialog owned by
// the main window and centred on it, shown without waiting while the main window
// takes no input; Enter runs its confirming button and Esc its "Cancel",
// whichever control has the focus; closing it in any way runs its own closing
// steps and then gives the main window its input and focus back. Unloaded when
// it closes.

#include <QDialog>

class QPushButton;

namespace mvr {

class ProjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProjectDialog(QWidget* owner);

    // Shows the dialog over its owner; returns at once.
    void ShowModeless();

protected:
    // The buttons Enter and Esc run (Confirm may be none).
    void SetKeyButtons(QPushButton* Confirm, QPushButton* Cancel);
    // What the dialog does as it closes, before the main window is enabled again.
    virtual void Closing() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);

    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace mvr
