/*
 * Starts a new project, either empty or from a listed template, on Ok or on a double-click in the
 * list. The constructor fills the list and prefers the template choice when there is something to
 * choose. Command1_Click checks the selection before it touches the current project, so a refused
 * choice changes nothing and leaves the dialog open.
 */
#include "ui/project/frmNewFile.h"

#include <QListWidget>
#include <QRadioButton>

#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "ui/program/WindowRoutines.h"
#include "project/NewProject.h"
#include "project/ProjectDialogs.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmNewFile::frmNewFile(QWidget* owner) : ProjectDialog(owner) {
    setObjectName(QStringLiteral("frmNewFile"));
    setWindowTitle(QStringLiteral("Create New file..."));
    resize(300, 250);
    option1_[0] = new QRadioButton(QStringLiteral("Empty file"), this);
    option1_[0]->setObjectName(QStringLiteral("Option1_0"));
    option1_[0]->setGeometry(10, 8, 200, 22);
    option1_[0]->setChecked(true);
    option1_[1] = new QRadioButton(QStringLiteral("Use template"), this);
    option1_[1]->setObjectName(QStringLiteral("Option1_1"));
    option1_[1]->setGeometry(10, 32, 200, 22);
    file1_ = new QListWidget(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setGeometry(28, 58, 262, 146);
    AddCommandButtons(QStringLiteral("Ok"), 216, [this] { Command1_Click(); });
    // The two radio buttons share a parent and exclude each other, so checking this one clears
    // "Empty file".
    ConnectCommand(file1_, &QListWidget::itemClicked, this, [this] { option1_[1]->setChecked(true); });
    ConnectCommand(file1_, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });

    // The templates of the templates folder, the first one chosen.
    folder_ = ListTemplates(file1_);
    if (file1_->count() > 0) {
        file1_->setCurrentRow(0);
        option1_[1]->setChecked(true);
    }
}

void frmNewFile::Command1_Click() {
    const bool useTemplate = option1_[1]->isChecked();
    QListWidgetItem* chosen = file1_->currentItem();
    // A list can keep a current item that is no longer selected, for example after Ctrl+click, so
    // both are tested.
    if (useTemplate && (chosen == nullptr || !chosen->isSelected())) {
        ui::MsgBox(kSelectTemplateMessage, ui::Buttons::OK, ui::Icon::Error, "Error");
        MarkDialogClosed();
        return;
    }
    // Runs for both choices; a template is then loaded into the fresh project. The item's text is
    // read before accept() closes the dialog that owns the list.
    NewProject();
    if (useTemplate) NewProjectFromTemplate(fs::Join(folder_, chosen->text().toStdString()));
    accept();
}

void frmNewFile::Closing() { MarkDialogClosed(); }

}  // namespace mvr
