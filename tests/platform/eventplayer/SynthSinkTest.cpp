// The synthesizer sink rendered offline: a note the player schedules starts at
// exactly the sample its moment falls on.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ManualPlayerTime.h"
#include "platform/eventplayer/RenderEvent.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/eventplayer/SynthSink.h"

using namespace mvr;

namespace {

// SetUp uses this one path for both the existence check and the load, so a machine without the
// font skips the tests instead of failing them.
constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The engine, the streams and the frame clock in Play share this rate. The frame numbers written
// out in the tests hold for 44100 only.
constexpr std::uint32_t kRate = 44100;

// Each test renders two streams with the same font and rate: one fed by the player through the
// sink, the other by events queued straight at known frames. Equal output shows that the sink
// placed its events on those frames.
class SynthRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no General MIDI SoundFont installed";
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, kRate, audio::kInitDefault));
        font = audio::LoadFont(kFont, 0);
        ASSERT_NE(font, 0u);
    }
    // googletest calls this after a skipped SetUp too; the three pointers are then still empty.
    // The player has to end before the engine that holds its streams is freed.
    void TearDown() override {
        StopPlaying();
        audio::Free();
    }

    // A decoding stream advances only when Render pulls data, so events can be queued at leisure
    // before the first frame. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    audio::Handle MakeStream() {
        const audio::Handle s = audio::CreateSynthStream(1, audio::kStreamDecode, kRate);
        const audio::FontEntry entry{font, -1, 0};
        EXPECT_TRUE(audio::SetSynthFonts(s, &entry, 1));
        return s;
    }

    // The output is interleaved stereo, two floats a frame, while the request and its result are
    // counted in frames.
    std::vector<float> Render(audio::Handle stream, std::uint32_t frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(stream, out.data(), frames), frames);
        return out;
    }

    // Plays `list` from beat 0 at `bpm` through a synthesizer sink whose frame
    // clock is the offline streams' own (frame 0 at the start); a lead of 2 s
    // hands the whole song over at once.
    void Play(const corvane::OutputHandles& handles, const corvane::StreamTable& table,
              const std::vector<RenderEvent>& list, int bpm) {
        // One test may call Play several times; the earlier player must be gone before its sink
        // and time source are replaced.
        StopPlaying();
        time_ = std::make_unique<test::ManualPlayerTime>();
        const std::int64_t t0 = time_->NowUs();
        // The division drops the fraction: at 97 BPM beat 1.5 falls 927835 us after t0, which is
        // frame 40917.5 and becomes 40917. The lead covers the lists used here, whose last event
        // comes 0.93 s after the start at the latest.
        sink_ = std::make_unique<corvane::SynthSink>([t0](std::int64_t us) { return (us - t0) * kRate / 1'000'000; },
                                                     2'000'000);
        player_ = std::make_unique<corvane::EventPlayer>(*time_);
        player_->SetSynthSink(sink_.get());
        player_->Init_SetOutput(corvane::kOutputModeSynth, handles);
        player_->Init_BassStreamData(table);
        // This is the index of the empty entry that closes the list, 3 for a list of four, so
        // every list passed in must end with one.
        const auto last = static_cast<std::int32_t>(list.size()) - 1;
        ASSERT_EQ(player_->Init_Buffers(0, last), 1);
        ASSERT_TRUE(player_->AddEvents(0, list.data(), last));
        player_->Player_SetPos(0.0);
        // The clock takes milliseconds where the time source gives microseconds. Passing t0 puts
        // beat 0 on the same moment as frame 0 of the sink.
        player_->clock_SetPars(1.0f, bpm, static_cast<double>(t0) / 1000.0, 0, 0.0);
        player_->Player_Start();
        // Returns after the player thread has gone back to sleep, so the events are queued in the
        // stream before the caller renders it. Time itself stays at t0.
        time_->Settle();
    }
    void StopPlaying() {
        player_.reset();  // stops and ends its notes before the sink and the time go
        sink_.reset();
        time_.reset();
    }

    audio::Handle font = 0;

private:
    // Declared in the order Play creates them: members are destroyed in reverse, so the player
    // would go first here as well.
    std::unique_ptr<test::ManualPlayerTime> time_;
    std::unique_ptr<corvane::SynthSink> sink_;
    std::unique_ptr<corvane::EventPlayer> player_;
};

