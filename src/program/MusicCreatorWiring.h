#pragma once
// The accompaniment engine as the program uses it: the runs play the program's
// timeline over the song, rendering and the channel players make their parts
// through the part wrapper, and the events' data is reworked by the engine.

#include "transport/RunServices.h"

namespace mvr {

// The runs' calls on the program's timeline. ScrollOnPlayback asks the Music
// Creator window's box (false without a window).
MusicCreatorRun& ProgramMusicCreatorRun();

// Fills the engine's hooks in the model, the output's part players, the runs and
// the engine's own recording keyboard display.
void InstallMusicCreator();
// Empties the hooks InstallMusicCreator filled and the engine's own (for tests).
void ResetMusicCreatorWiring();

}  // namespace mvr
