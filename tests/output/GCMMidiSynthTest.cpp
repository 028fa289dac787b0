// The senders on the real synthesizer: notes, patches with and without a font,
// and all-notes-off, heard in the samples of the outputs' streams.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoundOutputFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

class SynthSending : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        low_ = AudioLib::MIDI_FontInit(dir_.Write("low.sf2", SineFont("low", 100)), 0);    // 441 Hz at key 69
        high_ = AudioLib::MIDI_FontInit(dir_.Write("high.sf2", SineFont("high", 50)), 0);  // 882 Hz at key 69
        ASSERT_NE(low_, 0u);
        ASSERT_NE(high_, 0u);
    }

    // The next `frames` frames of an output's stream.
    static std::vector<float> Pull(int output, std::uint32_t frames) {
        std::vector<float> s(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(GetSynthStream(output), s.data(), frames), frames);
        return s;
    }
    static double Peak(const std::vector<float>& s) {
        double p = 0.0;
        for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
        return p;
    }
    // Rising zero crossings of the left channel per second.
    static double Frequency(const std::vector<float>& s) {
        int crossings = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t f = 1; f < s.size() / 2; ++f)
            if (s[(f - 1) * 2] < 0.0f && s[f * 2] >= 0.0f) {
                if (crossings == 0) first = f;
                last = f;
                ++crossings;
            }
        return crossings < 2 ? 0.0 : (crossings - 1) * 44100.0 / static_cast<double>(last - first);
    }

    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    TempDir dir_;
    AudioLib::Handle low_ = 0, high_ = 0;
};

TEST_F(SynthSending, NotesSoundOnTheirOutputsStreamAndAPatchFontIsHeard) {
    Midi_SetPatch(2, 0, 0, static_cast<std::int32_t>(low_));
    Midi_NoteOn(2, 69, 127);
    const auto a = Pull(2, 8820);
    EXPECT_GT(Peak(a), 0.01);
    EXPECT_NEAR(Frequency(a), 441.0, 3.0);
    EXPECT_EQ(Peak(Pull(3, 8820)), 0.0);  // other outputs stay silent

    Midi_NoteOff(2, 69, 0);
    Pull(2, 44100);  // the release
    EXPECT_EQ(Peak(Pull(2, 4410)), 0.0);

    // Font 0 keeps the stream's fonts: the same sound again.
    Midi_SetPatch(2, 0, 0, 0);
    Midi_NoteOn(2, 69, 127);
    EXPECT_NEAR(Frequency(Pull(2, 8820)), 441.0, 3.0);
    Midi_NoteOff(2, 69, 0);
    Pull(2, 44100);

    // Another font replaces the list.
    Midi_SetPatch(2, 0, 0, static_cast<std::int32_t>(high_));
    Midi_NoteOn(2, 69, 127);
    EXPECT_NEAR(Frequency(Pull(2, 8820)), 882.0, 6.0);
}

TEST_F(SynthSending, AllNotesOffEndsTheNotesOfEveryStream) {
    for (int out : {0, 4, 31}) {
        Midi_SetPatch(out, 0, 0, static_cast<std::int32_t>(low_));
        Midi_NoteOn(out, 69, 127);
        EXPECT_GT(Peak(Pull(out, 4410)), 0.01) << out;
    }
    Midi_AllNotesOff();
    for (int out : {0, 4, 31}) {
        Pull(out, 44100);
        EXPECT_EQ(Peak(Pull(out, 4410)), 0.0) << out;
    }
    // One output alone.
    Midi_NoteOn(4, 69, 127);
    Midi_NoteOn(31, 69, 127);
    Pull(4, 4410);
    Pull(31, 4410);
    Midi_ChannelNotesOff(4);
    Pull(4, 44100);
    Pull(31, 44100);
    EXPECT_EQ(Peak(Pull(4, 4410)), 0.0);
    EXPECT_GT(Peak(Pull(31, 4410)), 0.01);
}

}  // namespace
}  // namespace mvr::test
