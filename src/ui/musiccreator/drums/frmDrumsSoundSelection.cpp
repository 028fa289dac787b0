/*
 * Builds the drum sound list window and ties its list, two search boxes and buttons to a logic
 * object that holds the entries. List rows and logic_.Entries share one numbering, so a row index
 * goes straight to the logic as an entry index. Set, Cancel, a double click and the keys run
 * through Act, which asks the logic for an outcome and then shows a message, reports the note and
 * closes, in that order. Selections made in code are marked with selecting_, so the list's own
 * signal does not play the sound a second time.
 */
#include "ui/musiccreator/drums/frmDrumsSoundSelection.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/Ui.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

frmDrumsSoundSelection::frmDrumsSoundSelection(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmDrumsSoundSelection"));
    setWindowTitle(QStringLiteral("Sample List"));
    setFixedSize(287, 270);

    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(8, 4, 201, 238);

    const auto button = [this](const QString& caption, const char* name, int x, int y, int w, int h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, h);
        // With auto-default off, a focused button does not become the dialog's default, so Enter
        // is left to the KeyPreview made at the end of the constructor.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* set = button(QStringLiteral("Set"), "Command1", 212, 4, 73, 25);
    QPushButton* cancel = button(QStringLiteral("Cancel"), "Command2", 212, 32, 73, 25);
    QPushButton* test = button(QStringLiteral("Test"), "Command3_0", 212, 88, 73, 25);
    QPushButton* help = button(QStringLiteral("?"), "Command10_0", 264, 248, 21, 21);
    help->setToolTip(QStringLiteral("Help"));
    help->setVisible(false);

    auto* label = new QLabel(QStringLiteral("Search:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(8, 248);
    label->adjustSize();

    Text2_ = new QLineEdit(QStringLiteral("n"), this);
    Text2_->setObjectName(QStringLiteral("Text2"));
    Text2_->setGeometry(56, 244, 29, 23);
    Text2_->setAlignment(Qt::AlignCenter);
    Text2_->setMaxLength(5);
    Text2_->setToolTip(QStringLiteral("Patch Number"));

    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setGeometry(92, 244, 117, 23);
    Text1_->setToolTip(QStringLiteral("Patch Name"));

    // Load comes before FillList, which copies logic_.Entries into the list. The list's signals
    // are connected further down, so filling it plays nothing.
    logic_.Load();
    FillList();

    // An entry the user selects plays; the list's current row alone (given to
    // it with the focus) selects nothing.
    ConnectCommand(List1_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!selecting_) logic_.Play(Selected());
    });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] { Act(DrumPickerAct::Set); });
    ConnectCommand(set, &QPushButton::clicked, this, [this] { Act(DrumPickerAct::Set); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { Act(DrumPickerAct::Cancel); });
    ConnectCommand(test, &QPushButton::clicked, this, [this] { logic_.Play(Selected()); });
    ConnectCommand(help, &QPushButton::clicked, this, [] { ShowHelpPage("patchselwindow"); });
    // Runs on each change of the text, so the selection follows the typing. A text without a match
    // keeps the present selection and plays nothing.
    ConnectCommand(Text1_, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (const auto entry = logic_.WordSearch(Text.toStdString())) SelectEntry(*entry);
    });
    ConnectCommand(Text2_, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (const auto entry = logic_.NumberSearch(Text.toStdString())) SelectEntry(*entry);
    });
    // The window sees Enter and Esc before its controls.
    new KeyPreview(
        this, [this] { Act(DrumPickerAct::Set); }, [this] { Act(DrumPickerAct::Cancel); });
}

frmDrumsSoundSelection::~frmDrumsSoundSelection() = default;

void frmDrumsSoundSelection::FillList() {
    List1_->clear();
    for (const std::string& entry : logic_.Entries) List1_->addItem(QString::fromStdString(entry));
}

void frmDrumsSoundSelection::SetMode(std::int32_t WMode) {
    // The row count before the logic's SetMode marks where the new entries begin: with 61 rows
    // shown, adding starts at entry 61. This holds as long as the logic appends and leaves the
    // earlier entries in place.
    const int first = List1_->count();
    logic_.SetMode(WMode);
    for (std::size_t i = static_cast<std::size_t>(first); i < logic_.Entries.size(); ++i)
        List1_->addItem(QString::fromStdString(logic_.Entries[i]));
}

void frmDrumsSoundSelection::SelectEntry(std::int32_t Entry) {
    if (Entry < 0 || Entry >= List1_->count()) return;
    // setCurrentRow raises itemSelectionChanged before it returns, so the flag has to cover just
    // this one call; the sound is then played once, below.
    selecting_ = true;
    List1_->setCurrentRow(Entry);
    selecting_ = false;
    List1_->scrollToItem(List1_->currentItem());
    logic_.Play(Entry);
}

void frmDrumsSoundSelection::SelectNote(std::int32_t Note) {
    if (const auto entry = logic_.EntryOfNote(Note)) SelectEntry(*entry);
}

// A row counts only if it is both current and selected. The empty result is passed on to the
// logic's Play and Outcome, which decide what happens without an entry.
std::optional<std::int32_t> frmDrumsSoundSelection::Selected() const {
    QListWidgetItem* item = List1_->currentItem();
    if (item == nullptr || !item->isSelected()) return std::nullopt;
    return List1_->currentRow();
}

void frmDrumsSoundSelection::Act(DrumPickerAct Act) {
    // The three parts of the outcome are tested separately, so a message can leave the window open
    // and a close can come without a note.
    const DrumPickerOutcome outcome = logic_.Outcome(Act, Selected());
    if (!outcome.Message.empty()) ui::MsgBox(outcome.Message);
    if (outcome.Note) Q_EMIT Closed(*outcome.Note);
    if (outcome.Closes) close();
}

void frmDrumsSoundSelection::Closing() { ReturnToMainWindows(); }

frmDrumsSoundSelection* ShowDrumsSoundSelection(std::int32_t Note) {
    QWidget* owner = MainWindowWidget();
    auto* window = new frmDrumsSoundSelection(owner);
    window->SelectNote(Note);
    // The main window takes no input while the picker is open: a disabled owner
    // would disable the picker too.
    window->setWindowModality(Qt::WindowModal);
    // Shown only after the modality is set, because Qt does not apply a change of modality to a
    // window that is already visible.
    ShowCentredOver(window, owner);
    return window;
}

}  // namespace mvr
