#pragma once
// The Music Creator's part boxes (one per accompaniment style: drums, clean
// guitar, distorted guitar, bass, piano) as the windows that borrow them see
// them: a box shows and edits a part's 200-byte settings block and has a play
// button. The Music Creator installs the factory that makes them; until it does,
// no box is made and the borrowers go without one. Main thread only.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "editors/events/EventsEditorMenus.h"

namespace mvr {

class MCPartBox {
public:
    virtual ~MCPartBox() = default;
    // The box's widget (a child of the parent it was made in).
    virtual QWidget* Widget() = 0;
    // Copies a block into the box's own settings block.
    virtual void LoadData(const MCCtrlBlock& Block) = 0;
    // The box's own block; valid while the box exists.
    virtual const MCCtrlBlock& GetDataOffset() const = 0;
    // Redraws the box from its block.
    virtual void UpdateView() = 0;
    // Drawn without frame and selection highlight, on BackColor, inside a host dialog.
    bool special_CCEventPropertiesMode = false;
    std::uint32_t special_CCEvent_BackColor = 0;  // 0x00BBGGRR
    // Clicks and mouse moves handed on by the host, in the box's own pixels.
    virtual void UserControl_Click() = 0;
    virtual void UserControl_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    virtual void UserControl_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    virtual void UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) = 0;
    // Raised by the box's play button.
    std::function<void()> ctrlPlayClicked;
};

// Makes the box of a style (0 drums .. 4 piano) inside Parent; the parent owns
// its widget. Unset, or returning nullptr: no box.
using MCPartBoxFactory = std::function<MCPartBox*(std::int32_t StyleN, QWidget* Parent)>;
MCPartBoxFactory& MCPartBoxes();

}  // namespace mvr
