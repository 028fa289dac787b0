// The five effects on channels, checked on rendered samples, and their parameter
// records.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "AudioTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/effects/EffectParams.h"

namespace mvr::test {
namespace {

using audio::FxType;
using audio::Handle;
namespace fx = audio::fx;

// Silence except for the first frame, so whatever an effect adds later stands alone. 16384 of
// 32768 is rendered as 0.5.
std::vector<std::int16_t> Impulse(std::size_t frames, int chans) {
    std::vector<std::int16_t> s(frames * static_cast<std::size_t>(chans), 0);
    for (int c = 0; c < chans; ++c) s[static_cast<std::size_t>(c)] = 16384;  // 0.5
    return s;
}

// A stereo test signal: two sines of different pitch.
std::vector<std::int16_t> Music(std::size_t frames) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The two sides differ in pitch and level, so swapped or mixed channels would show up in a
        // comparison. Both peaks stay well inside the 16-bit range.
        s[2 * i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * 3.14159265 * 440.0 * i / 44100.0)));
        s[2 * i + 1] = static_cast<std::int16_t>(std::lround(7000 * std::sin(2 * 3.14159265 * 660.0 * i / 44100.0)));
    }
    return s;
}

class EffectsTest : public AudioEngineTest {};

// Checks the echo's timing and level at once, from a delay of 100 ms at 44100 Hz, which is 4410
// frames.
TEST_F(EffectsTest, EchoRepeatsAnImpulseAtItsDelay) {
    SampleFeed feed{Impulse(20000, 2)};
    const Handle s = CreateFeedStream(feed, 44100);
    const Handle echo = audio::SetFx(s, FxType::Echo, 0);
    ASSERT_NE(echo, 0u);
    fx::EchoParams p;
    p.wetDryMix = 50;
    p.feedback = 50;
    p.leftDelay = 100;  // 4410 frames
    p.rightDelay = 100;
    const auto rec = fx::WriteEcho(p);
    ASSERT_TRUE(audio::SetFxParameters(echo, rec.data(), rec.size()));
    const auto out = Pull(s, 20000);
    ASSERT_EQ(out.size(), 40000u);
    // dry half of the impulse, then the echoes: half the wet, each repeat half the last.
    const std::size_t hits[] = {0, 4410, 8820, 13230};
    // The impulse of 0.5 is split by the 50 % mix into 0.25 dry and 0.25 for the first echo. The
    // 50 % feedback then halves each repeat to 0.125 and 0.0625.
    const float expected[] = {0.25f, 0.25f, 0.125f, 0.0625f};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(hits[k]);
        EXPECT_NEAR(out[2 * hits[k]], expected[k], 1e-6);
        EXPECT_NEAR(out[2 * hits[k] + 1], expected[k], 1e-6);
    }
    double elsewhere = 0.0;
    // The echo at 17640 is real but not among the levels checked, so it is left out here. The next
    // would fall at 22050, past the end. Every other left sample must be exactly zero.
    for (std::size_t f = 0; f < 20000; ++f)
        if (f != 0 && f != 4410 && f != 8820 && f != 13230 && f != 17640) elsewhere = std::max(elsewhere, static_cast<double>(std::fabs(out[2 * f])));
    EXPECT_EQ(elsewhere, 0.0);
}

TEST_F(EffectsTest, EchoWithPanDelaySwapsSidesAndFollowsNewParameters) {
    std::vector<std::int16_t> left(30000 * 2, 0);
    left[0] = 16384;  // an impulse on the left only
    SampleFeed feed{left};
    const Handle s = CreateFeedStream(feed, 44100);
    const Handle echo = audio::SetFx(s, FxType::Echo, 0);
    fx::EchoParams p;
    // A fully wet mix removes the dry impulse, and full feedback keeps every echo at 0.5, so the
    // level stays the same as the echo changes sides.
    p.wetDryMix = 100;
    p.feedback = 100;
    p.leftDelay = 50;   // 2205
    p.rightDelay = 50;
    p.panDelay = 1;
    auto rec = fx::WriteEcho(p);
    ASSERT_TRUE(audio::SetFxParameters(echo, rec.data(), rec.size()));
    // Stopping at frame 6000 puts the change of parameters after the echo at 4410 and before the
    // one due at 6615. The expectations below depend on that gap.
    const auto first = Pull(s, 6000);
    EXPECT_NEAR(first[2 * 2205], 0.5f, 1e-6);       // first echo on the left
    EXPECT_NEAR(first[2 * 4410 + 1], 0.5f, 1e-6);   // the next on the right
    EXPECT_NEAR(first[2 * 4410], 0.0f, 1e-6);
    // Re-parameterised while it plays: the delay line keeps its history, the
    // repeats now come every 100 ms.
    p.leftDelay = 100;
    p.rightDelay = 100;
    p.panDelay = 0;
    rec = fx::WriteEcho(p);
    ASSERT_TRUE(audio::SetFxParameters(echo, rec.data(), rec.size()));
    std::array<std::uint8_t, fx::kEchoRecordSize> back{};
    ASSERT_TRUE(audio::GetFxParameters(echo, back.data(), back.size()));
    // The bytes come back unchanged because every value lies within the echo's ranges; others
    // would be limited.
    EXPECT_EQ(back, rec);
    // The right line's echo of frame 2205 comes back 100 ms later on the right
    // (it would have crossed to the left at 6615); the left line's echo of frame
    // 4410 follows on the left at 8820.
    const auto second = Pull(s, 4000);  // frames 6000..9999
    // Indexes now count from frame 6000, where the first pull ended: 615 is frame 6615 and 2820 is
    // frame 8820.
    EXPECT_NEAR(second[2 * 615 + 1], 0.5f, 1e-6);
    EXPECT_NEAR(second[2 * 615], 0.0f, 1e-6);
    EXPECT_NEAR(second[2 * 2820], 0.5f, 1e-6);
    EXPECT_NEAR(second[2 * 2820 + 1], 0.0f, 1e-6);
}

