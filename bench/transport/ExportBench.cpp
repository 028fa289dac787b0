// The WAV export against FluidSynth's own file renderer:
//   wav_export_vs_fluidsynth_ratio  a 5-minute song of 16 channels (the benchmarks'
//       test song five times over, the tenth channel drums) exported to WAV through
//       the program's export path, from the command to the finished file, over
//       `fluidsynth -ni -F` rendering the same notes from a MIDI file (the song
//       exported by the program) from its start to its finished file. The same
//       SoundFont; reverb and chorus on for both (FluidSynth's own units, the
//       program's output effects on every output). The export renders the output
//       streams on every core; FluidSynth renders on one. Goal <= 0.7.
// Also printed: each side's time, the cores used and the length of each file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TestSong.h"
#include "base/AppPaths_Class.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "output/DLSListClass.h"
#include "output/GMPatchNames.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/vst/Melvora.h"
#include "program/Wiring.h"
#include "support/SynthSetup.h"
#include "project/MidiFileExport.h"
#include "transport/ExportRendering.h"

namespace {

using namespace mvr;
namespace stdfs = std::filesystem;

constexpr int kRepeats = 5;  // 5 x 60 s
constexpr int kChorus = 0;
constexpr int kReverb = 8;
constexpr double kBeatsPerSecond = 2.0;  // 120 BPM

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string FindFont() {
    for (const char* f : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (stdfs::exists(f)) return f;
    return {};
}

// The test song as 16 project channels on outputs 0..15, each with its program.
void BuildProject() {
    const std::vector<bench::SongEvent> song = bench::MakeTestSong();
    for (int ch = 0; ch < 16; ++ch) {
        AddChannel(2000 + ch, false, ch, true, "");
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ch)];
        r.OutputIndex = static_cast<std::uint8_t>(ch);
        r.Intensity = 100;
        r.Pan = 64;
        r.Patch = static_cast<std::int16_t>(ch == 9 ? std::max(0, FindDrumKit(0, 0)) : std::max(0, FindMelodicPatch(0, 0)));
    }
    for (int rep = 0; rep < kRepeats; ++rep) {
        std::map<std::pair<int, int>, std::pair<double, int>> sounding;
        const double offset = rep * bench::kSongSeconds * kBeatsPerSecond;
        for (const bench::SongEvent& e : song) {
            const double beat = offset + static_cast<double>(e.frame) / bench::kSongRate * kBeatsPerSecond;
            if (e.kind == bench::SongEvent::Program) {
                if (rep == 0)
                    ChannelTable[static_cast<std::size_t>(e.channel)].Patch =
                        static_cast<std::int16_t>(std::max(0, FindMelodicPatch(e.a, 0)));
            } else if (e.kind == bench::SongEvent::NoteOn) {
                sounding[{e.channel, e.a}] = {beat, e.b};
            } else if (auto it = sounding.find({e.channel, e.a}); it != sounding.end()) {
                NoteData n;
                n.Note = static_cast<std::uint8_t>(e.a);
                n.Velocity = static_cast<std::uint8_t>(it->second.second);
                n.Length = beat - it->second.first;
                ChannelObjects[static_cast<std::size_t>(e.channel)].ChannelClass->AddNewEvent(0, it->second.first,
                                                                                              EventData(&n));
                sounding.erase(it);
            }
        }
    }
    UpdateSongLength();
}

}  // namespace

int main() {
    const std::string font = FindFont();
    if (font.empty()) {
        std::fprintf(stderr, "no General MIDI SoundFont\n");
        return 1;
    }
    ::setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    const stdfs::path work = stdfs::temp_directory_path() / ("melvora-export-bench-" + std::to_string(::getpid()));
    stdfs::create_directories(work / "config");
    fs::ReplaceFileAtomically((work / "paths.cfg").string(), "config=" + (work / "config").string() + "\n");
    AppPaths().LoadPaths((work / "paths.cfg").string(), true);
    melvora::SetLibraryFile(MELVORA_LIBRARY);

    InstallProgramWiring();
    InitOutputChannels();
    ClearOutputChannels();
    ResetGlobalChannels();
    TempoMap.Clear();
    SongBPM = 120;
    if (!bench::OpenSynthWithFont(font)) return 1;
    BuildProject();
    for (int o = 0; o < 16; ++o) {
        SetFXEnabled(o, kReverb, true);
        SetFXEnabled(o, kChorus, true);
    }

    // The same notes as a MIDI file, for the peer.
    const std::string mid = (work / "song.mid").string();
    if (!Export_MidiFile(mid, {"bench", "", ""})) return 1;

    const std::string wav = (work / "song.wav").string();
    auto t0 = std::chrono::steady_clock::now();
    Export_AudioFile(wav, kExportWav);
    const double ours = Seconds(t0);

    const std::string peerWav = (work / "peer.wav").string();
    const std::string command = "fluidsynth -ni -q -R 1 -C 1 -r 44100 -F '" + peerWav + "' '" + font + "' '" + mid +
                                "' > /dev/null 2>&1";
    t0 = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double peer = Seconds(t0);

    std::error_code ec;
    const auto ourBytes = stdfs::file_size(wav, ec);
    const auto peerBytes = stdfs::file_size(peerWav, ec);
    std::printf("# song: %d notes on 16 channels, %d s; %s\n", bench::CountNotes(bench::MakeTestSong()) * kRepeats,
                bench::kSongSeconds * kRepeats, font.c_str());
    std::printf("wav_export_ms: %.0f ms\n", ours * 1000.0);
    std::printf("wav_export_seconds_of_audio: %.1f s\n", static_cast<double>(ourBytes) / 176400.0);
    std::printf("wav_export_render_threads: %d threads\n", audio::OfflineRenderThreads());
    if (status == 0 && peerBytes > 0) {
        std::printf("fluidsynth_render_ms: %.0f ms\n", peer * 1000.0);
        std::printf("fluidsynth_seconds_of_audio: %.1f s\n", static_cast<double>(peerBytes) / 176400.0);
        std::printf("wav_export_vs_fluidsynth_ratio: %.3f x\n", ours / peer);
    } else {
        std::printf("# fluidsynth did not render (status %d)\n", status);
    }
    CloseOutputDevice(true);
    stdfs::remove_all(work, ec);
    return 0;
}
