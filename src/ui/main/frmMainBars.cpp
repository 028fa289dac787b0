#include "ui/main/frmMain.h"

#include <QAction>

#include "model/GlobalChannelsManager.h"

namespace mvr {

void frmMain::CoolToolBar3_ButtonClicked(int Index) {
    // Button 9, "Setup Metronome", unless the program is busy.
    if (Index == 9 && !IsBusy())
        if (QAction* setup = findChild<QAction*>(QStringLiteral("mnuMetronome_2"))) setup->trigger();
}
void frmMain::CheckSpeedBarValue() {}
void frmMain::Disable() { setEnabled(false); }
void frmMain::Picture1_Resize() {}

}  // namespace mvr
