#pragma once
// Finding the song's used events and lanes for the part-box hosting.

#include <cstdint>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr {

// The used event at index EventI of the event array; nullptr when EventI lies
// outside the array or names a free record.
MCData* UsedEventAt(std::int32_t EventI);
// The index of the used event with that ID, -1 when none.
std::int32_t EventWithID(std::int32_t ID);
// The index of the used lane with that TrackID, -1 when none.
std::int32_t LaneOfTrack(std::int32_t TrackID);

}  // namespace mvr
