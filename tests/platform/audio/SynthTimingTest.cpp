// Events stamped with the frame at which they sound, the engine frame clock, and
// events queued from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/time/Clock.h"
#include "support/FirstSoundFrame.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace mvr::test {
namespace {

using audio::Handle;
using audio::SynthEvent;

// FluidSynth starts voices on its 64-frame grid; a voice's first sample may still
// be zero (its attack starts from silence).
constexpr std::int64_t kGrid = 64;

class SynthTimingTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        SfSample p100, p50;
        p100.data = SineCycles(100, 8);
        p50.data = SineCycles(50, 16);
        font_ = audio::LoadFont(dir_.Write("two.sf2", BuildSoundFont("two", {p100, p50},
                                                                     {{"p0", 0, 0, {SfZone{0}}}, {"p1", 0, 1, {SfZone{1}}}})),
                                0);
        ASSERT_NE(font_, 0u);
    }
    Handle Stream(std::uint32_t flags = audio::kStreamDecode) {
        const Handle s = audio::CreateSynthStream(1, flags, 44100);
        const audio::FontEntry entry{font_, -1, 0};
        EXPECT_TRUE(audio::SetSynthFonts(s, &entry, 1));
        return s;
    }
    TempDir dir_;
    Handle font_ = 0;
};

TEST_F(SynthTimingTest, StampedNoteSoundsAtItsFrame) {
    // Offline, the stamp counts the frames the stream has rendered.
    for (std::int64_t stamp : {0LL, 640LL, 1000LL, 3333LL, 6000LL}) {
        SCOPED_TRACE(stamp);
        const Handle s = Stream();
        ASSERT_TRUE(audio::QueueSynthEvent(s, stamp, SynthEvent::NoteOn(0, 69, 127)));
        const auto out = Pull(s, 8192);
        const std::int64_t first = FirstSound(out, 2);
        EXPECT_GE(first, stamp);
        EXPECT_LE(first, stamp + kGrid + 1);
        audio::FreeStream(s);
    }
}

// While another note sounds, FluidSynth's grid is fixed; a note still sounds on
// its own frame, wherever that falls in a block and however fast its voice steps
// through its sample. Its onset is where the rendering with it parts from the
// rendering without it.
TEST_F(SynthTimingTest, NoteStartedWhileAnotherSoundsSoundsAtItsFrame) {
    auto render = [&](int key, std::int64_t stamp) {
        const Handle s = Stream();
        EXPECT_TRUE(audio::QueueSynthEvent(s, 0, SynthEvent::NoteOn(0, 57, 100)));
        if (key >= 0) EXPECT_TRUE(audio::QueueSynthEvent(s, stamp, SynthEvent::NoteOn(0, key, 127)));
        auto out = Pull(s, 8192);
        audio::FreeStream(s);
        return out;
    };
    const std::vector<float> held = render(-1, 0);
    for (int key : {69, 81, 93}) {  // one, two and four sample frames per output frame
        for (std::int64_t offset : {0, 1, 7, 20, 31, 33, 45, 63}) {
            const std::int64_t stamp = 4096 + offset;
            SCOPED_TRACE(testing::Message() << "key " << key << ", frame " << stamp);
            const std::vector<float> both = render(key, stamp);
            ASSERT_EQ(both.size(), held.size());
            std::int64_t parted = -1;
            for (std::size_t i = 0; i < both.size() && parted < 0; ++i)
                if (both[i] != held[i]) parted = static_cast<std::int64_t>(i / 2);
            EXPECT_GE(parted, stamp - 1);
            EXPECT_LE(parted, stamp + 2);
        }
    }
}

TEST_F(SynthTimingTest, PastStampSoundsAtTheStartOfTheNextBlock) {
    const Handle s = Stream();
    EXPECT_EQ(FirstSound(Pull(s, 2048), 2), -1);
    EXPECT_EQ(audio::SynthStreamFrame(s), 2048);
    ASSERT_TRUE(audio::QueueSynthEvent(s, 100, SynthEvent::NoteOn(0, 69, 127)));
    const std::int64_t first = FirstSound(Pull(s, 2048), 2);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 1);
}

