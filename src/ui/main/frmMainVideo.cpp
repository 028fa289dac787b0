#include "ui/main/frmMain.h"

namespace mvr {

void frmMain::LoadVideoList() {}

}  // namespace mvr
