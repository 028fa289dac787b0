// Mixers, channel attributes and file streams.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cmath>
#include <future>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace mvr::test {
namespace {

using audio::Handle;

constexpr std::int16_t kLevel = 16384;  // 0.5

// The count is in frames, so a stereo request gives twice as many samples, interleaved.
std::vector<std::int16_t> Constant(std::size_t frames, int chans, std::int16_t value = kLevel) {
    return std::vector<std::int16_t>(frames * static_cast<std::size_t>(chans), value);
}

// The peak of 12000 is about 0.37 of full scale, which the resampling test expects to find again
// in its output.
std::vector<std::int16_t> MonoSine(double hz, double rate, std::size_t frames) {
    std::vector<std::int16_t> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * 3.14159265358979 * hz * i / rate)));
    return s;
}

// Writes interleaved float frames to a file in a format libsndfile writes.
bool WriteSoundFile(const std::string& path, int rate, int chans, int format, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = chans;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / chans;
    // The call counts frames, not samples: 64000 stereo samples are 32000 frames. A short count
    // means that the write failed.
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    // The close stands first in the condition so that it runs even after a failed write. The other
    // way round, && would skip it and leave the file open.
    return sf_close(f) == 0 && ok;
}

class MixerTest : public AudioEngineTest {
protected:
    TempDir dir_;
};

TEST_F(MixerTest, PanAndVolumeShapeASourceWithKeepValues) {
    // Volume scales both sides in proportion, and pan turns down only the side it moves away from.
    // At pan -50 the left side keeps its 0.5, while the right one gets 0.5 x 50 / 100 = 0.25.
    struct Case {
        const char* name;
        int volume, pan;
        float left, right;
    } const cases[] = {
        {"full left silences the right side", 100, -100, 0.5f, 0.0f},
        {"full right silences the left side", 100, 100, 0.0f, 0.5f},
        {"centre", 100, 0, 0.5f, 0.5f},
        {"half to the left", 100, -50, 0.5f, 0.25f},
        {"half volume", 50, 0, 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFeed feed{Constant(8192, 2)};
        const Handle src = CreateFeedStream(feed, 44100);
        const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        ASSERT_TRUE(audio::SetAttributes(src, audio::kKeepFrequency, c.volume, c.pan));
        ASSERT_TRUE(audio::MixerAddSource(mixer, src));
        const auto out = Pull(mixer, 4096);
        // Frame 4000 lies near the end of the pull, where a gain that glides to its value has
        // settled.
        EXPECT_FLOAT_EQ(out[2 * 4000], c.left);
        EXPECT_FLOAT_EQ(out[2 * 4000 + 1], c.right);
        int f, v, p;
        // With a keep value in all three places the call must succeed and change nothing, as the
        // values read back show.
        ASSERT_TRUE(audio::SetAttributes(src, audio::kKeepFrequency, audio::kKeepVolume, audio::kKeepPan));
        ASSERT_TRUE(audio::GetAttributes(src, f, v, p));
        EXPECT_EQ(f, 44100);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        audio::FreeStream(mixer);
        // The stream reads from a feed that lives only for this round of the loop, so it has to be
        // freed before the round ends.
        audio::FreeStream(src);
    }
}

// A lone source at full volume and centred comes out of its mixer sample for
// sample; a change of its volume still glides in both directions, and the
// mixer gives silence after the source's end.
TEST_F(MixerTest, ALoneSourceAtUnityComesOutUnchangedAndVolumeChangesStillGlide) {
    // Three full pulls and 100 frames more: the last pull asks for 200, so the source ends in the
    // middle of it.
    constexpr std::size_t kFrames = 3 * 4096 + 100;
    SampleFeed feed;
    for (std::size_t i = 0; i < kFrames; ++i) {
        feed.samples.push_back(static_cast<std::int16_t>(1000 + i % 5000));
        // The sum is done in size_t, where it wraps, and the cast to 16 bits brings it back to the
        // negative value: i = 5 gives -1005. Neither side is ever zero, so a wrong gain shows on
        // every frame.
        feed.samples.push_back(static_cast<std::int16_t>(-1000 - i % 3000));
    }
    // Frames are counted from the start of the feed, not of the pull. Frame 0 of the second pull
    // is therefore at(4096), and its last one at(8191).
    const auto at = [&](std::size_t frame, int side) {
        return static_cast<float>(feed.samples[2 * frame + static_cast<std::size_t>(side)]) / 32768.0f;
    };
    const Handle src = CreateFeedStream(feed, 44100);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, src));
    auto out = Pull(mixer, 4096);
    for (std::size_t f = 0; f < 4096; ++f) {
        // Compared bit for bit: a gain of one must not cost any rounding.
        ASSERT_EQ(out[2 * f], at(f, 0)) << f;
        ASSERT_EQ(out[2 * f + 1], at(f, 1)) << f;
    }
    // Down to half: the first frame is still near full, the last at half.
    ASSERT_TRUE(audio::SetAttributes(src, audio::kKeepFrequency, 50, audio::kKeepPan));
    out = Pull(mixer, 4096);
    // The two checks together pin down the glide. A jump to the new volume would fail the first
    // one, and a glide that is longer than the pull would fail the second.
    EXPECT_GT(out[0], 0.9f * at(4096, 0));
    EXPECT_FLOAT_EQ(out[2 * 4095], 0.5f * at(2 * 4096 - 1, 0));
    // Back to full: it glides up again, then comes out unchanged.
    ASSERT_TRUE(audio::SetAttributes(src, audio::kKeepFrequency, 100, audio::kKeepPan));
    out = Pull(mixer, 4096);
    // The way up starts from half, so the first frame is still below 0.6 of its full value. A jump
    // to full volume would fail here.
    EXPECT_LT(out[0], 0.6f * at(2 * 4096, 0));
    EXPECT_FLOAT_EQ(out[2 * 4095], at(3 * 4096 - 1, 0));
    out = Pull(mixer, 200);
    // The source has 100 frames left, yet the mixer delivers all 200. The first half must be the
    // rest of the source, the second half exact zeros.
    ASSERT_EQ(out.size(), 400u) << "a mixer never ends";
    for (std::size_t f = 0; f < 100; ++f) EXPECT_EQ(out[2 * f + 1], at(3 * 4096 + f, 1)) << f;
    for (std::size_t f = 100; f < 200; ++f) EXPECT_EQ(out[2 * f], 0.0f) << "after its end: " << f;
    audio::FreeStream(mixer);
    audio::FreeStream(src);
}

