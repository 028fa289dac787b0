#include "ui/main/frmMain.h"

namespace mvr {

void frmMain::FillAudioInputs() {}

}  // namespace mvr
