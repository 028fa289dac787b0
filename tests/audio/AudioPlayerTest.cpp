// The audio channel player, rendered offline through a decoding run mixer (the
// channel's effect chain between them, as in every song loop) and compared
// sample by sample with the clips' WAV files; and an export that holds an audio
// channel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/AudioChannelPlayer.h"
#include "base/AppPaths_Class.h"
#include "platform/vst/Melvora.h"
#include "audio/AudioFiles.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"
#include "model/TempoChangeClass.h"
#include "output/midiapi.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/RecordingUi.h"
#include "support/SoundOutputState.h"
#include "support/TempDir.h"
#include "transport/AudioRunMixers.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RunServices.h"
#include "vst/VstDsp.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kChannelID = 500;
constexpr double kRate = 44100.0;
constexpr float kUnit = 1.0f / 32768.0f;

// The frame of song time `ms` (the engine counts seconds in frames the same way).
std::int64_t FrameAt(std::int64_t ms) { return std::llround(static_cast<double>(ms) * kRate / 1000.0); }

// Noise of its own per clip number, so that a clip out of place by one frame shows.
std::vector<std::int16_t> Noise(std::int32_t seed, std::size_t frames, int chans, std::int16_t amplitude) {
    std::vector<std::int16_t> s(frames * static_cast<std::size_t>(chans));
    std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(seed + 1);
    for (std::int16_t& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::int16_t>(static_cast<std::int32_t>(x >> 16) % (2 * amplitude + 1) - amplitude);
    }
    return s;
}

struct Clip {
    std::int32_t StartMS = 0;
    std::int32_t LengthMS = 1000;
    std::int32_t FadeIn = -1;
    std::int32_t FadeOut = -1;
    std::int32_t FileN = 1;
    std::int16_t Take = 0;
};

