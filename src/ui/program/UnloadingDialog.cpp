#include "ui/program/UnloadingDialog.h"

#include <QApplication>
#include <QCloseEvent>

#include "model/ViewInterfaces.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {
// The dialog whose closing steps run now.
QPointer<UnloadingDialog> gClosing;
}  // namespace

UnloadingDialog::UnloadingDialog(QWidget* owner) : QDialog(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void UnloadingDialog::ShowApplicationModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
}

void UnloadingDialog::reject() { close(); }

void UnloadingDialog::showEvent(QShowEvent* event) {
    if (!opener_) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != this) opener_ = active;
    }
    QDialog::showEvent(event);
}

void UnloadingDialog::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        // The main window's hot keys ignore the keys of the moment it closed.
        MarkDialogClosed();
        const QPointer<UnloadingDialog> before = gClosing;
        gClosing = this;
        Closing();
        gClosing = before;
    }
    // The dialog's own close: QDialog's would run reject() again.
    event->accept();
}

void ReturnToMainWindows() {
    QWidget* opener = gClosing ? gClosing->Opener() : nullptr;
    if (opener != nullptr && opener != MainWindowWidget() && opener->isVisible() && !opener->isMinimized()) {
        EnableMainWindows(false);
        opener->activateWindow();
        return;
    }
    if (MainFrameView* frame = Views().Frame)
        frame->Enable_And_SetFocus();
    else
        EnableMainWindows();
}

}  // namespace mvr
