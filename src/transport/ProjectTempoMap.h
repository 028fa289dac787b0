#pragma once
// The project's tempo map as the song clock reads it: SongBPM from beat 0 and
// the changes of TempoMap in beat order.

#include "base/TempoMapReader.h"

namespace mvr {

class ProjectTempoMap final : public TempoMapReader {
public:
    bool GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const override;
    std::int32_t SongTempo() const override;
};

// Makes the project's tempo map the one every song clock reads.
void UseProjectTempoMap();

}  // namespace mvr
