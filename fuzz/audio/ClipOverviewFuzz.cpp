// A clip's waveform overview (".snp") as the clip view reads and draws it. The
// whole input goes through the reader, which takes exactly the headers it can
// draw and never more blocks than the file holds. The first 16 bytes then give
// a placement of a clip view (position, zoom, size, container, beats, tempo)
// and the seed of four more; the rest of the input is the view's overview file.
// For every drawn column the block follows the columns in order, a column has
// a line exactly while its block lies within the overview, and the line runs
// through its lane's centre within the display gain's reach.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "audio/editor/ClipOverview.h"
#include "audio/editor/WavViewLogic.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "../FuzzSupport.h"

namespace {

using mvr::fuzz::Require;

constexpr std::size_t kPlacementBytes = 16;

// Created on the first call and kept for the whole process, so every run writes its clip file in
// the same folder over the previous one.
const std::string& Folder() {
    static const mvr::fuzz::RunFolder folder("/tmp/melvora-fuzz-snp-XXXXXX");
    return folder.Path();
}

// The bytes are joined lowest first, so FF FF FF FF gives -1 and a negative header field stays
// negative. The caller must make sure that four bytes from at are there.
std::int32_t Long(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

// The reader against the header read here field by field.
mvr::ClipOverview CheckedParse(std::span<const std::uint8_t> bytes) {
    const mvr::ClipOverview o = mvr::ParseClipOverview(bytes);
    // The size is tested first, so neither memcmp nor the field reads below touch a short input.
    const bool header = bytes.size() >= mvr::kOverviewHeaderBytes && std::memcmp(bytes.data(), "Snap01", 6) == 0;
    if (!header) {
        Require(!o.Loaded && o.Overview.empty());
        return o;
    }
    const std::int32_t channels = Long(bytes, 6), count = Long(bytes, 10), ms = Long(bytes, 14),
                       rate = Long(bytes, 18);
    // Both channels and ms are checked here because the block arithmetic below divides by the
    // channel count and the view later divides time by the block length; a count of 0 is still
    // drawable, as an empty overview.
    const bool drawable = count >= 0 && (channels == 1 || channels == 2) && ms >= 1 && rate > 0;
    Require(o.Loaded == drawable);
    if (!drawable) {
        Require(o.Overview.empty());
        return o;
    }
    // A block is two bytes per channel, and a partial block at the end is dropped: 10 bytes after
    // a stereo header hold 10 / 4 = 2 blocks, so a count field of 5 must come back as 2.
    const std::size_t held = (bytes.size() - mvr::kOverviewHeaderBytes) / (2 * static_cast<std::size_t>(channels));
    Require(o.SnpChannels == channels && o.SnpMsPerBlock == ms && o.SnpSampleRate == rate);
    Require(static_cast<std::size_t>(o.SnpBlockCount) == std::min(static_cast<std::size_t>(count), held));
    Require(o.Overview.size() == static_cast<std::size_t>(o.SnpBlockCount) * 2 * static_cast<std::size_t>(channels));
    Require(std::equal(o.Overview.begin(), o.Overview.end(), bytes.begin() + mvr::kOverviewHeaderBytes));
    return o;
}

struct Placement {
    std::int32_t PosX = 0, Zoom = 1, Width = 0, Height = 0, Container = 0, CurBeatPos = 0;
    double BeatPos = 0.0;
    std::int32_t FadeIn = -1, FadeOut = -1, LengthMS = 0, Cursor = 0;
};

// The SplitMix64 generator: it advances state and returns a mixed copy, relying on unsigned
// wraparound. The same seed gives the same sequence, so a failing input replays exactly.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Each field takes the next number of the sequence, so reordering these lines changes the
// placements that a saved input produces.
Placement Random(std::uint64_t& state) {
    Placement p;
    // The cast comes before the subtraction so that the result can go negative: -100000 to 100000.
    p.PosX = static_cast<std::int32_t>(SplitMix(state) % 200001) - 100000;
    p.Zoom = 1 + static_cast<std::int32_t>(SplitMix(state) % 200);
    p.Width = static_cast<std::int32_t>(SplitMix(state) % 3001);
    p.Height = static_cast<std::int32_t>(SplitMix(state) % 257);
    p.Container = static_cast<std::int32_t>(SplitMix(state) % 4001);
    p.BeatPos = static_cast<double>(SplitMix(state) % 65536) / 16.0;
    p.CurBeatPos = static_cast<std::int32_t>(SplitMix(state) % 4097);
    p.LengthMS = static_cast<std::int32_t>(SplitMix(state) % 600001);
    p.FadeIn = static_cast<std::int32_t>(SplitMix(state) % 600002) - 1;
    p.FadeOut = static_cast<std::int32_t>(SplitMix(state) % 600002) - 1;
    p.Cursor = static_cast<std::int32_t>(SplitMix(state) % 4000) - 500;
    return p;
}

// One view serves all the placements of a run, so InitData has to replace everything the previous
// one left, the last cursor included.
void Draw(mvr::WavViewLogic& view, const std::string& path, const mvr::ClipOverview& expected, const Placement& p) {
    view.Move(0, 0, p.Width, p.Height);
    view.InitData(path, p.BeatPos, p.PosX, p.Zoom, p.Container, p.CurBeatPos, p.LengthMS);
    Require(view.Loaded() == expected.Loaded && view.Snapshot.SnpBlockCount == expected.SnpBlockCount &&
            view.Snapshot.Overview == expected.Overview);
    Require(view.CurZoom == p.Zoom && view.LastCursorX == mvr::kNoCursorX);
    view.SetFadeInTime(p.FadeIn);
    view.SetFadeOutTime(p.FadeOut);

    const mvr::ColumnRange drawn = view.DrawnColumns();
    Require(drawn.StartX >= 0);
    // An empty range has EndX below StartX, and its end is then not held to the limits.
    if (drawn.EndX >= drawn.StartX) {
        Require(drawn.EndX <= p.Width - 1);
        // The container's end in view columns: a Container of 1000 with PosX 300 allows no column
        // beyond 700.
        Require(static_cast<std::int64_t>(drawn.EndX) <= static_cast<std::int64_t>(p.Container) - p.PosX);
    }
    const mvr::ColumnRange copied = view.CopiedColumns();
    Require(copied.StartX == drawn.StartX + 1 && copied.EndX == drawn.EndX - 1);

    const std::int32_t lanes = view.Stereo() ? 2 : 1;
    const std::int32_t half = view.Stereo() ? p.Height / 4 : p.Height / 2;
    // The furthest a line may go from its centre, plus one pixel for rounding: a stereo view 200
    // high has half = 50, so a gain of 1 gives about 50.8.
    const double reach = 255.0 * view.Snapshot.DisplayGain() * half / 256.0 + 1.0;
    // Columns are mapped for a refused overview too, so the block length is held at 1 or more.
    const mvr::ClipColumnMap map{view.BeatPos, view.CurZoom, std::max(expected.SnpMsPerBlock, 1)};
    std::int32_t lastBlock = -1;
    for (std::int32_t x = drawn.StartX; x <= drawn.EndX; ++x) {
        const std::int32_t block = map.BlockOfColumn(x);
        // Neighbouring columns may share a block or skip some, but never step back.
        Require(block >= 0 && block >= lastBlock);
        lastBlock = block;
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            std::int32_t y1 = 0, y2 = 0;
            const bool line = view.ColumnLine(x, lane, y1, y2);
            Require(line == (expected.Loaded && block < expected.SnpBlockCount));
            if (!line) continue;
            const std::int32_t centre = view.CentreY(lane);
            Require(y2 <= centre && centre <= y1);
            Require(y1 - centre <= reach && centre - y2 <= reach);
        }
    }

    const std::int32_t redraws = view.Redraws;
    view.SetPlayCursor(p.Cursor);
    Require(view.CursorX == p.Cursor && view.LastCursorX == p.Cursor);
    view.ctrlSelect(true);
    view.ctrlSelect(true);
    // The second select must change nothing, and a view with no overview does not redraw at all.
    Require(view.Redraws - redraws == (expected.Loaded ? 1 : 0));
    Require(view.CursorX == p.Cursor);
    // Updating the view drops the shown cursor but keeps its last position; only setting
    // Const_NoValue below clears both.
    view.UpdateView();
    Require(view.CursorX == mvr::kNoCursorX && view.LastCursorX == p.Cursor);
    // The next placement on this view counts a redraw from its first select, so the selection is
    // ended here.
    view.ctrlUnSelect();
    view.SetPlayCursor(mvr::Const_NoValue);
    Require(view.CursorX == mvr::kNoCursorX && view.LastCursorX == mvr::kNoCursorX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    // This lets a plain overview file serve as input, since its header would otherwise be used up
    // as placement bytes.
    CheckedParse(input);

    std::uint8_t head[kPlacementBytes] = {};
    // Input shorter than 16 bytes leaves the rest of head zero.
    std::memcpy(head, data, std::min(size, kPlacementBytes));
    const std::span<const std::uint8_t> file =
        size > kPlacementBytes ? input.subspan(kPlacementBytes) : std::span<const std::uint8_t>();
    const mvr::ClipOverview expected = CheckedParse(file);
    const std::string path = Folder() + "/clip.snp";
    {
        // The scope closes the stream, so the bytes are on file before the view opens it; trunc
        // removes the tail of a longer earlier file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        Require(static_cast<bool>(out));
    }

    // The song's tempo: from beat 0, and one change.
    mvr::TempoMap.Clear();
    // One byte gives 20 to 275, so the tempo is never zero.
    mvr::SongBPM = 20 + head[13] % 280;
    if (head[15] != 0) mvr::TempoMap.AddTempoChange(head[14], head[15]);

    Placement first;
    // The 16-bit cast restores the sign: FF FF becomes -1, and so PosX -3.
    first.PosX = static_cast<std::int16_t>(head[0] | (head[1] << 8)) * 3;
    first.Zoom = 1 + head[2] % 200;
    first.Width = (head[3] | (head[4] << 8)) % 3001;
    first.Container = (head[5] | (head[6] << 8)) % 4001;
    first.Height = head[7];
    first.BeatPos = (head[8] | (head[9] << 8)) / 16.0;
    first.CurBeatPos = head[10];
    first.LengthMS = head[11] * 100;
    first.FadeIn = head[12] * 10 - 1;
    // This may fall below zero: a length of 0 with head[12] = 20 gives -100, while a length of
    // 1000 gives 900.
    first.FadeOut = first.LengthMS - head[12] * 5;
    first.Cursor = first.Width / 2;

    mvr::WavViewLogic view;
    Draw(view, path, expected, first);
    std::uint64_t state = 0;
    // All 16 bytes go into the seed, and Random then advances it by reference, so the four
    // placements differ.
    for (std::uint8_t b : head) state = state * 131 + b;
    for (int k = 0; k < 4; ++k) Draw(view, path, expected, Random(state));

    // A missing overview draws nothing.
    std::filesystem::remove(path);
    // The view may still hold the overview of the last Draw, so this also checks that a failed
    // load discards it.
    view.InitData(path, 0.0, 0, 10.0, 100, 0, 1000);
    Require(!view.Loaded());
    return 0;
}
