// Reading a clip's waveform overview for drawing, and its column mapping.

#include "audio/editor/ClipOverview.h"

#include <algorithm>
#include <cstring>

#include "model/TempoChangeClass.h"
#include "platform/files/AtomicFile.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

// Turns an overview file into level bytes and works out which of them a pixel column shows and how
// tall they are drawn. ReadClipOverview loads the file and ParseClipOverview checks and copies it;
// drawing then goes from a column to its block with BlockOfColumn, to the bytes with Levels and to
// a height with LevelPixels. Refused input comes back as an overview that is not Loaded, a block
// of -1 or false.
std::int32_t ReadLong(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint32_t v = static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                            (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                            (static_cast<std::uint32_t>(b[at + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool ClipOverview::Levels(std::int32_t Block, std::int32_t Channel, std::uint8_t& Negative,
                          std::uint8_t& Positive) const {
    if (!Loaded || Block < 0 || Channel < 0 || Channel >= SnpChannels || Block >= SnpBlockCount) return false;
    // Within a block the channels follow each other, two bytes each: block 3, channel 1 of a
    // stereo overview starts at (3 x 2 + 1) x 2 = 14.
    const std::size_t at = (static_cast<std::size_t>(Block) * static_cast<std::size_t>(SnpChannels) +
                            static_cast<std::size_t>(Channel)) * 2;
    if (at + 1 >= Overview.size()) return false;
    Negative = Overview[at];
    Positive = Overview[at + 1];
    return true;
}

ClipOverview ParseClipOverview(std::span<const std::uint8_t> Bytes) {
    ClipOverview o;
    // The size must be tested first, since the memcmp and the ReadLong calls below read up to byte
    // 21 without checks of their own.
    if (Bytes.size() < kOverviewHeaderBytes || std::memcmp(Bytes.data(), "Snap01", 6) != 0) return o;
    o.SnpChannels = ReadLong(Bytes, 6);
    o.SnpBlockCount = ReadLong(Bytes, 10);
    o.SnpMsPerBlock = ReadLong(Bytes, 14);
    o.SnpSampleRate = ReadLong(Bytes, 18);
    // Only what can be drawn: 1 or 2 channels, 1 ms per block or more, a rate,
    // and no block the file does not hold.
    if (o.SnpBlockCount < 0 || (o.SnpChannels != 1 && o.SnpChannels != 2) || o.SnpMsPerBlock < 1 ||
        o.SnpSampleRate <= 0)
        return o;
    const std::size_t blockBytes = 2 * static_cast<std::size_t>(o.SnpChannels);
    // Integer division drops a partial last block: a stereo file of 65 bytes holds (65 - 22) / 4 =
    // 10 blocks, so a header count of 12 is cut to 10.
    const std::size_t held = (Bytes.size() - kOverviewHeaderBytes) / blockBytes;
    const std::size_t count = std::min(static_cast<std::size_t>(o.SnpBlockCount), held);
    o.SnpBlockCount = static_cast<std::int32_t>(count);
    o.Overview.assign(Bytes.begin() + static_cast<std::ptrdiff_t>(kOverviewHeaderBytes),
                      Bytes.begin() + static_cast<std::ptrdiff_t>(kOverviewHeaderBytes + count * blockBytes));
    o.Loaded = true;
    return o;
}

ClipOverview ReadClipOverview(const std::string& Path) {
    std::string bytes;
    if (!fs::ReadWholeFile(Path, bytes)) return {};
    return ParseClipOverview(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                           bytes.size()));
}

std::int32_t ClipColumnMap::BlockOfColumn(std::int32_t X) const {
    if (X < 0) return -1;
    const std::int32_t zoom = std::max(CurZoom, 1);
    const std::int32_t perBlock = std::max(MsPerBlock, 1);
    // Both ends go through the tempo map, so tempo changes inside the clip count. At a steady 500
    // ms per beat, zoom 20 and 10 ms per block, column 50 lies 1250 ms in, which is block 125.
    const std::int64_t ms = static_cast<std::int64_t>(TimePos_To_TimeMS(BeatPos + static_cast<double>(X) / zoom)) -
                            TimePos_To_TimeMS(BeatPos);
    if (ms < 0) return -1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(ms / perBlock, 2147483647));
}

ColumnRange VisibleColumns(std::int32_t PosX, std::int32_t ContainerWidth, std::int32_t ControlWidth) {
    ColumnRange r;
    r.StartX = PosX < 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(-static_cast<std::int64_t>(PosX),
                                                                             2147483647))
                        : 0;
    // PosX -30 with a container of 553 and a control of 400 gives columns 30 to 399; PosX -500
    // gives 500 to 399, an empty range.
    const std::int64_t right = static_cast<std::int64_t>(ContainerWidth) - PosX;
    r.EndX = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(right, static_cast<std::int64_t>(ControlWidth) - 1), -1, 2147483647));
    return r;
}

std::int32_t LevelPixels(std::uint8_t Level, double Gain, std::int32_t HalfLane) {
    // With gain 5.2 and a half lane of 45, level 10 gives 9.14, so 9 pixels. The result is not
    // limited to HalfLane: level 100 gives 91.
    return ClampToLong(RoundHalfEven(Level * Gain * HalfLane / 256.0));
}

}  // namespace mvr
