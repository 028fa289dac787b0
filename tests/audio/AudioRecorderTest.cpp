// The recorder on a capture device of the test's own and the test's own clock:
// the header as a take starts, grows and ends, the latency dropped, the gain,
// the level meter, and the failures.

#include "audio/AudioRecorder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "RecorderTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "support/FakeCapture.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace mvr {
namespace {

using test::CountingFrames;
using test::ReadRecordedWav;
using test::RecordedWav;
using test::RunAndRead;

// The header of an empty take, byte by byte: RIFF size 36, data size 0.
const unsigned char kEmptyStereoHeader[44] = {
    'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
    0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
const unsigned char kEmptyMonoHeader[44] = {
    'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
    0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};

std::string Bytes(const unsigned char (&b)[44]) { return std::string(reinterpret_cast<const char*>(b), 44); }

// The empty header with both sizes put in.
std::string HeaderWithSizes(const unsigned char (&empty)[44], std::uint32_t riff, std::uint32_t data) {
    std::string h = Bytes(empty);
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
        h[40 + i] = static_cast<char>((data >> (8 * i)) & 0xFF);
    }
    return h;
}

class AudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudioRecorder();
        ASSERT_TRUE(audio::SetBufferLengthMs(100));
        RecorderServices().Capture = &capture;
        RecorderServices().NowMs = [this] { return now; };
        RecorderServices().SleepMs = [this](std::int32_t ms) {
            now += ms;
            if (capture.last) capture.last->Advance(now);
        };
        RecorderServices().UpdateLevelView = [this](std::int32_t value, std::int32_t level) {
            shown.emplace_back(value, level);
        };
    }
    void TearDown() override { ResetAudioRecorder(); }

    // The output's share of the latency: its buffer and its device's latency.
    static int OutputMs() {
        audio::EngineInfo info;
        return audio::BufferLengthMs() + (audio::GetInfo(info) ? info.latencyMs : 0);
    }

    // Starts a take on device 2 whose first input arrives `waitMs` after the
    // recording starts.
    void StartTake(int channels, std::int64_t waitMs, std::vector<std::int16_t> firstInput,
                   const std::string& to) {
        ASSERT_EQ(Start_AudioRecording(2, channels, to), 0);
        ASSERT_NE(capture.last, nullptr);
        capture.last->FeedAt(now + waitMs, std::move(firstInput));
        Measure_RecordLatency();
    }
    // A take whose data is exactly `samples` (the dropped lead is silence).
    void RecordExactly(int channels, const std::vector<std::int16_t>& samples) {
        StartTake(channels, 1, std::vector<std::int16_t>(static_cast<std::size_t>(channels), 0), path);
        std::vector<std::int16_t> in(static_cast<std::size_t>(RecSkipBytes / 2 - channels), 0);
        in.insert(in.end(), samples.begin(), samples.end());
        ASSERT_TRUE(capture.last->Feed(in));
        Poll_AudioRecording();
        Stop_AudioRecording();
    }

    test::RecordingUi ui;
    test::TempDir dir;
    std::string path = dir / "0-7.wav";
    test::FakeCaptureSystem capture;
    std::int64_t now = 1000;
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
};

TEST_F(AudioRecorderTest, ATakeStartsAsAnEmptyWavFileOnThePausedDevice) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        ASSERT_EQ(Start_AudioRecording(3, channels, path), 0);
        EXPECT_EQ(capture.opened.back(), std::make_pair(3, channels));
        EXPECT_FALSE(capture.last->Started());
        EXPECT_TRUE(RecActive);
        std::string bytes;
        ASSERT_TRUE(fs::ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, Bytes(channels == 1 ? kEmptyMonoHeader : kEmptyStereoHeader));
        Stop_AudioRecording();
        EXPECT_EQ(capture.openNow, 0);
    }
}

