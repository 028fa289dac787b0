#pragma once
// What the recorder's tests share: a recorded WAV file read back field by
// field, and a stereo signal whose every frame tells its own number, so that a
// take shows where it starts and that nothing in it is missing or repeated.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"

namespace mvr::test {

struct RecordedWav {
    std::int64_t length = 0;
    std::string riff, wave, fmt, dataTag;
    std::uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    std::uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<std::int16_t> samples;  // every sample after the header, whatever the data size says
    std::string bytes;
};

inline RecordedWav ReadRecordedWav(const std::string& path) {
    RecordedWav w;
    fs::ReadWholeFile(path, w.bytes);
    w.length = static_cast<std::int64_t>(w.bytes.size());
    io::BinaryReader r(w.bytes);
    w.riff = r.ReadBytes(4);
    w.riffSize = r.ReadUInt32();
    w.wave = r.ReadBytes(4);
    w.fmt = r.ReadBytes(4);
    w.fmtSize = r.ReadUInt32();
    w.formatTag = r.ReadUInt16();
    w.channels = r.ReadUInt16();
    w.rate = r.ReadUInt32();
    w.byteRate = r.ReadUInt32();
    w.blockAlign = r.ReadUInt16();
    w.bits = r.ReadUInt16();
    w.dataTag = r.ReadBytes(4);
    w.dataSize = r.ReadUInt32();
    while (r.CanRead(2)) w.samples.push_back(r.ReadInt16());
    return w;
}

// Frame k of the counting signal: left the low 16 bits of k, right the next 16.
inline std::int16_t CountingLeft(std::uint64_t k) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(k)); }
inline std::int16_t CountingRight(std::uint64_t k) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(k >> 16));
}
inline std::vector<std::int16_t> CountingFrames(std::uint64_t first, std::size_t frames) {
    std::vector<std::int16_t> out;
    out.reserve(frames * 2);
    for (std::uint64_t k = first; k < first + frames; ++k) {
        out.push_back(CountingLeft(k));
        out.push_back(CountingRight(k));
    }
    return out;
}
// The frame number a counting frame tells.
inline std::uint64_t CountingNumber(std::int16_t left, std::int16_t right) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(left)) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(right)) << 16);
}

}  // namespace mvr::test
