// The engine: start and stop, devices and buffers, handles, DSP routines.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "support/Sanitizers.h"
#include "support/WaitUntil.h"
#include "AudioTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::test {
namespace {

using audio::Handle;

// Uses no fixture, because it needs an engine that is not running yet. The refused starts must
// leave nothing behind: if one of them left the engine half started, the good Init after them
// would fail.
TEST(AudioEngine, StartsOnceAndRefusesBadSettings) {
    EXPECT_FALSE(audio::IsStarted());
    EXPECT_EQ(audio::CreateMixer(44100, 2, audio::kStreamDecode), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotStarted);
    EXPECT_FALSE(audio::Init(audio::kNoSoundDevice, 4000, 0));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadFormat);
    EXPECT_FALSE(audio::Init(-7, 44100, 0));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NoDevice);
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, audio::kInitMeasureLatency));
    EXPECT_FALSE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::AlreadyStarted);
    // The same call that was refused at the top works now, which shows that the missing start was
    // the reason.
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    EXPECT_NE(mixer, 0u);
    audio::Free();
    EXPECT_FALSE(audio::IsStarted());
    // Free makes every handle name nothing.
    audio::ChannelInfo info;
    EXPECT_FALSE(audio::GetChannelInfo(mixer, info));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
}

TEST(AudioEngine, DefaultDeviceFallsBackToNoSoundWhenTold) {
    // The variable turns a request for the default device into the device without sound, so the
    // test does not depend on the sound hardware of the machine.
    setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 48000, 0));
    audio::EngineInfo info;
    ASSERT_TRUE(audio::GetInfo(info));
    EXPECT_TRUE(info.noSoundDevice);
    EXPECT_EQ(info.device, audio::kNoSoundDevice);
    EXPECT_EQ(info.rate, 48000u);
    audio::Free();
    // The environment belongs to the whole process, so the variable is taken out again before
    // later tests run.
    unsetenv("MELVORA_AUDIO_DEVICE");
    // The list is asked for after Free: it needs no running engine, and it has an entry even on a
    // machine without a sound card.
    const auto devices = audio::ListOutputDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].name, "No sound");
}

class EngineTest : public AudioEngineTest {};

TEST_F(EngineTest, BufferSettingsInfoAndLoad) {
    audio::EngineInfo info;
    ASSERT_TRUE(audio::GetInfo(info));
    EXPECT_TRUE(info.noSoundDevice);
    EXPECT_GT(info.minBufferMs, 0);
    EXPECT_LT(info.minBufferMs, 10);
    ASSERT_TRUE(audio::SetBufferLengthMs(100));
    // At the engine's 44100 frames a second, 100 ms are 4410 frames. Both units describe one
    // setting, so each getter must follow the other's setter.
    EXPECT_EQ(audio::BufferFrames(), 4410);
    EXPECT_EQ(audio::BufferLengthMs(), 100);
    ASSERT_TRUE(audio::SetBufferFrames(128));
    EXPECT_EQ(audio::BufferFrames(), 128);
    ASSERT_TRUE(audio::GetInfo(info));
    EXPECT_EQ(info.bufferFrames, 128);
    // The buffer is not counted twice: "no sound" has no delay of its own.
    EXPECT_EQ(info.latencyMs, 0);
    // A refused size has to be reported as an illegal parameter instead of being rounded up to the
    // nearest allowed one.
    EXPECT_FALSE(audio::SetBufferFrames(10));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::IllegalParameter);
    // Zero is an allowed period and must read back as zero.
    ASSERT_TRUE(audio::SetUpdatePeriodMs(0));
    EXPECT_EQ(audio::UpdatePeriodMs(), 0);
    // Gives the engine some time to render blocks, so that the load is read from a running engine.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(audio::CpuLoad(), 0.0f);
    EXPECT_LT(audio::CpuLoad(), 100.0f);
}

TEST_F(EngineTest, UpdateWaitsForTheNextBlock) {
    ASSERT_TRUE(audio::SetBufferFrames(2048));
    // Read before the first Update, so that a block finished during any of the calls counts as
    // progress.
    const std::int64_t before = audio::EngineFramesRendered();
    // Update gives up after two periods when no block came (a machine too loaded to render in time): a few
    // calls, each one waiting, see a block on any machine, while calls that did not wait would see none.
    for (int i = 0; i < 20 && audio::EngineFramesRendered() == before; ++i) ASSERT_TRUE(audio::Update());
    EXPECT_GT(audio::EngineFramesRendered(), before);
}

