/*
 * Saves a copy of the project under a template name that is typed or picked from the existing
 * ones. A click in the list only copies the name into the text box and a double-click also saves,
 * so Command1_Click takes the name from the box alone. It then builds the target path, asks before
 * replacing a file and saves.
 */
#include "ui/project/frmSaveAsTemplate.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "ui/program/WindowRoutines.h"
#include "project/ProjectDialogs.h"
#include "project/SaveProject.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmSaveAsTemplate::frmSaveAsTemplate(QWidget* owner) : ProjectDialog(owner) {
    setObjectName(QStringLiteral("frmSaveAsTemplate"));
    setWindowTitle(QStringLiteral("Save as Template"));
    resize(300, 250);
    auto* label = new QLabel(QStringLiteral("Filename:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(10, 10, 70, 22);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(80, 10, 210, 22);
    file1_ = new QListWidget(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setGeometry(10, 40, 280, 164);
    AddCommandButtons(QStringLiteral("Save"), 216, [this] { Command1_Click(); });
    ConnectCommand(file1_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { text1_->setText(item->text()); });
    ConnectCommand(file1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        text1_->setText(item->text());
        Command1_Click();
    });
    folder_ = ListTemplates(file1_);
}

void frmSaveAsTemplate::Command1_Click() {
    // The check applies to what TemplateNameOf returns, not to the raw text, so input that it
    // reduces to nothing is refused too. The dialog stays open for another try.
    const std::string name = TemplateNameOf(text1_->text().toStdString());
    if (name.empty()) {
        ui::MsgBox(kTypeTemplateNameMessage, ui::Buttons::OK, ui::Icon::Warning);
        MarkDialogClosed();
        return;
    }
    if (folder_.empty()) {
        // The paths file names no templates folder (its lookup has said so).
        reject();
        return;
    }
    // Built once, so the file tested for existence is the same one that is written.
    const std::string target = TemplateTargetPath(folder_, name);
    if (fs::Exists(target)) {
        const ui::Answer a =
            ui::MsgBox("Overwrite file ? \r\n" + name, ui::Buttons::YesNo, ui::Icon::Question, "Confirm");
        MarkDialogClosed();
        // No returns to the open dialog with the name still in the box, ready to be altered;
        // nothing has been written yet.
        if (a == ui::Answer::No) return;
    }
    SaveProjectCopy_To_File(target);
    accept();
}

}  // namespace mvr
