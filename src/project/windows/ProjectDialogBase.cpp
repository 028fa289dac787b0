#include "project/windows/ProjectDialogBase.h"

#include <QKeyEvent>
#include <QPushButton>

#include "model/ViewInterfaces.h"
#include "program/windows/WindowRoutines.h"

namespace mvr {

ProjectDialog::ProjectDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, [this] {
        Closing();
        if (MainFrameView* frame = Views().Frame) frame->Enable_And_SetFocus();
    });
}

void ProjectDialog::SetKeyButtons(QPushButton* Confirm, QPushButton* Cancel) {
    confirm_ = Confirm;
    cancel_ = Cancel;
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void ProjectDialog::ShowModeless() {
    setFixedSize(size());
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    ShowCentredOver(this, parentWidget());
}

bool ProjectDialog::HandleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (confirm_) confirm_->click();
            return true;
        case Qt::Key_Escape:
            if (cancel_) cancel_->click();
            return true;
        default: return false;
    }
}

bool ProjectDialog::eventFilter(QObject* watched, QEvent* event) {
    // The dialog sees the keys before its controls (a multi-line box included).
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void ProjectDialog::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

}  // namespace mvr
