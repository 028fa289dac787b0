#include "model/ModelGlobals.h"

namespace mvr {

std::int32_t SongBPM = 80;
bool TrackChannelMods = false;
bool TempoChanged = false;
double SongLength = 0.0;
double SongEndTime = 8.0;

void ResetModelGlobals() {
    SongBPM = 80;
    TrackChannelMods = false;
    TempoChanged = false;
    SongLength = 0.0;
    SongEndTime = 8.0;
}

namespace {
ModelServices g_services;
}

ModelServices& Services() { return g_services; }

void ResetModelServices() { g_services = ModelServices{}; }

}  // namespace mvr
