// The two ways of giving 32 output channels their own synthesizer streams, measured
// on the test song, each in a process of its own (so that memory figures do not mix):
//
//   shared    one FluidSynth synthesizer per stream, all playing one font read once
//             by our SoundFont reader (the engine's design);
//   ownload   one synthesizer per stream, each loading the font with FluidSynth's
//             own reader (it shares the sample data between synthesizers, not the
//             preset tables);
//   groups    one synthesizer whose 32 MIDI channels render into 32 separate
//             outputs (FluidSynth's audio groups), mixed afterwards.
//
// Figures: synth_design_<name>_setup_ms, _render_seconds, _rss_mib.

#include <fluidsynth.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSong.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"

namespace {

using namespace mvr;
constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// FluidSynth renders internally in blocks of 64 frames, so this is also the step at which the
// ownload and groups loops can apply events.
constexpr int kBlock = 64;

// Finds the first line that starts with key and returns the number after it. std::stol skips the
// blanks before the digits and stops at the unit, so "VmHWM:   20480 kB" gives 20480. A key that
// matches no line gives 0.
long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Has to run in the measured process itself and after rendering: VmHWM is the peak resident size
// of the calling process in kB, so 20480 prints as 20.00 MiB. An earlier call would miss memory
// first touched while rendering.
void Report(const char* name, double setupSeconds, double renderSeconds) {
    std::printf("synth_design_%s_setup_ms: %.1f ms\n", name, setupSeconds * 1000.0);
    std::printf("synth_design_%s_render_seconds: %.3f s\n", name, renderSeconds);
    std::printf("synth_design_%s_rss_mib: %.2f MiB\n", name, static_cast<double>(StatusKb("VmHWM:")) / 1024.0);
    std::fflush(stdout);
}

// Reverb and chorus are off, so the render figures hold no effects work. audio-channels counts
// stereo pairs: 32 groups give 64 mono buffers, the number GroupsDesign hands to
// fluid_synth_process. The thread-safe API can be off because one thread makes all the calls.
fluid_settings_t* Settings(int channels, int groups, int voices) {
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setint(s, "synth.reverb.active", 0);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setint(s, "synth.threadsafe-api", 0);
    fluid_settings_setint(s, "synth.lock-memory", 0);
    fluid_settings_setint(s, "synth.polyphony", voices);
    fluid_settings_setint(s, "synth.midi-channels", channels);
    fluid_settings_setint(s, "synth.audio-groups", groups);
    fluid_settings_setint(s, "synth.audio-channels", groups);
    return s;
}

// The target channel is passed apart from e.channel because the designs map it differently:
// ownload picks a synthesizer by e.channel and plays on its channel 0, while groups plays on
// e.channel itself.
void Apply(fluid_synth_t* synth, int chan, const bench::SongEvent& e) {
    switch (e.kind) {
        case bench::SongEvent::Program: fluid_synth_program_change(synth, chan, e.a); break;
        case bench::SongEvent::NoteOn: fluid_synth_noteon(synth, chan, e.a, e.b); break;
        case bench::SongEvent::NoteOff: fluid_synth_noteoff(synth, chan, e.a); break;
    }
}

void SharedDesign(const std::vector<bench::SongEvent>& song) {
    audio::Init(audio::kNoSoundDevice, 44100, 0);
    audio::SetOfflineRenderThreads(1);  // one thread, as the other designs render
    const auto t0 = std::chrono::steady_clock::now();
    const audio::Handle font = audio::LoadFont(kFont, 0);
    const audio::Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    audio::Handle streams[32];
    const audio::FontEntry entry{font, -1, 0};
    // The song uses channels 0 to 15, so streams 16 to 31 receive no events, but they are still
    // created and mixed, as in the other two designs.
    for (int i = 0; i < 32; ++i) {
        streams[i] = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
        audio::SetSynthFonts(streams[i], &entry, 1);
        if (i == 9) audio::SendSynthEvent(streams[i], audio::SynthEvent::Drums(0, true));
        audio::MixerAddSource(mixer, streams[i]);
    }
    const double setup = Since(t0);
    // Queueing falls between the two timed spans, so it counts in neither figure. The song's
    // channel selects the stream, and inside the stream the event goes to channel 0.
    for (const auto& e : song) {
        const auto ev = e.kind == bench::SongEvent::Program ? audio::SynthEvent::Program(0, e.a)
                        : e.kind == bench::SongEvent::NoteOn ? audio::SynthEvent::NoteOn(0, e.a, e.b)
                                                             : audio::SynthEvent::NoteOff(0, e.a);
        audio::QueueSynthEvent(streams[e.channel], e.frame, ev);
    }
    std::vector<std::int16_t> buf(1024 * 2);
    const auto t1 = std::chrono::steady_clock::now();
    // The song is 60 * 44100 = 2,646,000 frames, which takes 2,584 calls of 1,024 frames; the last
    // runs 16 frames past the end. The length passed is in bytes: 2,048 samples of 2 bytes are
    // 4,096.
    for (std::int64_t done = 0; done < std::int64_t{bench::kSongSeconds} * bench::kSongRate; done += 1024)
        audio::GetData(mixer, buf.data(), static_cast<std::uint32_t>(buf.size() * 2));
    Report("shared", setup, Since(t1));
    audio::Free();
}

void OwnLoaderDesign(const std::vector<bench::SongEvent>& song) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<fluid_synth_t*> synths;
    for (int i = 0; i < 32; ++i) {
        fluid_synth_t* s = new_fluid_synth(Settings(16, 1, 64));
        fluid_synth_sfload(s, kFont, 1);
        if (i == 9) fluid_synth_set_channel_type(s, 0, CHANNEL_TYPE_DRUM);
        // The preset is looked up according to the channel type, so the type has to be set first.
        // The song sends no program change for channel 9, so this call is what gives the drum
        // synthesizer its kit.
        fluid_synth_program_change(s, 0, 0);
        synths.push_back(s);
    }
    const double setup = Since(t0);
    std::vector<float> out(kBlock * 2), tmp(kBlock * 2);
    std::size_t next = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (std::int64_t at = 0; at < std::int64_t{bench::kSongSeconds} * bench::kSongRate; at += kBlock) {
        // Events due inside the coming block are applied at its start, up to 63 frames early. One
        // at frame 2756 is applied before the block at 2752, 4 frames early.
        while (next < song.size() && song[next].frame < at + kBlock) {
            Apply(synths[static_cast<std::size_t>(song[next].channel)], 0, song[next]);
            ++next;
        }
        std::fill(out.begin(), out.end(), 0.0f);
        for (fluid_synth_t* s : synths) {
            // Both channels go into one buffer: left from offset 0 and right from offset 1, each
            // with a step of 2. The call overwrites tmp, so only out needs clearing per block.
            fluid_synth_write_float(s, kBlock, tmp.data(), 0, 2, tmp.data(), 1, 2);
            for (std::size_t i = 0; i < out.size(); ++i) out[i] += tmp[i];
        }
    }
    Report("ownload", setup, Since(t1));
}

