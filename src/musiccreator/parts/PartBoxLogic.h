#pragma once
// What every Music Creator part box decides, apart from any window: the box's
// own copy of a part's 200-byte settings block, its items (buttons and
// drop-down selectors, each with a code and a hit area), the hover and press
// looks, the press / drag / release protocol that turns a press on the body
// into a move or resize drag for the host and a press on an item into a delayed
// item action, the click that follows a release, the song key with its seven
// in-key chords, the root's move on a key change, and the layout on a resize.
//
// The kinds (piano, bass, distorted guitar, clean guitar, drums) derive from it
// with their items, fields, defaults and menu choices; the widget base
// (ui/musiccreator/parts/PartBoxWidget) shows it and feeds it the pointer, the
// button timer's ticks and the menus' answers. Tests drive it with synthetic
// events. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "input/NotesStuff.h"

namespace mvr {

// A part's settings block as a box keeps it (the layout by style is
// musiccreator/engine/MCCtrlBlock.h).
inline constexpr std::size_t kPartBlockBytes = 200;
using PartBlock = std::array<std::uint8_t, kPartBlockBytes>;

// One button or selector of a kind: its code (unique within the kind) and its
// hit area in box pixels; a point hits it when Left <= x <= Left + Width and
// Top <= y <= Top + Height.
struct PartItem {
    std::int32_t Code = -1;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

class PartBoxLogic {
public:
    // Mouse buttons (as the box's pointer handlers get them) and drag modes.
    static constexpr std::int32_t kLeftButton = 1;
    static constexpr std::int32_t kRightButton = 2;
    static constexpr std::int32_t kDragNone = -1;
    static constexpr std::int32_t kDragMove = 0;
    static constexpr std::int32_t kDragResize = 1;
    // The resize zone: x >= width - kResizeZone.
    static constexpr std::int32_t kResizeZone = 5;
    // The button timer's interval.
    static constexpr std::int32_t kButtonTimerMs = 50;

    // Items in the kind's hit-test order; CaptionRight: the right edge of the
    // root or chord caption (the caption is centred while the box is at least
    // that wide), 0 for a kind without one.
    PartBoxLogic(std::vector<PartItem> Items, std::int32_t CaptionRight);
    virtual ~PartBoxLogic() = default;
    PartBoxLogic(const PartBoxLogic&) = delete;
    PartBoxLogic& operator=(const PartBoxLogic&) = delete;

    // --- Events raised to the host (unset: not bound) ---
    std::function<void(std::int32_t Shift)> ctrlClicked;
    std::function<void(std::int32_t, std::int32_t)> ctrlMoveStart;  // always 0, 0
    std::function<void(std::int32_t Mode, std::int32_t X)> ctrlMoveUpdate;
    std::function<void(std::int32_t Mode, std::int32_t X)> ctrlMoveEnd;
    std::function<void()> ctrlMoveCancel;
    std::function<void()> ctrlRightClicked;
    // The block changed (Block is the box's own); an empty caption asks for no undo step.
    std::function<void(const PartBlock& Block, const std::string& UndoCaption)> ctrlDataChanged;
    // --- What the showing window does ---
    // An item's action is due (on the button timer's tick): the window opens
    // the item's menu or raises the play event.
    std::function<void(std::int32_t Code)> ItemAction;
    // The button timer is to run (true) or stop (false).
    std::function<void(bool Run)> ButtonTimer;
    // A look, a caption or the pointer changed.
    std::function<void()> LookChanged;