// The record is a vector because the effects' records differ in length, 28 bytes for chorus and
// flanger and 20 for echo.
struct DryCase {
    FxType type;
    std::vector<std::uint8_t> record;
};

// Covers the three effects whose parameters include a wet/dry mix. All other fields keep their
// defaults, so a leak of the wet signal would be audible.
std::vector<DryCase> WetDryZeroCases() {
    fx::ModDelayParams chorus = fx::DefaultChorus();
    chorus.wetDryMix = 0;
    fx::ModDelayParams flanger = fx::DefaultFlanger();
    flanger.wetDryMix = 0;
    fx::EchoParams echo;
    echo.wetDryMix = 0;
    // Chorus and flanger share one parameter type and one writer; the effect type in the returned
    // case tells them apart.
    auto c = fx::WriteModDelay(chorus), f = fx::WriteModDelay(flanger);
    auto e = fx::WriteEcho(echo);
    return {{FxType::Chorus, {c.begin(), c.end()}}, {FxType::Flanger, {f.begin(), f.end()}}, {FxType::Echo, {e.begin(), e.end()}}};
}

TEST_F(EffectsTest, WetDryZeroPassesTheDrySignal) {
    for (const auto& c : WetDryZeroCases()) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Each stream needs a feed of its own, because reading moves the feed's position; a shared
        // feed would give each stream only part of the samples.
        SampleFeed wet{Music(8192)}, dry{Music(8192)};
        const Handle s = CreateFeedStream(wet, 44100);
        const Handle ref = CreateFeedStream(dry, 44100);
        const Handle h = audio::SetFx(s, c.type, 0);
        ASSERT_TRUE(audio::SetFxParameters(h, c.record.data(), c.record.size()));
        // The comparison is exact: at mix 0 not even rounding may alter a sample.
        EXPECT_EQ(Pull(s, 8192), Pull(ref, 8192));
    }
}

TEST_F(EffectsTest, RemovingAnEffectRestoresTheDrySignal) {
    for (FxType type : {FxType::Chorus, FxType::Flanger, FxType::Echo, FxType::Distortion, FxType::Reverb}) {
        SCOPED_TRACE(static_cast<int>(type));
        // 16384 frames are enough for two pulls of 8192, the first with the effect and the second
        // after its removal. Both streams are read in step so that they stay at the same frame.
        SampleFeed wet{Music(16384)}, dry{Music(16384)};
        const Handle s = CreateFeedStream(wet, 44100);
        const Handle ref = CreateFeedStream(dry, 44100);
        const Handle h = audio::SetFx(s, type, 0);
        ASSERT_NE(h, 0u);
        const auto withFx = Pull(s, 8192);
        const auto reference = Pull(ref, 8192);
        double change = 0.0;
        for (std::size_t i = 0; i < withFx.size(); ++i) change = std::max(change, static_cast<double>(std::fabs(withFx[i] - reference[i])));
        EXPECT_GT(change, 0.01);  // the effect is heard
        ASSERT_TRUE(audio::RemoveFx(s, h));
        // An exact match also shows that no tail of the removed effect is left in the output.
        EXPECT_EQ(Pull(s, 8192), Pull(ref, 8192));
        // The handle is checked before the data, so the null pointer and size 0 give BadHandle and
        // not a complaint about the parameters.
        EXPECT_FALSE(audio::SetFxParameters(h, nullptr, 0));
        EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
    }
}

