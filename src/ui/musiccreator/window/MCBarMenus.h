#pragma once
// The arranger's bar commands behind its menus: the chord ruler's bar menu
// (Paste, Cut, Copy, Delete), the bar chord menu's entries other than the
// in-key chords ("--", "More chords...", "Insert free bar", "Insert multiple
// bars...", "Delete bar") and the canvas's free-space menu mnuFreeSpacePopup
// ("Add new event", "Paste"), shown at the pointer on a right click that no
// part box takes. It answers the chord ruler's and the canvas host's menu
// hooks; what the commands do lies in arranger::BarCommands. The window owns
// one. Main thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "musiccreator/window/MCCanvasLayout.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/MCChordRuler.h"
#include "ui/musiccreator/window/frmMC_SetChord.h"

class QMenu;
class QWidget;

namespace mvr {


class MCBarMenus : public QObject {
    Q_OBJECT
public:
    struct WindowSide {
        // The arranger window: it owns the menus and the chord dialog.
        QWidget* Window = nullptr;
        std::function<MCTimeScale()> TimeScale;
        // The new events' length in beats, from the set-up menu.
        std::function<double()> NewEventLength;
        // The chord dialog's close (the window's frmMC_SetChordObj_Closed).
        std::function<void(std::int32_t ExitValue, std::int32_t ChordNote, std::int32_t ChordType)> ChordDialogClosed;
    };
    // Installs itself as Ruler's bar and chord menu commands and as Canvas's
    // free-space right click (neither owned; whichever goes first, the other
    // keeps working), and takes them out again when it goes.
    MCBarMenus(MCChordRuler& Ruler, MCCanvasHost& Canvas, WindowSide Side);
    ~MCBarMenus() override;

    // The bar menu's entry (0 "Paste", 2 "Cut", 3 "Copy", 5 "Delete").
    void mnuBarRightClick_Click(std::int32_t Entry);
    // The bar chord menu's entry (0 "--", 9 "More chords...", 11 "Insert free
    // bar", 12 "Insert multiple bars...", 14 "Delete bar").
    void mnuChordSel_Click(std::int32_t Entry);
    // A right click at X, Y on the canvas that no box took: the free-space menu
    // at the pointer, "Paste" enabled only with events on the clipboard.
    void FreeSpace_RightClick(std::int32_t X, std::int32_t Y);
    // The free-space menu's entry (0 "Add new event", 2 "Paste") for the click at X, Y.
    void mnuFreeSpace_Click(std::int32_t Entry);

    QMenu* FreeSpaceMenu() const { return mnuFreeSpacePopup_; }
    // The chord dialog opened last by "More chords..." (gone once it closed).
    frmMC_SetChord* ChordDialog() const { return chordDialog_; }

private:
    QPointer<MCChordRuler> ruler_;
    QPointer<MCCanvasHost> canvas_;
    WindowSide side_;
    QMenu* mnuFreeSpacePopup_ = nullptr;
    QPointer<frmMC_SetChord> chordDialog_;
    std::int32_t freeSpaceX_ = 0;
    std::int32_t freeSpaceY_ = 0;
};

}  // namespace mvr
