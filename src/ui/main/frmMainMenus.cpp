#include "ui/main/frmMain.h"

#include "ui/main/frmMainSongWindows.h"

namespace mvr {

void frmMain::mnuEdit_Click(int) {}
void frmMain::mnuMarks_Click(int Index) { songWindows_->mnuMarks_Click(Index); }
void frmMain::mnuPlaybackOptions_Click(int) {}
void frmMain::mnuWindows_Click(int) {}

}  // namespace mvr