// 120 BPM gives whole frames, 97 BPM does not, so the second case also checks the rounding down.
TEST_F(SynthRender, AScheduledNoteStartsAtItsExactSample) {
    struct Case {
        int bpm;
        std::int64_t onFrame;   // beat 1: 60 / bpm s at 44100 Hz, whole frames down
        std::int64_t offFrame;  // beat 1.5
    } cases[] = {{120, 22050, 33075}, {97, 27278, 40917}};
    for (const auto& c : cases) {
        const audio::Handle played = MakeStream(), reference = MakeStream();
        corvane::OutputHandles handles{};
        handles[4] = played;
        corvane::StreamTable table{};
        table[4] = {0, 0, 0};  // no entry of its own: the output's handle plays
        // An ASSERT that fails inside Play leaves only Play; this wrapper makes it end the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(Play(
            handles, table, {{0.0, 0, RenderNote_ListHeader, 0, 0}, {1.0, 4, 60, 100, 0}, {1.5, 4, 60, 0, 0}, {}}, c.bpm));

        audio::QueueSynthEvent(reference, c.onFrame, audio::SynthEvent::NoteOn(0, 60, 100));
        audio::QueueSynthEvent(reference, c.offFrame, audio::SynthEvent::NoteOff(0, 60));

        // Rendering goes on for 8192 frames past the note-off, so the comparison covers the
        // sound's release too.
        const auto frames = static_cast<std::uint32_t>(c.offFrame + 8192);
        const auto got = Render(played, frames);
        const auto want = Render(reference, frames);
        // Stays -1 when the whole render is silent, which then fails the first check below.
        std::int64_t first = -1;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != 0.0f) {
                // Two samples make a frame, so sample 44101 belongs to frame 22050.
                first = static_cast<std::int64_t>(i / 2);
                break;
            }
        EXPECT_GE(first, c.onFrame) << c.bpm << " BPM: sound before the note's sample";
        EXPECT_LT(first, c.onFrame + 8) << c.bpm << " BPM: the note starts late";
        // Exact equality of floats is fair here, since both streams are set up alike and rendered
        // with one call of the same length.
        EXPECT_TRUE(got == want) << c.bpm << " BPM: differs from the note stamped directly at its frame";
    }
}

// Only the table entry names the stream here, so this also covers the way to a stream without
// output handles.
TEST_F(SynthRender, APatchChangeSelectsBankAndProgramBeforeTheNote) {
    const audio::Handle played = MakeStream(), reference = MakeStream();
    corvane::StreamTable table{};
    table[0] = {0, 0, static_cast<std::int32_t>(played)};  // the stream from the entry, no handles
    ASSERT_NO_FATAL_FAILURE(Play({}, table,
                                 {{0.0, 0, RenderNote_ListHeader, 0, 0},
                                  {0.0, 0, RenderNote_PatchChange, PackPatchValue(0, 40), 0},
                                  {0.5, 0, 72, 90, 0},
                                  {1.0, 0, 72, 0, 0},
                                  {}},
                                 120));

    // Bank comes before program, because in MIDI a bank choice takes effect with the next program
    // change. Both stand at frame 0, ahead of the note at beat 0.5, which at 120 BPM is 0.25 s or
    // frame 11025.
    audio::QueueSynthEvent(reference, 0, audio::SynthEvent::Bank(0, 0));
    audio::QueueSynthEvent(reference, 0, audio::SynthEvent::Program(0, 40));
    audio::QueueSynthEvent(reference, 11025, audio::SynthEvent::NoteOn(0, 72, 90));
    audio::QueueSynthEvent(reference, 22050, audio::SynthEvent::NoteOff(0, 72));
    const auto got = Render(played, 30000);
    EXPECT_TRUE(got == Render(reference, 30000));
    // And the program did change: program 0 sounds otherwise.
    const audio::Handle piano = MakeStream();
    // The same note without the patch change. If both streams had ignored program 40, the
    // comparison above would still hold; this one would not.
    audio::QueueSynthEvent(piano, 11025, audio::SynthEvent::NoteOn(0, 72, 90));
    audio::QueueSynthEvent(piano, 22050, audio::SynthEvent::NoteOff(0, 72));
    EXPECT_FALSE(got == Render(piano, 30000));
}

}  // namespace