    // --- Pointer (box pixels; Shift a mask: 1 Shift, 2 Ctrl, 4 Alt) ---
    void MouseDown(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void MouseMove(std::int32_t Button, std::int32_t Shift, double X, double Y);
    void MouseUp(std::int32_t Button, std::int32_t Shift, double X, double Y);
    // The click that follows a release.
    void Click();
    // The pointer left the box: no item is hovered.
    void Leave();
    // The button timer's tick: runs the clicked item's action.
    void ButtonTimerTick();
    bool ButtonTimerRunning() const { return buttonTimer_; }

    // The item at (X, Y), tried in the kind's order; -1 none.
    std::int32_t HitTest(std::int32_t X, std::int32_t Y) const;
    const std::vector<PartItem>& Items() const { return items_; }
    const PartItem* FindItem(std::int32_t Code) const;

    // --- Looks ---
    // Selected look, unless in properties mode; and back (always).
    void ctrlSelect();
    void ctrlUnSelect();
    void SetTemplate(bool Template);
    bool Selected() const { return selected_; }
    bool Template() const { return template_; }
    // Properties mode (the event dialog's boxes): set by the box before its calls.
    bool PropertiesMode = false;
    // The flat look of properties mode: no outline, no border, square corners.
    bool FlatLook() const { return flat_; }
    std::int32_t HoverItem() const { return hover_; }
    std::int32_t PressedItem() const { return pressed_; }
    // The west-east sizing pointer shows.
    bool SizingPointer() const { return sizing_; }
    std::int32_t DragMode() const { return dragMode_; }

    // --- Block ---
    void LoadData(const PartBlock& Source) { block_ = Source; }
    const PartBlock& Block() const { return block_; }
    // Shows the block; fills defaults and recomputes as the block asks, each
    // reported with an empty caption.
    virtual void UpdateView() = 0;

    // --- Song key ---
    // Stores the song key (root 0..11, mode 0 major, 1 minor).
    virtual void SetKey(std::int32_t Root, std::int32_t Mode);
    // Moves the root with the key from the stored one to this one, stores it,
    // recomputes what depends on the root and reports with an empty caption.
    virtual void KeyChanged(std::int32_t Root, std::int32_t Mode);
    std::int32_t KeyRoot() const { return keyRoot_; }
    std::int32_t KeyMode() const { return keyMode_; }
    // The seven (root, chord type) pairs of the stored key.
    void LoadChordsInKey();
    const std::array<std::pair<std::int32_t, std::int32_t>, 7>& InKeyChords() const { return inKey_; }
    // Their chord names, and their roots' names (after LoadChordsInKey).
    std::array<std::string, 7> InKeyChordNames() const;
    std::array<std::string, 7> InKeyRootNames() const;
    // The root the note menu's answer names: an in-key entry (SelectedNote
    // 0..6, SelectedChordType -1) or a note of "..." (SelectedNote 0..11); -1
    // for a dismissed menu or an answer out of range.
    std::int32_t NoteMenuRoot(std::int32_t SelectedNote, std::int32_t SelectedChordType) const;
    // The note menu's answer taken (the bass and distorted-guitar boxes): root
    // set, chord type 0, shown and reported with an empty caption; a dismissed
    // menu changes nothing.
    void ChooseRoot(std::int32_t SelectedNote, std::int32_t SelectedChordType);

    // --- Layout ---
    void Resize(std::int32_t Width, std::int32_t Height);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The root or chord caption is centred (else aligned left).
    bool CaptionCentred() const { return captionCentred_; }

protected:
    // Moves or resizes an item's hit area (a button as wide as its caption);
    // an unknown code changes nothing.
    void SetItemArea(const PartItem& Item);
    // Raises ctrlDataChanged with the block.
    void Report(const std::string& UndoCaption);
    // The last step of every UpdateView: the properties look in properties mode.
    void EndUpdateView();
    // After KeyChanged moved the root: what depends on it (the voicing).
    virtual void RootMoved() {}
    // After Resize gave the box a new size: items laid out by it.
    virtual void Resized() {}
    void Changed();

    PartBlock block_{};

private:
    void SetSizing(bool Sizing);

    std::vector<PartItem> items_;
    std::int32_t captionRight_ = 0;
    bool selected_ = false;
    bool template_ = false;
    bool flat_ = false;
    std::int32_t keyRoot_ = 0;
    std::int32_t keyMode_ = 0;
    std::array<std::pair<std::int32_t, std::int32_t>, 7> inKey_{};
    std::int32_t hover_ = -1;
    std::int32_t pressed_ = -1;
    std::int32_t clicked_ = -1;
    std::int32_t dragMode_ = kDragNone;
    std::int32_t pressX_ = 0;
    std::int32_t moveCount_ = 0;
    bool suppressClick_ = false;
    std::int32_t lastButton_ = 0;
    std::int32_t lastShift_ = 0;
    bool sizing_ = false;
    bool buttonTimer_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool captionCentred_ = true;
};

}  // namespace mvr