TEST_F(AudioRecorderTest, TheLatencyIsDroppedInWholeFramesAndTheHeaderFollowsEveryPoll) {
    // 123 ms of latency in stereo: 123 x 176.4 = 21697.2 -> 21697 -> 21696 bytes.
    const int waitMs = 123 - OutputMs();
    ASSERT_GT(waitMs, 0);
    StartTake(2, waitMs, CountingFrames(0, 10000), path);
    EXPECT_TRUE(capture.last->Started());
    EXPECT_EQ(RecSkipBytes, 21696);

    std::uint64_t fed = 10000;
    for (int poll = 0; poll < 3; ++poll) {
        Poll_AudioRecording();
        const RecordedWav w = ReadRecordedWav(path);
        EXPECT_EQ(w.riffSize, w.length - 8) << poll;
        EXPECT_EQ(w.dataSize, w.length - 44) << poll;
        EXPECT_EQ(w.dataSize, (fed - 5424) * 4) << poll;
        ASSERT_TRUE(capture.last->Feed(CountingFrames(fed, 3528)));
        fed += 3528;
    }
    Stop_AudioRecording();

    const RecordedWav w = ReadRecordedWav(path);
    const auto data = static_cast<std::uint32_t>((fed - 3528 - 5424) * 4);  // the last piece came after the last poll
    EXPECT_EQ(w.bytes.substr(0, 44), HeaderWithSizes(kEmptyStereoHeader, data + 36, data));
    EXPECT_EQ(w.samples, CountingFrames(5424, (fed - 3528) - 5424));
    EXPECT_EQ(capture.openNow, 0);
    EXPECT_FALSE(RecActive);
}

TEST_F(AudioRecorderTest, AStopBeforeTheLatencyPassedLeavesAnEmptyTake) {
    StartTake(2, 23, CountingFrames(0, 1000), path);
    Poll_AudioRecording();
    EXPECT_FALSE(RecSkipDone);
    Stop_AudioRecording();
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, Bytes(kEmptyStereoHeader));
}

TEST_F(AudioRecorderTest, TheGainRoundsHalvesToEvenAndClipsTo16Bits) {
    struct Case {
        double gain;
        std::vector<std::int16_t> in, out;
    };
    const Case cases[] = {
        {2.0, {20000, -20000, 16383, 0}, {32767, -32768, 32766, 0}},
        {1.5, {3, 5, -3, -5}, {4, 8, -4, -8}},
        {0.5, {-3, 3, 1, -32768}, {-2, 2, 0, -16384}},
        {1.0, {-32768, 32767, 1, -1}, {-32768, 32767, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        AudioInputGain = c.gain;
        RecordExactly(1, c.in);
        EXPECT_EQ(ReadRecordedWav(path).samples, c.out);
    }
}

TEST_F(AudioRecorderTest, TheMeterShowsTheBlocksLevelWithAFloorForSilence) {
    std::vector<std::int16_t> sine(4410);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<std::int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 100.0)));
    struct Case {
        const char* what;
        std::vector<std::int16_t> block;
        std::int32_t level;
    };
    const Case cases[] = {
        {"sine at half scale (-9.03 dBFS rms)", sine, -9},
        {"full-scale square", std::vector<std::int16_t>(4410, 32767), 0},
        {"digital silence", std::vector<std::int16_t>(4410, 0), -60},
        {"below the floor (-90 dBFS)", std::vector<std::int16_t>(4410, 1), -60},
    };
    InputLevelMeterOn = true;
    // A recording without a file feeds the meter all the same.
    StartTake(1, 1, {0}, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        ASSERT_TRUE(capture.last->Feed(c.block));
        Poll_AudioRecording();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::make_pair(c.level + 60, c.level));
        EXPECT_EQ(RecInputLevel, c.level);
    }
    InputLevelMeterOn = false;
    shown.clear();
    ASSERT_TRUE(capture.last->Feed(sine));
    Poll_AudioRecording();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AudioRecorderTest, ASilentDeviceEndsTheLatencyWaitAfterTwoSeconds) {
    ASSERT_EQ(Start_AudioRecording(2, 2, path), 0);
    const std::int64_t started = now;
    Measure_RecordLatency();
    EXPECT_EQ(now - started, 2000);
    // The latency without the wait: 100 ms of output buffer.
    EXPECT_EQ(RecSkipBytes, static_cast<std::int32_t>(4 * (std::lround(OutputMs() * 176.4) / 4)));
    ASSERT_EQ(ui.log.size(), 1u);
    EXPECT_NE(ui.log[0].find("no input within 2 s"), std::string::npos);
    // The take goes on once input comes.
    ASSERT_TRUE(capture.last->Feed(CountingFrames(0, 10000)));
    Poll_AudioRecording();
    EXPECT_TRUE(RecSkipDone);
}