TEST_F(SynthTimingTest, EventsOfOneThreadTakeEffectInTheOrderMade) {
    struct Case {
        const char* name;
        int firstProgram, secondProgram;
        double expected;
    } const cases[] = {{"0 then 1", 0, 1, 882.0}, {"1 then 0", 1, 0, 441.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle s = Stream();
        ASSERT_TRUE(audio::QueueSynthEvent(s, 512, SynthEvent::Program(0, c.firstProgram)));
        ASSERT_TRUE(audio::QueueSynthEvent(s, 512, SynthEvent::Program(0, c.secondProgram)));
        ASSERT_TRUE(audio::QueueSynthEvent(s, 512, SynthEvent::NoteOn(0, 69, 127)));
        EXPECT_NEAR(Frequency(Pull(s, 8192), 2, 0, 2048, 8192, 44100.0), c.expected, c.expected * 0.02);
        audio::FreeStream(s);
    }
}

TEST_F(SynthTimingTest, LaterStampQueuedEarlierStillWaitsForItsFrame) {
    const Handle s = Stream();
    ASSERT_TRUE(audio::QueueSynthEvent(s, 4096, SynthEvent::NoteOff(0, 69)));
    ASSERT_TRUE(audio::QueueSynthEvent(s, 1024, SynthEvent::NoteOn(0, 69, 127)));
    const auto out = Pull(s, 8192);
    EXPECT_GE(FirstSound(out, 2), 1024);
    EXPECT_LE(FirstSound(out, 2), 1024 + 1);
    EXPECT_GT(Rms(out, 2, 2048, 4096), 0.01);
    EXPECT_LT(Peak(out, 2, 6144, 8192), 1e-4);  // released at 4096
}

TEST_F(SynthTimingTest, FrameClockFollowsTheMonotonicClock) {
    const std::int64_t f0 = audio::EngineFramesRendered();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(WaitUntil([&] { return audio::EngineFramesRendered() > f0; }));
    const std::int64_t now = clock::MonotonicMs();
    const std::int64_t frameNow = audio::EngineFrameAtMs(now);
    // The frame sounding now lies within a buffer or two of what was rendered.
    EXPECT_LE(std::llabs(frameNow - audio::EngineFramesRendered()), 2 * audio::BufferFrames() + 441);
    EXPECT_EQ(audio::EngineFrameAtMs(now + 1000) - frameNow, 44100);
    for (std::int64_t f : {frameNow, frameNow + 12345, frameNow - 4410}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(static_cast<double>(audio::EngineFrameAtUs(audio::UsAtEngineFrame(f))), static_cast<double>(f), 1.0);
        EXPECT_NEAR(static_cast<double>(audio::EngineFrameAtMs(audio::MsAtEngineFrame(f))), static_cast<double>(f), 45.0);
    }
    EXPECT_EQ(audio::EngineRate(), 44100u);
}

TEST_F(SynthTimingTest, StampFromAnotherThreadSoundsAtItsEngineFrame) {
    ASSERT_TRUE(audio::SetBufferFrames(1024));
    const Handle s = Stream(0);
    gFirstSoundFrame = -1;
    ASSERT_NE(audio::SetDsp(s, &NoteFirstSound, nullptr, 0), 0u);
    ASSERT_TRUE(audio::Play(s, false));
    std::int64_t target = 0;
    std::thread player([&] {
        target = audio::EngineFrameAtMs(clock::MonotonicMs() + 150);
        audio::QueueSynthEvent(s, target, SynthEvent::NoteOn(0, 69, 127));
    });
    player.join();
    WaitUntil([] { return gFirstSoundFrame.load() >= 0; });
    const std::int64_t first = gFirstSoundFrame.load();
    ASSERT_GE(first, 0);
    EXPECT_GE(first, target);
    EXPECT_LE(first, target + kGrid + 1);
}

TEST_F(SynthTimingTest, StreamThatNothingPullsStillTakesItsEvents) {
    // Far more events than the queue holds (1024), sent over time to a stream no mixer
    // pulls: the engine applies them as they come, so none is refused.
    const Handle s = Stream();
    int refused = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 800; ++i)
            if (!audio::SendSynthEvent(s, SynthEvent::Volume(0, i % 128))) ++refused;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(refused, 0);
}

TEST_F(SynthTimingTest, QueueingNeedsASynthesizerStream) {
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    EXPECT_FALSE(audio::QueueSynthEvent(mixer, 0, SynthEvent::NoteOn(0, 60, 100)));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
    EXPECT_EQ(audio::SynthStreamFrame(mixer), -1);
    const Handle s = Stream();
    ASSERT_TRUE(audio::FreeStream(s));
    EXPECT_FALSE(audio::QueueSynthEvent(s, 0, SynthEvent::NoteOn(0, 60, 100)));
}

}  // namespace
}  // namespace mvr::test
