#pragma once
// The waveform overview (".snp") of a clip's WAV file: one peak per block of
// MsPerBlock milliseconds, which the clip views draw.

#include <cstdint>
#include <string>

namespace mvr {

// Writes the overview of WavPath to SnpPath and gives the clip's length in
// milliseconds; false (and no overview) for a file that is not 16-bit PCM WAV.
bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                        std::int32_t& LengthMS);

}  // namespace mvr
