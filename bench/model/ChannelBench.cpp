// The channel event list at song scale: inserting 100,000 events in random start
// order, and writing a channel of 100,000 mixed events to a project file and
// reading it back. Prints "name: value unit" lines; each figure is the median of
// several runs. Beside the save's throughput the same bytes are written with a
// plain write and fsync, the disk's own speed for a file of that size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/ChannelClass.h"
#include "platform/files/BinaryFile.h"
#include "support/Timing.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kEvents = 100000;
constexpr int kRuns = 7;

// Random starts on an eighth-beat grid over 2,500 bars: many events share a start.
std::vector<double> RandomStarts(unsigned seed) {
    // The fixed seed gives the same sequence in every run of the program, so figures from two runs
    // compare the same work.
    std::mt19937 rng(seed);
    std::vector<double> starts(kEvents);
    // Eighths are exact in binary, so equal draws give exactly equal starts: a draw of 12345
    // becomes beat 1543.125, and the largest, 79999, becomes 9999.875.
    for (auto& s : starts) s = static_cast<double>(rng() % 80000) / 8.0;
    return starts;
}

// The remainder of k by 20 picks the type, so 100,000 calls add 5,000 events of each of the five
// special kinds and 75,000 notes. The mix depends on k alone, which makes every run's channel the
// same.
void AddMixed(mvr::ChannelClass& cc, int k, double start) {
    using namespace mvr;
    switch (k % 20) {
        case 0: {
            QChordData q;
            q.Count = 3;
            q.Notes = {60, 64, 67, 0, 0, 0};
            q.Length = 2;
            q.SetNameText("C");
            cc.AddNewEvent(EventType_QChord, start, &q);
            break;
        }
        case 1: cc.AddNewEvent(EventType_PatchChange, start, std::int32_t{k % 128}); break;
        case 2: {
            MCEventData m;
            m.ChordNote = static_cast<std::uint8_t>(k % 12);
            m.Length = 4;
            cc.AddNewEvent(EventType_MCEvent, start, &m);
            break;
        }
        case 3: {
            AudioClipData a;
            a.LengthMS = 1000;
            a.FileN = k;
            cc.AddNewEvent(EventType_AudioClip, start, &a);
            break;
        }
        case 4: {
            // The braces zero the whole payload, so the bytes after the first are defined when the
            // channel is saved.
            BlockPayload p{};
            p[0] = static_cast<std::uint8_t>(k);
            cc.AddNewEvent(EventType_Block, start, &p);
            break;
        }
        default: {
            // Remainders 0 to 4 never get here, so the pitches run from 29 (k = 5) to 103 (k =
            // 79).
            const NoteData n{static_cast<std::uint8_t>(24 + k % 80), 100, 0.5};
            cc.AddNewEvent(EventType_Note, start, &n);
        }
    }
}

bool PlainWrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so each pass continues from the first byte not
        // yet written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A loop that stopped early leaves done short, which skips the fsync and returns false; the
    // descriptor is closed either way.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int main() {
    using namespace mvr;
    const std::vector<double> starts = RandomStarts(20261212);

    std::vector<double> insertMs;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh channel each run makes every measurement grow the list from empty.
        ChannelClass cc;
        const auto t0 = Clock::now();
        for (int k = 0; k < kEvents; ++k) {
            const NoteData n{60, 100, 1.0};
            cc.AddNewEvent(EventType_Note, starts[static_cast<std::size_t>(k)], &n);
        }
        insertMs.push_back(Ms(Clock::now() - t0));
        // The total reads one less than the number of events added, so 100,000 insertions must
        // give 99,999. The check runs after the time is taken.
        if (cc.GetTotalEvents() != kEvents - 1 || !cc.CheckList()) {
            std::fprintf(stderr, "insertion left a broken list\n");
            return 1;
        }
    }

    char folder[] = "/tmp/melvora-bench-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
    // array.
    if (!::mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/channel.bin";
    const std::string plainPath = std::string(folder) + "/plain.bin";
    std::vector<double> totalMs, saveMs, plainMs, encodeMs, decodeMs;
    std::size_t bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        ChannelClass cc;
        cc.ChannelID = 1;
        // Filling the channel comes before t0 and is left out of the save and load times.
        for (int k = 0; k < kEvents; ++k) AddMixed(cc, k, starts[static_cast<std::size_t>(k)]);
        const auto t0 = Clock::now();
        io::BinaryWriter w;
        cc.SaveData_To_File_V2(w, 1);
        // This splits the save: encoding ends here, while the save time runs on through SaveTo.
        const auto encoded = Clock::now();
        if (!w.SaveTo(path)) return 1;
        const auto t1 = Clock::now();
        io::BinaryReader r;
        if (!r.LoadFile(path)) return 1;
        // Decoding is timed from here, after the file is in memory; the total also includes
        // loading it.
        const auto read = Clock::now();
        ChannelClass loaded;
        const LoadResult result = loaded.LoadData_From_File_V2(r, 1);
        const auto t2 = Clock::now();
        encodeMs.push_back(Ms(encoded - t0));
        decodeMs.push_back(Ms(t2 - read));
        // A load that succeeded only by repairing something counts as a failure too.
        if (!result.ok || result.repaired != 0 || loaded.GetTotalEvents() != kEvents - 1) {
            std::fprintf(stderr, "the channel did not read back whole\n");
            return 1;
        }
        bytes = w.Data().size();
        totalMs.push_back(Ms(t2 - t0));
        saveMs.push_back(Ms(t1 - t0));
        // The plain write starts after t2, so it adds nothing to the total.
        const auto p0 = Clock::now();
        if (!PlainWrite(plainPath, w.Data())) return 1;
        plainMs.push_back(Ms(Clock::now() - p0));
    }
    // Both files go first because rmdir removes only an empty folder.
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
    ::rmdir(folder);

    const double save = Median(saveMs);
    const double plain = Median(plainMs);
    std::printf("channel_insert_100k_ms: %.2f ms\n", Median(insertMs));
    std::printf("channel_100k_events_save_load_ms: %.2f ms\n", Median(totalMs));
    std::printf("channel_100k_events_save_ms: %.2f ms\n", save);
    std::printf("channel_100k_events_encode_ms: %.2f ms\n", Median(encodeMs));
    std::printf("channel_100k_events_decode_ms: %.2f ms\n", Median(decodeMs));
    std::printf("channel_100k_events_bytes: %zu bytes\n", bytes);
    // Milliseconds become seconds here: 2,000,000 bytes in 20 ms print as 100000000 B/s.
    std::printf("channel_save_bytes_per_s: %.0f B/s\n", bytes / (save / 1000.0));
    std::printf("disk_write_bytes_per_s: %.0f B/s\n", bytes / (plain / 1000.0));
    // Both times cover the same bytes, so their quotient is the save's share of the disk's speed:
    // 5 ms plain against 10 ms saved prints 0.50.
    std::printf("channel_save_to_disk_ratio: %.2f x\n", plain / save);
    return 0;
}