TEST_F(AudioRecorderTest, AFileThatCannotBeWrittenLeavesNothingToPoll) {
    const std::string nowhere = dir / "missing/0-1.wav";
    EXPECT_EQ(Start_AudioRecording(2, 2, nowhere), 1);
    EXPECT_FALSE(RecActive);
    EXPECT_EQ(capture.openNow, 0);
    EXPECT_EQ(RecFile, -1);
    EXPECT_EQ(Poll_AudioRecording(), 1);
    Measure_RecordLatency();
    EXPECT_EQ(Stop_AudioRecording(), 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // The next start opens everything afresh.
    EXPECT_EQ(Start_AudioRecording(2, 2, path), 0);
    EXPECT_TRUE(RecActive);
}

TEST_F(AudioRecorderTest, ADeviceThatFailsGivesItsErrorNumberAndNoFile) {
    capture.failOpen = audio::ErrorCode::NoDevice;
    EXPECT_EQ(Start_AudioRecording(9, 2, path), static_cast<std::int32_t>(audio::ErrorCode::NoDevice));
    EXPECT_FALSE(RecActive);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Poll_AudioRecording(), 1);
    EXPECT_EQ(Stop_AudioRecording(), 0);
}

TEST_F(AudioRecorderTest, AStartOverAnOpenTakeCompletesItAndFreesItsDevice) {
    StartTake(2, 23, CountingFrames(0, 8000), path);
    Poll_AudioRecording();
    const std::int64_t written = RecBytesWritten;
    ASSERT_GT(written, 0);
    // More comes that no poll takes before the next start.
    ASSERT_TRUE(capture.last->Feed(CountingFrames(8000, 1000)));

    const std::string second = dir / "0-8.wav";
    ASSERT_EQ(Start_AudioRecording(2, 1, second), 0);
    EXPECT_EQ(capture.openNow, 1);
    const RecordedWav first = ReadRecordedWav(path);
    EXPECT_EQ(first.riffSize, first.length - 8);
    EXPECT_EQ(first.dataSize, written);
    EXPECT_EQ(first.dataSize, first.length - 44);
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(second, bytes));
    EXPECT_EQ(bytes, Bytes(kEmptyMonoHeader));
}

TEST_F(AudioRecorderTest, ATakeEndsBeforeItsRiffSizeWouldPassTheLimit) {
    // A limit lowered to 4002 + 36: the data holds whole frames up to 4000 bytes.
    RecorderServices().MaxRiffSize = 4002 + 36;
    StartTake(2, 23, CountingFrames(0, 5424), path);
    ASSERT_TRUE(capture.last->Feed(CountingFrames(5424, 3000)));
    Poll_AudioRecording();
    EXPECT_TRUE(AudioRecordingFull());
    ASSERT_TRUE(capture.last->Feed(CountingFrames(8424, 3000)));
    Poll_AudioRecording();
    Stop_AudioRecording();
    const RecordedWav w = ReadRecordedWav(path);
    EXPECT_EQ(w.riffSize, 4036u);
    EXPECT_EQ(w.dataSize, 4000u);
    EXPECT_EQ(w.samples, CountingFrames(5424, 1000));
    // The next take starts with room again.
    ASSERT_EQ(Start_AudioRecording(2, 2, dir / "0-9.wav"), 0);
    EXPECT_FALSE(AudioRecordingFull());
}

