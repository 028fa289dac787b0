/*
 * Builds the presets bar's controls and menu and passes each user action to VSTPresetsLogic, which
 * holds the binding to the plug-in and does the loading and saving. The logic must be bound before
 * its programs can be listed: SetVstKey and SetVSTObject do this directly, and BindLate makes up
 * for it when the bar is used before the key could be resolved. Program items are rebuilt after a
 * successful binding, preset items before each popup. Both kinds of item are created once and then
 * reused by position. The preset button's text is the current preset name that the save commands
 * pass on.
 */
#include "ui/vst/vstPresetsCtrl.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTPresetsLogic.h"

namespace mvr {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// At 96 DPI a pixel is 15 twips, so the bar's height of 375 twips gives 25 pixels. Width and
// height are converted by themselves, not as the difference of converted edges.
QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

vstPresetsCtrl::vstPresetsCtrl(QWidget* parent)
    : QWidget(parent),
      logic_(std::make_unique<VSTPresetsLogic>()),
      Label1_(new QLabel(QStringLiteral("Preset"), this)),
      Command1_(new QPushButton(QStringLiteral("Default"), this)),
      Command2_(new QPushButton(this)),
      Command3_(new QPushButton(QStringLiteral("Save as..."), this)),
      mnuPresetsTOP_(new QMenu(QStringLiteral("mnuPresetsTOP"), this)),
      mnuDefaultPresets_(nullptr),
      separator_(nullptr) {
    setObjectName(QStringLiteral("vstPresetsCtrl"));
    resize(TwipsToPixels(6855), TwipsToPixels(375));
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(TwipsRect(120, 75, 615, 255));
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(TwipsRect(720, 15, 1995, 315));
    Command2_->setObjectName(QStringLiteral("Command2"));
    Command2_->setGeometry(TwipsRect(3060, 15, 435, 315));
    Command2_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Command2_->setToolTip(QStringLiteral("Save preset"));
    Command3_->setObjectName(QStringLiteral("Command3"));
    Command3_->setGeometry(TwipsRect(3540, 15, 915, 315));
    Command3_->setToolTip(QStringLiteral("Save preset with a new name"));

    mnuPresetsTOP_->setObjectName(QStringLiteral("mnuPresetsTOP"));
    mnuDefaultPresets_ = mnuPresetsTOP_->addMenu(QStringLiteral("Default"));
    mnuDefaultPresets_->setObjectName(QStringLiteral("mnuPresets_0"));
    // Item 0 exists from the start and is connected here, so BuildProgramsMenu always finds it and
    // only creates items from index 1 on.
    QAction* none = mnuDefaultPresets_->addAction(QStringLiteral("None"));
    none->setObjectName(QStringLiteral("mnuDefaultPresets_0"));
    ConnectCommand(none, &QAction::triggered, this, [this] { ChooseProgram(0); });
    separator_ = mnuPresetsTOP_->addSeparator();
    QAction* first = mnuPresetsTOP_->addAction(QStringLiteral("Preset 1"));
    first->setObjectName(QStringLiteral("mnuPresets_2"));
    // Stays hidden until ListUserPresets gives it a preset's name and data.
    first->setVisible(false);
    ConnectCommand(first, &QAction::triggered, this, [this, first] { ChooseUserPreset(first); });

    ConnectCommand(Command1_, &QPushButton::clicked, this, &vstPresetsCtrl::PresetButton);
    ConnectCommand(Command2_, &QPushButton::clicked, this, &vstPresetsCtrl::Save);
    ConnectCommand(Command3_, &QPushButton::clicked, this, &vstPresetsCtrl::SaveAs);
}

// Defined here because the header only forward-declares VSTPresetsLogic, and the unique_ptr needs
// the complete type to delete it.
vstPresetsCtrl::~vstPresetsCtrl() = default;

const std::string& vstPresetsCtrl::VstKey() const { return logic_->VstKey; }

void vstPresetsCtrl::SetVstKey(const std::string& Key) {
    if (logic_->BindKey(Key)) BuildProgramsMenu();
}

void vstPresetsCtrl::SetVSTObject(LoadedVSTClass& Object) {
    logic_->BindObject(Object);
    BuildProgramsMenu();
}

std::string vstPresetsCtrl::PresetCaption() const { return Command1_->text().toStdString(); }

void vstPresetsCtrl::SetPresetCaption(const std::string& Caption) { Command1_->setText(Q(Caption)); }

QList<QAction*> vstPresetsCtrl::UserPresetItems() const {
    const QList<QAction*> items = mnuPresetsTOP_->actions();
    // The separator marks where the preset items begin: in Default, separator, A, B it is at 1, so
    // the result is A, B.
    const qsizetype at = items.indexOf(separator_);
    return items.mid(at + 1);
}

void vstPresetsCtrl::BuildProgramsMenu() {
    // Without a plug-in handle there are no programs to ask for, and the menu stays as it is.
    if (logic_->VSTHandle == 0) return;
    const std::vector<std::string> names = logic_->ProgramNames();
    QList<QAction*> items = mnuDefaultPresets_->actions();
    if (names.empty()) {
        items[0]->setText(QStringLiteral("none"));
        items[0]->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i);
        QAction* item = index < items.size() ? items[index] : nullptr;
        if (item == nullptr) {
            item = mnuDefaultPresets_->addAction(QString());
            item->setObjectName(QStringLiteral("mnuDefaultPresets_%1").arg(index));
            // The index is captured by value, so the item keeps choosing the same program number
            // when a later rebuild changes its text.
            ConnectCommand(item, &QAction::triggered, this, [this, index] { ChooseProgram(index); });
        }
        item->setText(Q(names[i]));
        // An earlier binding without programs may have disabled item 0.
        item->setEnabled(true);
        item->setVisible(true);
    }
}

