/*
 * Carries out the commands of the arranger's bar, chord and free-space menus. The constructor
 * hangs callbacks on the chord ruler and the canvas; these lead to handlers here, which call the
 * matching arranger function with the ruler's MenuBarN or the stored click position. Functions
 * that insert or delete bars are also handed a pair of callbacks that send the change as messages.
 * The ruler and the canvas may go first, so the entry handlers test their pointers before use.
 */
#include "ui/musiccreator/window/MCBarMenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "model/MsgTypes.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/BarCommands.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// The free-space menu's entries.
constexpr const char* kFreeSpaceMenu[] = {"Add new event", "-", "Paste"};
constexpr std::int32_t kFreeSpaceEntryAdd = 0;
// Entries are numbered by their place in kFreeSpaceMenu, separator included, so "Paste" is 2 and
// not 1.
constexpr std::int32_t kFreeSpaceEntryPaste = 2;

arranger::BarMessages DispatcherBarMessages() {
    return {[](std::int32_t StartBar, std::int32_t Bars) { SendMsg(Msg_InsertBars, StartBar, Bars); },
            [](std::int32_t StartBar, std::int32_t Bars) { SendMsg(Msg_DeleteBars, StartBar, Bars); }};
}

}  // namespace

MCBarMenus::MCBarMenus(MCChordRuler& Ruler, MCCanvasHost& Canvas, WindowSide Side)
    : ruler_(&Ruler), canvas_(&Canvas), side_(std::move(Side)) {
    setObjectName(QStringLiteral("MCBarMenus"));
    mnuFreeSpacePopup_ = new QMenu(side_.Window);
    mnuFreeSpacePopup_->setObjectName(QStringLiteral("mnuFreeSpacePopup"));
    for (int i = 0; i < static_cast<int>(std::size(kFreeSpaceMenu)); ++i) {
        // A separator gets no action but still uses up its index, so the names mnuFreeSpace_0 and
        // mnuFreeSpace_2, and the entry handed to the click handler, match the constants above.
        if (QLatin1String(kFreeSpaceMenu[i]) == QLatin1String("-")) {
            mnuFreeSpacePopup_->addSeparator();
            continue;
        }
        QAction* a = mnuFreeSpacePopup_->addAction(QString::fromLatin1(kFreeSpaceMenu[i]));
        a->setObjectName(QStringLiteral("mnuFreeSpace_%1").arg(i));
        ConnectCommand(a, &QAction::triggered, this, [this, i] { mnuFreeSpace_Click(i); });
    }
    Ruler.BarMenuCommand = [this](std::int32_t Entry) { mnuBarRightClick_Click(Entry); };
    Ruler.ChordMenuCommand = [this](std::int32_t Entry) { mnuChordSel_Click(Entry); };
    Ruler.BarsOnClipboard = [] { return arranger::ArrangerClipboard().ClipboardKind == arranger::ClipboardKind_Bars; };
    Canvas.FreeSpaceRightClick = [this](std::int32_t X, std::int32_t Y) { FreeSpace_RightClick(X, Y); };
}

// The hooks capture this, so they are emptied before the object goes. A ruler or canvas already
// destroyed reads as null through its QPointer and is skipped.
MCBarMenus::~MCBarMenus() {
    if (ruler_) {
        ruler_->BarMenuCommand = nullptr;
        ruler_->ChordMenuCommand = nullptr;
        ruler_->BarsOnClipboard = nullptr;
    }
    if (canvas_) canvas_->FreeSpaceRightClick = nullptr;
    delete mnuFreeSpacePopup_;
}

void MCBarMenus::mnuBarRightClick_Click(std::int32_t Entry) {
    if (!ruler_) return;
    switch (Entry) {
    case kBarEntryPaste: arranger::BarMenu_Paste(ruler_->Logic.MenuBarN); break;
    case kBarEntryCut: arranger::BarMenu_Cut(); break;
    case kBarEntryCopy: arranger::BarMenu_Copy(); break;
    case kBarEntryDelete: arranger::BarMenu_Delete(DispatcherBarMessages()); break;
    default: break;
    }
}

void MCBarMenus::mnuChordSel_Click(std::int32_t Entry) {
    if (!ruler_) return;
    const std::int32_t bar = ruler_->Logic.MenuBarN;
    switch (Entry) {
    case kChordEntryNoChord: arranger::RemoveBarChord(bar); break;
    case kChordEntryMoreChords: {
        frmMC_SetChord* dialog = frmMC_SetChord::Open(side_.Window);
        const std::optional<arranger::BarChord> previous = arranger::PreviousBarChord(bar);
        // With no earlier chord, both the note and the type are given as -1.
        dialog->SetPreviousChord(previous ? previous->ChordNote : -1, previous ? previous->ChordType : -1);
        dialog->LoadChords(MCSong.KeyNote, MCSong.KeyMode);
        // Window-modal: the arranger takes no input until the dialog closes.
        ConnectCommand(dialog, &frmMC_SetChord::Closed, this, [this](int ExitValue, int ChordNote, int ChordType) {
            if (side_.ChordDialogClosed) side_.ChordDialogClosed(ExitValue, ChordNote, ChordType);
        });
        chordDialog_ = dialog;
        break;
    }
    case kChordEntryInsertFreeBar: arranger::InsertFreeBar(bar, DispatcherBarMessages()); break;
    case kChordEntryInsertBars: {
        // No answer is passed on as an empty optional, so what that means is left to
        // InsertMultipleBars.
        const std::optional<std::string> answer = ui::InputBox(arranger::kInsertBarsPrompt, arranger::kInsertBarsTitle);
        MarkDialogClosed();
        arranger::InsertMultipleBars(bar, answer, DispatcherBarMessages());
        break;
    }
    case kChordEntryDeleteBar: arranger::DeleteBar(bar, DispatcherBarMessages()); break;
    default: break;
    }
}

// The click position is stored first because exec blocks until the menu closes, and the chosen
// entry's handler runs meanwhile and reads it. "Paste" is set on each opening, as the clipboard
// may have changed since the last one.
void MCBarMenus::FreeSpace_RightClick(std::int32_t X, std::int32_t Y) {
    freeSpaceX_ = X;
    freeSpaceY_ = Y;
    const bool events = arranger::ArrangerClipboard().ClipboardKind == arranger::ClipboardKind_Events;
    if (QAction* paste = mnuFreeSpacePopup_->findChild<QAction*>(QStringLiteral("mnuFreeSpace_%1").arg(kFreeSpaceEntryPaste)))
        paste->setEnabled(events);
    mnuFreeSpacePopup_->exec(QCursor::pos());
}

void MCBarMenus::mnuFreeSpace_Click(std::int32_t Entry) {
    if (!canvas_) return;
    // An unset hook falls back to a default time scale, and below to a length of 4 beats.
    const MCTimeScale scale = side_.TimeScale ? side_.TimeScale() : MCTimeScale{};
    if (Entry == kFreeSpaceEntryAdd) {
        const double length = side_.NewEventLength ? side_.NewEventLength() : 4.0;
        arranger::AddEventOnFreeSpace(freeSpaceX_, freeSpaceY_, scale, length, canvas_->Layout);
    } else if (Entry == kFreeSpaceEntryPaste) {
        arranger::FreeSpace_Paste(freeSpaceX_, scale);
    }
}

}  // namespace mvr