TEST_F(MixerTest, FullLeftPanOfASynthStreamSilencesTheRightSide) {
    const Handle font = audio::LoadFont(dir_.Write("s.sf2", SineFont("s", 100)), 0);
    const Handle synth = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
    const audio::FontEntry entry{font, -1, 0};
    ASSERT_TRUE(audio::SetSynthFonts(synth, &entry, 1));
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, synth));
    ASSERT_TRUE(audio::SetAttributes(synth, audio::kKeepFrequency, audio::kKeepVolume, -100));
    ASSERT_TRUE(audio::SendSynthEvent(synth, audio::SynthEvent::NoteOn(0, 69, 127)));
    const auto out = Pull(mixer, 8192);
    // The first 1024 frames are left out, so that the start of the note does not pull the level
    // down.
    EXPECT_GT(Rms(out, 2, 1024, 8192, 0), 0.01);
    // The right side is checked from frame 0 and for exact silence: a pan set before the first
    // pull must apply at once and not glide over from the centre.
    EXPECT_EQ(Peak(out, 2, 0, 8192, 1), 0.0);
}

TEST_F(MixerTest, AttributeOutOfRangeIsRefused) {
    SampleFeed feed{Constant(16, 2)};
    const Handle src = CreateFeedStream(feed, 44100);
    // Each call puts one value out of range and keeps the other two, so a refusal can only come
    // from that value.
    EXPECT_FALSE(audio::SetAttributes(src, 50, audio::kKeepVolume, audio::kKeepPan));
    EXPECT_FALSE(audio::SetAttributes(src, audio::kKeepFrequency, 101, audio::kKeepPan));
    EXPECT_FALSE(audio::SetAttributes(src, audio::kKeepFrequency, audio::kKeepVolume, 101));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::IllegalParameter);
    // Handle 0 names no channel, and that is the error reported, although the frequency 0 is
    // passed along with it.
    EXPECT_FALSE(audio::SetAttributes(0, 0, 0, 0));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
}

