#pragma once
// 16-bit little-endian samples in a DSP block, read and written by bytes (a
// block need not be aligned), and clipped to the 16-bit range.

#include <cstdint>

namespace mvr::libmelvora {

inline std::int16_t ReadSample(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline void WriteSample(unsigned char* p, std::int16_t s) {
    const auto u = static_cast<std::uint16_t>(s);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}

// Truncated toward zero, then clipped.
inline std::int16_t ClipSample(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(v);
}

}  // namespace mvr::libmelvora
