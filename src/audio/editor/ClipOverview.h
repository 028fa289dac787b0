#pragma once
// A clip's waveform overview (".snp") as the clip views read it, and the
// mapping from a view's pixel columns to the overview's blocks.
//
// The file: the six characters "Snap01", four 32-bit little-endian fields
// (channels, block count, milliseconds per block, sample rate), then per block
// and channel two level bytes (the negative mean, then the positive one).
//
// The reader trusts nothing of the header: only overviews of 1 or 2 channels,
// of 1 ms per block or more and of a positive rate are drawn, and the count is
// cut to the whole blocks the file holds. Anything else (a missing file, another
// magic, a count below 0) gives an overview that is not Loaded, which a view
// shows as its plain background.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mvr {

struct ClipOverview {
    bool Loaded = false;
    std::int32_t SnpChannels = 0;
    std::int32_t SnpBlockCount = 0;   // whole blocks held in Overview
    std::int32_t SnpMsPerBlock = 0;
    std::int32_t SnpSampleRate = 0;
    std::vector<std::uint8_t> Overview;  // SnpBlockCount x 2 x SnpChannels bytes

    // The two level bytes of Channel (0 or 1) in Block; false past the blocks held.
    bool Levels(std::int32_t Block, std::int32_t Channel, std::uint8_t& Negative, std::uint8_t& Positive) const;
    // The display gain: 5.2 x rate / 44100.
    double DisplayGain() const { return 5.2 * SnpSampleRate / 44100.0; }
};

inline constexpr std::size_t kOverviewHeaderBytes = 22;

// The overview held in Bytes (a whole file).
ClipOverview ParseClipOverview(std::span<const std::uint8_t> Bytes);
// The overview file at Path; not Loaded when it does not exist or is refused.
ClipOverview ReadClipOverview(const std::string& Path);

// The song placement of a clip view: which overview block each of its columns
// shows. Column x shows song time BeatPos + x / CurZoom beats; its block is the
// milliseconds from the clip's start to that time (through the tempo map)
// integer-divided by MsPerBlock.
struct ClipColumnMap {
    double BeatPos = 0.0;
    std::int32_t CurZoom = 1;  // pixels per beat, at least 1
    std::int32_t MsPerBlock = 1;
    // The block of column X; -1 for a column before the clip's start.
    std::int32_t BlockOfColumn(std::int32_t X) const;
};

// The columns of a view that lie in its container's visible area: from
// |PosX| (PosX < 0) or 0, to min(ContainerWidth - PosX, ControlWidth - 1).
struct ColumnRange {
    std::int32_t StartX = 0;
    std::int32_t EndX = -1;  // inclusive; below StartX when none
};
ColumnRange VisibleColumns(std::int32_t PosX, std::int32_t ContainerWidth, std::int32_t ControlWidth);

// The distance in pixels of a level byte from its centre line: b x G x y0 / 256
// rounded (halves to even).
std::int32_t LevelPixels(std::uint8_t Level, double Gain, std::int32_t HalfLane);

}  // namespace mvr