// A gain the output should show over a stretch of song time, relative to the clips' own samples.
struct Probe {
    std::int32_t FromMS;
    std::int32_t ToMS;
    double Gain;
    double Tolerance;  // 0: sample by sample
};

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSoundOutputState();
        ResetRunServices();
        ResetSongPlayer();
        ResetExportServices();
        ResetAudioRouting();
        NewFxChainCollection();
        TempoMap.Clear();
        SongBPM = 120;
        UseProjectTempoMap();
        Projects_AudioPath = dir.Path();
        ProjectID = 0;
        AudioClipFileOf() = [](std::int32_t n) { return AudioClipPath(ProjectID, n, kAudioClipExtension); };
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_NE(DirectXOutputActive, 0);
        ASSERT_EQ(AddChannel(kChannelID, true, 0, true, ""), 0);
        ASSERT_NE(AddAudioChannelFxChain(kChannelID), 0u);
        // Full volume; the curves' centre pan (64) is +1: the left side at 99 %.
        ChannelTable[0].Intensity = 127;
        ChannelTable[0].Pan = 64;
        SetVolumeCurve(127);
    }
    void TearDown() override {
        TrackChannelMods = false;
        AudioClipFileOf() = nullptr;
        players.clear();
        mixer.reset();
        ResetExportServices();
        ResetRunServices();
        ResetSongPlayer();
        NewFxChainCollection();
        CloseOutputDevice(true);
        ResetAudioRouting();
        ResetGlobalChannels();
        TempoMap.Clear();
        SetSongTempoMap(nullptr);
        AppPaths().Clear();
    }

    static ChannelClass& Events() { return *ChannelObjects[0].ChannelClass; }
    static void SetVolumeCurve(std::int32_t value) {
        PanVol_Class& c = *AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(kChannelID))].VolumeCurve;
        c.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), value, Const_NoValue);
        c.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), value, Const_NoValue);
    }

    // A clip file of `ms` milliseconds of noise (clip number n, stereo at 44,100 Hz).
    void WriteClipFile(std::int32_t n, std::int32_t ms) {
        const std::vector<std::int16_t> s = Noise(n, static_cast<std::size_t>(FrameAt(ms)), 2, 6000);
        std::filesystem::create_directories(dir.Path());
        const std::string path = AudioClipPath(ProjectID, n, kAudioClipExtension);
        dir.Write(std::filesystem::path(path).filename().string(), WavBytes(44100, 2, s));
        files[n] = s;
    }
    std::int32_t AddClip(const Clip& c) {
        AudioClipData d;
        d.LengthMS = c.LengthMS;
        d.FadeInEndMS = c.FadeIn;
        d.FadeOutStartMS = c.FadeOut;
        d.Take = c.Take;
        d.FileN = c.FileN;
        const std::int32_t i = Events().AddNewEvent(EventType_AudioClip, TimeMS_To_TimePos(c.StartMS), EventData(&d));
        clips.push_back(c);
        return Events().GetEvent_ID(i);
    }

    // Plays the channel from song time `fromMS` to `toMS` in passes of `passMS`,
    // each followed by a pull of the frames up to the pass's end; `before` runs
    // ahead of each pass. The results of Play are kept.
    std::vector<float> Render(std::int32_t fromMS, std::int32_t toMS, std::int32_t passMS = 1,
                              const std::function<void(std::int32_t)>& before = {}) {
        players.clear();
        mixer.reset();
        mixer = NewAudioRunMixer(true);
        EXPECT_TRUE(mixer);
        if (!mixer) return {};
        auto player = mixer->AddChannel(0, kChannelID, TimeMS_To_TimePos(fromMS));
        EXPECT_TRUE(player);
        if (!player) return {};
        AudioRunPlayer& p = *player;
        players.push_back(std::move(player));
        mixer->Play();
        std::vector<float> out;
        playResults.clear();
        std::int64_t pulled = FrameAt(fromMS);
        for (std::int32_t t = fromMS; t < toMS; t += passMS) {
            if (before) before(t);
            playResults.push_back(p.Play(t, TimeMS_To_TimePos(t)));
            const std::int64_t frames = FrameAt(t + passMS) - pulled;
            const std::vector<float> block = Pull(mixer->MixerHandle(), static_cast<std::size_t>(frames));
            EXPECT_EQ(block.size(), static_cast<std::size_t>(2 * frames));
            out.insert(out.end(), block.begin(), block.end());
            pulled += frames;
        }
        renderFrom = fromMS;
        return out;
    }

    // Sample s (left 0, right 1) of the clips sounding at frame f of the song, at full level.
    float ClipsAt(std::int64_t f, int side, const std::vector<std::size_t>& which) const {
        float sum = 0.0f;
        for (std::size_t k : which) {
            const Clip& c = clips[k];
            const auto it = files.find(c.FileN);
            if (it == files.end()) continue;
            const std::int64_t i = f - FrameAt(c.StartMS);
            const std::int64_t end = std::min<std::int64_t>(FrameAt(c.LengthMS), static_cast<std::int64_t>(it->second.size() / 2));
            if (i < 0 || i >= end) continue;
            sum += static_cast<float>(it->second[static_cast<std::size_t>(2 * i + side)]) * kUnit;
        }
        return sum;
    }
    std::vector<std::size_t> AllClips() const {
        std::vector<std::size_t> all;
        for (std::size_t k = 0; k < clips.size(); ++k) all.push_back(k);
        return all;
    }

    // Checks that the output over [FromMS, ToMS) is the clips' sum at the probe's
    // gain: sample by sample (to a sample step), or as a least-squares gain.
    void ExpectProbe(const std::vector<float>& out, const Probe& p, const std::vector<std::size_t>& which,
                     const std::string& where) const {
        static constexpr double kSide[2] = {0.99, 1.0};  // pan +1
        const std::int64_t base = FrameAt(renderFrom);
        double num = 0.0, den = 0.0;
        int misses = 0;
        for (std::int64_t f = FrameAt(p.FromMS); f < FrameAt(p.ToMS); ++f) {
            for (int side = 0; side < 2; ++side) {
                const std::size_t at = static_cast<std::size_t>(2 * (f - base) + side);
                ASSERT_LT(at, out.size()) << where;
                const double ref = ClipsAt(f, side, which) * kSide[side];
                num += out[at] * ref;
                den += ref * ref;
                if (p.Tolerance == 0.0 && std::fabs(out[at] - p.Gain * ref) > kUnit && misses++ < 3)
                    ADD_FAILURE() << where << ": frame " << f << " side " << side << " is " << out[at] * 32768.0
                                  << ", expected " << p.Gain * ref * 32768.0;
            }
        }
        if (p.Tolerance > 0.0) {
            ASSERT_GT(den, 0.0) << where;
            EXPECT_NEAR(num / den, p.Gain, p.Tolerance) << where << " over " << p.FromMS << ".." << p.ToMS << " ms";
        }
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    std::map<std::int32_t, std::vector<std::int16_t>> files;
    std::vector<Clip> clips;
    std::unique_ptr<AudioRunMixer> mixer;
    std::vector<std::unique_ptr<AudioRunPlayer>> players;
    std::vector<bool> playResults;
    std::int32_t renderFrom = 0;
};

