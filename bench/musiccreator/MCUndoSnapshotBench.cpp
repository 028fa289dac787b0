// The Music Creator undo snapshot of a large arrangement: 300 bars with chords,
// five lanes and 1,500 events (a snapshot of about 370 KB), saved to its work
// file and loaded back as an undo step does, against one plain write and one
// plain read of the same bytes, each measured in the same run.
//
// mc_undo_snapshot_ratio: save + load over write + read. Goal: 2 or less.
//
// Prints the median of several runs of each, and their ratio.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/AtomicFile.h"
#include "support/Timing.h"

using namespace mvr;
using namespace mvr::bench;

namespace {

constexpr int kBars = 300;
constexpr int kLanes = 5;
constexpr int kEvents = 1500;
constexpr int kRuns = 15;

void BuildArrangement() {
    ResetGlobalChannels();
    ResetMusicCreatorSong();
    for (int lane = 0; lane < kLanes; ++lane) {
        MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(lane)];
        c.Used = -1;
        c.TrackID = static_cast<std::int16_t>(lane);
        c.Style = static_cast<std::uint8_t>(lane);
        c.DisplayOrder = static_cast<std::uint8_t>(lane);
        c.Auto = -1;
    }
    // One event per bar on each lane, the first 1,500.
    for (int i = 0; i < kEvents; ++i) {
        const int lane = i % kLanes;
        const int bar = i / kLanes;
        const std::int32_t e = arranger::AddMCEvent(lane, 4.0f * static_cast<float>(bar), 4.0f);
        MCData& d = MCSong.Events[static_cast<std::size_t>(e)];
        for (std::size_t k = 0; k < 200; ++k) d.CtrlData[k] = static_cast<std::uint8_t>(k + static_cast<std::size_t>(i));
    }
    // No window tells the song length here: the bars are set as the window would fit them.
    arranger::SetLastBar(kBars + 10);
    for (int b = 0; b < kBars; ++b) {
        BarsData& bar = MCSong.Bars[static_cast<std::size_t>(b)];
        bar.ChordNote = static_cast<std::uint8_t>(b % 12);
        bar.HasChord = -1;
    }
}

}  // namespace

int main() {
    BuildArrangement();
    char folder[] = "/tmp/melvora-bench-mcundo-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string snapshot = std::string(folder) + "/mc.undo";
    const std::string plain = std::string(folder) + "/plain.bin";
    const std::string bytes = arranger::MCSnapshotBytes();

    std::vector<double> ours, reference;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        ok = arranger::UNDO_SaveToFile(snapshot) && ok;
        ok = arranger::UNDO_LoadFromFile(snapshot) && ok;
        ours.push_back(Ms(Clock::now() - t0));

        t0 = Clock::now();
        std::string back;
        ok = fs::WriteWorkFile(plain, bytes) && ok;
        ok = fs::ReadWholeFile(plain, back) && ok;
        reference.push_back(Ms(Clock::now() - t0));
        ok = ok && back.size() == bytes.size();
    }
    ok = ok && arranger::MCSnapshotBytes() == bytes;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!ok) {
        std::fprintf(stderr, "a snapshot was not saved or loaded whole\n");
        return 1;
    }

    const double a = Median(ours);
    const double b = Median(reference);
    std::printf("mc_undo_snapshot_bytes: %zu bytes\n", bytes.size());
    std::printf("mc_undo_snapshot_save_load: %.3f ms\n", a);
    std::printf("mc_undo_snapshot_write_read: %.3f ms\n", b);
    std::printf("mc_undo_snapshot_ratio: %.2f x\n", b > 0 ? a / b : 0.0);
    return 0;
}
