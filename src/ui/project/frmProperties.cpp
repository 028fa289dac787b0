/*
 * Edits a copy of the project's three descriptive texts. The constructor fills the fields from
 * ProjectInfo and Command1_Click writes them back, so Cancel and Esc leave the stored texts as
 * they were. Closing runs after either outcome.
 */
#include "ui/project/frmProperties.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "model/UndoModule.h"
#include "project/NewProject.h"
#include "project/ProjectDialogs.h"
#include "project/ProjectState.h"

namespace mvr {

frmProperties::frmProperties(QWidget* owner) : ProjectDialog(owner) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    resize(340, 232);
    const auto label = [this](const char* name, const char* caption, int y) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(10, y, 70, 20);
    };
    label("Label1", "Title:", 12);
    label("Label2", "Author:", 40);
    label("Label3", "Comment:", 68);
    text1_ = new QLineEdit(QString::fromStdString(ProjectInfo.Title), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(84, 10, 246, 22);
    text2_ = new QLineEdit(QString::fromStdString(ProjectInfo.Author), this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(84, 38, 246, 22);
    text3_ = new QPlainTextEdit(QString::fromStdString(ProjectInfo.Comment), this);
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setGeometry(84, 66, 246, 120);
    text3_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Comes after resize() because the buttons are placed from the dialog's width: Ok starts at
    // 340 - 176 = 164 and Cancel at 340 - 90 = 250.
    AddCommandButtons(QStringLiteral("Ok"), 198, [this] { Command1_Click(); });
}

void frmProperties::Command1_Click() {
    const std::string title = text1_->text().toStdString();
    const std::string author = text2_->text().toStdString();
    const std::string comment = text3_->toPlainText().toStdString();
    // The comparison must precede the assignments below, after which both sides would be equal.
    // The flag is only ever set here, so an earlier change stays marked even when these texts are
    // the same.
    if (ProjectInfoDiffers(ProjectInfo, title, author, comment)) ProjectChanged = true;
    ProjectInfo.Title = title;
    ProjectInfo.Author = author;
    ProjectInfo.Comment = comment;
    // Comes last because it leads to Closing(), so the caption is updated with the new texts
    // already in ProjectInfo.
    accept();
}

void frmProperties::Closing() { Update_MainCaption(); }

}  // namespace mvr