// The cases of one clip (or none) on its own: where playback starts, the fades.
TEST_F(AudioPlayerTest, OneClipFromWhereverPlaybackStartsWithItsFades) {
    struct Case {
        const char* name;
        Clip clip;
        std::int32_t fromMS, toMS;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // The clip starts at once, part-way through, from the first frame on.
        {"start inside the clip", {0, 1000}, 400, 1100, {{400, 1000, 1.0, 0}, {1000, 1100, 0.0, 0}}},
        {"start before the clip", {300, 500}, 0, 900, {{0, 300, 0.0, 0}, {300, 800, 1.0, 0}, {800, 900, 0.0, 0}}},
        // Shorter than 10 ms: no fade.
        {"fade-in 5 ms", {200, 500, 5}, 0, 700, {{200, 700, 1.0, 0}}},
        // 10 ms: silent at the clip's first pass, full from its 11th.
        {"fade-in 10 ms", {200, 500, 10}, 0, 700, {{200, 201, 0.0, 0}, {202, 209, 0.45, 0.05}, {211, 700, 1.0, 0}}},
        {"fade-in 200 ms", {200, 500, 200}, 0, 700,
         {{249, 251, 0.25, 0.02}, {299, 301, 0.5, 0.02}, {349, 351, 0.75, 0.02}, {401, 700, 1.0, 0}}},
        // Ending less than 10 ms before the end: no fade-out.
        {"fade-out at 995 of 1000", {0, 1000, -1, 995}, 0, 1000, {{0, 1000, 1.0, 0}}},
        {"fade-out at 990 of 1000", {0, 1000, -1, 990}, 0, 1000,
         {{0, 991, 1.0, 0}, {994, 995, 0.6, 0.1}, {998, 999, 0.2, 0.1}}},
        // The fade-out waits for the fade-in, then jumps to where its own ramp is:
        // at 200 ms, 100 - 100 x 100 / 900 = 89 %.
        {"fade-out inside the fade-in", {0, 1000, 200, 100}, 0, 1000,
         {{99, 101, 0.5, 0.02}, {150, 151, 0.75, 0.02}, {202, 204, 0.89, 0.01}, {549, 551, 0.5, 0.02}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.clear();
        clips.clear();
        Events() = ChannelClass();
        WriteClipFile(1, c.clip.LengthMS);
        AddClip(c.clip);
        const std::vector<float> out = Render(c.fromMS, c.toMS);
        for (const Probe& p : c.probes) ExpectProbe(out, p, AllClips(), c.name);
        players.clear();
        mixer.reset();
    }
}

TEST_F(AudioPlayerTest, AfterTheLastClipPlayIsFalseAtOnce) {
    WriteClipFile(1, 500);
    AddClip({0, 500});
    const std::vector<float> out = Render(600, 700);
    ASSERT_FALSE(playResults.empty());
    EXPECT_FALSE(playResults.front());
    ExpectProbe(out, {600, 700, 0.0, 0}, AllClips(), "after the clip");
    // Until the clip's end (and the pass after it) Play reports it.
    Render(0, 520);
    EXPECT_TRUE(playResults[500]);
    EXPECT_FALSE(playResults.back());
}

// Twelve clips of one take at one time: the twelfth takes the voice of the
// sounding clip that ends soonest (the fourth), the others play on.
TEST_F(AudioPlayerTest, TheTwelfthOverlappingClipReplacesTheOneThatEndsSoonest) {
    for (std::int32_t k = 0; k < 12; ++k) {
        WriteClipFile(k + 1, 1500);
        AddClip({10 * k, k == 3 ? 1000 : 1500 - k, -1, -1, k + 1});
    }
    const std::vector<float> out = Render(0, 1300);
    std::vector<std::size_t> first11, without4;
    for (std::size_t k = 0; k < 12; ++k) {
        if (k < 11) first11.push_back(k);
        if (k != 3) without4.push_back(k);
    }
    ExpectProbe(out, {0, 110, 1.0, 0}, first11, "eleven clips");
    ExpectProbe(out, {110, 1300, 1.0, 0}, without4, "the twelfth in place of the fourth");
}

// A take change through the dispatcher stops the sounding clips and goes on
// with the new take's clips from the current position.
TEST_F(AudioPlayerTest, ATakeChangeThroughTheDispatcherSwitchesAtOnce) {
    ResetMsgManager();
    WriteClipFile(1, 2000);
    WriteClipFile(2, 2000);
    WriteClipFile(3, 500);
    AddClip({0, 2000, -1, -1, 1, 0});
    AddClip({0, 2000, -1, -1, 2, 1});
    AddClip({1000, 500, -1, -1, 3, 1});
    TrackChannelMods = true;
    const std::vector<float> out = Render(0, 1600, 1, [](std::int32_t t) {
        if (t == 500) SendMsg(Msg_SetAudioTake, kChannelID, 1);
    });
    EXPECT_EQ(ChannelTable[0].Take, 1);
    ExpectProbe(out, {0, 500, 1.0, 0}, {0}, "take 0");
    ExpectProbe(out, {500, 1000, 1.0, 0}, {1}, "take 1 from where the song is");
    ExpectProbe(out, {1000, 1500, 1.0, 0}, {1, 2}, "take 1's second clip too");
    ResetMsgManager();
}

// Muting closes the player's own mixer; unmuting opens it fully, so the channel
// comes back at its curve's level (80 %), not at that level twice over (64 %).
// A curve moved while muted counts from the first pass after the unmute.
TEST_F(AudioPlayerTest, MuteAndUnmuteKeepTheCurvesLevel) {
    WriteClipFile(1, 1500);
    AddClip({0, 1500});
    SetVolumeCurve(102);  // 80 %
    std::vector<float> out = Render(0, 1000, 1, [this](std::int32_t t) {
        if (t == 300) players.back()->SetMuteStatus(true);
        if (t == 600) players.back()->SetMuteStatus(false);
    });
    ExpectProbe(out, {10, 300, 0.8, 0}, {0}, "before the mute");
    ExpectProbe(out, {301, 600, 0.0, 0}, {0}, "muted");
    ExpectProbe(out, {601, 1000, 0.8, 0}, {0}, "after the unmute");

    out = Render(0, 1000, 1, [this](std::int32_t t) {
        if (t == 300) players.back()->SetMuteStatus(true);
        if (t == 400) SetVolumeCurve(64);  // 50 %
        if (t == 600) players.back()->SetMuteStatus(false);
    });
    ExpectProbe(out, {10, 300, 0.8, 0}, {0}, "before the mute");
    ExpectProbe(out, {301, 600, 0.0, 0}, {0}, "muted while the curve moves");
    ExpectProbe(out, {601, 1000, 0.5, 0}, {0}, "the moved curve after the unmute");
}

// A 48,000 Hz mono clip sounds at its own pitch and length, on both sides.
TEST_F(AudioPlayerTest, AClipAtAnotherRateKeepsPitchAndLength) {
    std::vector<std::int16_t> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)));
    dir.Write("0-1.wav", WavBytes(48000, 1, tone));
    AddClip({100, 1000});
    const std::vector<float> out = Render(0, 1300);
    const std::int64_t first = FirstSound(out, 2);
    std::int64_t last = -1;
    for (std::size_t f = 0; f < out.size() / 2; ++f)
        if (std::fabs(out[2 * f + 1]) > 1e-4f) last = static_cast<std::int64_t>(f);
    EXPECT_NEAR(first, FrameAt(100), 2);
    EXPECT_NEAR(last - first, 44100, 3);
    EXPECT_NEAR(Frequency(out, 2, 1, static_cast<std::size_t>(first) + 100, static_cast<std::size_t>(last) - 100, kRate),
                1000.0, 1.0);
    EXPECT_NEAR(Rms(out, 2, 10000, 40000, 1), 16000.0 / 32768.0 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(Rms(out, 2, 10000, 40000, 0) / Rms(out, 2, 10000, 40000, 1), 0.99, 0.001);
}

