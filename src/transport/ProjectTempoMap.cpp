/*
 * Forwards tempo queries to the model's globals and keeps no copy, so edits show at the next
 * query.
 */
#include "transport/ProjectTempoMap.h"

#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"

namespace mvr {

bool ProjectTempoMap::GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const {
    return TempoMap.GetTempoChange(I, ID, BeatN, TempoBPM);
}

std::int32_t ProjectTempoMap::SongTempo() const { return SongBPM; }

void UseProjectTempoMap() {
    // Static, so the address passed on stays valid after return.
    static ProjectTempoMap map;
    SetSongTempoMap(&map);
}

}  // namespace mvr
