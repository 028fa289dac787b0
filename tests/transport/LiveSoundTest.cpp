// The instrument as a user finds it: the program started as Melvora2 starts it,
// on a private X server and a private PulseAudio server with a null sink,
// practice started from the main window with Ctrl+P, a PC key pressed through
// XTest: its note sounds through the synthesizer, RtAudio and the server, and
// ends when the key is let go. The sound is read back from the sink's monitor.
//
// The program's own main: the X server comes up before the application, which
// then runs on it (xcb) rather than offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "model/PatchLists.h"
#include "output/DLSListClass.h"
#include "model/UndoModule.h"
#include "output/AudioLibraryCalls.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "program/MsgManager.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/XAndPulseMain.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "ui/main/frmMain.h"
#include "ui/program/WindowRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "platform/vst/Melvora.h"
#include "project/SaveProject.h"
#include "transport/TransportCommands.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VstDsp.h"
#include "../platform/audio/SoundFontBuilder.h"
#include "InstrumentOnsetSong.h"

using namespace mvr;

namespace {

test::PrivateXServer* gX = nullptr;
test::PrivatePulseServer* gPulse = nullptr;

struct Heard {
    double onsetMs = -1.0;     // first 10 ms window with sound
    double lengthMs = 0.0;     // from the first to the last such window
    double frequencyHz = 0.0;  // in the middle of the sound
    bool silentAfter = false;  // nothing from 100 ms after the sound to the end
};

// What a recording of the sink holds: where it sounds, how long, at what pitch.
Heard Listen(const std::vector<std::int16_t>& stereo) {
    Heard h;
    const std::size_t frames = stereo.size() / 2;
    constexpr std::size_t kWindow = test::PrivatePulseServer::kRate / 100;
    std::vector<double> rms;
    for (std::size_t w = 0; w + kWindow <= frames; w += kWindow) {
        double sum = 0.0;
        for (std::size_t i = w; i < w + kWindow; ++i) sum += std::pow(stereo[2 * i], 2);
        rms.push_back(std::sqrt(sum / kWindow));
    }
    constexpr double kLoud = 300.0;
    std::size_t first = rms.size(), last = 0;
    for (std::size_t i = 0; i < rms.size(); ++i)
        if (rms[i] > kLoud) {
            first = std::min(first, i);
            last = i;
        }
    if (first == rms.size()) return h;
    h.onsetMs = first * 10.0;
    h.lengthMs = (last - first) * 10.0;
    // Upward zero crossings over the middle 200 ms.
    const std::size_t mid = (first + last) / 2 * kWindow;
    const std::size_t from = mid - 10 * kWindow, to = mid + 10 * kWindow;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    h.frequencyHz = crossings / 0.2;
    h.silentAfter = true;
    for (std::size_t i = last + 10; i < rms.size(); ++i) h.silentAfter = h.silentAfter && rms[i] < kLoud / 10;
    return h;
}

struct LiveSoundTest : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (gPulse == nullptr) GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(gPulse->Running()) << "the PulseAudio server did not start";
        test::UseProgramFolder(dir);
        // The data the program ships: a new installation plays the shipped layout.
        ASSERT_FALSE(test::CopyShippedKeyboardData(dir).empty());
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        ResetKeyMap();
        keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
    }

    // Starts practice with Ctrl+P in the main window, plays C4 with the Q key for
    // 600 ms and ends practice with Esc; the note must be heard at `wantHz`, for
    // about as long as the key was down, and end with it. A machine busy
    // elsewhere can starve the sound server for a moment and put clicks into the
    // recording: a press whose recording is spoiled so is played again, three
    // times at most. A note that sticks or never sounds fails each time.
    void PractiseAndListen(frmMain& main, double wantHz) {
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // P is a note key too: it is up again before practice first reads the keys.
        gX->Key(XK_Control_L, true);
        gX->Key(XK_p, true);
        gX->Key(XK_p, false);
        const bool practising = QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 5000);
        gX->Key(XK_Control_L, false);
        ASSERT_TRUE(practising) << "Ctrl+P started no practice";

        const auto clean = [&](const Heard& h) {
            return h.onsetMs > 200.0 && std::abs(h.lengthMs - 600.0) <= 150.0 &&
                   std::abs(h.frequencyHz - wantHz) <= 8.0 && h.silentAfter;
        };
        Heard h;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_TRUE(gPulse->StartRecording());
            QTest::qWait(400);
            gX->Key(XK_q, true);  // C4 in the default layout at notes octave 3
            QTest::qWait(600);
            gX->Key(XK_q, false);
            QTest::qWait(600);
            h = Listen(gPulse->StopRecording());
            if (clean(h)) break;
            std::printf("attempt %d: onset %.0f ms, length %.0f ms, %.1f Hz, silent after: %d\n", attempt + 1,
                        h.onsetMs, h.lengthMs, h.frequencyHz, h.silentAfter ? 1 : 0);
            QTest::qWait(300);
        }
        // Esc ends practice; a key must be down across a poll to be seen.
        gX->Key(XK_Escape, true);
        QTest::qWait(100);
        gX->Key(XK_Escape, false);
        EXPECT_TRUE(QTest::qWaitFor([] { return !PracticeRecorderRecording(); }, 5000));

        ASSERT_GE(h.onsetMs, 0.0) << "nothing sounded";
        EXPECT_GT(h.onsetMs, 200.0);
        EXPECT_NEAR(h.lengthMs, 600.0, 150.0);
        EXPECT_NEAR(h.frequencyHz, wantHz, 8.0);
        EXPECT_TRUE(h.silentAfter) << "the note sounds on after its key was let go";
    }

    // Loads the sine instrument that the start-up's scan listed (from the
    // program folder's "vst" folder); its key, "" when the scan did not list it.
    static std::string LoadSineFromScan() {
        std::int32_t entry = -1;
        for (std::int32_t i : LoadableVSTEntries(true))
            if (VSTList()[i].DllPath.find("mvr_sine") != std::string::npos) entry = i;
        return entry >= 0 ? LoadVSTInstrument(entry) : "";
    }
};

