#pragma once
// The waveform overview (".snp") of a clip's WAV file: for every block of
// MsPerBlock milliseconds and every channel, the mean level of the negative and
// of the positive samples, which the clip views draw.

#include <cstdint>
#include <string>

namespace mvr {

// Writes the overview of WavPath to SnpPath and gives the clip's length in
// milliseconds; false (and no file at SnpPath, nor LengthMS set) for a file that
// is not 16-bit PCM WAV or an overview that cannot be written.
bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                        std::int32_t& LengthMS);

}  // namespace mvr