TEST_F(MixerTest, MonoSourcesAreSpreadOnBothSides) {
    SampleFeed feed{Constant(4096, 1)};
    feed.chans = 1;
    const Handle src = CreateFeedStream(feed, 44100);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, src));
    const auto out = Pull(mixer, 4096);
    // Both sides get the full 0.5: a mono source is copied to left and right, not divided between
    // them.
    EXPECT_FLOAT_EQ(out[2 * 100], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 100 + 1], 0.5f);
}

TEST_F(MixerTest, SourcesOfOtherRatesAreResampled) {
    // A frequency attribute of 0 in this table means that the attribute is not set and the source
    // plays at its own rate. Played at 44100 instead of 22050, a 441 Hz tone becomes 441 x 44100 /
    // 22050 = 882 Hz.
    struct Case {
        const char* name;
        std::uint32_t rate;
        int frequencyAttribute;
        double expected;
    } const cases[] = {
        {"22050 Hz source", 22050, 0, 441.0},
        {"48000 Hz source", 48000, 0, 441.0},
        {"played at twice its rate", 22050, 44100, 882.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One second of the source at its own rate. At double speed it still lasts 22050 output
        // frames, more than the 16384 that are pulled.
        SampleFeed feed{MonoSine(441.0, c.rate, c.rate)};
        feed.chans = 1;
        const Handle src = CreateFeedStream(feed, c.rate);
        if (c.frequencyAttribute != 0) {
            ASSERT_TRUE(audio::SetAttributes(src, c.frequencyAttribute, audio::kKeepVolume, audio::kKeepPan));
        }
        const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        ASSERT_TRUE(audio::MixerAddSource(mixer, src));
        const auto out = Pull(mixer, 16384);
        // The first 100 frames are skipped, where the resampler is only starting up. The peak is
        // then taken on the right side, to see that resampling keeps the level and fills both
        // sides.
        EXPECT_NEAR(Frequency(out, 2, 0, 100, 16384, 44100.0), c.expected, 2.0);
        EXPECT_NEAR(Peak(out, 2, 100, 16384, 1), 12000.0 / 32768.0, 0.01);
    }
}

// An offline pull renders a mixer's sources side by side on every core; the
// result is the one the pulling thread alone gives, sample for sample, with
// sources of other rates, pans and volumes, sources that end, and a mixer inside.
TEST_F(MixerTest, SourcesRenderedSideBySideMixAsOneByOne) {
    auto render = [](int threads) {
        audio::SetOfflineRenderThreads(threads);
        std::vector<SampleFeed> feeds;
        feeds.reserve(10);
        for (int i = 0; i < 8; ++i) {
            // The lengths differ so that some sources end during the pull and others outlast it.
            // The first, 30000 frames at 44100, ends halfway through; the second, 34000 frames at
            // 22050, would last for 68000 output frames.
            SampleFeed f{MonoSine(200.0 + 50 * i, i % 2 ? 22050 : 44100, 30000 + 4000 * i)};
            f.chans = 1;
            feeds.push_back(std::move(f));
        }
        feeds.push_back(SampleFeed{Constant(20000, 2, 3000)});
        feeds.push_back(SampleFeed{Constant(50000, 2, -2000)});
        const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        const Handle inner = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            // The rate must repeat the choice made when the feeds were filled: odd ones among the
            // first eight at 22050, everything else at 44100.
            const Handle src = CreateFeedStream(feeds[i], i < 8 && i % 2 ? 22050 : 44100);
            // For the ten sources this runs from volume 30 to 93 and from pan -80 to 100, so every
            // value stays in range and no two sources share a gain.
            EXPECT_TRUE(audio::SetAttributes(src, audio::kKeepFrequency, 30 + 7 * static_cast<int>(i),
                                             -80 + 20 * static_cast<int>(i)));
            // Six sources go straight into the outer mixer and the last four into the inner one,
            // so the nested mixer has several sources to render as well.
            EXPECT_TRUE(audio::MixerAddSource(i < 6 ? mixer : inner, src));
        }
        EXPECT_TRUE(audio::MixerAddSource(mixer, inner));
        auto out = Pull(mixer, 60000);
        audio::FreeStream(mixer);
        audio::FreeStream(inner);
        return out;
    };
    const std::vector<float> alone = render(1);
    const std::vector<float> shared = render(4);
    // Zero hands the choice back to the engine, for the tests that follow. It then reads back as
    // the number of cores, or as 1 where the library cannot tell and returns 0.
    audio::SetOfflineRenderThreads(0);
    EXPECT_EQ(audio::OfflineRenderThreads(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    ASSERT_EQ(alone.size(), shared.size());
    // Two silent results would be equal too, so this makes sure that there is something to
    // compare.
    EXPECT_GT(Peak(alone, 2, 0, 60000), 0.1);
    // Compared as a whole, so that a difference does not print 120000 samples.
    EXPECT_TRUE(alone == shared);
}

// Mixers six deep, each mixing a source of its own (every other one resampled)
// with the mixer below it: each level renders on a part of the thread's mixing
// room of its own, so the whole sum comes out.
TEST_F(MixerTest, MixersNestedSixDeepEachWithASourceOfItsOwnSumWhole) {
    std::vector<SampleFeed> feeds;
    // The streams read from the feeds while the vector is still being filled. Without the reserve,
    // a push_back could move the earlier feeds and leave their streams with dead addresses.
    feeds.reserve(6);
    std::vector<Handle> mixers;
    Handle below = 0;
    for (int level = 0; level < 6; ++level) {
        const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        // Every level has a constant of its own, from 1000 to 6000, so the sum tells when a level
        // is missing. Together they give 21000 / 32768, about 0.64, which stays below full scale.
        feeds.push_back(SampleFeed{Constant(1 << 16, 2, static_cast<std::int16_t>(1000 * (level + 1)))});
        ASSERT_TRUE(audio::MixerAddSource(mixer, CreateFeedStream(feeds.back(), level % 2 ? 22050 : 44100)));
        if (below != 0) ASSERT_TRUE(audio::MixerAddSource(mixer, below));
        mixers.push_back(mixer);
        below = mixer;
    }
    const std::vector<float> out = Pull(below, 4096);
    const float sum = 1000.0f * (1 + 2 + 3 + 4 + 5 + 6) / 32768.0f;
    for (const std::size_t frame : {std::size_t{100}, std::size_t{3000}, std::size_t{4095}}) {
        // Resampling a constant gives the same constant but for rounding, so a small tolerance is
        // enough even though three of the six sources are resampled.
        EXPECT_NEAR(out[2 * frame], sum, 1e-4) << frame;
        EXPECT_NEAR(out[2 * frame + 1], sum, 1e-4) << frame;
    }
    for (const Handle mixer : mixers) audio::FreeStream(mixer);
}

TEST_F(MixerTest, NestedMixersMovedSourcesAndLoops) {
    // 65536 frames are far more than all the pulls below take, so silence in this test always
    // comes from the wiring and never from a source that has ended.
    SampleFeed feed{Constant(1 << 16, 2)};
    const Handle src = CreateFeedStream(feed, 44100);
    const Handle inner = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    const Handle other = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    const Handle outer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(inner, src));
    ASSERT_TRUE(audio::MixerAddSource(outer, inner));
    EXPECT_EQ(audio::MixerOf(src), inner);
    // Index 2000 is the left sample of frame 1000, near the end of the pull.
    EXPECT_FLOAT_EQ(Pull(outer, 1024)[2000], 0.5f);

    // A mixer cannot hold itself, directly or further down.
    EXPECT_FALSE(audio::MixerAddSource(inner, outer));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::AlreadyInUse);
    EXPECT_FALSE(audio::MixerAddSource(inner, inner));

    // Adding the source to another mixer moves it there.
    ASSERT_TRUE(audio::MixerAddSource(other, src));
    EXPECT_EQ(audio::MixerOf(src), other);
    // The outer mixer still holds the inner one, which is now empty, and must give silence instead
    // of an error.
    EXPECT_EQ(Peak(Pull(outer, 1024), 2, 0, 1024), 0.0);
    EXPECT_FLOAT_EQ(Pull(other, 1024)[100], 0.5f);

    // A mixed channel is not pulled directly; taken out, it can be.
    EXPECT_EQ(audio::GetData(src, nullptr, 0), -1);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    ASSERT_TRUE(audio::MixerRemoveSource(src));
    EXPECT_EQ(audio::MixerOf(src), 0u);
    EXPECT_EQ(Peak(Pull(other, 1024), 2, 0, 1024), 0.0);
    EXPECT_FLOAT_EQ(Pull(src, 16)[0], 0.5f);

    // Freeing a mixer lets its sources go, it does not free them.
    ASSERT_TRUE(audio::MixerAddSource(inner, src));
    // The source stays usable, but it belongs to no mixer any more and can be pulled directly
    // again, as after an explicit removal.
    ASSERT_TRUE(audio::FreeStream(inner));
    EXPECT_EQ(audio::MixerOf(src), 0u);
    EXPECT_FLOAT_EQ(Pull(src, 16)[0], 0.5f);
}

