// The onsets of an exported WAV file against the song's times:
//   export_onset_error_max_ms   the largest |onset - time| over the 2,000 notes of
//       the end-to-end onset song (two channels of a long note and 999 melody
//       notes; bench/output/SongOnsetBench.cpp), exported to WAV through the
//       program's export path and found as song_onset_error_max_ms finds them:
//       each channel is exported alone (the other muted), with and without its
//       melody, and the melody notes start where the two files part. Goal <= 0.5.
//   export_onset_error_mean_ms  the mean signed error (positive: late)
//   export_onset_notes_found    onsets found (2,000 expected)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "SongOnsetHarness.h"
#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/vst/Melvora.h"
#include "program/Wiring.h"
#include "support/SynthSetup.h"
#include "transport/ExportRendering.h"

namespace {

using namespace mvr;
namespace stdfs = std::filesystem;

// The frames of a 16-bit stereo WAV file written by the export, as floats.
std::vector<float> ReadWav(const std::string& path) {
    std::vector<float> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    // The "data" chunk.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data") {
            const std::size_t end = std::min(bytes.size(), at + 8 + size);
            for (std::size_t i = at + 8; i + 1 < end; i += 2)
                out.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8) / 32768.0f);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Channel `slot` alone exported to a file, with or without its melody.
std::vector<float> ExportAlone(const test::SongShape& shape, std::int32_t slot, bool withMelody,
                               const std::string& path) {
    test::BuildSong(shape, withMelody);
    ChannelTable[static_cast<std::size_t>(1 - slot)].Mute = -1;
    // Fresh streams, so that both files start from the same synthesizer state.
    for (AudioLib::Handle s : SynthStreams) AudioLib::StreamFree(s);
    CreateSynthStreams(true);
    Export_AudioFile(path, kExportWav);
    std::vector<float> samples = ReadWav(path);
    // The export's warm-up note (velocity 10 on every output, released at once)
    // sounds in the file's first milliseconds, before the song's first note.
    for (std::size_t i = 0; i < samples.size() && i < 2 * 2205; ++i) samples[i] = 0.0f;
    return samples;
}

}  // namespace

int main() {
    ::setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    const stdfs::path work = stdfs::temp_directory_path() / ("melvora-export-onset-" + std::to_string(::getpid()));
    stdfs::create_directories(work / "config");
    fs::ReplaceFileAtomically((work / "paths.cfg").string(), "config=" + (work / "config").string() + "\n");
    AppPaths().LoadPaths((work / "paths.cfg").string(), true);
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    const std::string font = (work / "sine.sf2").string();
    fs::ReplaceFileAtomically(font, test::SineFontBytes());

    InstallProgramWiring();
    InitOutputChannels();
    ClearOutputChannels();
    ResetGlobalChannels();
    TempoMap.Clear();
    test::SongShape shape;
    shape.melodyNotesPerChannel = 999;
    shape.melodyStep = 0.5;
    SongBPM = shape.bpm;
    if (!bench::OpenSynthWithFont(font)) return 1;

    test::OnsetReport report;
    for (std::int32_t slot = 0; slot < 2 && report.problem.empty(); ++slot) {
        const std::vector<float> full = ExportAlone(shape, slot, true, (work / "full.wav").string());
        const std::vector<float> held = ExportAlone(shape, slot, false, (work / "held.wav").string());
        if (full.empty() || held.empty()) {
            report.problem = "an export gave no file";
            break;
        }
        test::FindOutputOnsets(shape, slot, full, held, report);
    }
    CloseOutputDevice(true);
    std::error_code ec;
    stdfs::remove_all(work, ec);
    if (!report.problem.empty()) std::fprintf(stderr, "problem: %s\n", report.problem.c_str());
    std::printf("export_onset_error_max_ms: %.3f ms\n", report.maxAbsErrorMs);
    std::printf("export_onset_error_mean_ms: %.3f ms\n", report.meanErrorMs);
    std::printf("export_onset_notes_found: %d count\n", report.found);
    return report.problem.empty() && report.found == report.expected ? 0 : 1;
}
