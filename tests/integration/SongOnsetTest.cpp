// From the model to the samples: a song of two channels is rendered, played by
// the event player into the synthesizer and pulled offline; every note must start
// within 1 ms of its time.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "SongOnsetHarness.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/RenderModule.h"
#include "output/AudioLibraryCalls.h"
#include "output/GCM_Midi.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

class SongOnsets : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOutputDevices();
        InitOutputChannels();
        ResetModelGlobals();
        ResetGlobalChannels();
        ResetGCMMidi();
        ResetRenderModule();
        CreatePatchLists();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        font_ = AudioLib::MIDI_FontInit(dir_.Write("sine.sf2", SineFontBytes()), 0);
        ASSERT_NE(font_, 0u);
        MelodicPatchList[0] = PatchEntry{"sine", 0, 0, font_};
    }
    void TearDown() override {
        ResetRenderModule();
        ResetGlobalChannels();
        ResetOutputDevices();
        ResetGCMMidi();
    }

    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    TempDir dir_;
    AudioLib::Handle font_ = 0;
};

TEST_F(SongOnsets, EveryNoteOfATwoChannelSongStartsWithinAMillisecondOfItsTime) {
    const SongShape shape;
    const OnsetReport r = MeasureSongOnsets(shape);
    ASSERT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_EQ(r.found, r.expected);
    EXPECT_EQ(r.expected, 2 * shape.melodyNotesPerChannel + 2);
    std::ostringstream errors;
    for (double e : r.errorsMs) errors << e << " ";
    EXPECT_LE(r.maxAbsErrorMs, 1.0) << "errors (ms): " << errors.str();
    RecordProperty("max_abs_error_ms", std::to_string(r.maxAbsErrorMs));
}

TEST_F(SongOnsets, TheSameSongPlaysTheSameSamplesTwiceAndBothChannelsSound) {
    const SongShape shape{120, 3, 1.0, 0.5};
    BuildSong(shape, true);
    std::string problem;
    const auto first = PlaySongOffline(shape, problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const auto second = PlaySongOffline(shape, problem);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first == second);
    // The patch change of each channel reached its stream: both sound.
    for (const auto& s : first) {
        double peak = 0.0;
        for (float v : s) peak = std::max(peak, static_cast<double>(std::fabs(v)));
        EXPECT_GT(peak, 0.01);
    }
}

// The synthesizer renders in blocks of 64 frames. A note stamped while nothing
// sounds starts on its own frame; one stamped while another note sounds starts on
// the block boundary nearest to its frame, never more than 32 frames away.
TEST_F(SongOnsets, AStampedNoteStartsOnItsFrameOrTheNearestBlockBoundary) {
    auto stream = [&] {
        const audio::Handle s = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
        const audio::FontEntry entry{font_, -1, 0};
        EXPECT_TRUE(audio::SetSynthFonts(s, &entry, 1));
        return s;
    };
    auto pull = [](audio::Handle s, std::uint32_t frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(s, out.data(), frames), frames);
        return out;
    };
    auto first = [](const std::vector<float>& a, const std::vector<float>* b) -> std::int64_t {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != (b ? (*b)[i] : 0.0f)) return static_cast<std::int64_t>(i / 2);
        return -1;
    };
    for (std::int64_t silentStamp : {0LL, 1001LL, 2047LL, 3333LL}) {
        const audio::Handle s = stream();
        audio::QueueSynthEvent(s, silentStamp, audio::SynthEvent::NoteOn(0, 60, 100));
        const auto out = pull(s, 8192);
        const std::int64_t onset = first(out, nullptr);
        EXPECT_GE(onset, silentStamp);
        EXPECT_LE(onset, silentStamp + 1) << "after silence";  // a sine starts from zero
        audio::FreeStream(s);
    }
    for (std::int64_t offset = 0; offset < 64; offset += 5) {
        const std::int64_t stamp = 6000 + offset;
        const audio::Handle with = stream(), without = stream();
        for (audio::Handle s : {with, without}) {
            audio::QueueSynthEvent(s, 1000, audio::SynthEvent::NoteOn(0, 48, 100));
            // Pulled in pieces of a device's size that do not fall on the grid.
            for (int i = 0; i < 3; ++i) pull(s, 1000);
        }
        audio::QueueSynthEvent(with, stamp, audio::SynthEvent::NoteOn(0, 72, 100));
        std::vector<float> a, b;
        for (int i = 0; i < 8; ++i) {
            const auto pa = pull(with, 441), pb = pull(without, 441);
            a.insert(a.end(), pa.begin(), pa.end());
            b.insert(b.end(), pb.begin(), pb.end());
        }
        const std::int64_t onset = 3000 + first(a, &b);
        EXPECT_LE(std::llabs(onset - stamp), 32) << "stamp " << stamp << " onset " << onset;
        audio::FreeStream(with);
        audio::FreeStream(without);
    }
}

}  // namespace
}  // namespace mvr::test
