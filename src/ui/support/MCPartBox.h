#pragma once
// The Music Creator's part boxes (one kind per accompaniment style: drums, clean
// guitar, distorted guitar, bass, piano): a box shows and edits a part's 200-byte
// settings block. This is the one interface every host sees: the arranger's
// canvas (through a proxy per box, with all nine events bound), its hidden
// worker boxes (only ctrlDataChanged bound) and the windows that borrow a box
// (the event properties dialog: only ctrlPlayClicked). The Music Creator
// installs the factory that makes them; until it does, no box is made and the
// borrowers go without one. Main thread only.

#include <QHelpEvent>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "editors/events/EventsEditorMenus.h"

namespace mvr {

class MCPartBox {
public:
    virtual ~MCPartBox() = default;
    // The box's widget (a child of the parent it was made in).
    virtual QWidget* Widget() = 0;

    // Members, in the order the boxes declare them.
    // The selected look (white body), unless in properties mode; and back.
    virtual void ctrlSelect() = 0;
    virtual void ctrlUnSelect() = 0;
    // Clicks and mouse events handed on by the host, in the box's own pixels:
    // Button 1 left, 2 right, 4 middle; Shift a mask, 1 Shift, 2 Ctrl, 4 Alt.
    // The click acts on the last release.
    virtual void UserControl_Click() = 0;
    virtual void UserControl_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    virtual void UserControl_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    virtual void UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    // Held for the host; the box does not use it.
    std::int32_t DataType = 0;
    // Copies a block into the box's own settings block; nothing is redrawn or raised.
    virtual void LoadData(const MCCtrlBlock& Block) = 0;
    // The box's own block; valid while the box exists.
    virtual const MCCtrlBlock& GetDataOffset() const = 0;
    // Redraws the box from its block; a block never given its defaults gets
    // them, a block asking for it is recomputed, each reported with an empty
    // caption.
    virtual void UpdateView() = 0;
    // The song key (root 0..11, mode 0 major, 1 minor) the box's menus work in.
    virtual void SetKey(std::int32_t Root, std::int32_t Mode) = 0;
    // The block's root moved with the song key from the stored one to this one,
    // reported with an empty caption; not redrawn.
    virtual void KeyChanged(std::int32_t Root, std::int32_t Mode) = 0;
    bool ShowNote = false;  // held for the host
    // No box plays sound itself.
    virtual void StopPlay() {}
    // The seven chords of the stored song key for the box's chord menu.
    virtual void LoadChordsInKey() = 0;
    bool ShowProperties = false;  // held for the host
    // The template look (a two-pixel yellow border) on or off.
    virtual void IsTemplate(bool Template) = 0;

    // Drawn without frame and selection highlight, on BackColor, inside a host dialog.
    bool special_CCEventPropertiesMode = false;
    std::uint32_t special_CCEvent_BackColor = 0;  // 0x00BBGGRR
    // The index of the box's proxy in the arranger's proxy list (the arranger's
    // relays read it back when the box raises an event).
    std::int32_t mcCtrlIntClassINDEX = 0;

    // Events raised to the host; an unset one is not bound.
    std::function<void(std::int32_t Shift)> ctrlClicked;
    std::function<void(std::int32_t, std::int32_t)> ctrlMoveStart;  // always 0, 0
    std::function<void(std::int32_t Mode, std::int32_t X)> ctrlMoveUpdate;  // Mode 0 move, 1 resize
    std::function<void(std::int32_t Mode, std::int32_t X)> ctrlMoveEnd;
    std::function<void()> ctrlMoveCancel;
    std::function<void(std::int32_t EventN, std::int32_t Par1, std::int32_t Par2)> ctrlExtraEvent;
    std::function<void()> ctrlRightClicked;
    // The box changed its block (Block is its own); an empty caption asks for no undo step.
    std::function<void(const MCCtrlBlock& Block, const std::string& UndoCaption)> ctrlDataChanged;
    // Raised by the box's play button.
    std::function<void()> ctrlPlayClicked;
};

// Hands a host's tooltip event to the box under the pointer, in the box's own
// pixels (Offset is the box's place in the host). Hosts route the mouse to their
// boxes, so Qt sends a box no tooltip event of its own. A box without a tip at
// that point passes the event back up to its host: while Busy(), the host's
// filter ends it there.
class PartBoxTipRelay {
public:
    bool Busy() const { return busy_; }
    void Forward(MCPartBox& Box, const QHelpEvent& Event, const QPoint& Offset);

private:
    bool busy_ = false;
};

// Makes the box of a style (0 drums .. 4 piano) inside Parent; the parent owns
// its widget. Unset, or returning nullptr: no box.
using MCPartBoxFactory = std::function<MCPartBox*(std::int32_t StyleN, QWidget* Parent)>;
MCPartBoxFactory& MCPartBoxes();

}  // namespace mvr
