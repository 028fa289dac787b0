#include "ui/program/UnloadingDialog.h"

#include <QCloseEvent>

#include "model/ViewInterfaces.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

UnloadingDialog::UnloadingDialog(QWidget* owner) : QDialog(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void UnloadingDialog::ShowApplicationModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
}

void UnloadingDialog::reject() { close(); }

void UnloadingDialog::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        // The main window's hot keys ignore the keys of the moment it closed.
        MarkDialogClosed();
        Closing();
    }
    // The dialog's own close: QDialog's would run reject() again.
    event->accept();
}

void ReturnToMainWindows() {
    if (MainFrameView* frame = Views().Frame)
        frame->Enable_And_SetFocus();
    else
        EnableMainWindows();
}

}  // namespace mvr