TEST_F(MixerTest, PausedOrStoppedSourcesAreSkippedUntilPlayedAgain) {
    SampleFeed feed{Constant(1 << 15, 2)};
    const Handle src = CreateFeedStream(feed, 44100);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, src));
    ASSERT_TRUE(audio::Pause(src));
    EXPECT_EQ(audio::State(src), audio::ChannelState::Paused);
    // The mixer itself goes on: it gives its 1024 frames, only without a contribution from the
    // paused source.
    EXPECT_EQ(Peak(Pull(mixer, 1024), 2, 0, 1024), 0.0);
    ASSERT_TRUE(audio::Play(src, false));
    EXPECT_FLOAT_EQ(Pull(mixer, 1024)[1000], 0.5f);
    ASSERT_TRUE(audio::Stop(src));
    EXPECT_EQ(Peak(Pull(mixer, 1024), 2, 0, 1024), 0.0);
    // Of the three pulls only the middle one reached the source, 1024 frames of 4 bytes. Pausing
    // and stopping neither use up samples nor move the position back.
    EXPECT_EQ(audio::GetPosition(src), 1024 * 4);
}

// ---- File streams ----

// A stream routine that stops until it is let go, while the thread that pulls
// the stream holds it.
struct HeldFeed {
    // Set by the routine as soon as the pulling thread is in it, and so the sign that the stream
    // is held.
    std::atomic<bool> inside{false};
    // Set by the test and left set, so that later calls of the routine return at once.
    std::atomic<bool> release{false};
};

