/*
 * Lets the user pick a list entry by typing, double-clicking, Enter or the Ok button. The handlers
 * pass the text and the selected row to a ListPickerLogic built by Logic(), which decides what
 * counts as a choice. Choices and cancelling meet in Choose, which stores the index and closes the
 * dialog; Closing then reports the index and the text through Closed.
 */
#include "ui/program/frmList.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/Ui.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmList::frmList(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmList"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Label1"));
    message_->hide();
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setFixedSize(TwipsToPixels(3315), TwipsToPixels(2595) - 24);
    ShowOnlyTheChoice(List1_);
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Neither button may take Enter for itself: the KeyPreview below hands it to EnterPressed,
    // which treats the text box differently.
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(message_, 0, 0, 1, 2);
    grid->addWidget(List1_, 1, 0, 3, 1);
    grid->addWidget(ok, 1, 1);
    grid->addWidget(cancel, 2, 1);
    grid->addWidget(Text1_, 4, 0);
    grid->setRowStretch(3, 1);
    // The window keeps to the layout's size, so it grows when SetMessage reveals the label and
    // shrinks when an empty text hides it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited reports the user's typing but not setText, so a caller can preset the box without
    // moving the selection.
    ConnectCommand(Text1_, &QLineEdit::textEdited, this, [this] {
        const std::int32_t row = Logic().TypeAhead(Text1_->text().toStdString());
        if (row < 0) List1_->setCurrentRow(-1);
        else List1_->setCurrentRow(row);
        if (row < 0) List1_->clearSelection();
    });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] {
        if (List1_->currentRow() >= 0 && List1_->currentItem()->isSelected()) Choose(List1_->currentRow());
    });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { Choose(kListPickCancelled); });
    preview_ = new KeyPreview(this, [this] { EnterPressed(); }, [this] { Choose(kListPickCancelled); });
}

void frmList::SetMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

// Built anew at each call, so it sees the entries and the AllowNew setting as they are now,
// whenever the caller changed them.
ListPickerLogic frmList::Logic() const {
    ListPickerLogic logic;
    logic.AllowNew = AllowNew;
    for (int i = 0; i < List1_->count(); ++i) logic.Items.push_back(List1_->item(i)->text().toStdString());
    return logic;
}

void frmList::OkClicked() {
    // A row can be current without being selected, as after clearSelection; it is then passed as
    // -1, no selection.
    const std::int32_t selected =
        List1_->currentItem() != nullptr && List1_->currentItem()->isSelected() ? List1_->currentRow() : -1;
    const ListPickerLogic::Choice c = Logic().Ok(Text1_->text().toStdString(), selected);
    if (c.Chosen) {
        Choose(c.Index);
        return;
    }
    ui::ShowWarning(ErrorMsg);
}

// In the text box, Enter without a valid choice leaves the dialog open with no warning; anywhere
// else it acts as the Ok button, which warns.
void frmList::EnterPressed() {
    if (preview_->Target() == Text1_) {
        const std::int32_t selected =
            List1_->currentItem() != nullptr && List1_->currentItem()->isSelected() ? List1_->currentRow() : -1;
        const ListPickerLogic::Choice c = Logic().EnterInText(Text1_->text().toStdString(), selected);
        if (c.Chosen) Choose(c.Index);
        return;
    }
    OkClicked();
}

void frmList::Choose(std::int32_t index) {
    // Set before close(), because Closing reads it. It starts as kListPickCancelled, so a close
    // that did not come through Choose reports a cancel.
    chosen_ = index;
    close();
}

void frmList::reject() { Choose(kListPickCancelled); }

void frmList::Closing() { Q_EMIT Closed(chosen_, Text1_->text()); }

}  // namespace mvr
