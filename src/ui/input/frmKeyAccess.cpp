/*
 * Shows the hot-key table in a modeless window where the user can search it, run a function,
 * rename it or give it a new key. The logic object turns list rows into table entries and decides
 * on key assignments, while the window handles the controls and messages. Keys pass through
 * KeyDown and KeyUp whether a control or the dialog has the focus. "Assign Key" only starts a
 * wait; the assignment is decided later, when a key pressed during that wait is released.
 */
#include "ui/input/frmKeyAccess.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/input/HotKeyWindows.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VirtualKeys.h"
#include "ui/program/ControlKeys.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmKeyAccess::frmKeyAccess(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmKeyAccess"));
    setWindowTitle(QStringLiteral("Keyboard Access"));
    setModal(false);

    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    ShowOnlyTheChoice(List1_);
    List1_->setToolTip(QStringLiteral("Functions list"));
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setToolTip(QStringLiteral("Key"));
    Text1_->setReadOnly(true);
    Text1_->setAlignment(Qt::AlignCenter);
    Text2_ = new QLineEdit(this);
    Text2_->setObjectName(QStringLiteral("Text2"));
    Text2_->setToolTip(QStringLiteral("Search Box"));
    Text3_ = new QLineEdit(this);
    Text3_->setObjectName(QStringLiteral("Text3"));
    Text3_->setToolTip(QStringLiteral("Internal name (for reference only)"));
    Text3_->setReadOnly(true);
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter could press one of them;
        // in this window Enter runs the chosen function.
        b->setAutoDefault(false);
        return b;
    };
    Command1_ = button("Command1", "Assign Key");
    Command2_ = button("Command2", "Change Function's Name");
    Command3_ = button("Command3", "Run function");
    Command4_ = button("Command4", "Help");

    auto* grid = new QGridLayout(this);
    grid->addWidget(List1_, 0, 0, 1, 2);
    grid->addWidget(Text1_, 1, 0);
    grid->addWidget(Text2_, 1, 1);
    grid->addWidget(Text3_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1_, Command2_, Command3_, Command4_}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setFixedSize(TwipsToPixels(7200), TwipsToPixels(6000));

    // The window sees every key before the control that has the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{List1_, Text1_, Text2_, Text3_, Command1_, Command2_,
                                                      Command3_, Command4_})
        w->installEventFilter(this);

    ConnectCommand(Text2_, &QLineEdit::textChanged, this, [this] { FillList(); });
    ConnectCommand(List1_, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] { Command3_Click(); });
    ConnectCommand(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ConnectCommand(Command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    ConnectCommand(Command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });
    ConnectCommand(Command4_, &QPushButton::clicked, this, [this] { Command4_Click(); });

    FillList();
}

void frmKeyAccess::ShowCentred() { ShowCentredOver(this, parentWidget()); }

// Rebuilds the list for the search text and leaves no row chosen. Row numbers given to the logic
// object afterwards refer to this latest fill, so list and logic must be refilled together.
void frmKeyAccess::FillList() {
    Text1_->clear();
    Text3_->clear();
    const std::vector<std::string> rows = logic_.Fill(Text2_->text().toStdString());
    // Clearing and adding rows can change the current row, which would call List1_Click on a
    // half-built list. With signals blocked, the two text boxes have to be emptied by hand above.
    const QSignalBlocker quiet(List1_);
    List1_->clear();
    for (const std::string& r : rows) List1_->addItem(QString::fromStdString(r));
    List1_->setCurrentRow(-1);
}

void frmKeyAccess::List1_Click() {
    const std::int32_t entry = logic_.EntryOfRow(List1_->currentRow());
    // Without a chosen row there is no entry to show, so both boxes are emptied instead of keeping
    // the previous entry's texts.
    if (entry < 0) {
        Text1_->clear();
        Text3_->clear();
        return;
    }
    const KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(entry)];
    Text1_->setText(QString::fromStdString(KeyAccessWindowLogic::KeyText(e)));
    Text3_->setText(QString::fromStdString(e.FunctionName));
}

void frmKeyAccess::SelectEntryRow(std::int32_t Entry) {
    const std::int32_t row = logic_.RowOfEntry(Entry);
    List1_->setCurrentRow(row);
    // Called directly because setCurrentRow sends no signal when the row is already current, as it
    // usually is after an assignment, and the old key would stay on display.
    List1_Click();
}

void frmKeyAccess::Command1_Click() {
    switch (logic_.StartAssign(List1_->currentRow())) {
        case KeyAccessWindowLogic::AssignStart::NoRow: break;
        case KeyAccessWindowLogic::AssignStart::Locked:
            ui::ShowWarning("This function key is locked and can't be changed");
            break;
        case KeyAccessWindowLogic::AssignStart::Waiting:
            // Forgets keys noted in an earlier wait, so only presses from now on can be assigned.
            pressedKeys_.clear();
            QApplication::beep();
            break;
    }
}

