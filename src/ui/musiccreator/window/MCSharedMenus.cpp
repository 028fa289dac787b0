/*
 * Pops up four shared menus and runs the caller's follow-up once the menu has hidden. The Popup
 * methods set captions where needed and hand over to Pop, which parks the follow-up in that menu's
 * slot; the queued aboutToHide handler empties the slot and runs it. Results are read through
 * references to the menus' own variables, so nothing is copied back.
 */
#include "ui/musiccreator/window/MCSharedMenus.h"

#include <QMenu>

#include "ui/input/SharedPopupMenus.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Members are initialised in the header's order, so the menu references must stay declared before
// the result references that are bound through them.
MCSharedMenus::MCSharedMenus()
    : ChordMenu(ChordSelectionMenu::Instance()),
      NoteMenu(NoteSelectionMenu::Instance()),
      ListMenu(SharedListMenu::Instance()),
      PatternMenu(SharedPatternMenu::Instance()),
      mnu_SelectedNote(ChordMenu.mnu_SelectedNote),
      mnu_SelectedChordType(ChordMenu.mnu_SelectedChordType),
      mnu_SharedClickedI(ListMenu.mnu_SharedClickedI),
      mnu_SharedSubGrp_ClickedI(PatternMenu.mnu_SharedSubGrp_ClickedI),
      mnu_SharedSubGrp_ClickedGroup(PatternMenu.mnu_SharedSubGrp_ClickedGroup),
      mnu_SharedSubGrp_ClickedTAG(PatternMenu.mnu_SharedSubGrp_ClickedTAG),
      mnu_SharedSubGrp_ClickedCaption(PatternMenu.mnu_SharedSubGrp_ClickedCaption),
      context_(std::make_unique<QObject>()) {
    // The order here must match the cases in Pop, since the same index picks the menu and its
    // pending_ slot.
    menus_ = {ChordMenu.Menu(), NoteMenu.Menu(), ListMenu.Menu(), PatternMenu.Menu()};
    for (std::size_t m = 0; m < menus_.size(); ++m) {
        // A chosen entry's handler runs after its menu has hidden: the queued
        // call comes after it.
        ConnectCommand(
            menus_[m], &QMenu::aboutToHide, context_.get(),
            [this, m] {
                // Taking the follow-up out first lets it pop up the same menu again: the new one
                // it stores is not wiped afterwards. If the slot is empty, hiding the menu runs
                // nothing.
                std::function<void()> closed = std::move(pending_[m]);
                pending_[m] = nullptr;
                if (closed) closed();
            },
            Qt::QueuedConnection);
    }
    LoadNoteCaptions();
}

// context_ is declared last and so destroyed first, which ends the connections and drops queued
// calls before pending_ goes.
MCSharedMenus::~MCSharedMenus() = default;

void MCSharedMenus::SetChordMenuResult(std::int32_t ChordType, std::int32_t Note) {
    mnu_SelectedChordType = ChordType;
    mnu_SelectedNote = Note;
}

void MCSharedMenus::LoadNoteCaptions() {
    ChordMenu.SetRootCaptions();
    NoteMenu.SetNoteCaptions();
}

void MCSharedMenus::Pop(std::size_t MenuIndex, const QPoint& At, std::function<void()> Closed) {
    // Stored before the popup so that it is in place however soon the menu hides.
    pending_[MenuIndex] = std::move(Closed);
    switch (MenuIndex) {
        case 0: ChordMenu.Popup(At, {}); break;
        case 1: NoteMenu.Popup(At, {}); break;
        case 2: ListMenu.Popup(At, {}); break;
        default: PatternMenu.Popup(At, {}); break;
    }
}

void MCSharedMenus::PopupChordMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                                   std::function<void()> Closed) {
    for (std::int32_t i = 0; i < 7; ++i) ChordMenu.Item(i)->setText(Q(InKeyCaptions[static_cast<std::size_t>(i)]));
    Pop(0, At, std::move(Closed));
}

void MCSharedMenus::PopupNoteMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                                  std::function<void()> Closed) {
    for (std::int32_t i = 0; i < 7; ++i) NoteMenu.Item(i)->setText(Q(InKeyCaptions[static_cast<std::size_t>(i)]));
    Pop(1, At, std::move(Closed));
}

void MCSharedMenus::PopupListMenu(const QPoint& At, const std::vector<std::string>& Captions,
                                  std::function<void()> Closed) {
    ListMenu.ShowItems(Captions);
    Pop(2, At, std::move(Closed));
}

void MCSharedMenus::PopupPatternMenu(const QPoint& At, std::function<void()> Closed) { Pop(3, At, std::move(Closed)); }

}  // namespace mvr
