// When a VST instrument's notes start in an exported WAV file:
//   vst_onset_error_max_ms        the largest |onset - MIDI time| of the notes of the
//       sine test instrument (a VST instrument of ours whose tone starts at its
//       note-on) in a song of 16 beats at 120 BPM, exported through the program's
//       path, where the instrument and the SoundFont synthesizer (a sine font) play
//       on alternate beats, the instrument at song time 0. Goal <= 1.
//   soundfont_onset_error_max_ms  the same for the SoundFont's notes of the same
//       file: the reference the instrument's notes are held to.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "InstrumentOnsetSong.h"
#include "base/AppPaths_Class.h"
#include "model/ModelGlobals.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/files/AtomicFile.h"
#include "platform/vst/Melvora.h"
#include "program/Wiring.h"
#include "transport/ExportRendering.h"

int main() {
    using namespace mvr;
    namespace song = test::instrumentsong;
    namespace stdfs = std::filesystem;
    ::setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    const stdfs::path work = stdfs::temp_directory_path() / ("melvora-vst-onset-" + std::to_string(::getpid()));
    stdfs::create_directories(work / "config");
    stdfs::create_directories(work / "temp");
    fs::ReplaceFileAtomically((work / "paths.cfg").string(), "config=" + (work / "config").string() + "\ntemp=" +
                                                                 (work / "temp").string() + "\n");
    AppPaths().LoadPaths((work / "paths.cfg").string(), true);
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    const std::string font = (work / "sine.sf2").string();
    fs::ReplaceFileAtomically(font, test::SineFont("sine", 100));

    InstallProgramWiring();
    InitOutputChannels();
    ClearOutputChannels();
    ResetGlobalChannels();
    TempoMap.Clear();
    SongBPM = song::kBpm;
    std::string problem = song::Prepare(SINE_PLUGIN, font);
    song::Report report;
    if (problem.empty()) problem = song::BuildSong();
    if (problem.empty()) {
        const std::string wav = (work / "song.wav").string();
        Export_AudioFile(wav, kExportWav);
        report = song::Measure(song::ReadFrames(wav));
        problem = report.problem;
    }
    song::Finish();
    std::error_code ec;
    stdfs::remove_all(work, ec);
    if (!problem.empty()) {
        std::fprintf(stderr, "problem: %s\n", problem.c_str());
        return 1;
    }
    std::printf("vst_onset_error_max_ms: %.3f ms\n", report.MaxAbsErrorMs(song::kInstrumentOutput));
    std::printf("soundfont_onset_error_max_ms: %.3f ms\n", report.MaxAbsErrorMs(song::kSynthOutput));
    return 0;
}
