#pragma once
// The patch picker ("Patch List"): the melodic patches or the drum kits, found by
// words of their names or by their number, tried with three test notes on the
// channel's own output, and set with "Set".
//
// Two ways in:
//   - the patch buttons of the channel list and the properties panel (and the
//     Music Creator's track panel) open the one shared window for a channel:
//         ShowChannelPatchSelection(ChannelID);
//     "Set" changes the channel's patch through the dispatcher;
//   - a window that only asks for a patch (the new-channel wizard) opens a window
//     of its own and takes the choice from PatchSelected:
//         auto* w = ShowOwnPatchSelection(this, Mode, CurrentPatch, TestOutput);
//         ConnectCommand(w, &frmPatchSelectionWin::PatchSelected, this, [](int PatchN) { ... });
// Whichever way it closes, the window ends its test notes, gives every output its
// channels' patches back and raises PatchSelected once (-1 when nothing was set).

#include <QTimer>
#include <cstdint>

#include "model/ModelGlobals.h"
#include "output/PatchSelectionLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace mvr {

class frmPatchSelectionWin : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmPatchSelectionWin(QWidget* owner);
    ~frmPatchSelectionWin() override;

    // Set by the caller before it shows the window.
    std::int32_t ChannelID = Const_NoValue;  // Const_NoValue: no channel yet
    bool EnableMusicCreatorWin = false;      // closing also enables and focuses the Music Creator window
    bool SkipChangePatchMsg = false;         // "Set" only reports the choice
    bool SkipEnableWindows = false;          // closing enables no window

    // The output a caller without a channel tries patches on (-1: a free one).
    void SetTestOutput(std::int32_t Output) { logic_.CallersTestOutput = Output; }
    // 0 the melodic list, any other value the drum kits; forgets a choice.
    void SetMode(std::int32_t WMode);
    // Selects list row PatchN; a row that does not exist changes nothing.
    void SelectPatch(std::int32_t PatchN);

    std::int32_t ChosenPatch() const { return chosenPatch_; }
    const PatchSelectionLogic& Logic() const { return logic_; }
    bool TestTimerActive() const { return noteOffTimer_.isActive(); }

Q_SIGNALS:
    // Once, as the window unloads: the patch-list index set, or -1.
    void PatchSelected(int PatchN);

protected:
    void Closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void NumberChanged();
    void Set();
    void Test(int Index);
    void NotesOff();

    QListWidget* List1_;
    QLineEdit* Text1_;
    QLineEdit* Text2_;
    QPushButton* Command3_[3];
    QTimer noteOffTimer_;
    PatchSelectionLogic logic_;
    std::int32_t chosenPatch_ = -1;
};

// The shared window of the channel list, the properties panel and the Music
// Creator's lanes, for a channel: made on first use (or brought forward while
// open), on the drum kits when the channel plays on the drum output, its
// current patch selected, shown application-modal over the main windows, which
// take no input until it closes. Do not disable the main windows around it
// (DisableMainWindows): the window is the main window's own, and a disabled
// main window disables it too.
frmPatchSelectionWin* ShowChannelPatchSelection(std::int32_t ChannelID, bool EnableMusicCreatorWin = false);
// The shared window while it is open; nullptr otherwise.
frmPatchSelectionWin* SharedPatchSelectionWin();
// A window of Owner's own that only reports the choice (no channel, no message,
// no window enabled as it closes), on list Mode with row Patch selected, its
// test notes on TestOutput (-1: a free output), shown over the windows, which
// take no input until it closes.
frmPatchSelectionWin* ShowOwnPatchSelection(QWidget* Owner, std::int32_t Mode, std::int32_t Patch,
                                            std::int32_t TestOutput = -1);

}  // namespace mvr