void vstPresetsCtrl::ListUserPresets() {
    BindLate();
    const std::vector<std::string> names = logic_->UserPresets();
    QList<QAction*> items = UserPresetItems();
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int index = static_cast<int>(k);
        QAction* item = index < items.size() ? items[index] : nullptr;
        if (item == nullptr) {
            item = mnuPresetsTOP_->addAction(QString());
            // Numbers continue after "Default" (0) and the separator (1), so the second preset,
            // index 1, becomes mnuPresets_3.
            item->setObjectName(QStringLiteral("mnuPresets_%1").arg(index + 2));
            ConnectCommand(item, &QAction::triggered, this, [this, item] { ChooseUserPreset(item); });
        }
        // "&" in a file name is shown as itself, not as a mnemonic.
        item->setText(Q(names[k]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The data keeps the plain name, because the text has its ampersands doubled: "R&B" is
        // shown through the text "R&&B" but must be loaded as "R&B".
        item->setData(Q(names[k]));
        item->setVisible(true);
    }
    // Items left over from a longer list are hidden and kept for reuse: with 5 items and 3 names,
    // items 3 and 4 disappear.
    for (qsizetype k = static_cast<qsizetype>(names.size()); k < items.size(); ++k) items[k]->setVisible(false);
}

void vstPresetsCtrl::BindLate() {
    if (logic_->BindLate()) BuildProgramsMenu();
}

void vstPresetsCtrl::PresetButton() {
    // Listing at each press lets the menu show preset files added since the last one.
    ListUserPresets();
    mnuPresetsTOP_->popup(QCursor::pos());
}

void vstPresetsCtrl::ChooseProgram(int Index) {
    const std::optional<std::string> name = logic_->ChooseProgram(Index);
    if (!name) return;
    SetPresetCaption(*name);
    // Sent only after the logic accepted the program; loading a user preset changes the caption
    // without this signal.
    Q_EMIT ProgramChanged();
}

void vstPresetsCtrl::ChooseUserPreset(QAction* Item) {
    const std::string caption = Item->data().toString().toStdString();
    // The caption changes only when the preset was loaded, so a failed load leaves the former name
    // on the button.
    if (logic_->LoadUserPreset(caption)) SetPresetCaption(caption);
}

void vstPresetsCtrl::Save() {
    // The plug-in may have joined the loaded ones only after SetVstKey, so the binding is
    // completed before its state is saved.
    BindLate();
    logic_->Save(PresetCaption());
}

void vstPresetsCtrl::SaveAs() {
    BindLate();
    logic_->SaveAs(PresetCaption());
}

}  // namespace mvr