// Polls for the release, then gives a full block of silence. Returning the whole length keeps the
// stream from ending.
std::uint32_t HoldingProc(Handle, void* buffer, std::uint32_t length, void* user) {
    auto* feed = static_cast<HeldFeed*>(user);
    feed->inside.store(true);
    while (!feed->release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::memset(buffer, 0, length);
    return length;
}

// The device goes on rendering while another thread renders one of its sources
// (here an offline pull that a slow routine holds up): that source sits those
// blocks out, and the skips are counted.
TEST_F(MixerTest, DeviceNeverWaitsForAThreadThatRendersASource) {
    HeldFeed feed;
    const Handle source = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, &HoldingProc, &feed);
    // No decode flag, so the device pulls this mixer on its own thread and the test does not have
    // to.
    const Handle mixer = audio::CreateMixer(44100, 2, 0);
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(audio::Play(mixer, false));
    // The pull runs on another thread because it does not come back before the release.
    auto pull = std::async(std::launch::async, [&] { return Pull(source, 512); });
    while (!feed.inside.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(audio::MixerAddSource(mixer, source));  // the device now asks for it too
    const std::int64_t before = audio::EngineFramesRendered();
    // A skip is counted in the middle of a block, the block's frames only at its end: wait for both.
    WaitUntil([&] {
        return audio::SkippedBlocks(source) >= 3 && audio::EngineFramesRendered() - before >= 3 * audio::BufferFrames();
    });
    EXPECT_GE(audio::SkippedBlocks(source), 3);
    EXPECT_GE(audio::EngineFramesRendered() - before, 3 * audio::BufferFrames());
    // The release must come before the wait for the pull: the other way round, both would wait for
    // each other.
    feed.release.store(true);
    EXPECT_EQ(pull.get().size(), 512u * 2);
    EXPECT_TRUE(audio::FreeStream(source));  // before `feed` goes
}

TEST_F(MixerTest, WavFileGivesItsSamplesBackExactly) {
    std::vector<std::int16_t> samples;
    // The values run from -10000 to 9999 in steps of 37 and make neighbouring samples differ, so a
    // shift by one is noticed.
    for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<std::int16_t>((i * 37) % 20000 - 10000));
    const std::string path = dir_.Write("clip.wav", WavBytes(22050, 1, samples));
    const Handle s = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode);
    ASSERT_NE(s, 0u) << static_cast<int>(audio::LastError());
    audio::ChannelInfo info;
    ASSERT_TRUE(audio::GetChannelInfo(s, info));
    EXPECT_EQ(info.rate, 22050u);
    EXPECT_EQ(info.chans, 1u);
    // Lengths and positions are in bytes: 5000 mono samples of 2 bytes. In the same way a tenth of
    // a second is 2205 samples, or 4410 bytes.
    EXPECT_EQ(audio::GetLength(s), 10000);
    EXPECT_DOUBLE_EQ(audio::BytesToSeconds(s, 10000), 5000.0 / 22050.0);
    EXPECT_EQ(audio::SecondsToBytes(s, 0.1), 2205 * 2);

    std::vector<std::int16_t> back(6000);
    // The request is larger than the file, so the read comes back short. The channel counts as
    // stopped from then on, and the next read is the one that reports the end.
    EXPECT_EQ(audio::GetData(s, back.data(), 12000), 10000);
    back.resize(5000);
    EXPECT_EQ(back, samples);
    EXPECT_EQ(audio::State(s), audio::ChannelState::Stopped);
    EXPECT_EQ(audio::GetData(s, back.data(), 100), -1);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::Ended);

    // Back to a position: the samples from there.
    ASSERT_TRUE(audio::SetPosition(s, 2 * 1234));
    EXPECT_EQ(audio::GetPosition(s), 2 * 1234);
    std::vector<std::int16_t> part(10);
    EXPECT_EQ(audio::GetData(s, part.data(), 20), 20);
    EXPECT_EQ(part, std::vector<std::int16_t>(samples.begin() + 1234, samples.begin() + 1244));
    // One sample past the end of the file is refused, not moved back to the end.
    EXPECT_FALSE(audio::SetPosition(s, 2 * 5001));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadPosition);
}

