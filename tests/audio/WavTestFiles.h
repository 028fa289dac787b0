#pragma once
// WAV files for the tests of clip files, built byte by byte: any format tag,
// rate, channel count and sample width, and the damage the readers must take
// (a data size field that is a placeholder or claims more than the file holds, a
// short "fmt " chunk, chunks in another order, a file cut off).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/BinaryFile.h"

namespace mvr::test {

struct WavLayout {
    std::uint16_t FormatTag = 1;  // 1 PCM, 2 ADPCM, 3 float, 0xFFFE extensible
    std::uint16_t Channels = 1;
    std::uint32_t SampleRate = 44100;
    std::uint16_t BitsPerSample = 16;
    // The "fmt " chunk's size: 16, or 12 for one too short to read, 18 with the extra size field.
    std::uint32_t FmtBytes = 16;
    // The size fields as written; unset: the sizes of what follows.
    std::optional<std::uint32_t> RiffSizeField;
    std::optional<std::uint32_t> DataSizeField;
    // Chunks (whole, with their headers) put between "fmt " and "data".
    std::string ChunksBeforeData;
    // "data" before "fmt ".
    bool DataFirst = false;
    // An extensible format's sub-format (the tag its GUID begins with), written
    // after the 16 bytes with the extension's size and the valid bits; FmtBytes
    // 40 then holds all of it.
    std::optional<std::uint16_t> SubFormatTag;
};

inline std::string ChunkBytes(std::string_view id, std::string_view data) {
    io::BinaryWriter w;
    w.WriteBytes(id.substr(0, 4));
    w.WriteUInt32(static_cast<std::uint32_t>(data.size()));
    w.WriteBytes(data);
    if (data.size() % 2 != 0) w.WriteByte(0);
    return w.Take();
}

// A WAV file holding `data` as its sample bytes.
inline std::string WavFileBytes(const WavLayout& l, std::string_view data) {
    io::BinaryWriter fmt;
    fmt.WriteUInt16(l.FormatTag);
    fmt.WriteUInt16(l.Channels);
    fmt.WriteUInt32(l.SampleRate);
    const std::uint32_t align = l.Channels * ((l.BitsPerSample + 7u) / 8u);
    fmt.WriteUInt32(l.SampleRate * align);
    fmt.WriteUInt16(static_cast<std::uint16_t>(align));
    fmt.WriteUInt16(l.BitsPerSample);
    if (l.SubFormatTag) {
        fmt.WriteUInt16(22);
        fmt.WriteUInt16(l.BitsPerSample);
        fmt.WriteUInt32(0);
        fmt.WriteUInt16(*l.SubFormatTag);
    }
    while (fmt.Size() < static_cast<std::int64_t>(l.FmtBytes)) fmt.WriteByte(0);
    std::string fmtChunk = "fmt ";
    {
        io::BinaryWriter h;
        h.WriteUInt32(l.FmtBytes);
        fmtChunk += h.Take();
        fmtChunk += fmt.Take().substr(0, l.FmtBytes);
    }
    io::BinaryWriter dataHead;
    dataHead.WriteBytes("data");
    dataHead.WriteUInt32(l.DataSizeField.value_or(static_cast<std::uint32_t>(data.size())));
    std::string dataChunk = dataHead.Take();
    dataChunk.append(data);

    std::string body = "WAVE";
    body += l.DataFirst ? dataChunk + fmtChunk + l.ChunksBeforeData : fmtChunk + l.ChunksBeforeData + dataChunk;
    io::BinaryWriter w;
    w.WriteBytes("RIFF");
    w.WriteUInt32(l.RiffSizeField.value_or(static_cast<std::uint32_t>(body.size())));
    w.WriteBytes(body);
    return w.Take();
}

// 16-bit samples as little-endian bytes.
inline std::string PcmBytes(const std::vector<std::int16_t>& samples) {
    io::BinaryWriter w;
    w.Reserve(static_cast<std::int64_t>(samples.size() * 2));
    for (std::int16_t v : samples) w.WriteInt16(v);
    return w.Take();
}

// A 16-bit PCM file of `frames` frames whose sample of frame f and channel c is
// sample(f, c).
inline std::string Pcm16Wav(std::uint32_t rate, std::uint16_t channels, std::size_t frames,
                            const std::function<std::int16_t(std::size_t frame, int channel)>& sample) {
    std::vector<std::int16_t> s;
    s.reserve(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) s.push_back(sample(f, c));
    WavLayout l;
    l.SampleRate = rate;
    l.Channels = channels;
    return WavFileBytes(l, PcmBytes(s));
}

// A square wave of +16384 and -16384 changing every frame, on every channel.
inline std::string SquareWav(std::uint32_t rate, std::uint16_t channels, std::size_t frames) {
    return Pcm16Wav(rate, channels, frames,
                    [](std::size_t f, int) { return static_cast<std::int16_t>(f % 2 == 0 ? 16384 : -16384); });
}

}  // namespace mvr::test
