// The synthesizer benchmarks:
//   synth_render_ratio       time to render the 60 s test song to memory through the 32
//                            synthesizer streams and a mixer, over the time FluidSynth takes
//                            for the same events in this process (goal <= 1.0). Both sides
//                            start from the same point: the font loaded and the synthesizers
//                            made; the clock runs from handing over the first event to the
//                            last frame rendered. Same rate, voices' interpolation and gain;
//                            reverb and chorus on for both: FluidSynth's own units in its
//                            synthesizer, the engine's reverb and chorus on the mixer (one
//                            of each over the whole song on both sides).
//   synth_render_ratio_dry   the same with reverb and chorus off on both sides
//   synth_peak_rss_mib       peak memory with the 32 streams and the font (goal: the
//                            font's size plus at most 64 MiB)
//   note_latency_frames_N    frames from queuing a note from another thread to its first
//                            non-zero 16-bit output sample, with N-frame buffers (worst of
//                            many keys pressed at random moments; goal <= N). The note is
//                            the square lead (program 81 of General MIDI), whose own onset
//                            is printed as note_onset_frames: a few frames of the figure
//                            are the instrument's, not the engine's.

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSong.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/time/Clock.h"
#include "support/FirstSound.h"

namespace {

using namespace mvr;
using audio::Handle;
using audio::SynthEvent;

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kLatencyProgram = 80;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// The shortest of `runs` timings; -1 when none succeeded.
double Best(int runs, const std::function<double()>& f) {
    double best = -1.0;
    for (int i = 0; i < runs; ++i) {
        const double t = f();
        if (t >= 0.0 && (best < 0.0 || t < best)) best = t;
    }
    return best;
}

constexpr std::int64_t kSongFrames = static_cast<std::int64_t>(bench::kSongSeconds) * bench::kSongRate;
constexpr std::size_t kChunk = 1024;

// ---- Offline rendering of the test song ----

struct Rig {
    Handle font = 0;
    Handle mixer = 0;
    Handle streams[32] = {};
    double streamsMs = 0.0;  // creating the 32 streams with their font lists
};

// The 32 streams on a mixer, with the engine's reverb and chorus (their default
// settings) on the mixer when `effects`.
bool BuildRig(Rig& rig, bool effects) {
    rig.font = audio::LoadFont(kFont, 0);
    if (rig.font == 0) return false;
    const auto t0 = std::chrono::steady_clock::now();
    rig.mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    if (effects && (audio::SetFx(rig.mixer, audio::FxType::Reverb, 1) == 0 ||
                    audio::SetFx(rig.mixer, audio::FxType::Chorus, 0) == 0))
        return false;
    const audio::FontEntry entry{rig.font, -1, 0};
    for (int i = 0; i < 32; ++i) {
        rig.streams[i] = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
        if (rig.streams[i] == 0 || !audio::SetSynthFonts(rig.streams[i], &entry, 1)) return false;
        if (i == 9) audio::SendSynthEvent(rig.streams[i], SynthEvent::Drums(0, true));
        audio::MixerAddSource(rig.mixer, rig.streams[i]);
    }
    rig.streamsMs = Seconds(t0) * 1000.0;
    return true;
}

void FreeRig(Rig& rig) {
    for (Handle s : rig.streams) audio::FreeStream(s);
    audio::FreeStream(rig.mixer);
    audio::FreeFont(rig.font);
}

void ReportIfSilent(const char* who, double peak) {
    if (peak < 0.03) std::fprintf(stderr, "%s rendered the song silent (peak %g)\n", who, peak);
}

// Queues the song's events and renders it through a rig built beforehand, then
// frees the rig.
double RenderSong(const std::vector<bench::SongEvent>& song, Rig& rig) {
    std::vector<float> buffer(kChunk * 2);
    double peak = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    // Offline, a stamp counts the frames a stream has rendered; every stream is
    // pulled in step with the mixer.
    for (const auto& e : song) {
        SynthEvent ev = e.kind == bench::SongEvent::Program ? SynthEvent::Program(0, e.a)
                        : e.kind == bench::SongEvent::NoteOn ? SynthEvent::NoteOn(0, e.a, e.b)
                                                             : SynthEvent::NoteOff(0, e.a);
        audio::QueueSynthEvent(rig.streams[e.channel], e.frame, ev);
    }
    for (std::int64_t done = 0; done < kSongFrames; done += static_cast<std::int64_t>(kChunk)) {
        audio::GetDataFloat(rig.mixer, buffer.data(), static_cast<std::uint32_t>(kChunk));
        for (float v : buffer) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    const double seconds = Seconds(t0);
    FreeRig(rig);
    ReportIfSilent("the engine", peak);
    return seconds;
}

double EngineSeconds(const std::vector<bench::SongEvent>& song, bool effects) {
    Rig rig;
    return BuildRig(rig, effects) ? RenderSong(song, rig) : -1.0;
}

// The peer: one FluidSynth synthesizer with its 16 MIDI channels (the tenth plays
// drums), the font loaded by FluidSynth beforehand, rendering the same events to
// memory block by block (each event at the start of the 64-frame block it falls in).
double FluidSynthSeconds(const std::vector<bench::SongEvent>& song, bool effects) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings, "synth.reverb.active", effects ? 1 : 0);
    fluid_settings_setint(settings, "synth.chorus.active", effects ? 1 : 0);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    double seconds = -1.0;
    if (synth != nullptr && fluid_synth_sfload(synth, kFont, 1) != FLUID_FAILED) {
        constexpr std::int64_t kBlock = 64;
        std::vector<float> buffer(kChunk * 2);
        double peak = 0.0;
        std::size_t next = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (std::int64_t done = 0; done < kSongFrames; done += static_cast<std::int64_t>(kChunk)) {
            for (std::int64_t b = 0; b < static_cast<std::int64_t>(kChunk); b += kBlock) {
                for (; next < song.size() && song[next].frame < done + b + kBlock; ++next) {
                    const auto& e = song[next];
                    if (e.kind == bench::SongEvent::Program) fluid_synth_program_change(synth, e.channel, e.a);
                    else if (e.kind == bench::SongEvent::NoteOn) fluid_synth_noteon(synth, e.channel, e.a, e.b);
                    else fluid_synth_noteoff(synth, e.channel, e.a);
                }
                float* at = buffer.data() + b * 2;
                fluid_synth_write_float(synth, static_cast<int>(kBlock), at, 0, 2, at, 1, 2);
            }
            for (float v : buffer) peak = std::max(peak, static_cast<double>(std::fabs(v)));
        }
        seconds = Seconds(t0);
        ReportIfSilent("FluidSynth", peak);
    }
    if (synth != nullptr) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return seconds;
}

