#pragma once
// Waveform overview files (".snp") built field by field for the clip view tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BinaryFile.h"

namespace mvr::test {

struct SnpFile {
    std::string Magic = "Snap01";
    std::int32_t Channels = 1;
    std::int32_t CountField = 0;  // the program writes the blocks written minus 2
    std::int32_t MsPerBlock = 10;
    std::int32_t SampleRate = 44100;
    std::vector<std::uint8_t> Blocks;  // 2 x Channels bytes a block
};

inline std::string SnpBytes(const SnpFile& f) {
    io::BinaryWriter w;
    w.WriteBytes(f.Magic);
    w.WriteInt32(f.Channels);
    w.WriteInt32(f.CountField);
    w.WriteInt32(f.MsPerBlock);
    w.WriteInt32(f.SampleRate);
    for (std::uint8_t b : f.Blocks) w.WriteByte(b);
    return w.Take();
}

// An overview as the program writes it: Written blocks, every channel's levels
// Negative and Positive, and the count field two less than Written.
inline SnpFile EvenSnp(std::int32_t Channels, std::int32_t Written, std::uint8_t Negative, std::uint8_t Positive,
                       std::int32_t SampleRate = 44100) {
    SnpFile f;
    f.Channels = Channels;
    f.CountField = Written - 2;
    f.SampleRate = SampleRate;
    for (std::int32_t k = 0; k < Written * Channels; ++k) {
        f.Blocks.push_back(Negative);
        f.Blocks.push_back(Positive);
    }
    return f;
}

}  // namespace mvr::test