TEST_F(MixerTest, OggVorbisFileDecodes) {
    const std::string path = dir_ / "tone.ogg";
    std::vector<float> tone(32000 * 2);
    for (int i = 0; i < 32000; ++i) tone[2 * i] = tone[2 * i + 1] = 0.4f * static_cast<float>(std::sin(2 * 3.14159265 * 640.0 * i / 32000.0));
    ASSERT_TRUE(WriteSoundFile(path, 32000, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS, tone)) << sf_strerror(nullptr);

    const Handle s = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode);
    ASSERT_NE(s, 0u) << static_cast<int>(audio::LastError());
    // Asks for more than the 32000 frames there are, so the size shows that decoding gives the
    // exact length, with no padding from the codec.
    const auto out = Pull(s, 40000);
    EXPECT_EQ(out.size(), 32000u * 2);
    // The coding is lossy, so the pitch is compared and not the samples. Pulled directly, the
    // stream keeps its own rate of 32000, which the frequency has to be worked out with.
    EXPECT_NEAR(Frequency(out, 2, 1, 1000, 31000, 32000.0), 640.0, 2.0);
}

TEST_F(MixerTest, DamagedFloatSamplesAreKeptFromTheMix) {
    const std::string path = dir_ / "float.wav";
    const std::vector<float> written = {0.5f, std::nanf(""), 1e30f, -INFINITY, -0.25f, 3.0f};
    ASSERT_TRUE(WriteSoundFile(path, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, written));
    const Handle s = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode);
    ASSERT_NE(s, 0u);
    const auto out = Pull(s, 6, 1);
    // What is not a finite number becomes silence, and a huge finite value is limited to 16. The
    // 3.0 stays as it is, since samples beyond full scale are allowed inside the engine.
    const std::vector<float> expected = {0.5f, 0.0f, 16.0f, 0.0f, -0.25f, 3.0f};
    EXPECT_EQ(out, expected);
}

