// The drum pattern editor's files on arbitrary bytes. As a temporary event
// file, the bytes are loaded by the grid and by the window's buffer: only hits
// on rows 1..6 in groups 0..5 arrive, never more than the file holds; the grid
// saves what lies left of its end marker, in time order, and that file loads
// back to the same hits and saves to the same bytes. As the drum clipboard
// file, the bytes are pasted: every hit read arrives at the bar's start,
// selected, and copying the selection back writes those hits over the file's
// head without shortening it.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../FuzzSupport.h"
#include "musiccreator/drums/DrumEditorFiles.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "musiccreator/drums/DrumPatternEditorLogic.h"
#include "musiccreator/engine/DrumsEdClipFile.h"

namespace {

using mvr::fuzz::Require;

// The grid numbers its slots with 16 bits.
constexpr std::size_t kMostSlots = 32767;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out));
}

std::vector<mvr::DrumHit> UsedHits(const mvr::DrumGridModel& grid) {
    std::vector<mvr::DrumHit> out;
    for (int s = 1; s <= grid.TotalEvents; ++s)
        if (grid.IsUsed(s)) out.push_back(grid.Hit(s));
    return out;
}

void AsTempFile(const std::string& folder, std::string_view bytes) {
    const std::string path = folder + "/qdrumsPatEd-tmp.1";
    WriteBytes(path, bytes);
    const mvr::DrumEditorFileRead read = mvr::ParseDrumTempFile(bytes);
    const std::int64_t held = bytes.size() > 8 ? (static_cast<std::int64_t>(bytes.size()) - 8) / mvr::kDrumHitBytes : 0;
    Require(static_cast<std::int64_t>(read.Hits.size()) + read.SkippedHits <= held);
    for (const mvr::DrumHit& h : read.Hits) Require(mvr::IsPlaceableDrumHit(h));

    // The window's load takes the same hits into its buffer.
    mvr::DrumGridModel grid;
    mvr::DrumPatternEditorLogic window(
        grid, [] { return std::int64_t{0}; }, [](std::int32_t, std::int32_t, std::int32_t) {});
    window.LoadData(path);
    const mvr::DrumPatternBuffer& buffer = window.Buffer;
    Require(buffer.Hits == read.Hits && buffer.PatternHitCount == static_cast<std::int32_t>(read.Hits.size()) &&
            buffer.PatternLength == read.PatternLength);

    Require(grid.LoadData(path));
    const std::vector<mvr::DrumHit> loaded = UsedHits(grid);
    Require(loaded.size() == (read.PatternLength > 0 ? std::min(read.Hits.size(), kMostSlots) : 0));
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        Require(loaded[i].Row == read.Hits[i].Row && loaded[i].OptionalGroup == read.Hits[i].OptionalGroup &&
                loaded[i].Volume == read.Hits[i].Volume);
        if (read.PatternLength == grid.EndMarkerX()) Require(loaded[i].Time == read.Hits[i].Time);
    }

    // Saved, the hits left of the end marker in time order; loaded again, the same hits.
    const std::string saved = folder + "/saved";
    WriteBytes(saved, "");
    Require(grid.SaveData(saved));
    const std::string savedBytes = ReadBytes(saved);
    const mvr::DrumEditorFileRead again = mvr::ParseDrumTempFile(savedBytes);
    Require(!again.CountMended && again.SkippedHits == 0 && again.PatternLength == grid.EndMarkerX());
    Require(savedBytes.size() == 8 + again.Hits.size() * mvr::kDrumHitBytes);
    std::size_t left = 0;
    for (int s = 1; s <= grid.TotalEvents; ++s)
        if (grid.IsUsed(s) && grid.Box(s).Left < static_cast<float>(grid.EndMarkerX())) ++left;
    Require(again.Hits.size() == left);
    for (std::size_t i = 1; i < again.Hits.size(); ++i) Require(again.Hits[i - 1].Time <= again.Hits[i].Time);

    mvr::DrumGridModel reloaded;
    Require(reloaded.LoadData(saved));
    Require(UsedHits(reloaded) == again.Hits);
    const std::string resaved = folder + "/resaved";
    WriteBytes(resaved, "");
    Require(reloaded.SaveData(resaved));
    Require(ReadBytes(resaved) == savedBytes);
}

void AsClipboard(const std::string& folder, std::string_view bytes) {
    const std::string path = folder + "/drumsedclip.dat";
    WriteBytes(path, bytes);
    Require(mvr::OpenDrumsEdClipFile(path));
    const mvr::DrumEditorFileRead read = mvr::ReadDrumsEdClip();
    Require(read.Opened && read.Hits == mvr::ParseDrumClipFile(bytes).Hits);

    mvr::DrumGridModel grid;
    grid.PasteFromClipboard();
    const std::vector<mvr::DrumHit> pasted = UsedHits(grid);
    Require(pasted.size() == std::min(read.Hits.size(), kMostSlots));
    std::int32_t earliest = pasted.empty() ? 0 : pasted.front().Time;
    for (int s = 1; s <= grid.TotalEvents; ++s) {
        Require(grid.IsSelected(s) && grid.Hit(s).Volume == 80 && grid.Hit(s).Time >= 0);
        earliest = std::min(earliest, grid.Hit(s).Time);
    }
    Require(earliest == 0);

    Require(grid.CopytoClipboard());
    const std::string copied = ReadBytes(path);
    Require(copied.size() == std::max<std::size_t>(bytes.size(), 4 + pasted.size() * mvr::kDrumHitBytes));
    const std::size_t head = 4 + pasted.size() * mvr::kDrumHitBytes;
    Require(copied.compare(head, std::string::npos, bytes.substr(std::min(head, bytes.size()))) == 0);
    Require(mvr::ReadDrumsEdClip().Hits == pasted);
    mvr::CloseDrumsEdClipFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const mvr::fuzz::RunFolder folder("/tmp/melvora-fuzz-drumed-XXXXXX");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AsTempFile(folder.Path(), bytes);
    AsClipboard(folder.Path(), bytes);
    return 0;
}
