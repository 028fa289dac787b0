/*
 * Holds the project-wide values and the single set of service hooks the model shares. Resetting
 * the values leaves the installed services in place, as each has its own reset.
 */
#include "model/ModelGlobals.h"

namespace mvr {

std::int32_t SongBPM = 80;
bool TrackChannelMods = false;
bool TempoChanged = false;
double SongLength = 0.0;
double SongEndTime = 8.0;
double PendingSeekPos = -1.0;
bool UpdateSongLength_Enabled = true;

void ResetModelGlobals() {
    SongBPM = 80;
    TrackChannelMods = false;
    TempoChanged = false;
    SongLength = 0.0;
    SongEndTime = 8.0;
    PendingSeekPos = -1.0;
    UpdateSongLength_Enabled = true;
}

namespace {
ModelServices g_services;
}

ModelServices& Services() { return g_services; }

void ResetModelServices() { g_services = ModelServices{}; }

}  // namespace mvr
