// The end-to-end onset test at song scale: two channels of 1,000 notes each (a
// long note and 999 melody notes above it) are built in the model, rendered,
// played by the event player into the synthesizer offline, and each note's onset
// is found in the samples and compared with its time.
//
//   song_onset_error_max_ms    the largest |onset - time| over the 2,000 notes
//   song_onset_error_mean_ms   the mean signed error (positive: late)
//   song_onset_notes_found     onsets found (2,000 expected)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SongOnsetHarness.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/AudioLibraryCalls.h"
#include "output/GCM_Midi.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/midiapi.h"

using namespace mvr;

int main() {
    setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    const std::filesystem::path font = std::filesystem::temp_directory_path() / "melvora-bench-sine.sf2";
    {
        std::ofstream out(font, std::ios::binary);
        const std::string bytes = test::SineFontBytes();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    InitOutputChannels();
    ResetModelGlobals();
    ResetGCMMidi();
    CreatePatchLists();
    OpenOutputDevice(DirectXDeviceID, true);
    if (!SynthRunning) {
        std::fprintf(stderr, "the synthesizer did not start\n");
        return 1;
    }
    const AudioLib::Handle handle = AudioLib::MIDI_FontInit(font.string(), 0);
    std::filesystem::remove(font);
    if (handle == 0) {
        std::fprintf(stderr, "the font did not load\n");
        return 1;
    }
    MelodicPatchList[0] = PatchEntry{"sine", 0, 0, handle};

    test::SongShape shape;
    shape.melodyNotesPerChannel = 999;
    shape.melodyStep = 0.5;
    const test::OnsetReport r = test::MeasureSongOnsets(shape);
    CloseOutputDevice(true);
    if (!r.problem.empty()) std::fprintf(stderr, "problem: %s\n", r.problem.c_str());
    std::printf("song_onset_error_max_ms: %.3f ms\n", r.maxAbsErrorMs);
    std::printf("song_onset_error_mean_ms: %.3f ms\n", r.meanErrorMs);
    std::printf("song_onset_notes_found: %d count\n", r.found);
    return r.problem.empty() && r.found == r.expected ? 0 : 1;
}
