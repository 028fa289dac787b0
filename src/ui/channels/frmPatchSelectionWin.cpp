/*
 * Shows a searchable list of melodic patches or drum kits, plays test notes for the selected row
 * and applies or reports the choice. Each change in the search box makes logic_ filter again, and
 * the list copies the resulting ShownLines. A row is therefore a position among the filtered
 * lines, and Set needs PatchOfRow to turn it into a patch. SetMode has to come before SelectPatch,
 * because it refills the list and so drops the selection. Closing ends the tests and emits
 * chosenPatch_, which stays -1 unless Set stored a patch.
 */
#include "ui/channels/frmPatchSelectionWin.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/GCM_Midi.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {

// A QPointer turns null when its window is destroyed, so the next request makes a new window
// instead of using a dangling pointer.
QPointer<frmPatchSelectionWin> gShared;

// The boxes where a blank is typed rather than played.
const char* const kTextTag = "text";

}  // namespace

frmPatchSelectionWin::frmPatchSelectionWin(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmPatchSelectionWin"));
    setWindowTitle(QStringLiteral("Patch List"));

    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    ShowOnlyTheChoice(List1_);
    List1_->setToolTip(QStringLiteral("Press space to test the patch"));
    auto* label = new QLabel(QStringLiteral("Search:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setToolTip(QStringLiteral("Patch Name"));
    // eventFilter lets a blank through for a widget with this tag.
    Text1_->setProperty("tag", QString::fromLatin1(kTextTag));
    // The starting text is in place before textChanged is connected, so it does not set off
    // NumberChanged.
    Text2_ = new QLineEdit(QStringLiteral("n"), this);
    Text2_->setObjectName(QStringLiteral("Text2"));
    Text2_->setToolTip(QStringLiteral("Patch Number"));
    Text2_->setProperty("tag", QString::fromLatin1(kTextTag));
    Text2_->setAlignment(Qt::AlignCenter);
    Text2_->setMaxLength(5);
    Text2_->setFixedWidth(48);

    const auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* set = button(QStringLiteral("Set"), QStringLiteral("Command1"));
    QPushButton* cancel = button(QStringLiteral("Cancel"), QStringLiteral("Command2"));
    const char* const tests[3] = {"Test C3", "Test C4", "Test C5"};
    for (int i = 0; i < 3; ++i) {
        Command3_[i] = button(QString::fromLatin1(tests[i]), QStringLiteral("Command3_%1").arg(i));
        Command3_[i]->setProperty("tag", QString::number(kPatchTestNotes[i]));
    }
    QPushButton* help = button(QStringLiteral("?"), QStringLiteral("Command10_0"));
    help->setToolTip(QStringLiteral("Help"));

    auto* grid = new QGridLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(label);
    search->addWidget(Text1_, 1);
    search->addWidget(Text2_);
    grid->addLayout(search, 0, 0);
    grid->addWidget(List1_, 1, 0, 7, 1);
    grid->addWidget(set, 1, 1);
    grid->addWidget(cancel, 2, 1);
    grid->addWidget(Command3_[0], 4, 1);
    grid->addWidget(Command3_[1], 5, 1);
    grid->addWidget(Command3_[2], 6, 1);
    grid->addWidget(help, 7, 1);
    // Row 3 holds no button; by taking the spare height it parts Set and Cancel from the test
    // buttons.
    grid->setRowStretch(3, 1);
    setFixedSize(360, 330);

    // The timer is not single-shot: once a test has started it, NotesOff runs every 2000 ms until
    // Closing stops it, so ending tests must work with no note sounding.
    noteOffTimer_.setInterval(2000);
    ConnectCommand(&noteOffTimer_, &QTimer::timeout, this, [this] { NotesOff(); });
    ConnectCommand(Text1_, &QLineEdit::textChanged, this, [this] { FillList(); });
    ConnectCommand(Text2_, &QLineEdit::textChanged, this, [this] { NumberChanged(); });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] { Set(); });
    ConnectCommand(set, &QPushButton::clicked, this, [this] { Set(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    for (int i = 0; i < 3; ++i) ConnectCommand(Command3_[i], &QPushButton::clicked, this, [this, i] { Test(i); });
    ConnectCommand(help, &QPushButton::clicked, this, [] { ShowHelpPage("window-patch select"); });
    new KeyPreview(
        this, [this] { Set(); }, [this] { close(); });
    // A blank pressed outside the two text boxes plays "Test C4".
    List1_->installEventFilter(this);
    // This must come after the last button is made, as findChildren sees only existing ones.
    // Without the filter a blank would click whichever button has the focus.
    for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
}

frmPatchSelectionWin::~frmPatchSelectionWin() = default;

bool frmPatchSelectionWin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && watched->property("tag").toString() != QString::fromLatin1(kTextTag)) {
            // A held key plays once, because repeats are swallowed without a click. The release is
            // swallowed as well, so a focused button sees neither half of the key stroke.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                RunGuarded(QStringLiteral("frmPatchSelectionWin"), [this] { Command3_[1]->click(); });
            return true;
        }
    }
    return UnloadingDialog::eventFilter(watched, event);
}