// ---- Latency of a live note ----

struct Latency {
    double worst = -1.0;
    double mean = -1.0;
};

Latency MeasureLatency(int bufferFrames, int trials) {
    Latency out;
    if (!audio::SetBufferFrames(bufferFrames)) return out;
    const Handle font = audio::LoadFont(kFont, 0);
    const Handle s = audio::CreateSynthStream(1, 0, 44100);
    const audio::FontEntry entry{font, -1, 0};
    audio::SetSynthFonts(s, &entry, 1);
    audio::SendSynthEvent(s, SynthEvent::Program(0, kLatencyProgram));
    audio::SetDsp(s, &firstsound::Dsp, nullptr, 0);
    audio::Play(s, false);
    std::mt19937 rng(7);
    const int periodUs = bufferFrames * 1000000 / 44100;
    double sum = 0.0;
    int count = 0;
    for (int t = 0; t < trials; ++t) {
        // Wait a random part of a period so that keys fall anywhere in a block.
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + static_cast<int>(rng() % static_cast<unsigned>(periodUs + 1))));
        firstsound::Arm();
        const std::int64_t queuedUs = clock::MonotonicUs();
        audio::QueueSynthEvent(s, 0, SynthEvent::NoteOn(0, 60, 110));
        const std::int64_t queuedFrame = audio::EngineFrameAtUs(queuedUs);
        for (int i = 0; i < 2000 && firstsound::Heard() < 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        const std::int64_t first = firstsound::Heard();
        audio::QueueSynthEvent(s, 0, SynthEvent::AllSoundOff(0));
        if (first < 0) continue;
        const double frames = static_cast<double>(first - queuedFrame);
        out.worst = std::max(out.worst, frames);
        sum += frames;
        ++count;
        for (int i = 0; i < 400 && audio::ActiveVoices(s) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (count > 0) out.mean = sum / count;
    audio::FreeStream(s);
    audio::FreeFont(font);
    return out;
}

// Frames from the start of a note at a block start to its first non-zero sample.
int OnsetFrames() {
    const Handle font = audio::LoadFont(kFont, 0);
    const Handle s = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
    const audio::FontEntry entry{font, -1, 0};
    audio::SetSynthFonts(s, &entry, 1);
    audio::SendSynthEvent(s, SynthEvent::Program(0, kLatencyProgram));
    audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 60, 110));
    std::vector<std::int16_t> b(2048 * 2);
    audio::GetData(s, b.data(), static_cast<std::uint32_t>(b.size() * 2));
    int first = -1;
    for (std::size_t i = 0; i < b.size() && first < 0; ++i)
        if (b[i] != 0) first = static_cast<int>(i / 2);
    audio::FreeStream(s);
    audio::FreeFont(font);
    return first;
}

}  // namespace

