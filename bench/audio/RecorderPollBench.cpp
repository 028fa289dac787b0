// The recorder's polls against plain writes of the same sound:
//   recorder_poll_vs_write_ratio  10 minutes of stereo input from a capture
//       device of the benchmark's own, polled every 80 ms of sound (3,528
//       frames a poll) with the input gain at 1.5 and the level meter on, each
//       poll taking the input from the device's ring, amplifying it, measuring
//       its level, appending it to the take and updating the take's header;
//       against writing the same pieces to a file with one plain write each.
//       Only the polls and the writes are timed (the device's filling of its
//       ring is the device thread's work). Goal <= 2.
// Also printed: each side's time (the median of five rounds).

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioRecorder.h"
#include "support/FakeCapture.h"
#include "support/Timing.h"

namespace {

using namespace mvr;
namespace stdfs = std::filesystem;

constexpr int kPolls = 600 * 1000 / 80;  // 10 minutes
constexpr std::size_t kPollFrames = 3528;  // 80 ms at 44,100 Hz
constexpr int kPieces = 16;                // distinct pieces, fed in turn
constexpr int kRounds = 5;

// Pieces of a stereo signal at a middle level: two tones and a little noise.
std::vector<std::vector<std::int16_t>> MakePieces() {
    std::vector<std::vector<std::int16_t>> pieces(kPieces);
    std::uint32_t noise = 1;
    std::size_t k = 0;
    for (auto& piece : pieces) {
        piece.resize(kPollFrames * 2);
        for (std::size_t f = 0; f < kPollFrames; ++f, ++k) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(k) / 44100.0;
            const double n = static_cast<double>(static_cast<std::int32_t>(noise >> 16) - 32768) / 32768.0;
            piece[2 * f] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * M_PI * 440.0 * t) + 500.0 * n);
            piece[2 * f + 1] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * M_PI * 660.0 * t) - 500.0 * n);
        }
    }
    return pieces;
}

double RecorderRound(const std::string& path, const std::vector<std::vector<std::int16_t>>& pieces) {
    test::FakeCaptureSystem device;
    std::int64_t now = 0;
    RecorderServices().Capture = &device;
    RecorderServices().NowMs = [&] { return now; };
    RecorderServices().SleepMs = [&](std::int32_t ms) {
        now += ms;
        if (device.last) device.last->Feed(pieces[0]);
    };
    std::int64_t levels = 0;
    RecorderServices().UpdateLevelView = [&](std::int32_t value, std::int32_t) { levels += value; };
    AudioInputGain = 1.5;
    InputLevelMeterOn = true;
    if (Start_AudioRecording(0, 2, path) != 0) {
        std::fprintf(stderr, "cannot start a take at %s\n", path.c_str());
        std::exit(1);
    }
    Measure_RecordLatency();  // the first piece falls within the latency

    bench::Clock::duration polls{};
    for (int i = 0; i < kPolls; ++i) {
        device.last->Feed(pieces[static_cast<std::size_t>(i % kPieces)]);
        const auto start = bench::Clock::now();
        Poll_AudioRecording();
        polls += bench::Clock::now() - start;
    }
    Stop_AudioRecording();
    if (levels == 0) std::fprintf(stderr, "the meter showed nothing\n");
    return bench::Ms(polls);
}

double WriteRound(const std::string& path, const std::vector<std::vector<std::int16_t>>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    bench::Clock::duration writes{};
    for (int i = 0; i < kPolls; ++i) {
        const auto& piece = pieces[static_cast<std::size_t>(i % kPieces)];
        const auto start = bench::Clock::now();
        if (::write(fd, piece.data(), piece.size() * 2) != static_cast<ssize_t>(piece.size() * 2)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        writes += bench::Clock::now() - start;
    }
    ::close(fd);
    return bench::Ms(writes);
}

}  // namespace

int main() {
    const stdfs::path dir = stdfs::temp_directory_path() / ("melvora-recorder-bench-" + std::to_string(::getpid()));
    stdfs::create_directories(dir);
    const std::string take = (dir / "take.wav").string();
    const std::string plain = (dir / "plain.raw").string();
    const auto pieces = MakePieces();

    std::vector<double> recorder, writes;
    for (int round = 0; round < kRounds; ++round) {
        recorder.push_back(RecorderRound(take, pieces));
        stdfs::remove(take);
        writes.push_back(WriteRound(plain, pieces));
        stdfs::remove(plain);
    }
    stdfs::remove_all(dir);

    const double r = bench::Median(recorder);
    const double w = bench::Median(writes);
    std::printf("recorder_poll_ms: %.1f ms\n", r);
    std::printf("plain_write_ms: %.1f ms\n", w);
    std::printf("recorder_poll_vs_write_ratio: %.2f x\n", r / w);
    return 0;
}
