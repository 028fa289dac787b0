/*
 * Offers a list of style names and reports the chosen row through the Closed signal. Add stores
 * the result in ExitValue and DataType and then closes; Closing sends whatever those fields hold,
 * so every other way out reports ExitValue 0.
 */
#include "ui/musiccreator/window/frmMC_AddChannel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/Ui.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

frmMC_AddChannel::frmMC_AddChannel(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmMC_AddChannel"));
    setWindowTitle(QStringLiteral("Add new channel"));
    setFixedSize(249, 150);

    auto* label = new QLabel(QStringLiteral("Style:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(8, 4);
    label->adjustSize();
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(8, 20, 153, 122);
    ShowOnlyTheChoice(List1_);
    const auto button = [this](const QString& caption, const char* name, int y) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(168, y, 73, 25);
        // Qt's auto-default buttons answer Enter themselves; here Enter is left to the KeyPreview
        // below.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = button(QStringLiteral("Add"), "Command1", 20);
    QPushButton* cancel = button(QStringLiteral("Cancel"), "Command2", 50);

    ConnectCommand(add, &QPushButton::clicked, this, [this] { Add(); });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    // Enter is "Add", Esc "Cancel", on whichever control has the focus.
    new KeyPreview(this, [this] { Add(); }, [this] { close(); });
}

frmMC_AddChannel* frmMC_AddChannel::Open(QWidget* Owner, const std::vector<std::string>& StyleNames) {
    auto* d = new frmMC_AddChannel(Owner);
    d->FillStyles(StyleNames);
    // A disabled owner would disable the dialog too.
    d->setWindowModality(Qt::WindowModal);
    // Modality must be set before the dialog is shown, since Qt does not apply a change to a
    // visible window.
    ShowCentredOver(d, Owner);
    return d;
}

void frmMC_AddChannel::FillStyles(const std::vector<std::string>& Names) {
    List1_->clear();
    for (const std::string& name : Names) {
        // Stops instead of skipping, so a row number always equals the index in Names: {"A", "B",
        // "", "C"} lists two rows.
        if (name.empty()) break;
        List1_->addItem(QString::fromStdString(name));
    }
}

void frmMC_AddChannel::Add() {
    // Without a selection the dialog stays open after the warning.
    if (List1_->selectedItems().isEmpty()) {
        ui::ShowWarning(kSelectStyleMessage);
        return;
    }
    ExitValue = 1;
    DataType = List1_->currentRow();
    close();
}

// DataType is 0 both for the first row and for no choice, so a receiver has to look at ExitValue
// first.
void frmMC_AddChannel::Closing() { Q_EMIT Closed(ExitValue, DataType); }

}  // namespace mvr
