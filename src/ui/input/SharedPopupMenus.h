#pragma once
// The popup menus the keyboard window opens that belong, in the program's
// design, to other windows: the function popup of the hidden form that hosts
// the shared menus (`mnuFunctionSelect_Top`), and the Music Creator window's
// chord popup (`mnuChordSelectionTop`) and grouped pattern popup
// (`mnu_Shared_SubGrp_Top`). One instance each for the whole run, made at first
// use. A popup shows without blocking; a choice records its results and then
// runs the handler given to Popup. Main thread only.

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Utilities.h"

namespace mvr {

// "Note", "QChord", "Style based event", "-", "None": a click passes its index
// to the object in mnuFunctionSelect_MsgClass (PassMsg (index, -1, "")).
class FunctionSelectMenu {
public:
    static FunctionSelectMenu& Instance();
    FunctionSelectMenu(const FunctionSelectMenu&) = delete;
    FunctionSelectMenu& operator=(const FunctionSelectMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    QAction* Item(std::int32_t Index) const { return items_[static_cast<std::size_t>(Index)]; }
    EventRaiserClass* mnuFunctionSelect_MsgClass = nullptr;
    void Popup(const QPoint& At);

private:
    FunctionSelectMenu();
    QPointer<QMenu> menu_;
    std::array<QAction*, 5> items_{};
};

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
    QMenu* TypeMenu(std::int32_t ChordType) const { return types_[static_cast<std::size_t>(ChordType)]; }
    // Names the twelve roots of every submenu in the current notation.
    void SetRootCaptions();
    std::int32_t mnu_SelectedNote = -1;
    std::int32_t mnu_SelectedChordType = -1;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    ChordSelectionMenu();
    QPointer<QMenu> menu_;
    std::array<QAction*, 7> items_{};
    std::array<QMenu*, 12> types_{};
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

namespace mvr {

// The index of the item last chosen in a shared popup of the hidden menu form;
// a caller sets it to -1 before popping a menu up and reads it once the menu
// has run its handler (-1: dismissed).
extern std::int32_t Shared_mnuEventClick_ClickedI;

// The VST effects of the VST list (`mnuVstListTOP`, items `mnuVstList`), refilled
// from the plug-in menus' model at each popup; each item's tag is the effect's
// VST list index. A choice sets Shared_mnuEventClick_ClickedI to the item's
// index, then runs the handler given to Popup; a dismissal runs nothing.
class VstListMenu {
public:
    static VstListMenu& Instance();
    VstListMenu(const VstListMenu&) = delete;
    VstListMenu& operator=(const VstListMenu&) = delete;
    QMenu* Menu() const { return menu_; }
    // The tag of item Index ("" for none).
    std::string Tag(std::int32_t Index) const;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    VstListMenu();
    void Fill();
    QPointer<QMenu> menu_;
    std::function<void()> chosen_;
};

}  // namespace mvr