TEST_F(EngineTest, HandlesStayValidUntilFreed) {
    const Handle a = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    const Handle fx = audio::SetFx(a, audio::FxType::Echo, 0);
    ASSERT_NE(fx, 0u);
    ASSERT_TRUE(audio::FreeStream(a));
    // The second free must fail cleanly: the handle has lost its meaning, and it is not passed on
    // to the channel created further down.
    EXPECT_FALSE(audio::FreeStream(a));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
    EXPECT_EQ(audio::FxRecordSize(fx), 0u);  // the channel's effects went with it
    // A new channel never takes the freed handle's name.
    const Handle b = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    EXPECT_NE(a, b);
    audio::ChannelInfo info;
    EXPECT_FALSE(audio::GetChannelInfo(a, info));
    EXPECT_TRUE(audio::GetChannelInfo(b, info));
    EXPECT_EQ(info.kind, audio::ChannelKind::Mixer);
    // Handles of one kind are refused where another kind is meant.
    EXPECT_FALSE(audio::RemoveFx(b, b));
    EXPECT_FALSE(audio::SetSynthFonts(b, nullptr, 0));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
}

// DSP routines write their mark into the log in the order they run.
struct Log {
    std::string marks;
};
void MarkA(Handle, Handle, void*, std::uint32_t, void* user) { static_cast<Log*>(user)->marks += 'A'; }
void MarkB(Handle, Handle, void*, std::uint32_t, void* user) { static_cast<Log*>(user)->marks += 'B'; }
void MarkC(Handle, Handle, void*, std::uint32_t, void* user) { static_cast<Log*>(user)->marks += 'C'; }
void Halve(Handle, Handle, void* buffer, std::uint32_t length, void*) {
    auto* s = static_cast<std::int16_t*>(buffer);
    for (std::uint32_t i = 0; i < length / 2; ++i) s[i] = static_cast<std::int16_t>(s[i] / 2);
}

TEST_F(EngineTest, DspRoutinesRunByPriorityAndChangeTheSamples) {
    // 1024 frames are enough for the two pulls of 512, so the second one still has samples to run
    // the routines on.
    SampleFeed feed{std::vector<std::int16_t>(2 * 1024, 8000)};
    const Handle s = CreateFeedStream(feed, 44100);
    Log log;
    // Higher priorities run first, and equal ones in the order they were set: A and C at 10, then
    // B at 5, then Halve at 0. That is why the log reads ACB although B was set before C.
    const Handle a = audio::SetDsp(s, &MarkA, &log, 10);
    ASSERT_NE(audio::SetDsp(s, &MarkB, &log, 5), 0u);
    ASSERT_NE(audio::SetDsp(s, &MarkC, &log, 10), 0u);
    ASSERT_NE(audio::SetDsp(s, &Halve, nullptr, 0), 0u);
    const auto out = Pull(s, 512);
    EXPECT_EQ(log.marks, "ACB");
    // Halve turns 8000 into 4000, and the pull gives floats in which 32768 is full scale.
    EXPECT_FLOAT_EQ(out[0], 4000.0f / 32768.0f);
    ASSERT_TRUE(audio::RemoveDsp(s, a));
    log.marks.clear();
    Pull(s, 512);
    EXPECT_EQ(log.marks, "CB");
    // A routine can be taken off once; its handle means nothing afterwards.
    EXPECT_FALSE(audio::RemoveDsp(s, a));
    EXPECT_EQ(audio::SetDsp(s, nullptr, nullptr, 0), 0u);
}

// A float routine sees the engine's samples as they are, beyond full scale too,
// and runs among the 16-bit ones by priority.
void Times8(Handle, Handle, float* s, std::uint32_t frames, void* user) {
    static_cast<Log*>(user)->marks += 'F';
    // A float routine is told the number of frames, where the 16-bit ones get bytes. The factor
    // two holds for stereo channels, the only ones this test uses.
    for (std::uint32_t i = 0; i < 2 * frames; ++i) s[i] *= 8.0f;
}
void Over8(Handle, Handle, float* s, std::uint32_t frames, void* user) {
    static_cast<Log*>(user)->marks += 'G';
    for (std::uint32_t i = 0; i < 2 * frames; ++i) s[i] /= 8.0f;
}

