/*
 * Starts the engine on the "no sound" device, builds sample sources and reduces rendered sound to
 * numbers that tests can compare. WavBytes and CreateFeedStream supply the input; Pull renders a
 * decoding channel into interleaved floats, which the measuring functions then read. Positions are
 * counted in frames, and sample c of frame f sits at f * chans + c, so the same channel count must
 * be passed to Pull and to the measurement.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files/BinaryFile.h"

namespace mvr::test {

void AudioEngineTest::SetUp() {
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0)) << static_cast<int>(audio::LastError());
}

void AudioEngineTest::TearDown() { audio::Free(); }

// The engine answers in frames, so the buffer is cut to frames times channels: 100 stereo frames
// leave 200 floats. A negative answer means failure and gives an empty vector.
std::vector<float> Pull(audio::Handle h, std::size_t frames, int chans) {
    std::vector<float> out(frames * static_cast<std::size_t>(chans));
    const std::int64_t got = audio::GetDataFloat(h, out.data(), static_cast<std::uint32_t>(frames));
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got) * static_cast<std::size_t>(chans));
    return out;
}

double Rms(const std::vector<float>& s, int chans, std::size_t from, std::size_t to, int channel) {
    double sum = 0.0;
    std::size_t n = 0;
    // An end beyond the data is cut back, and a range left empty gives 0.0 instead of a division
    // by zero.
    to = std::min(to, s.size() / static_cast<std::size_t>(chans));
    for (std::size_t f = from; f < to; ++f)
        for (int c = 0; c < chans; ++c) {
            if (channel >= 0 && c != channel) continue;
            const double v = s[f * static_cast<std::size_t>(chans) + static_cast<std::size_t>(c)];
            sum += v * v;
            ++n;
        }
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

double Peak(const std::vector<float>& s, int chans, std::size_t from, std::size_t to, int channel) {
    double peak = 0.0;
    to = std::min(to, s.size() / static_cast<std::size_t>(chans));
    for (std::size_t f = from; f < to; ++f)
        for (int c = 0; c < chans; ++c) {
            if (channel >= 0 && c != channel) continue;
            peak = std::max(peak, static_cast<double>(std::fabs(s[f * static_cast<std::size_t>(chans) + static_cast<std::size_t>(c)])));
        }
    return peak;
}

std::int64_t FirstSound(const std::vector<float>& s, int chans) {
    // The index counts single samples, so dividing by the channels gives the frame: stereo index 7
    // is frame 3.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f) return static_cast<std::int64_t>(i / static_cast<std::size_t>(chans));
    return -1;
}

// Counts whole periods between the first and last rising crossing. Crossings at frames 100, 200
// and 300 make 2 periods in 200 frames, which is 441 Hz at a rate of 44100. Fewer than two
// crossings give 0.0.
double Frequency(const std::vector<float>& s, int chans, int channel, std::size_t from, std::size_t to, double rate) {
    to = std::min(to, s.size() / static_cast<std::size_t>(chans));
    std::int64_t first = -1, last = -1;
    int crossings = 0;
    for (std::size_t f = from + 1; f < to; ++f) {
        const float a = s[(f - 1) * static_cast<std::size_t>(chans) + static_cast<std::size_t>(channel)];
        const float b = s[f * static_cast<std::size_t>(chans) + static_cast<std::size_t>(channel)];
        if (a < 0.0f && b >= 0.0f) {
            if (first < 0) first = static_cast<std::int64_t>(f);
            else ++crossings;
            last = static_cast<std::int64_t>(f);
        }
    }
    if (crossings == 0) return 0.0;
    return rate * crossings / static_cast<double>(last - first);
}

std::string WavBytes(std::uint32_t rate, std::uint16_t chans, const std::vector<std::int16_t>& samples) {
    io::BinaryWriter w;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    w.WriteBytes("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 100 mono samples make 200 data bytes, a size
    // of 236 and a file of 244.
    w.WriteUInt32(36 + dataBytes);
    w.WriteBytes("WAVE");
    w.WriteBytes("fmt ");
    w.WriteUInt32(16);
    w.WriteUInt16(1);
    w.WriteUInt16(chans);
    w.WriteUInt32(rate);
    w.WriteUInt32(rate * chans * 2);
    w.WriteUInt16(static_cast<std::uint16_t>(chans * 2));
    w.WriteUInt16(16);
    w.WriteBytes("data");
    w.WriteUInt32(dataBytes);
    for (std::int16_t v : samples) w.WriteInt16(v);
    return w.Take();
}

namespace {

std::uint32_t FeedProc(audio::Handle, void* buffer, std::uint32_t length, void* user) {
    auto* feed = static_cast<SampleFeed*>(user);
    const std::size_t want = length / 2;
    const std::size_t n = std::min(want, feed->samples.size() - feed->pos);
    std::memcpy(buffer, feed->samples.data() + feed->pos, n * 2);
    feed->pos += n;
    std::uint32_t result = static_cast<std::uint32_t>(n * 2);
    // The end flag travels in the same number as the byte count and comes with the last samples,
    // not in an extra empty call.
    if (feed->pos >= feed->samples.size()) result |= audio::kStreamProcEnd;
    return result;
}

}  // namespace

// The stream keeps the address of the feed, so the feed must outlive all reading from the stream.
audio::Handle CreateFeedStream(SampleFeed& feed, std::uint32_t rate, std::uint32_t flags) {
    return audio::CreateCallbackStream(rate, static_cast<std::uint32_t>(feed.chans), flags, &FeedProc, &feed);
}

}  // namespace mvr::test
