/*
 * Edits one button slot of the first selected toolbar at a time. ShowButton fills the widgets from
 * a slot; ApplyChanges goes the other way, collecting the texts with ReadFields and handing them
 * to proppage::ApplyPage. currentButton_ names the slot that is written, and the arrow buttons
 * save the page before they change it. With no toolbar selected the page still works but writes
 * nothing.
 */
#include "ui/controls/CTB_PropPage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Ui.h"
#include "ui/program/CommandGuard.h"

namespace mvr::controls {
namespace {

QLineEdit* Field(QWidget* parent, const char* name, const char* text) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(name);
    return e;
}

QPushButton* Command(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // press one of them, such as "<" or "Insert button".
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The texts given here are seen only while no toolbar is selected; otherwise the SelectionChanged
// call at the end replaces them with the data of slot 0.
CTB_PropPage::CTB_PropPage(std::vector<ToolBarSlots*> selected, QWidget* parent)
    : QDialog(parent),
      Text1_(Field(this, "Text1", "Button")),
      Text3_(Field(this, "Text3", "10")),
      Text4_(Field(this, "Text4", "2")),
      Text5_(Field(this, "Text5", "20")),
      Text6_(Field(this, "Text6", "20")),
      Text7_(Field(this, "Text7", "0")),
      Check1_(new QCheckBox("Enabled", this)),
      Label2_(new QLabel("Button:", this)) {
    setObjectName("CTB_PropPage");
    setWindowTitle("Buttons");
    Check1_->setObjectName("Check1");
    Label2_->setObjectName("Label2");

    // Made without a parent, like nav and tools; the addLayout calls below hand all three to the
    // dialog's main layout, which then owns them.
    auto* grid = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {{"Caption:", Text1_}, {"X:", Text3_},     {"Y:", Text4_},
                                                       {"Width:", Text5_},   {"Height:", Text6_}, {"Special:", Text7_}};
    int r = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    // r is 6 here, the row under the six text fields.
    grid->addWidget(Check1_, r, 1);

    auto* previous = Command(this, "Command1_0", "<");
    auto* next = Command(this, "Command1_1", ">");
    auto* set = Command(this, "Command2", "Set");
    auto* insert = Command(this, "Command3", "Insert button");
    auto* addX = Command(this, "Command4", "Add x");
    auto* nav = new QHBoxLayout;
    nav->addWidget(previous);
    nav->addWidget(Label2_);
    nav->addWidget(next);
    nav->addStretch();
    auto* tools = new QHBoxLayout;
    tools->addWidget(set);
    tools->addWidget(insert);
    tools->addWidget(addX);

    auto* environment = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                             this);
    environment->setObjectName("EnvironmentButtons");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addLayout(grid);
    layout->addLayout(tools);
    layout->addWidget(environment);

    ConnectCommand(previous, &QPushButton::clicked, this, [this] {
        // Must come before the index changes: ApplyChanges writes to currentButton_, so in the
        // other order the fields would land in the neighbouring slot.
        ApplyChanges();
        if (currentButton_ > 0) --currentButton_;
        ShowButton(currentButton_);
    });
    ConnectCommand(next, &QPushButton::clicked, this, [this] {
        ApplyChanges();
        // Const_Max_Buttons is itself a slot, so the page can reach 0 to Const_Max_Buttons, both
        // included.
        if (currentButton_ < CoolToolBarModel::Const_Max_Buttons) ++currentButton_;
        ShowButton(currentButton_);
    });
    ConnectCommand(set, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    ConnectCommand(insert, &QPushButton::clicked, this, [this] {
        // Works on the stored slots, not on the texts in the page. Afterwards the current slot and
        // the one above hold the same button, and the page can turn the lower one into the new
        // button.
        if (auto* t = Toolbar()) proppage::InsertButton(*t, currentButton_);
    });
    ConnectCommand(addX, &QPushButton::clicked, this, [this] {
        const auto dx = proppage::AddXAmount(ui::InputBox("Add x", ui::kProgramTitle, "20"));
        if (!dx) return;
        // Looked up after the input box has closed, so the selection at that moment counts.
        if (auto* t = Toolbar()) proppage::AddX(*t, currentButton_, *dx);
    });
    ConnectCommand(environment, &QDialogButtonBox::clicked, this, [this, environment](QAbstractButton* b) {
        switch (environment->standardButton(b)) {
            case QDialogButtonBox::Ok: ApplyChanges(); accept(); break;
            case QDialogButtonBox::Apply: ApplyChanges(); break;
            // Cancel closes the page without writing, but whatever Set, Apply or the arrows wrote
            // earlier stays in the toolbar.
            default: reject();
        }
    });

    // Left to the end because it fills the label and fields, which have to exist by then.
    SelectionChanged(std::move(selected));
}

// The slot number is kept, so the page shows the same slot of the new first toolbar, and edits not
// yet applied are replaced. The toolbars are not owned and must live as long as they are selected.
void CTB_PropPage::SelectionChanged(std::vector<ToolBarSlots*> selected) {
    selected_ = std::move(selected);
    ShowButton(currentButton_);
}

// Index is shown but not remembered: ApplyChanges goes on writing to currentButton_, which is why
// the callers here pass that.
void CTB_PropPage::ShowButton(std::int32_t Index) {
    Label2_->setText("Button: " + QString::number(Index));
    const ToolBarSlots* t = Toolbar();
    if (!t) return;
    const proppage::Fields f = proppage::ShowButton(*t, Index);
    Check1_->setChecked(f.used);
    Text7_->setText(QString::fromStdString(f.special));
    Text3_->setText(QString::fromStdString(f.x));
    Text4_->setText(QString::fromStdString(f.y));
    Text5_->setText(QString::fromStdString(f.width));
    Text6_->setText(QString::fromStdString(f.height));
    Text1_->setText(QString::fromStdString(f.caption));
}

proppage::Fields CTB_PropPage::ReadFields() const {
    proppage::Fields f;
    f.caption = Text1_->text().toStdString();
    f.x = Text3_->text().toStdString();
    f.y = Text4_->text().toStdString();
    f.width = Text5_->text().toStdString();
    f.height = Text6_->text().toStdString();
    f.special = Text7_->text().toStdString();
    f.used = Check1_->isChecked();
    return f;
}

void CTB_PropPage::ApplyChanges() {
    // With "Enabled" cleared this deletes the slot, so even stepping past an unused slot calls
    // DeleteButton on it.
    if (auto* t = Toolbar()) proppage::ApplyPage(*t, currentButton_, ReadFields());
}

}  // namespace mvr::controls