TEST_F(EngineTest, FloatDspRoutinesSeeTheSamplesUnconverted) {
    SampleFeed feed{std::vector<std::int16_t>(2 * 1024, 8000)};
    const Handle s = CreateFeedStream(feed, 44100);
    Log log;
    // The priorities 10, 7 and 5 put the 16-bit routine between the multiplication and the
    // division, although it is set last.
    const Handle up = audio::SetFloatDsp(s, &Times8, &log, 10);
    ASSERT_NE(up, 0u);
    ASSERT_NE(audio::SetFloatDsp(s, &Over8, &log, 5), 0u);
    const Handle between = audio::SetDsp(s, &MarkA, &log, 7);
    ASSERT_NE(between, 0u);
    auto out = Pull(s, 512);
    EXPECT_EQ(log.marks, "FAG");
    // 8 x 8000 is 64000, more than 16 bits hold. On the way into the 16-bit routine it is cut to
    // 32767, and the division by 8 then gives about 4096 instead of 8000.
    EXPECT_FLOAT_EQ(out[0], 32767.0f / 32768.0f / 8.0f) << "the 16-bit routine between clips";
    // Without it, 8 x 8000 passes beyond full scale and comes back whole.
    ASSERT_TRUE(audio::RemoveDsp(s, between));
    log.marks.clear();
    out = Pull(s, 512);
    EXPECT_EQ(log.marks, "FG");
    // An exact comparison is right here: multiplying and dividing by 8 changes only the exponent
    // of a float, so not a single bit may be lost.
    EXPECT_EQ(out[0], 8000.0f / 32768.0f);
    ASSERT_TRUE(audio::RemoveDsp(s, up));
    EXPECT_FALSE(audio::RemoveDsp(s, up));
    EXPECT_EQ(audio::SetFloatDsp(s, nullptr, nullptr, 0), 0u);
}

TEST_F(EngineTest, FreeingAChannelWhileItsEffectIsChangedDoesNotHang) {
    const auto record = audio::fx::WriteEcho(audio::fx::EchoParams{});
    // The rounds run on a thread of their own, so that this one can watch the clock and give up on
    // them.
    auto run = std::async(std::launch::async, [&record] {
        for (int i = 0; i < 200; ++i) {
            const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
            const Handle echo = audio::SetFx(mixer, audio::FxType::Echo, 0);
            // Makes sure the setter is up before the channel is freed; otherwise the free could be
            // over before the two calls ever met.
            std::atomic<bool> started{false};
            std::thread setter([&] {
                started = true;
                // Repeats until the call is refused, which happens once freeing the mixer has
                // taken the effect with it. The setter therefore ends by itself and can be joined.
                while (audio::SetFxParameters(echo, record.data(), record.size())) {
                }
            });
            while (!started) std::this_thread::yield();
            audio::FreeStream(mixer);
            setter.join();
        }
    });
    // Seconds where it takes well under one; ThreadSanitizer slows it many times over.
    const auto limit = std::chrono::seconds(mvr::test::kUnderThreadSanitizer ? 300 : 30);
    if (run.wait_for(limit) != std::future_status::ready) {
        // The engine's locks are stuck: nothing after this could finish.
        std::fprintf(stderr, "FreeStream and SetFxParameters deadlocked\n");
        // Failing the test in the usual way would not get out of here: the destructor of a future
        // from std::async waits for its task, and that task is stuck.
        std::abort();
    }
}

TEST_F(EngineTest, CallbackStreamEndsWhenItsRoutineSaysSo) {
    SampleFeed feed{std::vector<std::int16_t>(2 * 300, 1000)};
    const Handle s = CreateFeedStream(feed, 44100);
    std::vector<std::int16_t> buf(2 * 1000);
    // 300 stereo frames are 1200 bytes, so the request for 4000 is met in part. The end is
    // reported by the next read, as -1 and not as 0.
    EXPECT_EQ(audio::GetData(s, buf.data(), 4000), 1200);
    EXPECT_EQ(audio::GetData(s, buf.data(), 4000), -1);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::Ended);
    EXPECT_EQ(audio::State(s), audio::ChannelState::Stopped);
}

TEST_F(EngineTest, PlayingChannelsAreNotPulledDirectly) {
    SampleFeed feed{std::vector<std::int16_t>(2 * 44100, 1000)};
    // Without the decode flag the channel belongs to the device, which pulls it by itself. A
    // second reader, whether GetData or a mixer, would take samples away from it.
    const Handle s = CreateFeedStream(feed, 44100, 0);
    std::int16_t buf[4];
    EXPECT_EQ(audio::GetData(s, buf, sizeof buf), -1);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    EXPECT_FALSE(audio::MixerAddSource(mixer, s));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    ASSERT_TRUE(audio::Play(s, false));
    // The device renders on its own time, so the test waits for the position to move instead of
    // expecting it at once.
    EXPECT_TRUE(WaitUntil([&] { return audio::GetPosition(s) > 0; }));
    ASSERT_TRUE(audio::Pause(s));
    const std::int64_t paused = audio::GetPosition(s);
    // Leaves the device time to render on; a pause that did not hold would show as a moved
    // position.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(audio::GetPosition(s), paused);
    ASSERT_TRUE(audio::FreeStream(s));  // before its feed goes
}

}  // namespace
}  // namespace mvr::test