TEST_F(MixerTest, SeekingASourceHeldByAMixer) {
    std::vector<std::int16_t> ramp(44100);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i % 30000);
    const Handle s = audio::CreateFileStream(dir_.Write("ramp.wav", WavBytes(44100, 1, ramp)), 0, 0, audio::kStreamDecode);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, s));
    // Gets the mixer going on the source first, so that a jump which left old samples waiting
    // somewhere would be noticed.
    Pull(mixer, 3000);
    ASSERT_TRUE(audio::SetPosition(s, 2 * 20000));
    const auto out = Pull(mixer, 100);
    // The first frame after the jump must already be sample 20000: no leftovers from before and no
    // gap.
    for (std::size_t i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i], static_cast<float>((20000 + i) % 30000) / 32768.0f) << i;
}

// Leaves the samples alone; what counts is that a routine is on the chain at all.
void KeepSamples(Handle, Handle, void*, std::uint32_t, void*) {}

// 16-bit samples pulled as 16-bit data come out as they are in the file, in reads
// of any size, across jumps and up to the end, as they do with a routine on the
// chain (which takes them through floating point).
TEST_F(MixerTest, SixteenBitDataReadsGiveTheFileSamples) {
    // 132307 samples are more than the 65536 values of 16 bits. As 37 is odd, i * 37 % 65536 takes
    // on each of them, so even -32768 and 32767 are checked for an exact way through.
    std::vector<std::int16_t> ramp(3 * 44100 + 7);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
    const std::string path = dir_.Write("ramp16.wav", WavBytes(44100, 1, ramp));
    for (const bool withRoutine : {false, true}) {
        SCOPED_TRACE(withRoutine ? "through a routine" : "plain");
        const Handle s = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode);
        ASSERT_NE(s, 0u);
        if (withRoutine) ASSERT_NE(audio::SetDsp(s, &KeepSamples, nullptr, 0), 0u);
        std::vector<std::int16_t> got;
        // Room for 80000 bytes, the largest read in this test.
        std::vector<std::int16_t> buffer(40000);
        std::size_t at = 0;
        // A single sample in the second read makes the later ones start at an odd place. The four
        // reads cover 48890 samples, and each must go on where the one before it stopped.
        for (const std::uint32_t bytes : {10000u, 2u, 77778u, 10000u}) {
            const std::int64_t n = audio::GetData(s, buffer.data(), bytes);
            ASSERT_EQ(n, bytes);
            for (std::int64_t i = 0; i < n / 2; ++i) ASSERT_EQ(buffer[static_cast<std::size_t>(i)], ramp[at + i]) << at + i;
            at += static_cast<std::size_t>(n / 2);
        }
        // A jump back, then the rest of the file: the last read comes back short.
        at = 1001;
        // The position is in bytes, the counter in samples: sample 1001 is at byte 2002.
        ASSERT_TRUE(audio::SetPosition(s, 2 * at));
        for (;;) {
            const std::int64_t n = audio::GetData(s, buffer.data(), 80000);
            if (n < 0) {
                EXPECT_EQ(audio::LastError(), audio::ErrorCode::Ended);
                break;
            }
            for (std::int64_t i = 0; i < n / 2; ++i) ASSERT_EQ(buffer[static_cast<std::size_t>(i)], ramp[at + i]) << at + i;
            at += static_cast<std::size_t>(n / 2);
            // 131306 samples are left after the jump: three full reads of 40000 and one of 11306,
            // which ends the loop. The branch for a negative result serves a file whose rest
            // divides evenly into full reads.
            if (n < 80000) break;
        }
        EXPECT_EQ(at, ramp.size());
        EXPECT_LT(audio::GetData(s, buffer.data(), 100), 0);
        EXPECT_TRUE(audio::FreeStream(s));
    }
}

TEST_F(MixerTest, FileStreamPlaysToItsEndAndFreesItself) {
    const std::string path = dir_.Write("short.wav", WavBytes(44100, 2, Constant(4410, 2)));  // 0.1 s
    const Handle s = audio::CreateFileStream(path, 0, 0, audio::kStreamFreeWhenDone);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(audio::Play(s, true));
    EXPECT_EQ(audio::State(s), audio::ChannelState::Playing);
    audio::ChannelInfo info;
    // The stream frees itself at its end, so the sign to wait for is that its handle no longer
    // names anything.
    EXPECT_TRUE(WaitUntil([&] { return !audio::GetChannelInfo(s, info); }));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);

    // A decoding source that frees itself goes when its mixer has pulled it through.
    const Handle clip = audio::CreateFileStream(path, 0, 0, audio::kStreamDecode | audio::kStreamFreeWhenDone);
    const Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    ASSERT_TRUE(audio::MixerAddSource(mixer, clip));
    // 8192 frames are more than the clip's 4410, so the mixer reaches the end of the clip within
    // this one pull.
    Pull(mixer, 8192);
    EXPECT_TRUE(WaitUntil([&] { return !audio::GetChannelInfo(clip, info); }));
    // The mixer must go on without the source that has vanished from it.
    EXPECT_EQ(Peak(Pull(mixer, 1024), 2, 0, 1024), 0.0);
}