TEST_F(EffectsTest, ReverbTailFollowsTheReverbTime) {
    // Gives the level that remains between 1.0 and 1.5 s after the impulse for one reverb time.
    // The feed lasts 2 s, so the stream does not end before the window does.
    auto tail = [](float timeMs) {
        SampleFeed feed{Impulse(88200, 2)};
        const Handle s = CreateFeedStream(feed, 44100);
        const Handle h = audio::SetFx(s, FxType::Reverb, 0);
        fx::ReverbParams p;
        p.reverbTime = timeMs;
        p.highFreqRTRatio = 0.5f;
        const auto rec = fx::WriteReverb(p);
        EXPECT_TRUE(audio::SetFxParameters(h, rec.data(), rec.size()));
        return Rms(Pull(s, 88200), 2, 44100, 66150);  // 1.0 .. 1.5 s after the impulse
    };
    // After 1 s the short reverb has passed ten of its reverb times and is practically silent,
    // while the long one is at 0.4 of its own. The two limits lie a factor of 100 apart, so the
    // exact shape of the decay does not matter.
    const double shortTail = tail(100.0f);
    const double longTail = tail(2500.0f);
    EXPECT_LT(shortTail, 1e-7);
    EXPECT_GT(longTail, 1e-5);
}

TEST_F(EffectsTest, DistortionGainAndEdgeShapeTheSignal) {
    // Each call renders the same music through a new stream, so only gain and edge differ between
    // results.
    auto render = [](float gain, float edge) {
        SampleFeed feed{Music(8192)};
        const Handle s = CreateFeedStream(feed, 44100);
        const Handle h = audio::SetFx(s, FxType::Distortion, 0);
        fx::DistortionParams p;
        p.gain = gain;
        p.edge = edge;
        const auto rec = fx::WriteDistortion(p);
        EXPECT_TRUE(audio::SetFxParameters(h, rec.data(), rec.size()));
        return Pull(s, 8192);
    };
    const double loud = Rms(render(0, 50), 2, 1024, 8192);
    const double quiet = Rms(render(-40, 50), 2, 1024, 8192);
    // A gain of -40 dB is a factor of 10^(-40/20) = 0.01; the tolerance allows a tenth of that
    // either way. Measuring from frame 1024 skips the start of the signal.
    EXPECT_NEAR(quiet / loud, 0.01, 0.001);  // -40 dB
    // More edge drives the clipper harder: the output grows towards full scale.
    EXPECT_GT(Peak(render(0, 100), 2, 1024, 8192), 1.5 * Peak(render(0, 0), 2, 1024, 8192));
}

TEST_F(EffectsTest, EffectsRunInPriorityOrder) {
    // Distortion before echo clips the impulse and its echo alike; echo before
    // distortion clips the sum. The higher priority runs first.
    auto run = [](int distortionPriority, int echoPriority) {
        SampleFeed feed{Impulse(6000, 2)};
        const Handle s = CreateFeedStream(feed, 44100);
        // Distortion is attached first in every run, so a difference between the runs can come
        // only from the priorities and not from the order of attaching.
        const Handle d = audio::SetFx(s, FxType::Distortion, distortionPriority);
        const Handle e = audio::SetFx(s, FxType::Echo, echoPriority);
        fx::EchoParams ep;
        ep.leftDelay = ep.rightDelay = 1;  // 44 frames
        ep.wetDryMix = 50;
        // Without feedback there is a single echo, 44 frames after the impulse.
        ep.feedback = 0;
        const auto er = fx::WriteEcho(ep);
        EXPECT_TRUE(audio::SetFxParameters(e, er.data(), er.size()));
        fx::DistortionParams dp;
        dp.gain = 0;
        dp.preLowpassCutoff = 8000;
        const auto dr = fx::WriteDistortion(dp);
        EXPECT_TRUE(audio::SetFxParameters(d, dr.data(), dr.size()));
        return Pull(s, 6000);
    };
    EXPECT_NE(run(2, 1), run(1, 2));
    // Only the order of the priorities counts, not their values: 2 over 1 must sound the same as 5
    // over 0.
    EXPECT_EQ(run(2, 1), run(5, 0));
}

// ---- Parameter records ----

// Writes a record and reads it back (limited to the effect's ranges).
template <class P, std::size_t N>
P ReadBack(const P& in, std::array<std::uint8_t, N> (*write)(const P&), bool (*read)(const void*, std::size_t, P&)) {
    const auto bytes = write(in);
    P out;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_TRUE(read(bytes.data(), bytes.size(), out));
    return out;
}

