// A MIDI file whose first channel is panned hard left (controller 10 at 0) and
// whose second hard right (127), imported as a user imports one (File > Import >
// "Midi file...") into Melvora2 started as it starts, on a private X server and
// a private PulseAudio server. The song plays each channel on its own side as
// the properties panel shows it: in a WAV export, live through the sound server
// (Play in the transport bar, read back from the sink's monitor), and in a WAV
// export after the project was saved and opened again. Each on the SoundFont synthesizer and on outputs
// bound to the sine test instrument, which pans its voice by controller 10 as
// a synthesizer does.
//
// The program's own main: the X server comes up before the application, which
// then runs on it (xcb) rather than offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InstrumentOnsetSong.h"
#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/UndoModule.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/MidiFileBytes.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/ProgramClose.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/UserClicks.h"
#include "support/WindowControls.h"
#include "support/XAndPulseMain.h"
#include "transport/Player_Recorder.h"
#include "transport/TransportCommands.h"
#include "ui/main/frmMain.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"

using namespace mvr;

namespace {

test::PrivateXServer* gX = nullptr;
test::PrivatePulseServer* gPulse = nullptr;

constexpr double kBeatSec = 0.5;  // the file's 120 BPM
// The first channel's notes on beats 0 and 1, the second's on beats 3 and 4,
// each three quarters of a beat long: a beat of silence between the two.
constexpr double kLeftFrom = 0.0, kLeftTo = 1.75;
constexpr double kRightFrom = 3.0, kRightTo = 4.75;

// The file: a tempo track, then a track per MIDI channel that sets its pan
// before its notes.
std::string PannedSong() {
    using namespace test;
    const auto panned = [](std::uint8_t channel, std::uint8_t pan, std::vector<MidiNote> notes) {
        MidiBytes track = NoteTrack(channel, std::move(notes));
        track.insert(track.begin(), {0x00, static_cast<std::uint8_t>(0xB0 | channel), 10, pan});
        return track;
    };
    MidiBytes file;
    Chunk(file, "MThd", {0, 1, 0, 3, 0, 192});
    Chunk(file, "MTrk", TempoTrack(120));
    Chunk(file, "MTrk", panned(0, 0, {{0.0, 0.75, 60}, {1.0, 0.75, 62}}));
    Chunk(file, "MTrk", panned(1, 127, {{3.0, 0.75, 64}, {4.0, 0.75, 65}}));
    return std::string(file.begin(), file.end());
}

// The RMS of each side of interleaved stereo samples from `fromSec` to
// `toSec`, in dB of full scale (-200 for digital silence).
struct Sides {
    double left = -200.0, right = -200.0;
};
template <class Sample>
Sides SidesOf(const std::vector<Sample>& stereo, double fullScale, double fromSec, double toSec) {
    const auto rate = static_cast<double>(test::PrivatePulseServer::kRate);
    const std::size_t frames = stereo.size() / 2;
    const std::size_t from = std::min(frames, static_cast<std::size_t>(std::max(0.0, fromSec) * rate));
    const std::size_t to = std::min(frames, static_cast<std::size_t>(std::max(0.0, toSec) * rate));
    double l = 0.0, r = 0.0;
    for (std::size_t f = from; f < to; ++f) {
        l += std::pow(stereo[2 * f] / fullScale, 2);
        r += std::pow(stereo[2 * f + 1] / fullScale, 2);
    }
    const auto db = [&](double sum) {
        return to > from && sum > 0.0 ? 10.0 * std::log10(sum / static_cast<double>(to - from)) : -200.0;
    };
    return {db(l), db(r)};
}

// Each channel's notes at least 30 dB louder on its own side than on the
// other, and clearly heard there; `songStartSec` is where the song's time 0
// lies in the samples.
template <class Sample>
void ExpectEachChannelOnItsSide(const std::vector<Sample>& stereo, double fullScale, double songStartSec,
                                const std::string& what) {
    const Sides first = SidesOf(stereo, fullScale, songStartSec + kLeftFrom * kBeatSec + 0.02,
                                songStartSec + kLeftTo * kBeatSec);
    const Sides second = SidesOf(stereo, fullScale, songStartSec + kRightFrom * kBeatSec + 0.02,
                                 songStartSec + kRightTo * kBeatSec);
    std::ostringstream heard;
    heard << what << ": the first channel L " << first.left << " / R " << first.right << " dB, the second L "
          << second.left << " / R " << second.right << " dB";
    EXPECT_GT(first.left, -60.0) << heard.str();
    EXPECT_GE(first.left - first.right, 30.0) << heard.str();
    EXPECT_GT(second.right, -60.0) << heard.str();
    EXPECT_GE(second.right - second.left, 30.0) << heard.str();
}

enum class Outputs { SoundFont, Instrument };

class ImportedPanTest : public ::testing::TestWithParam<Outputs> {
protected:
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    test::RecordingUi ui;
    std::unique_ptr<frmMain> main;

