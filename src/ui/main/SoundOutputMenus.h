#pragma once
// The main window's menu entries of the sound output and the program's
// preferences: Edit > "Set up channel FX", Options > "Output Device setup",
// "Melvora setup" and "Show help on start up", Project > "SoundFont list", and
// the Metronome menu.

namespace mvr {

class frmMain;

void CreateSoundOutputMenus(frmMain& Main);
// "Set up channel FX" item Index (0 reverb .. 4 distortion): the effect editor of
// the channel shown in the channel properties, or of a channel the user picks.
void mnuSetChannel_FX_Click(int Index);

}  // namespace mvr
