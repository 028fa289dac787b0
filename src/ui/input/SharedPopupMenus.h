#pragma once
// The popup menus the keyboard window opens that belong, in the program's
// design, to the Music Creator window: its chord popup (`mnuChordSelectionTop`),
// its note popup (`mnuNoteSelectionTop`), its list popup (`mnu_SharedTop`) and
// grouped pattern popup (`mnu_Shared_SubGrp_Top`). The menus of the hidden
// host form (the function popup, the VST effects popup and the others) are in
// ui/support/frmContainer.h. One instance each for the whole run, made at first
// use. A popup shows without blocking; a choice records its results and then
// runs the handler given to Popup. Main thread only.

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Utilities.h"

namespace mvr {

// Items 0..6 (captions set by the caller), a separator and twelve chord-type
// submenus ("Major" .. "Augmented") of the twelve roots. A click on item i sets
// mnu_SelectedNote = i; a click on root r of submenu t sets
// mnu_SelectedChordType = t and mnu_SelectedNote = r.
class ChordSelectionMenu {
public:
    static ChordSelectionMenu& Instance();
    ChordSelectionMenu(const ChordSelectionMenu&) = delete;
    ChordSelectionMenu& operator=(const ChordSelectionMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    QAction* Item(std::int32_t Index) const { return items_[static_cast<std::size_t>(Index)]; }
    // A chord type's submenu, with its twelve roots.
    QMenu* TypeMenu(std::int32_t ChordType);
    // Names the twelve roots of every submenu in the current notation.
    void SetRootCaptions();
    std::int32_t mnu_SelectedNote = -1;
    std::int32_t mnu_SelectedChordType = -1;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    ChordSelectionMenu();
    // The roots of a chord type's submenu are made as it first opens or is asked for.
    void AddRoots(std::int32_t ChordType);
    QPointer<QMenu> menu_;
    std::array<QAction*, 7> items_{};
    std::array<QMenu*, 12> types_{};
    std::array<bool, 12> rootsAdded_{};
    std::function<void()> chosen_;
};

// Items 0..6 (captions set by the caller: the roots of its seven chords of the
// key), a separator and "..." with the twelve note names. A click on item i sets
// mnu_SelectedNote = i; a click on note n of "..." sets mnu_SelectedNote = n and
// mnu_SelectedChordType = 0. It shares its two results with the chord popup (the
// Music Creator window keeps one pair for both).
class NoteSelectionMenu {
public:
    static NoteSelectionMenu& Instance();
    NoteSelectionMenu(const NoteSelectionMenu&) = delete;
    NoteSelectionMenu& operator=(const NoteSelectionMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    QAction* Item(std::int32_t Index) const { return items_[static_cast<std::size_t>(Index)]; }
    QMenu* AllNotesMenu() const { return allNotes_; }
    // Names the twelve notes of "..." in the current notation.
    void SetNoteCaptions();
    std::int32_t& mnu_SelectedNote;
    std::int32_t& mnu_SelectedChordType;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    NoteSelectionMenu();
    QPointer<QMenu> menu_;
    std::array<QAction*, 7> items_{};
    QMenu* allNotes_ = nullptr;
    std::function<void()> chosen_;
};

// A list of names the caller captions itself: item 0 is designed "Shared1";
// further items are loaded on demand and, once loaded, only hidden, never
// removed. A click on item i sets mnu_SharedClickedI = i; the caller reads the
// chosen item's caption itself.
class SharedListMenu {
public:
    static SharedListMenu& Instance();
    SharedListMenu(const SharedListMenu&) = delete;
    SharedListMenu& operator=(const SharedListMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    // Item Index (0 and above), loading the missing items up to it; a loaded
    // item starts hidden with an empty caption.
    QAction* Item(std::int32_t Index);
    // Items loaded so far.
    std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }
    // Items 0.. captioned with Captions and shown ("-" as a separator); every
    // further item hidden.
    void ShowItems(const std::vector<std::string>& Captions);
    std::int32_t mnu_SharedClickedI = -1;
    void Popup(const QPoint& At, std::function<void()> Chosen);
    // The menu as designed again: item 0 "Shared1" alone, nothing chosen (a clean start for tests).
    void ResetSharedListMenu();

private:
    SharedListMenu();
    QPointer<QMenu> menu_;
    std::vector<QAction*> items_;
    std::function<void()> chosen_;
};

// The groups of the pattern file (at most ten, each shown only with patterns),
// "Finger pick" (the fingerpick patterns of one chord type), a separator and
// "--". A click records the item's index in its submenu (12 for "--"), its
// group (10 finger pick, -1 "--"), its caption, and a finger-pick item's
// pattern number.
class SharedPatternMenu {
public:
    static SharedPatternMenu& Instance();
    SharedPatternMenu(const SharedPatternMenu&) = delete;
    SharedPatternMenu& operator=(const SharedPatternMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    // Fills the menu anew from the pattern file and the fingerpick catalogue,
    // ticking the pattern equal to CurrentPattern (trimmed).
    void BuildPickingPatternMenu(const std::string& CurrentPattern, std::int32_t ChordType);
    std::int32_t mnu_SharedSubGrp_ClickedI = -1;
    std::int32_t mnu_SharedSubGrp_ClickedGroup = -1;
    std::int32_t mnu_SharedSubGrp_ClickedTAG = 0;
    std::string mnu_SharedSubGrp_ClickedCaption;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    SharedPatternMenu();
    void Clicked(std::int32_t Index, std::int32_t Group, const QString& Caption, std::int32_t Tag, bool HasTag);
    QPointer<QMenu> menu_;
    std::function<void()> chosen_;
};

}  // namespace mvr
