#pragma once
// What a clip's WAV file holds, read once for every reader of clip files (the
// overview builder, the import, the gain change and the split), each refusing
// what it cannot take with its own message.

#include <cstdint>
#include <optional>
#include <string>

namespace mvr {

inline constexpr std::uint16_t kWavTagPcm = 1;
inline constexpr std::uint16_t kWavTagFloat = 3;
inline constexpr std::uint16_t kWavTagExtensible = 0xFFFE;

struct WavClipFormat {
    std::uint16_t FormatTag = 0;      // 1: integer PCM
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;     // 100 .. 384000
    std::uint32_t BytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint64_t FormatOffset = 0;   // where the "fmt " block starts in the file
    std::uint64_t DataOffset = 0;     // where the samples start in the file
    std::uint32_t DataSizeField = 0;  // the data chunk's size as written
    std::uint32_t DataSize = 0;       // the bytes of samples really present (the field cut to the file)
    std::uint64_t FileLength = 0;
    // The samples' encoding: the format tag, or for an extensible format the tag
    // its sub-format names (0 when its block is too short to say).
    std::uint16_t SampleTag = 0;

    bool Is16BitPcm() const { return FormatTag == 1 && BitsPerSample == 16 && (Channels == 1 || Channels == 2); }
};

// The format and data chunk of a RIFF WAVE file; nullopt for a file that cannot
// be opened, is no WAVE file, has no "data" chunk, a "fmt " chunk under 16
// bytes, or a rate outside 100 .. 384000 Hz.
std::optional<WavClipFormat> ReadWavClipFormat(const std::string& Path);

}  // namespace mvr
