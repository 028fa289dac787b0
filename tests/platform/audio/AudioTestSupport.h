#pragma once
// Helpers of the audio tests: an engine on the "no sound" device, pulling decoding
// channels offline, and measuring rendered samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace mvr::test {

inline constexpr const char* kGmFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Pulls `frames` float frames from a decoding channel (fewer at its end).
std::vector<float> Pull(audio::Handle h, std::size_t frames, int chans = 2);

// Root mean square of samples [from, to) (frames) of one channel (-1: all).
double Rms(const std::vector<float>& s, int chans, std::size_t from, std::size_t to, int channel = -1);
double Peak(const std::vector<float>& s, int chans, std::size_t from, std::size_t to, int channel = -1);
// The first frame whose sample (any channel) is not zero; -1 when none.
std::int64_t FirstSound(const std::vector<float>& s, int chans);
// The frequency of a periodic signal from its rising zero crossings.
double Frequency(const std::vector<float>& s, int chans, int channel, std::size_t from, std::size_t to, double rate);

// A WAV file's bytes (16-bit PCM).
std::string WavBytes(std::uint32_t rate, std::uint16_t chans, const std::vector<std::int16_t>& samples);

// A callback stream that plays a fixed list of 16-bit samples once.
struct SampleFeed {
    std::vector<std::int16_t> samples;
    std::size_t pos = 0;
    int chans = 2;
};
audio::Handle CreateFeedStream(SampleFeed& feed, std::uint32_t rate, std::uint32_t flags = audio::kStreamDecode);

}  // namespace mvr::test
