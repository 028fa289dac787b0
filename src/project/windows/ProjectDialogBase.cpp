/*
 * Gives a dialog its button pair, keyboard handling and closing sequence. A key press on the
 * dialog or on one of its filtered children goes through HandleKey, which clicks the stored
 * button, so keys and mouse take the same path. However the dialog finishes, one handler runs
 * Closing and then returns focus to the main frame. Controls have to exist before ShowModeless,
 * which hooks only the children present at that moment.
 */
#include "project/windows/ProjectDialogBase.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "model/ViewInterfaces.h"
#include "program/windows/WindowRoutines.h"
#include "project/ProjectDialogs.h"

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

void ProjectDialog::AddCommandButtons(const QString& Caption, int Top, std::function<void()> Confirmed,
                                      EnterKey Enter) {
    // Positions count from the right edge at the current width, so the dialog needs its final
    // width first: at 300 wide the buttons span 124 to 204 and 210 to 290.
    const auto button = [this, Top](const char* name, const QString& caption, int right) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(width() - right, Top, 80, 26);
        return b;
    };
    QPushButton* command1 = button("Command1", Caption, 176);
    QPushButton* command2 = button("Command2", QStringLiteral("Cancel"), 90);
    connect(command1, &QPushButton::clicked, this, [confirmed = std::move(Confirmed)] { confirmed(); });
    connect(command2, &QPushButton::clicked, this, [this] { reject(); });
    confirm_ = Enter == EnterKey::Confirms ? command1 : nullptr;
    cancel_ = command2;
    // Qt would otherwise let a focused push button act as the default for Enter; HandleKey alone
    // decides what Enter does.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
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
            // Enter is consumed even without a confirming button, so it never reaches the control
            // that has the focus.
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

std::string ListTemplates(QListWidget* List) {
    // An empty result means there is no templates folder; a folder that cannot be ensured is still
    // returned, with nothing added to the list.
    const std::optional<std::string> folder = TemplatesFolder();
    if (!folder) return {};
    if (EnsureTemplatesFolder(*folder))
        for (const std::string& name : TemplateFiles(*folder)) List->addItem(QString::fromStdString(name));
    return *folder;
}

}  // namespace mvr