void frmKeyAccess::Command2_Click() {
    const std::int32_t entry = logic_.EntryOfRow(List1_->currentRow());
    if (entry < 0) return;
    KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(entry)];
    const std::optional<std::string> answer = ui::InputBox("Type the new name for: " + e.FunctionName, "Change name");
    MarkDialogClosed();
    // Cancel gives no value and OK on an empty box gives an empty one; both leave the name as it
    // was.
    if (!answer || answer->empty()) return;
    e.DisplayName = *answer;
    // The new name may sort the entry in or out of the current search, so the list is filled
    // again, which also drops the selection.
    FillList();
}

void frmKeyAccess::Command3_Click() {
    const std::int32_t entry = logic_.EntryOfRow(List1_->currentRow());
    if (entry < 0) return;
    // This only posts the request. The function runs at the hot-key timer's next tick, when the
    // window has already closed and given the focus back.
    PostHotKeyEntryRequest(entry);
    close();
}

void frmKeyAccess::Command4_Click() { ShowHelpPage("window-keyboard access"); }

// Returns true when the key is used up here. False lets it go on to the focused control, which is
// how typing reaches the search box.
bool frmKeyAccess::KeyDown(QKeyEvent* event) {
    // Tested before the switch, so Escape and Enter don't close the window or run a function while
    // a key is awaited.
    if (logic_.Assigning()) {
        // Every key goes to the assignment; its release decides.
        if (!event->isAutoRepeat()) pressedKeys_.insert(event->key());
        return true;
    }
    switch (event->key()) {
        case Qt::Key_Escape: close(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: Command3_Click(); return true;
        default: return false;
    }
}

// Handles the second half of an assignment. While one is awaited each release is used up, even one
// that doesn't count, so that a focused button can't react to it.
bool frmKeyAccess::KeyUp(QKeyEvent* event) {
    if (!logic_.Assigning()) return false;  // releases here post no hot-key request
    // Only a key pressed in this window while it waits counts: the release of the
    // key that dismissed a message box, or of the one that pressed "Assign Key",
    // is not the user's choice.
    if (event->isAutoRepeat() || pressedKeys_.erase(event->key()) == 0) return true;
    // Qt gives a digit the same key code on the keypad and on the main row; the keypad modifier
    // tells the conversion which was used.
    const std::int32_t code = ui::VirtualKeyFromQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    // The modifiers held while the key was down, also one let go just before it.
    const std::int32_t mask = ModifiersHeldWith(event);
    using Result = KeyAccessWindowLogic::ReleaseResult;
    Result result = logic_.KeyReleased(code, mask);
    // The key belongs to another entry, so the logic waits for the user's answer, and its second
    // result replaces the first.
    if (result == Result::AskReplace) {
        const bool yes =
            ui::MsgBox("Key already used, replace ?", ui::Buttons::YesNo, ui::Icon::Warning) == ui::Answer::Yes;
        result = logic_.AnswerReplace(yes);
        // Returning here keeps a "No" apart from a Cancelled that KeyReleased itself reports,
        // which gets its message below.
        if (result == Result::Cancelled) return true;  // No: nothing changes, nothing more is said
    }
    switch (result) {
        case Result::Ignored: break;
        case Result::Cancelled: ui::ShowWarning("Assign key canceled"); break;
        case Result::Reserved:
            ui::ShowWarning("Can't set new key (key is reserved for a special function)\r\nPlease select another key");
            break;
        case Result::Unsupported: ui::ShowWarning("Key not supported, please select another key"); break;
        case Result::Assigned:
            // Done before the message box opens, so the new key is already on display behind it.
            SelectEntryRow(logic_.AssignEntry());
            ui::MsgBox("Key assigned", ui::Buttons::OK, ui::Icon::Information);
            break;
        case Result::AskReplace: break;
    }
    return true;
}

// Watches the child controls. Returning true stops the event before the control sees it; the rest
// follows the normal path.
bool frmKeyAccess::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && KeyDown(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::KeyRelease && KeyUp(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// Serves the dialog when it has the focus itself. A key that a control ignored also climbs up to
// here, and KeyDown turns it down a second time with no effect.
void frmKeyAccess::keyPressEvent(QKeyEvent* event) {
    if (!KeyDown(event)) QDialog::keyPressEvent(event);
}

void frmKeyAccess::keyReleaseEvent(QKeyEvent* event) {
    if (!KeyUp(event)) QDialog::keyReleaseEvent(event);
}

void frmKeyAccess::closeEvent(QCloseEvent* event) {
    // Escape, "Run function" and the title bar's close button all end in a close event, so this
    // one place returns the focus to the main window for each of them.
    FocusMainPane();
    QDialog::closeEvent(event);
}

}  // namespace mvr
