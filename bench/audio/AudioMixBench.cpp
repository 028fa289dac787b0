// The audio channels of a song as an export renders them, against a plain loop:
//   audio_mix_vs_loop_ratio  16 audio channels, each with one 60-s clip (stereo,
//       44,100 Hz WAV files of their own), flat volume and pan curves, no effects:
//       pulled through their players, effect chains and the export's audio-channel
//       mixer (a decoding run mixer) in 10-ms blocks of 16-bit samples, with every
//       player's Play stepped before each block; over reading the same files with
//       libsndfile in the same blocks and summing them with the same gains into
//       16-bit samples in a plain loop. Both from the page cache (a first round
//       of each reads the files in); the median of 3 rounds of each. Goal <= 1.5.
// Also printed: each side's time for the minute of song, and the largest
// difference between the two results (in 16-bit steps).

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioChannelPlayer.h"
#include "audio/AudioFiles.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PanVol_Class.h"
#include "model/TempoChangeClass.h"
#include "output/midiapi.h"
#include "support/Timing.h"
#include "transport/AudioRunMixers.h"
#include "vst/VstDsp.h"

namespace {

using namespace mvr;
namespace stdfs = std::filesystem;

constexpr int kChannels = 16;
constexpr int kSeconds = 60;
constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 100;  // 10 ms
constexpr int kRounds = 3;
// Volume curves at 127 (100 %), pan at 64 (+1: the left side at 99 %).
constexpr float kLeft = 0.99f, kRight = 1.0f;

// A 60-s stereo clip: two tones of its own and a little noise.
void WriteClip(const std::string& path, int n) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<short> block(2 * kRate);
    std::uint32_t x = 12345u + static_cast<std::uint32_t>(n);
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            const double t = static_cast<double>(s * kRate + i) / kRate;
            x = x * 1664525u + 1013904223u;
            const double noise = static_cast<double>(static_cast<int>(x >> 20) - 2048) / 2048.0;
            block[2 * i] = static_cast<short>(1500.0 * std::sin(2 * M_PI * (110.0 + 20 * n) * t) + 100 * noise);
            block[2 * i + 1] = static_cast<short>(1500.0 * std::sin(2 * M_PI * (220.0 + 15 * n) * t) - 100 * noise);
        }
        sf_writef_short(f, block.data(), kRate);
    }
    sf_close(f);
}

// The song through the players and the run mixer; the 16-bit result.
std::vector<std::int16_t> RenderPlayers(double& ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2) * kRate * kSeconds);
    const bench::Clock::time_point t0 = bench::Clock::now();
    std::unique_ptr<AudioRunMixer> mixer = NewAudioRunMixer(true);
    std::vector<std::unique_ptr<AudioRunPlayer>> players;
    for (int ch = 0; ch < kChannels; ++ch) players.push_back(mixer->AddChannel(ch, 3000 + ch, 0.0));
    mixer->Play();
    std::size_t at = 0;
    for (int block = 0; block < kSeconds * 100; ++block) {
        const std::int32_t songMs = block * 10;
        const double beat = TimeMS_To_TimePos(songMs);
        for (auto& p : players) p->Play(songMs, beat);
        AudioLib::ChannelGetData(mixer->MixerHandle(), out.data() + at, kBlockFrames * 4);
        at += 2 * kBlockFrames;
    }
    players.clear();
    mixer.reset();
    ms = bench::Ms(bench::Clock::now() - t0);
    return out;
}

// The same files read with libsndfile and summed with the same gains.
std::vector<std::int16_t> RenderLoop(const std::vector<std::string>& paths, double& ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2) * kRate * kSeconds);
    const bench::Clock::time_point t0 = bench::Clock::now();
    std::vector<SNDFILE*> files;
    for (const std::string& p : paths) {
        SF_INFO info{};
        files.push_back(sf_open(p.c_str(), SFM_READ, &info));
    }
    std::vector<float> sum(2 * kBlockFrames), in(2 * kBlockFrames);
    std::size_t at = 0;
    for (int block = 0; block < kSeconds * 100; ++block) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (SNDFILE* f : files) {
            const sf_count_t got = sf_readf_float(f, in.data(), kBlockFrames);
            for (sf_count_t i = 0; i < got; ++i) {
                sum[2 * i] += in[2 * i] * kLeft;
                sum[2 * i + 1] += in[2 * i + 1] * kRight;
            }
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            out[at + i] = static_cast<std::int16_t>(std::clamp(std::lrint(sum[i] * 32768.0f), -32768L, 32767L));
        at += sum.size();
    }
    for (SNDFILE* f : files) sf_close(f);
    ms = bench::Ms(bench::Clock::now() - t0);
    return out;
}

}  // namespace

int main() {
    const stdfs::path dir = stdfs::temp_directory_path() / ("melvora-audio-mix-" + std::to_string(::getpid()));
    stdfs::create_directories(dir);
    setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    InitOutputChannels();
    ClearOutputChannels();
    ResetModelGlobals();
    ResetGlobalChannels();
    TempoMap.Clear();
    SongBPM = 120;
    Projects_AudioPath = dir.string();
    AudioClipFileOf() = [](std::int32_t n) { return AudioClipPath(0, n, kAudioClipExtension); };
    OpenOutputDevice(DirectXDeviceID, true);
    if (DirectXOutputActive == 0) {
        std::fprintf(stderr, "the synthesizer output did not open\n");
        return 1;
    }

    std::vector<std::string> paths;
    for (int ch = 0; ch < kChannels; ++ch) {
        AddChannel(3000 + ch, true, ch, true, "");
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ch)];
        r.Intensity = 127;
        r.Pan = 64;
        AudioPanVolSlot& slot = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(3000 + ch))];
        slot.VolumeCurve->Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), 127, Const_NoValue);
        slot.VolumeCurve->Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), 127, Const_NoValue);
        AddAudioChannelFxChain(3000 + ch);
        AudioClipData clip;
        clip.LengthMS = kSeconds * 1000;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        clip.FileN = ch;
        ChannelObjects[static_cast<std::size_t>(ch)].ChannelClass->AddNewEvent(EventType_AudioClip, 0.0, EventData(&clip));
        paths.push_back(AudioClipPath(0, ch, kAudioClipExtension));
        WriteClip(paths.back(), ch);
    }

    double ms = 0;
    RenderPlayers(ms);  // the files into the page cache, the engine's buffers made
    RenderLoop(paths, ms);
    std::vector<double> players, loops;
    std::vector<std::int16_t> a, b;
    for (int round = 0; round < kRounds; ++round) {
        a = RenderPlayers(ms);
        players.push_back(ms);
        b = RenderLoop(paths, ms);
        loops.push_back(ms);
    }
    long worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::labs(static_cast<long>(a[i]) - b[i]));

    const double p = bench::Median(players), l = bench::Median(loops);
    std::printf("audio_mix_players_ms: %.1f ms\n", p);
    std::printf("audio_mix_loop_ms: %.1f ms\n", l);
    std::printf("audio_mix_largest_difference: %ld steps\n", worst);
    std::printf("audio_mix_cores: %u cores\n", std::thread::hardware_concurrency());
    std::printf("audio_mix_vs_loop_ratio: %.3f x\n", p / l);

    NewFxChainCollection();
    CloseOutputDevice(true);
    ResetGlobalChannels();
    stdfs::remove_all(dir);
    return 0;
}