    void SetUp() override {
        if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (gPulse == nullptr) GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(gPulse->Running()) << "the PulseAudio server did not start";
        // A program folder of the test's own, the small sine font as the system's
        // General MIDI font (its preset 0 is the imported channels' patch), the
        // shipped keyboard layout, and the sine instrument in the plug-in folder.
        test::PrepareProgramStart(dir);
        ASSERT_FALSE(test::CopyShippedKeyboardData(dir).empty());
        ResetKeyMap();
        keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        std::filesystem::create_directories(dir / "vst");
        std::filesystem::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/mvr_sine.so", dir / "vst/mvr_sine.so");

        ASSERT_NO_FATAL_FAILURE(Start(""));
        ASSERT_NO_FATAL_FAILURE(Import(dir.Write("panned.mid", PannedSong())));
        if (GetParam() == Outputs::Instrument) {
            ASSERT_NO_FATAL_FAILURE(BindInstrument());
        }
    }
    void TearDown() override {
        if (main) FinishRunsNow();
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        test::CloseProgram(main);
        ResetKeyMap();
    }

    // Runs the program with this command line and shows its main window.
    void Start(const std::string& commandLine) {
        main.reset(Main(commandLine));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        EXPECT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));
    }

    void Choose(const std::vector<QMenu*>& chain, const char* item) {
        test::ChooseInMenus(main->menuBar(), chain, main->menuBar()->findChild<QAction*>(QString::fromLatin1(item)));
    }

    // File > Import > "Midi file...", answered with the file: two channels, the
    // first shown hard left, the second hard right.
    void Import(const std::string& path) {
        ui.fileAnswers = {path};
        ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu(), main->ImportMenu()}, "mnu_ImportMidi"));
        ASSERT_TRUE(QTest::qWaitFor([] { return CountChannels() == 2; }, 10000)) << testing::PrintToString(ui.Texts());
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->isEnabled(); }, 10000));
        ExpectShownPans();
        // A new project ticks "Use Metronome": only the song is to be heard.
        SendMsg(Msg_SetMetronome, false);
    }
    static void ExpectShownPans() {
        ASSERT_TRUE(ChannelSlotInUse(0) && ChannelSlotInUse(1));
        EXPECT_EQ(ChannelTable[0].Pan, 0);
        EXPECT_EQ(ChannelTable[1].Pan, 127);
    }

    // The imported channels' outputs 0 and 1 played by the sine instrument that
    // the start-up's scan listed, on MIDI channels 0 and 1.
    void BindInstrument() {
        std::int32_t entry = -1;
        for (std::int32_t i : LoadableVSTEntries(true))
            if (VSTList()[i].DllPath.find("mvr_sine") != std::string::npos) entry = i;
        ASSERT_GE(entry, 0) << "the scan did not list the sine instrument";
        const std::string key = LoadVSTInstrument(entry);
        ASSERT_FALSE(key.empty()) << "the sine instrument did not load";
        test::instrumentsong::BindInstrument(key, 0, 0);
        test::instrumentsong::BindInstrument(key, 1, 1);
    }

    // File > Export to > "Wave (WAV) file...", answered with the path; the file's samples.
    std::vector<float> ExportWav(const std::string& path) {
        ui.fileAnswers = {path};
        const std::size_t shown = ui.messages.size();
        Choose({main->FileMenu(), main->ExportMenu()}, "mnu_ExporttoWav");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (std::filesystem::exists(path) && !IsBusy()) || ui.messages.size() > shown; }, 60000));
        EXPECT_TRUE(std::filesystem::exists(path)) << testing::PrintToString(ui.Texts());
        return test::instrumentsong::ReadFrames(path);
    }
};