// A clip whose file is missing is silent for its length; the next clip is heard.
TEST_F(AudioPlayerTest, AMissingFileIsSilentForItsLength) {
    AddClip({0, 500, -1, -1, 7});
    const std::vector<float> out = Render(0, 700);
    ExpectProbe(out, {0, 700, 0.0, 0}, {}, "silence");
    EXPECT_TRUE(playResults[500]);
    EXPECT_FALSE(playResults[502]);

    WriteClipFile(2, 300);
    AddClip({600, 300, -1, -1, 2});
    const std::vector<float> after = Render(0, 1000);
    ExpectProbe(after, {0, 600, 0.0, 0}, {}, "the missing clip");
    ExpectProbe(after, {600, 900, 1.0, 0}, {1}, "the next clip");
}

// The clip due next is deleted while the song plays (the clip menu): the one
// after it is looked for from the song's position and is heard; the sounding
// clip plays on.
TEST_F(AudioPlayerTest, DeletingThePendingClipLeavesTheNextHeard) {
    for (std::int32_t n = 1; n <= 3; ++n) WriteClipFile(n, 400);
    AddClip({0, 400, -1, -1, 1});
    const std::int32_t pending = AddClip({500, 400, -1, -1, 2});
    AddClip({1000, 400, -1, -1, 3});
    const std::vector<float> out = Render(0, 1500, 1, [&](std::int32_t t) {
        if (t == 200) Events().DeleteEvent(pending, -1);
    });
    ExpectProbe(out, {0, 400, 1.0, 0}, {0}, "the sounding clip");
    ExpectProbe(out, {400, 1000, 0.0, 0}, {}, "the deleted clip");
    ExpectProbe(out, {1000, 1400, 1.0, 0}, {2}, "the clip after it");
}