TEST_F(MixerTest, AStreamThatIsNotFreedWhenDoneStaysAndRestarts) {
    const std::string path = dir_.Write("short.wav", WavBytes(44100, 2, Constant(2205, 2)));
    const Handle s = audio::CreateFileStream(path, 0, 0, 0);
    ASSERT_TRUE(audio::Play(s, false));
    ASSERT_TRUE(WaitUntil([&] { return audio::State(s) == audio::ChannelState::Stopped; }));
    // The position stays at the end, 2205 frames of 4 bytes, and does not go back to 0 when the
    // stream stops.
    EXPECT_EQ(audio::GetPosition(s), 2205 * 4);
    ASSERT_TRUE(audio::Play(s, false));  // at its end: starts over
    EXPECT_EQ(audio::State(s), audio::ChannelState::Playing);
    EXPECT_TRUE(audio::FreeStream(s));
}

TEST_F(MixerTest, FilesThatAreNotUsableAudioGiveNoHandle) {
    std::string cut = WavBytes(44100, 2, Constant(44100, 2));
    // The header still states the full size, so the file promises twice as much as it holds.
    cut.resize(cut.size() / 2);
    // 20 bytes end right after the name and size of the fmt chunk, before any of the format
    // itself.
    std::string header = WavBytes(44100, 2, Constant(100, 2)).substr(0, 20);
    std::string sixChannels = WavBytes(44100, 2, Constant(600, 2));
    // Byte 22 of the file is the low byte of the channel count. The file is still read as a WAV
    // file, which is why the expected error is BadFormat and not FileFormat.
    sixChannels[22] = 6;  // the channel count
    struct Case {
        const char* name;
        std::string path;
        audio::ErrorCode error;
    } const cases[] = {
        {"missing", dir_ / "missing.wav", audio::ErrorCode::FileOpen},
        {"text", dir_.Write("notes.wav", "these are not samples at all, only words"), audio::ErrorCode::FileFormat},
        {"empty", dir_.Write("empty.wav", ""), audio::ErrorCode::FileFormat},
        {"data cut short", dir_.Write("cut.wav", cut), audio::ErrorCode::FileFormat},
        {"header cut short", dir_.Write("header.wav", header), audio::ErrorCode::FileFormat},
        {"six channels", dir_.Write("six.wav", sixChannels), audio::ErrorCode::BadFormat},
        {"a SoundFont", dir_.Write("font.wav", SineFont("f", 100)), audio::ErrorCode::FileFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio::CreateFileStream(c.path, 0, 0, audio::kStreamDecode), 0u);
        EXPECT_EQ(audio::LastError(), c.error);
    }
}

TEST_F(MixerTest, PartOfAFileAndBytesInMemory) {
    const std::string wav = WavBytes(44100, 1, MonoSine(441, 44100, 4410));
    // The WAV data lies between 100 foreign bytes in front and 50 behind, so both the offset and
    // the length given below have to be kept to.
    const std::string path = dir_.Write("packed.bin", std::string(100, 'x') + wav + std::string(50, 'y'));
    const Handle part = audio::CreateFileStream(path, 100, wav.size(), audio::kStreamDecode);
    ASSERT_NE(part, 0u);
    // Only the samples count, 4410 of 2 bytes: the bytes around the part do not add to the length.
    EXPECT_EQ(audio::GetLength(part), 4410 * 2);
    const Handle mem = audio::CreateMemoryStream(wav.data(), wav.size(), audio::kStreamDecode);
    ASSERT_NE(mem, 0u);
    // Asking for 5000 frames of the 4410 there are compares the ends as well: both streams must
    // stop at the same sample.
    EXPECT_EQ(Pull(part, 5000, 1), Pull(mem, 5000, 1));
}

}  // namespace
}  // namespace mvr::test