TEST_F(LiveSoundTest, APracticeKeyPressedInTheMainWindowSoundsItsNoteThroughPulseAudio) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    audio::EngineInfo info;
    ASSERT_TRUE(audio::GetInfo(info));
    EXPECT_FALSE(info.noSoundDevice) << info.deviceName;
    // The synthesizer's device plays into the server.
    EXPECT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));

    // A sine SoundFont as the first melodic patch, where the default SoundFont
    // list puts the General MIDI font's piano.
    dir.Write("sine.sf2", test::SineFont("sine", 100));  // A4 at 441 Hz
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(dir / "sine.sf2", 0);
    ASSERT_NE(font, 0u);
    MelodicPatchList[0] = PatchEntry{"Sine", 0, 0, font};

    // A new project ticks "Use Metronome", and practice clicks it on every beat:
    // untick it, so that only the key's note is heard.
    SendMsg(Msg_SetMetronome, false);

    const double wantHz = 441.0 * std::pow(2.0, -9.0 / 12.0);  // C4: 262.2 Hz
    PractiseAndListen(*main, wantHz);
    main->close();
}

// A project whose channel plays a VST instrument: the test's sine instrument
// bound to output 3, saved, and opened from the command line. A practice key
// sounds through the instrument, its output's chain, the main mixer and the server.
TEST_F(LiveSoundTest, AProjectWithAnInstrumentOnOutputThreeSoundsOnAPracticeKey) {
    std::filesystem::create_directories(dir / "vst");
    std::filesystem::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/mvr_sine.so", dir / "vst/mvr_sine.so");
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    std::string song;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/templates/Simple song.mvr", song));
    const std::string templateCopy = dir.Write("songs/simple.mvr", song);
    const std::string path = dir / "songs/with sine.mvr";
    {
        // The shipped song, its piano channel moved to output 3 played by the instrument.
        std::unique_ptr<frmMain> main(Main("\"" + templateCopy + "\""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        const std::string key = LoadSineFromScan();
        ASSERT_FALSE(key.empty()) << "the scan did not list the sine instrument, or it did not load";
        OutputChannelRecord& out = OutputChannels[3];
        out.IsVSTi = -1;
        out.VSTiKey = key;
        out.VSTiHandle = static_cast<std::int32_t>(FindLoadedVSTInstrument(key)->VSTHandle);
        out.VSTiMidiChannel = 0;
        std::int32_t moved = 0;
        for (std::int32_t slot = 0; slot < 100; ++slot) {
            ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
            if (ChannelSlotInUse(slot) && !IsAudioChannel(r)) {
                r.OutputIndex = 3;
                ++moved;
            }
        }
        ASSERT_GT(moved, 0);
        ASSERT_TRUE(SaveProject_To_File(path, false, false));
        main->close();
    }
    // A second start in this process, from the state the first one began with.
    UndoModule::ResetUndoModule();
    AppPaths().Clear();
    ResetSettings();
    ResetKeyMap();
    ui.messages.clear();

    std::unique_ptr<frmMain> main(Main("\"" + path + "\""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_EQ(LoadedVSTInstruments().size(), 1u) << "the project brought no instrument back";
    EXPECT_EQ(OutputChannels[3].IsVSTi, -1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));
    SendMsg(Msg_SetMetronome, false);

    PractiseAndListen(*main, 440.0 * std::pow(2.0, -9.0 / 12.0));  // C4 on the instrument: 261.6 Hz
    main->close();
}

// The notes heard in a recording of the sink: where each starts, in ms from the
// recording's start (the first frame above a tenth of the recording's peak, and
// above -34 dBFS, after 20 ms below it: the quiet note a run sends through the
// synthesizer's outputs before it starts stays below), and its pitch.
struct HeardNote {
    double ms = 0.0;
    double hz = 0.0;
};
std::vector<HeardNote> NotesHeard(const std::vector<std::int16_t>& stereo) {
    constexpr std::size_t kRate = test::PrivatePulseServer::kRate;
    constexpr std::size_t kQuiet = kRate / 50;
    int peak = 0;
    for (std::int16_t v : stereo) peak = std::max(peak, std::abs(static_cast<int>(v)));
    const int level = std::max(655, peak / 10);
    const std::size_t frames = stereo.size() / 2;
    std::vector<HeardNote> out;
    std::size_t quiet = kQuiet;
    for (std::size_t f = 0; f < frames; ++f) {
        const bool loud = std::abs(stereo[2 * f]) > level || std::abs(stereo[2 * f + 1]) > level;
        if (loud && quiet >= kQuiet) {
            // Upward zero crossings from 10 to 60 ms into the note.
            int crossings = 0;
            for (std::size_t i = f + kRate / 100 + 1; i < std::min(frames, f + 6 * kRate / 100); ++i)
                if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
            out.push_back({static_cast<double>(f) * 1000.0 / kRate, crossings / 0.05});
        }
        quiet = loud ? 0 : quiet + 1;
    }
    return out;
}

// A song of two channels that take turns on the beats at 120 BPM, the first on
// the sine instrument (A4, on the even beats), the second on the SoundFont
// synthesizer (E4, on the odd ones): at Play song (Enter in the main window) the
// instrument's notes and the SoundFont's fall on one grid of beats, each within
// a device block (23 ms) of its beat. The SoundFont's notes, which the
// synthesizer starts on their frames, set the grid. The run's first beat is left
// out: as a run starts, its first notes may sound up to 45 ms late on any output.
// A recording spoiled by a starved sound server (a click taken for a note) is
// played again, three times at most.
TEST_F(LiveSoundTest, AtPlaySongAnInstrumentsNotesAndTheSoundFontsFallOnTheirBeats) {
    namespace song = test::instrumentsong;
    std::filesystem::create_directories(dir / "vst");
    std::filesystem::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/mvr_sine.so", dir / "vst/mvr_sine.so");
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));
    const std::string key = LoadSineFromScan();
    ASSERT_FALSE(key.empty()) << "the scan did not list the sine instrument, or it did not load";
    const std::string font = dir.Write("sine.sf2", test::SineFont("sine", 100));
    DLSList().Set_CurList({font});
    ASSERT_GT(DLSList().Load_SF2_List({font}), 0);
    SongBPM = song::kBpm;
    ASSERT_EQ(song::BuildSong(), "");
    // Bound once the channels are there: the routing is built for the outputs in use.
    song::BindInstrument(key);
    SendMsg(Msg_SetMetronome, false);

    // Beats 1 to 8: each note's distance from its beat on the grid.
    constexpr int kFirstBeat = 1, kLastBeat = 8;
    struct OnBeat {
        int beat = 0;
        bool instrument = false;
        double errorMs = 0.0;
    };
    std::vector<OnBeat> placed;
    std::string all;
    const auto place = [&](const std::vector<HeardNote>& heard) {
        placed.clear();
        const auto isInstrument = [](const HeardNote& n) { return n.hz > 385.0; };  // A4 440 Hz, E4 330 Hz
        std::vector<double> synth;
        for (const HeardNote& n : heard)
            if (!isInstrument(n)) synth.push_back(n.ms);
        if (synth.size() < 4) return false;
        // The SoundFont's first note is on beat 1, the others two beats apart.
        std::vector<double> grids;
        for (double t : synth) grids.push_back(t - 500.0 * (1.0 + 2.0 * std::round((t - synth.front()) / 1000.0)));
        std::nth_element(grids.begin(), grids.begin() + static_cast<std::ptrdiff_t>(grids.size() / 2), grids.end());
        const double grid = grids[grids.size() / 2];
        for (const HeardNote& n : heard) {
            const int beat = static_cast<int>(std::lround((n.ms - grid) / 500.0));
            if (beat < kFirstBeat || beat > kLastBeat) continue;
            placed.push_back({beat, isInstrument(n), n.ms - grid - 500.0 * beat});
        }
        if (placed.size() != kLastBeat - kFirstBeat + 1) return false;
        return std::all_of(placed.begin(), placed.end(), [](const OnBeat& p) {
            return std::abs(p.errorMs) <= 23.0 && p.instrument == (p.beat % 2 == 0);
        });
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        SendMsg(Msg_SetPlayPos, 0.0);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        // The keys go to the keyboard pane, where Enter is "Play song".
        FocusMainPane();
        ASSERT_TRUE(gPulse->StartRecording());
        QTest::qWait(200);
        // A key must be down across a poll to be seen.
        gX->Key(XK_Return, true);
        QTest::qWait(100);
        gX->Key(XK_Return, false);
        ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 3000)) << "Enter started no playback";
        QTest::qWait(500 * (kLastBeat + 2));
        gX->Key(XK_Escape, true);
        QTest::qWait(100);
        gX->Key(XK_Escape, false);
        const std::vector<HeardNote> heard = NotesHeard(gPulse->StopRecording());
        all.clear();
        for (const HeardNote& n : heard)
            all += std::to_string(static_cast<int>(n.ms)) + " ms " + std::to_string(static_cast<int>(n.hz)) + " Hz, ";
        if (place(heard)) break;
        std::printf("attempt %d: %s\n", attempt + 1, all.c_str());
        QTest::qWait(300);
    }
    ASSERT_EQ(placed.size(), static_cast<std::size_t>(kLastBeat - kFirstBeat + 1)) << "one note on each beat: " << all;
    for (const OnBeat& p : placed) {
        EXPECT_EQ(p.instrument, p.beat % 2 == 0) << "beat " << p.beat << ": " << all;
        EXPECT_NEAR(p.errorMs, 0.0, 23.0) << (p.instrument ? "the instrument's" : "the SoundFont's") << " note on beat "
                                          << p.beat << ": " << all;
    }
    main->close();
}

}  // namespace

int main(int argc, char** argv) { return test::RunTestsOnXAndPulse(argc, argv, gX, gPulse); }
