/*
 * Lets a chord be picked either from a list of chords built for a song key or from a note list and
 * a type list together, and lets it be heard before it is accepted. The selection handlers store
 * the choice in CurrentChordNote and CurrentChordType, which the Play button passes to the
 * listening object and Closing sends out with ExitValue. The two ways of choosing exclude each
 * other, and selecting_ keeps the handlers quiet while code changes a list. The key's chords are
 * not there after construction: LoadChords has to be called to fill them.
 */
#include "ui/musiccreator/window/frmMC_SetChord.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "base/NoteNames.h"
#include "platform/ui/Ui.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// Looks at the selected items and not at the current row, because clearSelection() in Qt leaves
// the current row as it was.
bool HasSelection(const QListWidget* list) { return !list->selectedItems().isEmpty(); }

QListWidget* NewList(QWidget* parent, const char* name, const QRect& at) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(at);
    ShowOnlyTheChoice(list);
    return list;
}

QPushButton* NewButton(QWidget* parent, const QString& caption, const char* name, const QRect& at) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    // Qt makes buttons in a dialog auto-default, so a focused one would answer Enter itself; here
    // Enter belongs to the KeyPreview handler.
    b->setAutoDefault(false);
    return b;
}

void NewLabel(QWidget* parent, const QString& caption, int x, int y) {
    auto* l = new QLabel(caption, parent);
    l->move(x, y);
    l->adjustSize();
}

}  // namespace

