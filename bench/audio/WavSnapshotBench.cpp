// The waveform overview of a 10-minute stereo clip (105.8 MB) against reading the
// same file in 64 KiB pieces, both from the page cache, measured in the same run.
// snapshot_ms: one Create_WavSnapshot (the overview written and flushed as the
// program writes it); plain_read_64k_ms: one read of the whole file;
// snapshot_vs_read_ratio: the first over the second, the median of several runs;
// the goal is 2.0 or less.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/WavSnapshot.h"
#include "platform/files/BinaryFile.h"
#include "support/Timing.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kSeconds = 600;
constexpr int kRuns = 9;

// A stereo 16-bit file of music-like noise: a slow sine under random detail.
bool WriteClip(const std::string& path) {
    const std::uint64_t frames = std::uint64_t{kRate} * kSeconds;
    const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
    mvr::io::BinaryWriter h;
    h.WriteBytes("RIFF");
    h.WriteUInt32(36 + dataBytes);
    h.WriteBytes("WAVEfmt ");
    h.WriteUInt32(16);
    h.WriteUInt16(1);
    h.WriteUInt16(2);
    h.WriteUInt32(kRate);
    h.WriteUInt32(kRate * 4);
    h.WriteUInt16(4);
    h.WriteUInt16(16);
    h.WriteBytes("data");
    h.WriteUInt32(dataBytes);
    std::ofstream out(path, std::ios::binary);
    out << h.Data();
    std::mt19937 random(7);
    std::vector<char> piece(1 << 20);
    std::uint64_t f = 0;
    while (f < frames) {
        std::size_t n = 0;
        for (; n + 4 <= piece.size() && f < frames; n += 4, ++f) {
            const int slow = static_cast<int>(8000 * ((f / 441) % 7 == 0 ? -1 : 1));
            const int l = slow + static_cast<int>(random() % 16384) - 8192;
            const int r = -slow + static_cast<int>(random() % 16384) - 8192;
            piece[n] = static_cast<char>(l & 0xFF);
            piece[n + 1] = static_cast<char>((l >> 8) & 0xFF);
            piece[n + 2] = static_cast<char>(r & 0xFF);
            piece[n + 3] = static_cast<char>((r >> 8) & 0xFF);
        }
        out.write(piece.data(), static_cast<std::streamsize>(n));
    }
    return static_cast<bool>(out);
}

// Reads the whole file in 64 KiB pieces; a sum of the bytes, so the reads count.
std::uint64_t PlainRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::vector<unsigned char> piece(64 * 1024);
    std::uint64_t sum = 0;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n <= 0) break;
        sum += piece[static_cast<std::size_t>(n) - 1];
    }
    ::close(fd);
    return sum;
}

}  // namespace

int main() {
    const std::string root = (std::filesystem::temp_directory_path() / "melvora-snapshot-bench").string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string wav = root + "/0-1.wav";
    const std::string snp = root + "/0-1.snp";
    if (!WriteClip(wav)) return 1;

    // Both into the page cache before the first timed run.
    std::int32_t lengthMS = 0;
    volatile std::uint64_t sink = PlainRead(wav);
    if (!mvr::Create_WavSnapshot(wav, snp, 10, lengthMS) || lengthMS != static_cast<std::int32_t>(kSeconds * 1000))
        return 1;
    std::vector<double> snapshot, read;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        if (!mvr::Create_WavSnapshot(wav, snp, 10, lengthMS)) return 1;
        const auto t1 = Clock::now();
        sink = sink + PlainRead(wav);
        const auto t2 = Clock::now();
        snapshot.push_back(Ms(t1 - t0));
        read.push_back(Ms(t2 - t1));
    }
    if (std::filesystem::file_size(snp) != 22 + 4 * 60000u) return 1;
    std::printf("snapshot_ms: %.1f ms\n", Median(snapshot));
    std::printf("plain_read_64k_ms: %.1f ms\n", Median(read));
    std::printf("snapshot_vs_read_ratio: %.2f x\n", Median(snapshot) / Median(read));
    std::filesystem::remove_all(root);
    return 0;
}
