#include "ui/musiccreator/window/MCSharedMenus.h"

#include <QMenu>

#include "ui/input/SharedPopupMenus.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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
      mnu_SharedSubGrp_ClickedCaption(PatternMenu.mnu_SharedSubGrp_ClickedCaption) {
    LoadNoteCaptions();
}

void MCSharedMenus::SetChordMenuResult(std::int32_t ChordType, std::int32_t Note) {
    mnu_SelectedChordType = ChordType;
    mnu_SelectedNote = Note;
}

void MCSharedMenus::LoadNoteCaptions() {
    ChordMenu.SetRootCaptions();
    NoteMenu.SetNoteCaptions();
}

void MCSharedMenus::AfterClose(QMenu* Menu, std::function<void()> Closed) {
    if (!Closed) return;
    // A chosen entry's handler runs after the menu has hidden: the queued call
    // comes after it.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = ConnectCommand(
        Menu, &QMenu::aboutToHide, Menu,
        [once, Closed = std::move(Closed)] {
            QObject::disconnect(*once);
            Closed();
        },
        Qt::QueuedConnection);
}

void MCSharedMenus::PopupChordMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                                   std::function<void()> Closed) {
    for (std::int32_t i = 0; i < 7; ++i) ChordMenu.Item(i)->setText(Q(InKeyCaptions[static_cast<std::size_t>(i)]));
    AfterClose(ChordMenu.Menu(), std::move(Closed));
    ChordMenu.Popup(At, {});
}

void MCSharedMenus::PopupNoteMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                                  std::function<void()> Closed) {
    for (std::int32_t i = 0; i < 7; ++i) NoteMenu.Item(i)->setText(Q(InKeyCaptions[static_cast<std::size_t>(i)]));
    AfterClose(NoteMenu.Menu(), std::move(Closed));
    NoteMenu.Popup(At, {});
}

void MCSharedMenus::PopupListMenu(const QPoint& At, const std::vector<std::string>& Captions,
                                  std::function<void()> Closed) {
    ListMenu.ShowItems(Captions);
    AfterClose(ListMenu.Menu(), std::move(Closed));
    ListMenu.Popup(At, {});
}

void MCSharedMenus::PopupPatternMenu(const QPoint& At, std::function<void()> Closed) {
    AfterClose(PatternMenu.Menu(), std::move(Closed));
    PatternMenu.Popup(At, {});
}

}  // namespace mvr
