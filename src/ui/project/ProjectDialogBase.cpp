/*
 * Builds the common frame of the project dialogs and fills their template lists. A derived
 * constructor sets its size, makes its controls and calls AddCommandButtons; ShowModeless then
 * fixes that size and shows the result. Accepting, rejecting or closing the dialog all end in the
 * finished signal, which drives the closing steps.
 */
#include "ui/project/ProjectDialogBase.h"

#include <QListWidget>
#include <QPushButton>

#include "model/ViewInterfaces.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "project/ProjectDialogs.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

ProjectDialog::ProjectDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // The signal comes after construction, so the virtual call reaches the derived class's
    // Closing(). The frame is looked up only then and may be null.
    ConnectCommand(this, &QDialog::finished, this, [this] {
        Closing();
        if (MainFrameView* frame = Views().Frame) frame->Enable_And_SetFocus();
    });
}

void ProjectDialog::AddCommandButtons(const QString& Caption, int Top, std::function<void()> Confirmed,
                                      EnterKey Enter) {
    const auto button = [this, Top](const char* name, const QString& caption, int right) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // right is the distance from the dialog's right edge. At a width of 300, Command1 covers
        // 124 to 204 and Command2 210 to 290.
        b->setGeometry(width() - right, Top, 80, 26);
        return b;
    };
    QPushButton* command1 = button("Command1", Caption, 176);
    QPushButton* command2 = button("Command2", QStringLiteral("Cancel"), 90);
    ConnectCommand(command1, &QPushButton::clicked, this, [confirmed = std::move(Confirmed)] { confirmed(); });
    ConnectCommand(command2, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog sees Enter and Esc before its controls (a multi-line box included).
    new KeyPreview(
        this, [command1, Enter] { if (Enter == EnterKey::Confirms) command1->click(); },
        [command2] { command2->click(); });
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter itself;
    // clearing both flags leaves the key to the KeyPreview above.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void ProjectDialog::ShowModeless() {
    setFixedSize(size());
    ShowCentredOver(this, parentWidget());
}

std::string ListTemplates(QListWidget* List) {
    const std::optional<std::string> folder = TemplatesFolder();
    if (!folder) return {};
    // A folder that cannot be ensured leaves the list empty, but its path is still returned.
    if (EnsureTemplatesFolder(*folder))
        for (const std::string& name : TemplateFiles(*folder)) List->addItem(QString::fromStdString(name));
    return *folder;
}

}  // namespace mvr