frmMC_SetChord::frmMC_SetChord(QWidget* owner, ChordListening::Clock Now, ChordListening::NoteSender Send,
                               ChordListening::OutputSilencer Silence)
    : UnloadingDialog(owner),
      listening_(std::make_unique<ChordListening>(std::move(Now), std::move(Send), std::move(Silence))) {
    setObjectName(QStringLiteral("frmMC_SetChord"));
    setWindowTitle(QStringLiteral("Set chord"));
    setFixedSize(397, 240);

    NewLabel(this, QStringLiteral("Default chords:"), 8, 4);
    List1_ = NewList(this, "List1", QRect(8, 20, 105, 150));
    Command1_ = NewButton(this, QStringLiteral("Play"), "Command1", QRect(8, 176, 105, 25));
    Command2_ = NewButton(this, QStringLiteral("Play Previous"), "Command2", QRect(8, 206, 105, 25));
    Command2_->setEnabled(false);
    NewLabel(this, QStringLiteral("Note:"), 120, 4);
    List3_ = NewList(this, "List3", QRect(120, 20, 60, 211));
    NewLabel(this, QStringLiteral("Chord Type:"), 188, 4);
    List2_ = NewList(this, "List2", QRect(188, 20, 120, 211));
    QPushButton* ok = NewButton(this, QStringLiteral("Ok"), "Command4", QRect(316, 20, 73, 25));
    QPushButton* cancel = NewButton(this, QStringLiteral("Cancel"), "Command5", QRect(316, 50, 73, 25));
    PlayTimer_ = new QTimer(this);
    PlayTimer_->setObjectName(QStringLiteral("PlayTimer"));
    PlayTimer_->setSingleShot(true);
    PlayTimer_->setInterval(static_cast<int>(kChordListeningMs));

    // The dialog's load.
    PreviousChordNote = -1;
    // NoteOrTypeChosen stores the row numbers of these two lists as chord type and note, so the
    // rows must stay in table order, unsorted and without extra entries.
    for (const std::string& name : ChordTypeNames()) List2_->addItem(QString::fromStdString(name));
    for (const std::string& name : NoteNameTable[CurrentNotation()]) List3_->addItem(QString::fromStdString(name));

    ConnectCommand(List1_, &QListWidget::itemSelectionChanged, this, [this] { DefaultChosen(); });
    ConnectCommand(List2_, &QListWidget::itemSelectionChanged, this, [this] { NoteOrTypeChosen(); });
    ConnectCommand(List3_, &QListWidget::itemSelectionChanged, this, [this] { NoteOrTypeChosen(); });
    ConnectCommand(List1_, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(Command1_, &QPushButton::clicked, this, [this] { Play(CurrentChordNote, CurrentChordType); });
    ConnectCommand(Command2_, &QPushButton::clicked, this, [this] {
        if (PreviousChordNote != -1) Play(PreviousChordNote, PreviousChordType);
    });
    ConnectCommand(PlayTimer_, &QTimer::timeout, this, [this] { PlayTimer_Timer(); });
    // Enter is "Ok", Esc "Cancel", on whichever control has the focus.
    new KeyPreview(this, [this] { Ok(); }, [this] { close(); });
}

frmMC_SetChord::~frmMC_SetChord() = default;

frmMC_SetChord* frmMC_SetChord::Open(QWidget* Owner, ChordListening::Clock Now, ChordListening::NoteSender Send,
                                     ChordListening::OutputSilencer Silence) {
    auto* d = new frmMC_SetChord(Owner, std::move(Now), std::move(Send), std::move(Silence));
    // A disabled owner would disable the dialog too.
    d->setWindowModality(Qt::WindowModal);
    // The modality has to be set before this shows the dialog, since Qt ignores a change of it on
    // a visible window.
    ShowCentredOver(d, Owner);
    return d;
}

// Row i of List1 stands for inKey_[i], so the two are always filled together. Without mvr:: the
// call would find this method instead of the free function.
void frmMC_SetChord::LoadChords(std::int32_t SongKey, std::int32_t KeyMode) {
    inKey_ = mvr::LoadChords(SongKey, KeyMode);
    selecting_ = true;
    List1_->clear();
    for (const InKeyChord& c : inKey_) List1_->addItem(QString::fromStdString(ChordCaption(c.Root, c.Type)));
    selecting_ = false;
}

void frmMC_SetChord::SetPreviousChord(std::int32_t Note, std::int32_t Type) {
    PreviousChordNote = Note;
    PreviousChordType = Type;
    if (Note == -1) {
        Command2_->setEnabled(false);
        return;
    }
    SetPlayPreviousCaption(QString::fromStdString(ChordCaption(Note, Type)));
}

void frmMC_SetChord::SetPlayPreviousCaption(const QString& ChordName) {
    Command2_->setText(QStringLiteral("Play previous (") + ChordName + QStringLiteral(")"));
    Command2_->setEnabled(true);
}

// Clearing the other two lists raises their selection signals; without selecting_,
// NoteOrTypeChosen would run and clear the default chord just clicked. The signal also comes when
// List1 loses its selection, hence the HasSelection test.
void frmMC_SetChord::DefaultChosen() {
    if (selecting_ || !HasSelection(List1_)) return;
    selecting_ = true;
    List2_->clearSelection();
    List3_->clearSelection();
    selecting_ = false;
    const int row = List1_->currentRow();
    if (row < 0 || row >= static_cast<int>(inKey_.size())) return;
    CurrentChordNote = inKey_[static_cast<std::size_t>(row)].Root;
    CurrentChordType = inKey_[static_cast<std::size_t>(row)].Type;
}

// Only the half that has a selection is replaced. After a default chord with Root 7 and Type 0,
// clicking note row 2 gives note 2 and leaves type 0 until a type is clicked, and Play sounds that
// mixture.
void frmMC_SetChord::NoteOrTypeChosen() {
    if (selecting_) return;
    selecting_ = true;
    List1_->clearSelection();
    selecting_ = false;
    if (HasSelection(List3_)) CurrentChordNote = List3_->currentRow();
    if (HasSelection(List2_)) CurrentChordType = List2_->currentRow();
}

// An incomplete choice shows the message and leaves the dialog open. ExitValue must be set before
// close(), because Closing reports it.
void frmMC_SetChord::Ok() {
    if (!ChordChoiceComplete(HasSelection(List1_), HasSelection(List3_), HasSelection(List2_))) {
        ui::MsgBox(kSelectChordMessage);
        return;
    }
    ExitValue = 1;
    close();
}

// Starting a running timer restarts it, so a second Play gets the full listening time again.
void frmMC_SetChord::Play(std::int32_t Root, std::int32_t Type) {
    listening_->Play(WChannel, Root, Type);
    PlayTimer_->start(static_cast<int>(kChordListeningMs));
}

void frmMC_SetChord::PlayTimer_Timer() {
    // The timer counts from the last listening start.
    if (listening_->TimerTick())
        PlayTimer_->start(static_cast<int>(std::max<std::int64_t>(1, listening_->MsLeft())));
    else
        PlayTimer_->stop();
}

void frmMC_SetChord::Closing() {
    PlayTimer_->stop();
    // Unloading ends the listening: no note stays on.
    listening_->Stop();
    Q_EMIT Closed(ExitValue, CurrentChordNote, CurrentChordType);
}

}  // namespace mvr