TEST_P(ImportedPanTest, AWavExportPlaysEachChannelOnTheSideThePanelShows) {
    ExpectEachChannelOnItsSide(ExportWav(dir / "song.wav"), 1.0, 0.0, "the export");
}

TEST_P(ImportedPanTest, PlaySongSoundsEachChannelOnItsSideThroughTheSoundServer) {
    // Play in the transport bar, from the start, into the sink.
    SendMsg(Msg_SetPlayPos, 0.0);
    ASSERT_TRUE(gPulse->StartRecording());
    QTest::qWait(200);
    test::ClickToolButton(main->CoolToolBar3(), 4);
    ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 3000))
        << "Play started no playback: " << testing::PrintToString(ui.Texts());
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 15000)) << "the song did not end";
    QTest::qWait(300);
    const std::vector<std::int16_t> heard = gPulse->StopRecording();

    // The song's time 0 is where the first note is first heard on either side.
    std::int16_t peak = 0;
    for (std::int16_t v : heard) peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(v)));
    ASSERT_GT(peak, 300) << "nothing was heard";
    std::size_t first = 0;
    while (first < heard.size() && std::abs(heard[first]) <= peak / 10) ++first;
    const double songStartSec = static_cast<double>(first / 2) / test::PrivatePulseServer::kRate;
    ExpectEachChannelOnItsSide(heard, 32768.0, songStartSec, "the sink");
}

TEST_P(ImportedPanTest, TheProjectSavedAndOpenedAgainExportsEachChannelOnItsSide) {
    const std::string path = dir / "songs/panned.mvr";
    std::filesystem::create_directories(dir / "songs");
    ui.fileAnswers = {path};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, "mnu_File_3"));  // "Save as..."
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path) && !ProjectChanged; }, 10000))
        << testing::PrintToString(ui.Texts());

    // The program closed, and started again with the project on its command line.
    test::CloseProgram(main);
    AppPaths().Clear();
    ResetSettings();
    ResetKeyMap();
    SetSystemDir(test::SystemSoundFontFolder(dir));
    ASSERT_NO_FATAL_FAILURE(Start("\"" + path + "\""));
    ASSERT_EQ(ProjectPath, path) << testing::PrintToString(ui.Texts());
    ASSERT_EQ(CountChannels(), 2);
    SendMsg(Msg_SetMetronome, false);
    ExpectShownPans();
    if (GetParam() == Outputs::Instrument) {
        ASSERT_EQ(LoadedVSTInstruments().size(), 1u) << "the project brought no instrument back";
        EXPECT_EQ(OutputChannels[0].IsVSTi, -1);
        EXPECT_EQ(OutputChannels[1].IsVSTi, -1);
    }
    ExpectEachChannelOnItsSide(ExportWav(dir / "opened.wav"), 1.0, 0.0, "the export of the opened project");
}

INSTANTIATE_TEST_SUITE_P(Outputs, ImportedPanTest, ::testing::Values(Outputs::SoundFont, Outputs::Instrument),
                         [](const ::testing::TestParamInfo<Outputs>& p) {
                             return p.param == Outputs::SoundFont ? "SoundFont" : "Instrument";
                         });

}  // namespace

int main(int argc, char** argv) { return test::RunTestsOnXAndPulse(argc, argv, gX, gPulse); }