// An export holds the audio channel: the clip at its place in the WAV file, and
// silence with the channel muted.
TEST_F(AudioPlayerTest, AWavExportHoldsTheAudioChannel) {
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    AppPaths().LoadPaths(dir.Write("paths.cfg", "config=" + (dir / "config") + "\n"), true);
    std::filesystem::create_directories(dir / "config");
    RunHooks().NewRunMixer = NewAudioRunMixer;
    RunHooks().NewPlayClock = [] { return std::make_unique<VGetTickCount>(); };
    RunHooks().RebuildAudioRouting = [](bool decode, std::int32_t output0) { RebuildAudioRouting(decode, output0 != 0); };
    WriteClipFile(1, 1000);
    AddClip({500, 1000});
    UpdateSongLength();
    auto exportWav = [&](const std::string& name) {
        const std::string path = dir / name;
        Export_AudioFile(path, kExportWav);
        const std::string bytes = dir.Read(name);
        const std::size_t data = bytes.find("data");
        EXPECT_NE(data, std::string::npos);
        if (data == std::string::npos) return std::vector<float>{};
        std::vector<float> s((bytes.size() - data - 8) / 2);
        for (std::size_t i = 0; i < s.size(); ++i) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + data + 8 + 2 * i, 2);
            s[i] = v * kUnit;
        }
        return s;
    };
    const std::vector<float> out = exportWav("song.wav");
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_GE(out.size(), static_cast<std::size_t>(2 * FrameAt(1500)));
    renderFrom = 0;
    ExpectProbe(out, {0, 500, 0.0, 0}, {}, "before the clip");
    ExpectProbe(out, {500, 1500, 1.0, 0}, {0}, "the clip");

    ChannelTable[0].Mute = -1;
    const std::vector<float> muted = exportWav("muted.wav");
    ExpectProbe(muted, {0, 1500, 0.0, 0}, {}, "muted");
}

}  // namespace
}  // namespace mvr::test
