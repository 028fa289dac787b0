#include "ui/main/frmMain.h"

namespace mvr {

void frmMain::CoolToolBar3_ButtonClicked(int) {}
void frmMain::CheckSpeedBarValue() {}
void frmMain::Disable() { setEnabled(false); }
void frmMain::Picture1_Resize() {}

}  // namespace mvr