// The device's thread fills the ring while polls empty it: nothing is lost,
// repeated or torn (and ThreadSanitizer sees the ring's hand-over).
TEST_F(AudioRecorderTest, TheDeviceThreadFillsTheRingWhilePollsEmptyIt) {
    capture.ringFrames = 4096;
    RecorderServices().SleepMs = [this](std::int32_t ms) {
        now += ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    constexpr std::uint64_t kFrames = 44100 * 3;
    constexpr std::size_t kPiece = 256;
    ASSERT_EQ(Start_AudioRecording(2, 2, path), 0);
    test::FakeCaptureStream& stream = *capture.last;
    std::thread device([&] {
        for (std::uint64_t k = 0; k < kFrames; k += kPiece) {
            // A real device does not wait; this one waits for room so that the
            // whole signal arrives and can be compared.
            while (!stream.Started() || stream.BytesAvailable() > (4096 - kPiece) * 4) std::this_thread::yield();
            stream.Feed(CountingFrames(k, std::min<std::uint64_t>(kPiece, kFrames - k)));
        }
    });
    Measure_RecordLatency();
    const std::int64_t skip = RecSkipBytes;
    while (!RecSkipDone || RecBytesWritten + skip < static_cast<std::int64_t>(kFrames * 4)) {
        Poll_AudioRecording();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    device.join();
    Poll_AudioRecording();
    EXPECT_EQ(stream.DroppedBytes(), 0u);
    Stop_AudioRecording();
    const RecordedWav w = ReadRecordedWav(path);
    EXPECT_EQ(w.dataSize, kFrames * 4 - static_cast<std::uint64_t>(skip));
    EXPECT_TRUE(w.samples == CountingFrames(static_cast<std::uint64_t>(skip / 4), kFrames - static_cast<std::uint64_t>(skip / 4)));
}

// A recording process killed at any moment leaves a take that readers accept:
// a child records the counting signal without end (fed and polled every
// millisecond) and is killed with SIGKILL after a random delay. The header's
// sizes always agree with each other and never claim more than the file holds;
// they fall behind the file's length only when the kill came between a poll's
// write and its header update (then the file holds one poll's frames more).
TEST_F(AudioRecorderTest, ARecordingKilledAtAnyMomentLeavesAReadableTake) {
    if (RunAndRead("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
    const int runs = (test::kUnderAddressSanitizer || test::kUnderThreadSanitizer) ? 20 : 100;
    std::mt19937 random(33);
    std::uniform_int_distribution<int> delayUs(0, 100000);
    int withData = 0, exact = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test::FakeCaptureSystem device;
            std::uint64_t next = 0;
            const auto feed = [&] {
                if (device.last && device.last->Feed(CountingFrames(next, 441))) next += 441;
            };
            RecorderServices() = AudioRecorderServices{};
            RecorderServices().Capture = &device;
            audio::SetBufferLengthMs(20);
            RecorderServices().SleepMs = [&](std::int32_t ms) {
                feed();
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            };
            const char ok = Start_AudioRecording(0, 2, path) == 0 ? 1 : 0;
            [[maybe_unused]] const auto n = ::write(ready[1], &ok, 1);
            Measure_RecordLatency();
            for (;;) {
                feed();
                Poll_AudioRecording();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        char ok = 0;
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(ok, 1);

        const RecordedWav w = ReadRecordedWav(path);
        ASSERT_GE(w.length, 44);
        EXPECT_EQ(w.bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(w.riffSize, w.dataSize + 36u);
        EXPECT_EQ(w.dataSize % 4, 0u);
        ASSERT_LE(static_cast<std::int64_t>(w.dataSize), w.length - 44);
        int soxStatus = -1;
        const std::string frames = RunAndRead("sox --i -s '" + path + "' 2>&1", &soxStatus);
        EXPECT_EQ(soxStatus, 0) << frames;
        EXPECT_EQ(std::atoll(frames.c_str()), static_cast<long long>(w.dataSize / 4)) << frames;
        // Every whole frame in the file, inside the data chunk or past it,
        // continues the signal from the first one kept.
        const std::size_t whole = w.samples.size() / 2;
        if (whole > 0) {
            const std::uint64_t first = test::CountingNumber(w.samples[0], w.samples[1]);
            EXPECT_GT(first, 0u);  // the latency was dropped
            ASSERT_TRUE(std::equal(w.samples.begin(), w.samples.begin() + static_cast<std::ptrdiff_t>(whole * 2),
                                   CountingFrames(first, whole).begin()));
        }
        if (w.dataSize > 0) ++withData;
        if (w.dataSize == w.length - 44) ++exact;
    }
    EXPECT_GT(withData, 0);
    std::printf("%d of %d killed takes held data; the header matched the length in %d\n", withData, runs, exact);
}

}  // namespace
}  // namespace mvr
