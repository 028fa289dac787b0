// The synthesizer sink rendered offline: a note the player schedules starts at
// exactly the sample its moment falls on.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ManualPlayerTime.h"
#include "model/RenderEvent.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/eventplayer/SynthSink.h"

using namespace mvr;

namespace {

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::uint32_t kRate = 44100;

class SynthRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no General MIDI SoundFont installed";
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, kRate, audio::kInitDefault));
        font = audio::LoadFont(kFont, 0);
        ASSERT_NE(font, 0u);
    }
    void TearDown() override { audio::Free(); }

    audio::Handle MakeStream() {
        const audio::Handle s = audio::CreateSynthStream(1, audio::kStreamDecode, kRate);
        const audio::FontEntry entry{font, -1, 0};
        EXPECT_TRUE(audio::SetSynthFonts(s, &entry, 1));
        return s;
    }

    std::vector<float> Render(audio::Handle stream, std::uint32_t frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(stream, out.data(), frames), frames);
        return out;
    }

    audio::Handle font = 0;
};

TEST_F(SynthRender, AScheduledNoteStartsAtItsExactSample) {
    struct Case {
        int bpm;
        std::int64_t onFrame;   // beat 1: 60 / bpm s at 44100 Hz, whole frames down
        std::int64_t offFrame;  // beat 1.5
    } cases[] = {{120, 22050, 33075}, {97, 27278, 40917}};
    for (const auto& c : cases) {
        const audio::Handle played = MakeStream(), reference = MakeStream();
        test::ManualPlayerTime time;
        const std::int64_t t0 = time.NowUs();
        // The offline stream's frame clock starts at t0; a lead of 2 s hands the
        // whole song over at the start.
        corvane::SynthSink sink([t0](std::int64_t us) { return (us - t0) * kRate / 1'000'000; }, 2'000'000);
        corvane::EventPlayer player(time);
        player.SetSynthSink(&sink);
        corvane::OutputHandles handles{};
        handles[4] = played;
        player.Init_SetOutput(corvane::kOutputModeSynth, handles);
        corvane::StreamTable table{};
        table[4] = {0, 0, 0};  // no entry of its own: the output's handle plays
        player.Init_BassStreamData(table);

        const RenderEvent list[] = {{0.0, 0, RenderNote_ListHeader, 0, 0}, {1.0, 4, 60, 100, 0}, {1.5, 4, 60, 0, 0}, {}};
        ASSERT_EQ(player.Init_Buffers(0, 3), 1);
        ASSERT_TRUE(player.AddEvents(0, list, 3));
        player.Player_SetPos(0.0);
        player.clock_SetPars(1.0f, c.bpm, static_cast<double>(t0) / 1000.0, 0, 0.0);
        player.Player_Start();
        time.Settle();

        audio::QueueSynthEvent(reference, c.onFrame, audio::SynthEvent::NoteOn(0, 60, 100));
        audio::QueueSynthEvent(reference, c.offFrame, audio::SynthEvent::NoteOff(0, 60));

        const auto frames = static_cast<std::uint32_t>(c.offFrame + 8192);
        const auto got = Render(played, frames);
        const auto want = Render(reference, frames);
        std::int64_t first = -1;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != 0.0f) {
                first = static_cast<std::int64_t>(i / 2);
                break;
            }
        EXPECT_GE(first, c.onFrame) << c.bpm << " BPM: sound before the note's sample";
        EXPECT_LT(first, c.onFrame + 8) << c.bpm << " BPM: the note starts late";
        EXPECT_TRUE(got == want) << c.bpm << " BPM: differs from the note stamped directly at its frame";
        player.Player_Stop();
    }
}

TEST_F(SynthRender, APatchChangeSelectsBankAndProgramBeforeTheNote) {
    const audio::Handle played = MakeStream(), reference = MakeStream();
    test::ManualPlayerTime time;
    const std::int64_t t0 = time.NowUs();
    corvane::SynthSink sink([t0](std::int64_t us) { return (us - t0) * kRate / 1'000'000; }, 2'000'000);
    corvane::EventPlayer player(time);
    player.SetSynthSink(&sink);
    corvane::OutputHandles handles{};
    corvane::StreamTable table{};
    table[0] = {0, 0, static_cast<std::int32_t>(played)};
    player.Init_SetOutput(corvane::kOutputModeSynth, handles);
    player.Init_BassStreamData(table);
    const RenderEvent list[] = {{0.0, 0, RenderNote_ListHeader, 0, 0},
                                {0.0, 0, RenderNote_PatchChange, PackPatchValue(0, 40), 0},
                                {0.5, 0, 72, 90, 0},
                                {1.0, 0, 72, 0, 0},
                                {}};
    ASSERT_EQ(player.Init_Buffers(0, 4), 1);
    ASSERT_TRUE(player.AddEvents(0, list, 4));
    player.Player_SetPos(0.0);
    player.clock_SetPars(1.0f, 120, static_cast<double>(t0) / 1000.0, 0, 0.0);
    player.Player_Start();
    time.Settle();

    audio::QueueSynthEvent(reference, 0, audio::SynthEvent::Bank(0, 0));
    audio::QueueSynthEvent(reference, 0, audio::SynthEvent::Program(0, 40));
    audio::QueueSynthEvent(reference, 11025, audio::SynthEvent::NoteOn(0, 72, 90));
    audio::QueueSynthEvent(reference, 22050, audio::SynthEvent::NoteOff(0, 72));
    const auto got = Render(played, 30000);
    EXPECT_TRUE(got == Render(reference, 30000));
    // And the program did change: program 0 sounds otherwise.
    const audio::Handle piano = MakeStream();
    audio::QueueSynthEvent(piano, 11025, audio::SynthEvent::NoteOn(0, 72, 90));
    audio::QueueSynthEvent(piano, 22050, audio::SynthEvent::NoteOff(0, 72));
    EXPECT_FALSE(got == Render(piano, 30000));
    player.Player_Stop();
}

}  // namespace