TEST(EffectParams, RecordsKeepTheirLayoutByteForByte) {
    fx::ReverbParams r;
    const auto bytes = fx::WriteReverb(r);
    // 0.0, 0.0, 1000.0, 0.001 as little-endian floats
    const std::uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x7A, 0x44, 0x6F, 0x12, 0x83, 0x3A};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0);

    fx::ModDelayParams c;
    c.waveform = 0;
    c.phase = 4;
    c.delay = 12.5f;
    const auto cb = fx::WriteModDelay(c);
    const fx::ModDelayParams back = ReadBack(c, fx::WriteModDelay, fx::ReadChorus);
    EXPECT_EQ(back.waveform, 0);
    EXPECT_EQ(back.phase, 4);
    EXPECT_FLOAT_EQ(back.delay, 12.5f);
    EXPECT_EQ(cb[16], 0);  // the waveform is an integer field
    // The phase is the seventh 4-byte field and so starts at byte 24. Stored as a float, 4 would
    // have 0 in that byte.
    EXPECT_EQ(cb[24], 4);  // and so is the phase
}

// Values beyond a limit move to that limit when a record is read. The writers store them as given,
// so the out-of-range numbers really reach the readers.
TEST(EffectParams, ReadingLimitsValuesToTheirRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fx::EchoParams e;
    e.wetDryMix = 150;
    e.feedback = -5;
    e.leftDelay = 0;
    e.rightDelay = 9999;
    e.panDelay = 7;
    const fx::EchoParams eo = ReadBack(e, fx::WriteEcho, fx::ReadEcho);
    EXPECT_EQ(eo.wetDryMix, 100.0f);
    EXPECT_EQ(eo.feedback, 0.0f);
    EXPECT_EQ(eo.leftDelay, 1.0f);
    EXPECT_EQ(eo.rightDelay, 2000.0f);
    EXPECT_EQ(eo.panDelay, 1);

    fx::ModDelayParams f = fx::DefaultFlanger();
    f.delay = 10;  // a chorus delay, too long for the flanger
    // NaN has no nearest limit, so the reader puts the effect's default in its place.
    f.frequency = nan;
    f.phase = -3;
    const fx::ModDelayParams fo = ReadBack(f, fx::WriteModDelay, fx::ReadFlanger);
    // The same bytes are read under two sets of limits: a delay of 10 is kept for the chorus and
    // cut to 4 for the flanger. The caller must therefore pick the reader that fits the effect.
    const fx::ModDelayParams co = ReadBack(f, fx::WriteModDelay, fx::ReadChorus);
    EXPECT_EQ(fo.delay, 4.0f);
    EXPECT_EQ(co.delay, 10.0f);
    EXPECT_EQ(fo.frequency, fx::DefaultFlanger().frequency);
    EXPECT_EQ(fo.phase, 0);

    fx::ReverbParams r;
    r.reverbTime = 0;
    r.highFreqRTRatio = 1;
    r.inGain = 6;
    const fx::ReverbParams ro = ReadBack(r, fx::WriteReverb, fx::ReadReverb);
    EXPECT_FLOAT_EQ(ro.reverbTime, 0.001f);
    // The ratio must stay below 1, so 1 itself becomes 0.999.
    EXPECT_FLOAT_EQ(ro.highFreqRTRatio, 0.999f);
    EXPECT_EQ(ro.inGain, 0.0f);

    fx::DistortionParams d;
    d.postEQBandwidth = 50;
    d.gain = -100;
    const fx::DistortionParams dout = ReadBack(d, fx::WriteDistortion, fx::ReadDistortion);
    EXPECT_EQ(dout.postEQBandwidth, 100.0f);
    EXPECT_EQ(dout.gain, -60.0f);
}

TEST_F(EffectsTest, RecordsOfTheWrongSizeAreRefused) {
    SampleFeed feed{Music(100)};
    const Handle s = CreateFeedStream(feed, 44100);
    struct Case {
        FxType type;
        std::size_t size;
    } const cases[] = {{FxType::Reverb, 16}, {FxType::Chorus, 28}, {FxType::Flanger, 28}, {FxType::Echo, 20}, {FxType::Distortion, 20}};
    // The buffer is larger than the biggest size passed, 28 + 4 = 32, so the oversized calls still
    // point at valid memory.
    std::uint8_t buf[64] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const Handle h = audio::SetFx(s, c.type, 0);
        EXPECT_EQ(audio::FxRecordSize(h), c.size);
        // One byte too few and four too many are both refused: the size has to match exactly, with
        // no padding or cutting.
        EXPECT_FALSE(audio::SetFxParameters(h, buf, c.size - 1));
        EXPECT_EQ(audio::LastError(), audio::ErrorCode::IllegalParameter);
        EXPECT_FALSE(audio::SetFxParameters(h, buf, c.size + 4));
        EXPECT_TRUE(audio::GetFxParameters(h, buf, c.size));
    }
    // The casts make type numbers that belong to no effect. SetFx must answer 0 for them and
    // attach nothing.
    EXPECT_EQ(audio::SetFx(s, static_cast<FxType>(1), 0), 0u);
    EXPECT_EQ(audio::SetFx(s, static_cast<FxType>(7), 0), 0u);
}

}  // namespace
}  // namespace mvr::test