void GroupsDesign(const std::vector<bench::SongEvent>& song) {
    const auto t0 = std::chrono::steady_clock::now();
    fluid_synth_t* synth = new_fluid_synth(Settings(32, 32, 256));
    fluid_synth_sfload(synth, kFont, 1);
    for (int ch = 0; ch < 32; ++ch) fluid_synth_set_channel_type(synth, ch, ch == 9 ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    // Selects the presets again now that the channel types are set, so that channel 9 gets a drum
    // kit.
    fluid_synth_program_reset(synth);
    const double setup = Since(t0);
    // Two mono buffers per group: left at 2 * g and right at 2 * g + 1. outs keeps raw pointers
    // into them, so they must not be resized once it is filled.
    std::vector<std::vector<float>> groups(64, std::vector<float>(kBlock));
    std::vector<float*> outs;
    for (auto& g : groups) outs.push_back(g.data());
    std::vector<float> mix(kBlock * 2);
    std::size_t next = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (std::int64_t at = 0; at < std::int64_t{bench::kSongSeconds} * bench::kSongRate; at += kBlock) {
        while (next < song.size() && song[next].frame < at + kBlock) {
            Apply(synth, song[next].channel, song[next]);
            ++next;
        }
        // fluid_synth_process adds to what the buffers hold, so without this the previous block
        // would sound again.
        for (auto& g : groups) std::fill(g.begin(), g.end(), 0.0f);
        fluid_synth_process(synth, kBlock, 0, nullptr, 64, outs.data());
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int g = 0; g < 32; ++g)
            for (int i = 0; i < kBlock; ++i) {
                mix[2 * i] += groups[2 * g][i];
                mix[2 * i + 1] += groups[2 * g + 1][i];
            }
    }
    Report("groups", setup, Since(t1));
}

void InChild(const std::function<void()>& run) {
    // Text still buffered here would be copied into the child by fork and printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
        run();
        // _exit does not flush stdio buffers, and it also skips the exit handlers and static
        // destructors inherited from the parent.
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    // Waiting here keeps the designs from running at the same time and competing for the
    // processor.
    waitpid(pid, &status, 0);
}

}  // namespace

int main() {
    const auto song = bench::MakeTestSong();
    InChild([&] { SharedDesign(song); });
    InChild([&] { OwnLoaderDesign(song); });
    InChild([&] { GroupsDesign(song); });
    return 0;
}
