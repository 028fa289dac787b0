// A song that a VST instrument and the SoundFont synthesizer play in turns,
// exported through the program's own path and wiring on the "no sound" device:
// every note starts on its MIDI time in the WAV file, and in the WMA file as
// FFmpeg decodes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "InstrumentOnsetSong.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "output/DLSListClass.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "program/Wiring.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/SoundOutputState.h"
#include "support/TempDir.h"
#include "transport/ExportRendering.h"

namespace mvr::test {
namespace {

namespace song = instrumentsong;

std::string Describe(const song::Report& r) {
    std::ostringstream out;
    for (const song::NoteOnset& n : r.notes)
        out << (n.note.output == song::kInstrumentOutput ? "instrument" : "SoundFont") << " beat " << n.note.beat
            << ": " << n.errorMs << " ms, " << n.levelDb << " dB\n";
    return out.str();
}

class InstrumentExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"config", "temp"}) std::filesystem::create_directories(dir / f);
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(
            dir.Write("paths.cfg", "config=" + (dir / "config") + "\ntemp=" + (dir / "temp") + "\n"), true));
        ResetSoundOutputState();
        TempoMap.Clear();
        SongBPM = song::kBpm;
        Global_WMAExport_Bitrate = 128;
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        InstallProgramWiring();
        const std::string problem =
            song::Prepare(TestPluginFile("mvr_sine"), dir.Write("sine.sf2", SineFont("sine", 100)));
        ASSERT_EQ(problem, "");
        ASSERT_EQ(song::BuildSong(), "");
    }
    void TearDown() override {
        song::Finish();
        ResetProgramWiring();
        ResetGlobalChannels();
        ResetDLSList();
        TempoMap.Clear();
        AppPaths().Clear();
    }

    // Every note found once, within 1 ms of its MIDI time, and the instrument's
    // notes all as loud as one another: the one at song time 0 as well.
    static void ExpectOnTime(const song::Report& r) {
        ASSERT_EQ(r.problem, "") << Describe(r);
        for (const song::NoteOnset& n : r.notes)
            EXPECT_LE(std::abs(n.errorMs), 1.0) << "beat " << n.note.beat << "\n" << Describe(r);
        std::vector<double> levels;
        for (const song::NoteOnset& n : r.notes)
            if (n.note.output == song::kInstrumentOutput) levels.push_back(n.levelDb);
        const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_LT(*loudest - *quietest, 1.0) << Describe(r);
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
};

TEST_F(InstrumentExportTest, InAWavFileEveryNoteOfTheInstrumentAndTheSoundFontStartsOnItsMidiTime) {
    const std::string path = dir / "song.wav";
    Export_AudioFile(path, kExportWav);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ExpectOnTime(song::Measure(song::ReadFrames(path)));
}

// An instrument that serves a second output is handed the end of every note of
// both before the song starts: 144 events waiting at once, more than the 100
// they may be. The song's own events, placed at their frames, still all reach
// it, its first note as well.
TEST_F(InstrumentExportTest, TheSongsFirstNoteSoundsWhenTheInstrumentServesTwoOutputs) {
    song::BindInstrument(song::InstrumentKey(), 2, 1);
    const std::string path = dir / "two outputs.wav";
    Export_AudioFile(path, kExportWav);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ExpectOnTime(song::Measure(song::ReadFrames(path)));
}

// The WMA codec holds back its first frame of samples: the file starts with as
// much silence, so that the decoded file starts on the song's first sample.
TEST_F(InstrumentExportTest, InAWmaFileDecodedByFfmpegEveryNoteStartsOnItsMidiTime) {
    const std::string path = dir / "song.wma";
    Export_AudioFile(path, kExportWma);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ExpectOnTime(song::Measure(FloatSamples(RunAndRead("ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -ar 44100 -"))));
}

}  // namespace
}  // namespace mvr::test