void frmPatchSelectionWin::SetMode(std::int32_t WMode) {
    // The shared window can be set up again while it exists, and an earlier choice must not be
    // emitted for the next channel.
    chosenPatch_ = -1;
    logic_.SetMode(WMode);
    FillList();
}

void frmPatchSelectionWin::FillList() {
    logic_.Search(Text1_->text().toStdString());
    // Clearing also removes the current row, so whoever wants a selection has to make it after
    // this.
    List1_->clear();
    for (const std::string& line : logic_.ShownLines) List1_->addItem(QString::fromStdString(line));
}

void frmPatchSelectionWin::SelectPatch(std::int32_t PatchN) {
    // The number is taken as a list row, so it should count in the unfiltered list. With 10 rows,
    // 0 to 9 are accepted, while -1 and 10 leave the selection alone.
    if (PatchN < 0 || PatchN >= List1_->count()) return;
    List1_->setCurrentRow(PatchN);
    List1_->scrollToItem(List1_->currentItem());
}

void frmPatchSelectionWin::NumberChanged() {
    // The row is worked out first but selected last, since the refill caused by clearing the
    // search box would drop the selection. If that box is already empty, no textChanged comes and
    // the list stays as it is.
    const auto row = logic_.NumberRow(Text2_->text().toStdString());
    // The search box's change refills the list unfiltered.
    Text1_->clear();
    if (row) SelectPatch(*row);
}

void frmPatchSelectionWin::Set() {
    // A row that is current but not selected does not count as a choice, and PatchOfRow may find
    // no patch either; both cases end in the prompt and leave the window open.
    const std::optional<std::int32_t> patch =
        List1_->currentItem() && List1_->currentItem()->isSelected() ? logic_.PatchOfRow(List1_->currentRow())
                                                                       : std::nullopt;
    if (!patch) {
        ui::MsgBox("Please select a patch from the list");
        return;
    }
    // Stored before close(), because Closing emits this value.
    chosenPatch_ = *patch;
    if (!SkipChangePatchMsg) SendMsg(Msg_SetChannelPatch, ChannelID, chosenPatch_);
    close();
}

void frmPatchSelectionWin::Test(int Index) {
    if (!List1_->currentItem() || !List1_->currentItem()->isSelected()) return;
    // The previous test ends before the next begins, and start() restarts a running timer, so the
    // new note gets its full two seconds.
    NotesOff();
    noteOffTimer_.start();
    logic_.PlayTest(List1_->currentRow(), kPatchTestNotes[Index], ChannelID);
}

void frmPatchSelectionWin::NotesOff() { logic_.EndTests(ChannelID); }

void frmPatchSelectionWin::Closing() {
    // The test notes end before the patches are sent back, so that a note still sounding is not
    // left to the restored patch.
    NotesOff();
    noteOffTimer_.stop();
    // The outputs get their channels' patches back in place of the tested one.
    SendAllPatches();
    // With SkipEnableWindows set, EnableMusicCreatorWin has no effect.
    if (!SkipEnableWindows) {
        ReturnToMainWindows();
        if (EnableMusicCreatorWin) EnableMusicCreatorWindow();
    }
    // Emitted last, so a receiver finds the windows and patches already restored.
    Q_EMIT PatchSelected(chosenPatch_);
}

frmPatchSelectionWin* SharedPatchSelectionWin() { return gShared.data(); }

frmPatchSelectionWin* ShowChannelPatchSelection(std::int32_t ChannelID, bool EnableMusicCreatorWin) {
    if (!gShared) gShared = new frmPatchSelectionWin(MainWindowWidget());
    frmPatchSelectionWin* window = gShared.data();
    window->ChannelID = ChannelID;
    window->EnableMusicCreatorWin = EnableMusicCreatorWin;
    // A negative slot means the channel was not found; the picker then opens on the melodic list
    // with no row selected, as SelectPatch ignores -1.
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    const ChannelRecord* channel = slot >= 0 ? &ChannelTable[static_cast<std::size_t>(slot)] : nullptr;
    window->SetMode(channel && channel->OutputIndex == kDrumOutput ? 1 : 0);
    window->SelectPatch(channel ? channel->Patch : -1);
    window->ShowApplicationModal();
    // The window may already be open behind others, in which case showing it again need not bring
    // it forward.
    window->raise();
    window->activateWindow();
    return window;
}

frmPatchSelectionWin* ShowOwnPatchSelection(QWidget* Owner, std::int32_t Mode, std::int32_t Patch,
                                            std::int32_t TestOutput) {
    auto* window = new frmPatchSelectionWin(Owner);
    window->ChannelID = Const_NoValue;
    window->SetTestOutput(TestOutput);
    // The two flags keep Set from sending a channel message and Closing from enabling windows. The
    // caller learns the result from PatchSelected alone, and must connect to it on the returned
    // window.
    window->SkipChangePatchMsg = true;
    window->SkipEnableWindows = true;
    window->SetMode(Mode);
    window->SelectPatch(Patch);
    window->ShowApplicationModal();
    return window;
}

}  // namespace mvr
