#pragma once
// The four popup menus the Music Creator window lends to the part boxes and to
// other windows, and their public result variables. The window owns one
// MCSharedMenus for its whole life (construct it when the window loads: it names
// the roots of the chord submenus and of "..." in the current notation).
//
// The menus themselves are the program's single shared popups (the keyboard
// set-up window and the event-properties dialog use them too), so the result
// variables here are the very variables those menus write: a caller that sets
// them to -1 here and pops a menu up anywhere reads the answer here.
//
// Protocol, as every caller uses it:
//     menus.mnu_SelectedNote = -1; menus.mnu_SelectedChordType = -1;
//     menus.PopupChordMenu(QCursor::pos(), captions, [&] { /* read the two */ });
// `Closed` runs once the menu has gone, whether or not an entry was chosen
// (both results still -1: nothing was chosen). Main thread only.

#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QObject;

namespace mvr {

class ChordSelectionMenu;
class NoteSelectionMenu;
class SharedListMenu;
class SharedPatternMenu;

class MCSharedMenus {
public:
    MCSharedMenus();
    ~MCSharedMenus();
    MCSharedMenus(const MCSharedMenus&) = delete;
    MCSharedMenus& operator=(const MCSharedMenus&) = delete;

    // The menus: `mnuChordSelectionTop`, `mnuNoteSelectionTop`, `mnu_SharedTop`,
    // `mnu_Shared_SubGrp_Top`.
    ChordSelectionMenu& ChordMenu;
    NoteSelectionMenu& NoteMenu;
    SharedListMenu& ListMenu;
    SharedPatternMenu& PatternMenu;

    // Results (-1: nothing chosen). Chord and note menus: an in-key entry i
    // (0..6) gives mnu_SelectedNote = i with mnu_SelectedChordType left as the
    // caller set it; a root r of chord type t gives (r, t); a note n of "..."
    // gives (n, 0). List menu: the chosen item. Pattern menu: see
    // SharedPatternMenu.
    std::int32_t& mnu_SelectedNote;
    std::int32_t& mnu_SelectedChordType;
    std::int32_t& mnu_SharedClickedI;
    std::int32_t& mnu_SharedSubGrp_ClickedI;
    std::int32_t& mnu_SharedSubGrp_ClickedGroup;
    std::int32_t& mnu_SharedSubGrp_ClickedTAG;
    std::string& mnu_SharedSubGrp_ClickedCaption;

    // The handler of the twelve chord-type submenus: a click on root Note of
    // submenu ChordType.
    void SetChordMenuResult(std::int32_t ChordType, std::int32_t Note);

    // Names the twelve roots of the chord submenus and of "..." in the current
    // notation (the window's load; again after the notation changed).
    void LoadNoteCaptions();

    // Pop-ups at the pointer position At. The in-key captions go to items 0..6
    // first. Closed runs after the menu has gone (and after its choice was
    // recorded).
    void PopupChordMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                        std::function<void()> Closed);
    void PopupNoteMenu(const QPoint& At, const std::array<std::string, 7>& InKeyCaptions,
                       std::function<void()> Closed);
    // Items 0.. captioned with Captions (further items hidden).
    void PopupListMenu(const QPoint& At, const std::vector<std::string>& Captions, std::function<void()> Closed);
    // The menu as the last BuildPickingPatternMenu left it.
    void PopupPatternMenu(const QPoint& At, std::function<void()> Closed);

private:
    // Menus 0..3: chord, note, list, pattern. A popup's Closed waits here until
    // its menu hides; a popup that never showed leaves it to the next popup of
    // that menu, which replaces it.
    void Pop(std::size_t MenuIndex, const QPoint& At, std::function<void()> Closed);
    std::array<QMenu*, 4> menus_{};
    std::array<std::function<void()>, 4> pending_;
    std::unique_ptr<QObject> context_;
};

}  // namespace mvr