int main() {
    if (!std::filesystem::exists(kFont)) {
        std::fprintf(stderr, "missing %s\n", kFont);
        return 1;
    }
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    // The engine against FluidSynth thread for thread: the mixer's streams are
    // rendered by the pulling thread alone, as FluidSynth renders its channels.
    audio::SetOfflineRenderThreads(1);
    const auto song = bench::MakeTestSong();
    std::printf("# test song: %d notes on 16 channels, %d s\n", bench::CountNotes(song), bench::kSongSeconds);

    // Memory: the font, the 32 streams and one render of the song, before anything else ran.
    const long baseKb = StatusKb("VmRSS:");
    const auto setupStart = std::chrono::steady_clock::now();
    Rig rig;
    if (!BuildRig(rig, false)) {
        std::fprintf(stderr, "cannot build the 32 streams\n");
        return 1;
    }
    const double setupMs = Seconds(setupStart) * 1000.0;
    const double streamsMs = rig.streamsMs;
    std::printf("# process memory with the font and the 32 streams: %.2f MiB\n", static_cast<double>(StatusKb("VmRSS:")) / 1024.0);
    const double firstDry = RenderSong(song, rig);
    const double fontMib = static_cast<double>(std::filesystem::file_size(kFont)) / (1024.0 * 1024.0);
    const double peakMib = static_cast<double>(StatusKb("VmHWM:")) / 1024.0;

    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    const double again = Best(2, [&] { return EngineSeconds(song, false); });
    const double oursDry = again < 0.0 ? firstDry : std::min(firstDry, again);
    const double ours = Best(3, [&] { return EngineSeconds(song, true); });
    const double peerDry = Best(3, [&] { return FluidSynthSeconds(song, false); });
    const double peer = Best(3, [&] { return FluidSynthSeconds(song, true); });

    std::printf("synth_render_seconds: %.3f s\n", ours);
    std::printf("synth_render_seconds_dry: %.3f s\n", oursDry);
    std::printf("synth_setup_ms: %.1f ms\n", setupMs);
    std::printf("synth_32_streams_ms: %.1f ms\n", streamsMs);
    if (peer > 0 && ours > 0) {
        std::printf("fluidsynth_render_seconds: %.3f s\n", peer);
        std::printf("synth_render_ratio: %.3f x\n", ours / peer);
    } else {
        std::printf("# no synth_render_ratio: a side did not render\n");
    }
    if (peerDry > 0 && oursDry > 0) {
        std::printf("fluidsynth_render_seconds_dry: %.3f s\n", peerDry);
        std::printf("synth_render_ratio_dry: %.3f x\n", oursDry / peerDry);
    }
    std::printf("synth_font_mib: %.2f MiB\n", fontMib);
    std::printf("synth_peak_rss_mib: %.2f MiB\n", peakMib);
    std::printf("synth_rss_over_font_mib: %.2f MiB\n", peakMib - fontMib);
    std::printf("# process memory before the streams: %.2f MiB\n", static_cast<double>(baseKb) / 1024.0);

    std::printf("note_onset_frames: %d frames\n", OnsetFrames());
    for (int frames : {128, 1024}) {
        const Latency l = MeasureLatency(frames, frames == 128 ? 60 : 30);
        std::printf("note_latency_frames_%d: %.0f frames\n", frames, l.worst);
        std::printf("note_latency_frames_%d_mean: %.1f frames\n", frames, l.mean);
    }
    audio::Free();
    return 0;
}
