// An audio channel recorded as a new user records one: Melvora2 started as it
// starts, on a private X server and a private PulseAudio server whose default
// source is the null sink's monitor (the source RtAudio's PulseAudio side
// records). The input is chosen in the main window's lists, an audio channel
// added from the channel list's menu and selected with a click, the mono/stereo
// switch set to stereo, the recording area from beat 4, Rec pressed in the
// transport while paplay plays a 2-s 1 kHz tone at -12 dBFS into the sink, then
// Stop. The take is one clip at beat 4 that sox reads; Play sounds it into the
// sink again; File > Export to > Wave holds it where the clip lies, and nothing
// once the channel is muted from its row.
//
// The program's own main: the X server comes up before the application, which
// then runs on it (xcb) rather than offscreen.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "app/Main.h"
#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/XAndPulseMain.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "support/UserClicks.h"
#include "support/WindowControls.h"
#include "support/Xvfb.h"
#include "transport/Player_Recorder.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/main/frmMain.h"

using namespace mvr;

namespace {

test::PrivateXServer* gX = nullptr;
test::PrivatePulseServer* gPulse = nullptr;

constexpr double kToneHz = 1000.0;

// What sox's stat effect says of a stretch of a file: RMS amplitude (full
// scale 1.0) and its rough frequency.
struct SoxStat {
    double rms = -1.0;
    double frequency = -1.0;
};
SoxStat Stat(const std::string& wav, double fromSec, double lengthSec) {
    std::ostringstream cmd;
    // The channels averaged: sox's rough frequency of a stereo stream is not the tone's.
    cmd << "sox '" << wav << "' -n channels 1 trim " << fromSec << " " << lengthSec << " stat 2>&1";
    const std::string out = test::RunAndRead(cmd.str());
    SoxStat s;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const double value = std::atof(line.c_str() + colon + 1);
        if (line.rfind("RMS     amplitude", 0) == 0) s.rms = value;
        if (line.rfind("Rough   frequency", 0) == 0) s.frequency = value;
    }
    return s;
}
std::string SoxInfo(const std::string& wav, const char* flag) {
    std::string out = test::RunAndRead(std::string("sox --i ") + flag + " '" + wav + "' 2>&1");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}
double Db(double ratio) { return 20.0 * std::log10(ratio); }

std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The first second (from 0) at which a 16-bit stereo WAV of our 44-byte header
// sounds above `level`; -1 when it never does.
double OnsetSec(const std::string& bytes, int level) {
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                 static_cast<std::uint8_t>(bytes[at + 1]) << 8);
        if (std::abs(s) > level) return static_cast<double>((at - 44) / 4) / 44100.0;
    }
    return -1.0;
}

// Where a recording of the sink's monitor sounds (first and last 10 ms window
// above `loud`) and the left channel's upward zero crossings a second in its middle.
struct Heard {
    double onsetSec = -1.0, lengthSec = 0.0, frequencyHz = 0.0;
};
Heard Listen(const std::vector<std::int16_t>& stereo, double loud) {
    Heard h;
    const std::size_t frames = stereo.size() / 2, window = 441;
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t w = 0; w + window <= frames; w += window) {
        double sum = 0.0;
        for (std::size_t i = w; i < w + window; ++i) sum += std::pow(stereo[2 * i], 2);
        if (std::sqrt(sum / window) > loud) {
            if (!any) first = w;
            any = true;
            last = w + window;
        }
    }
    if (!any) return h;
    h.onsetSec = first / 44100.0;
    h.lengthSec = (last - first) / 44100.0;
    // Over the middle second of the sound (none in a shorter one).
    if (last - first < 44100) return h;
    const std::size_t mid = (first + last) / 2, from = mid - 22050, to = mid + 22050;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to && i < frames; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    h.frequencyHz = crossings;
    return h;
}

// The audio clips of a channel: (start, clip).
std::vector<std::pair<double, AudioClipData>> ClipsOf(std::int32_t slot) {
    std::vector<std::pair<double, AudioClipData>> out;
    const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
    if (!cc) return out;
    for (std::int32_t i = cc->FirstEventI; i >= 0; i = cc->Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc->ReadEvent(i, start, type, id, data);
        if (type == EventType_AudioClip) out.emplace_back(start, *std::get<const AudioClipData*>(data));
    }
    return out;
}
std::int32_t AudioSlot() {
    for (std::int32_t s = 0; s < kUserChannelSlots; ++s)
        if (ChannelSlotInUse(s) && IsAudioChannel(ChannelTable[static_cast<std::size_t>(s)])) return s;
    return -1;
}

struct RealRecordingTest : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};  // VST_PATH: the test's own, empty plug-in folder
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    test::RecordingUi ui;
    std::unique_ptr<frmMain> main;

    void SetUp() override {
        if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (gPulse == nullptr) GTEST_SKIP() << "pulseaudio is not installed";
        if (test::FindOnPath("sox").empty() || test::FindOnPath("paplay").empty())
            GTEST_SKIP() << "sox or paplay is not installed";
        ASSERT_TRUE(gPulse->Running()) << "the PulseAudio server did not start";
        // RtAudio's PulseAudio device records the server's default source.
        test::RunAndRead("pactl set-default-source " + gPulse->SinkName() + ".monitor 2>&1");
        ASSERT_NE(test::RunAndRead("pactl info 2>&1").find("Default Source: " + gPulse->SinkName() + ".monitor"),
                  std::string::npos);
        test::UseProgramFolder(dir);
        ASSERT_FALSE(test::CopyShippedKeyboardData(dir).empty());
        std::string shipped;
        ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/templates/default.mvr", shipped));
        dir.Write("prog/templates/default.mvr", shipped);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        ResetKeyMap();
        keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    }
    void TearDown() override {
        if (main) {
            if (AudioRecordingActive || IsPlaying) test::ClickToolButton(main->CoolToolBar3(), 5);
            EXPECT_TRUE(QTest::qWaitFor([] { return !AudioRecordingActive && !IsPlaying; }, 10000));
            ProjectChanged = false;
            main->close();
            main.reset();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
    }

    // A click on a shown popup menu's entry.
    static void ClickEntry(QMenu* menu, QAction* entry) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    ChannelsListRowParts RowOf(std::int32_t channelID) {
        for (std::int32_t row = 0; row < 20; ++row) {
            const ChannelsListRowParts parts = main->ChannelsPane()->Logic().RowParts(row);
            if (parts.Visible && parts.ChannelID == channelID) return parts;
        }
        return {};
    }
    static QPoint Centre(const ListRect& r) { return QPoint(r.x + r.w / 2, r.y + r.h / 2); }
    // File > Export to > Wave (WAV) file..., answered with `path`; waits for the export.
    void ExportWav(const std::string& path) {
        ui.fileAnswers = {path};
        const std::size_t shown = ui.messages.size();
        QMenuBar* bar = main->menuBar();
        QMenu* file = main->FileMenu();
        QMenu* exports = main->ExportMenu();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        // On the X server the pointer itself goes to the menu's title first.
        const QPoint title = bar->actionGeometry(file->menuAction()).center();
        QCursor::setPos(bar->mapToGlobal(title));
        QApplication::processEvents();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, {}, title);
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        const QPoint at = file->actionGeometry(exports->menuAction()).center();
        QTest::mouseMove(file, at);
        QTest::mouseClick(file, Qt::LeftButton, {}, at);
        ASSERT_NO_FATAL_FAILURE(ClickEntry(exports, exports->findChild<QAction*>("mnu_ExporttoWav")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (std::filesystem::exists(path) && !IsBusy()) || ui.messages.size() > shown; }, 60000));
        ASSERT_TRUE(std::filesystem::exists(path)) << testing::PrintToString(ui.Texts());
    }
};

TEST_F(RealRecordingTest, ATakeOfTheDefaultSourceBecomesAClipThatPlaysAndExports) {
    // The tone: 2 s of 1 kHz at -12 dBFS, 16-bit stereo.
    const std::string tone = dir / "tone.wav";
    test::RunAndRead("sox -n -r 44100 -b 16 -c 2 '" + tone + "' synth 2 sine 1000 vol -12dB 2>&1");
    const SoxStat toneStat = Stat(tone, 0.2, 1.6);
    ASSERT_NEAR(Db(toneStat.rms / (std::pow(10.0, -12.0 / 20.0) / std::sqrt(2.0))), 0.0, 0.2);

    main.reset(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    // The program's own sound (a metronome's click) would go into the take.
    SendMsg(Msg_SetMetronome, false);

    // The input: the sound server's device (its source is the null sink's
    // monitor) in the first list, its one input in the second.
    QComboBox* devices = main->Combo1();
    int pulse = -1;
    QStringList listed;
    for (int i = 0; i < devices->count(); ++i) {
        listed << devices->itemText(i);
        if (devices->itemText(i).startsWith(QStringLiteral("Monitor of Null Output"))) pulse = i;
    }
    ASSERT_GE(pulse, 0) << listed.join(QStringLiteral(", ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(test::ChooseInCombo(devices, pulse));
    EXPECT_EQ(devices->currentIndex(), pulse);
    ASSERT_GE(main->Combo2()->count(), 1);
    ASSERT_NO_FATAL_FAILURE(test::ChooseInCombo(main->Combo2(), 0));
    // The mono/stereo switch shows "m" at first: a click makes it "s".
    QLabel* channels = main->findChild<QLabel*>(QStringLiteral("Label14"));
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->text(), QStringLiteral("m"));
    QTest::mouseClick(channels, Qt::LeftButton, {}, channels->rect().center());
    ASSERT_EQ(channels->text(), QStringLiteral("s"));

    // An audio channel from the list's menu, below the rows; a click on its row selects it.
    ChannelsList* list = main->ChannelsPane();
    QTest::mouseClick(list, Qt::RightButton, {}, QPoint(60, list->height() - 5));
    QMenu* addMenu = list->AddChannelMenu();
    QMenu* add = addMenu->findChild<QMenu*>("mnu_Add_new_channel");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return addMenu->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(addMenu));
    const QPoint sub = addMenu->actionGeometry(add->menuAction()).center();
    QTest::mouseMove(addMenu, sub);
    QTest::mouseClick(addMenu, Qt::LeftButton, {}, sub);
    ASSERT_NO_FATAL_FAILURE(ClickEntry(add, add->findChild<QAction*>("mnu_AddChannel_8")));
    ASSERT_TRUE(QTest::qWaitFor([] { return AudioSlot() >= 0; }, 5000)) << testing::PrintToString(ui.Texts());
    const std::int32_t slot = AudioSlot();
    const std::int32_t channelID = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
    const ChannelsListRowParts row = RowOf(channelID);
    ASSERT_TRUE(row.Visible);
    QTest::mouseClick(list, Qt::LeftButton, {}, Centre(row.NumberBox));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPropertiesChannelID() == channelID; }, 5000));

    // The recording area from beat 4, as the marks window sets it.
    constexpr double areaStart = 4.0;
    SendMsg(Msg_SetRecStart, areaStart);
    ASSERT_EQ(RecStartPos, areaStart);
    const double areaSec = TimePos_To_TimeMS(areaStart) / 1000.0;
    ASSERT_GT(areaSec, 0.5);

    // Rec, the tone into the sink, Stop.
    test::ClickToolButton(main->CoolToolBar3(), 3);
    ASSERT_TRUE(QTest::qWaitFor([] { return AudioRecordingActive; }, 5000)) << testing::PrintToString(ui.Texts());
    QTest::qWait(500);
    std::atomic<bool> played{false};
    std::thread player([&] {
        test::RunAndRead("paplay --device=" + gPulse->SinkName() + " '" + tone + "' 2>&1");
        played = true;
    });
    const bool playedInTime = QTest::qWaitFor([&] { return played.load(); }, 20000);
    player.join();
    ASSERT_TRUE(playedInTime);
    QTest::qWait(500);
    test::ClickToolButton(main->CoolToolBar3(), 5);
    ASSERT_TRUE(QTest::qWaitFor([] { return !AudioRecordingActive && !IsBusy(); }, 10000));

    // One clip at the area's start, its file a take sox reads.
    const auto clips = ClipsOf(slot);
    ASSERT_EQ(clips.size(), 1u) << testing::PrintToString(ui.Texts());
    EXPECT_DOUBLE_EQ(clips[0].first, areaStart);
    const std::string take = Get_AudioFilePath(clips[0].second.FileN);
    ASSERT_TRUE(std::filesystem::exists(take)) << take;
    EXPECT_EQ(SoxInfo(take, "-r"), "44100");
    EXPECT_EQ(SoxInfo(take, "-b"), "16");
    EXPECT_EQ(SoxInfo(take, "-c"), "2");
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(take, bytes));
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32(bytes, 40), bytes.size() - 44);
    const double onset = OnsetSec(bytes, 2000);
    ASSERT_GE(onset, 0.0) << "the take is silent";
    const double takeSec = (bytes.size() - 44) / 4 / 44100.0;
    EXPECT_GE(takeSec, onset + 2.0) << "the take ends inside the tone";
    EXPECT_NEAR(clips[0].second.LengthMS, takeSec * 1000.0, 20.0);
    const SoxStat heard = Stat(take, onset + 0.2, 1.6);
    EXPECT_NEAR(Db(heard.rms / toneStat.rms), 0.0, 1.0) << heard.rms << " against " << toneStat.rms;
    EXPECT_NEAR(heard.frequency, kToneHz, 20.0);

    // Play from where Rewind goes: the take sounds into the sink. A machine busy
    // elsewhere can starve the sound server for a moment and drop pieces of
    // what it records: a spoiled hearing is played again, three times at most.
    Heard played2;
    for (int attempt = 0; attempt < 3; ++attempt) {
        test::ClickToolButton(main->CoolToolBar3(), 6);  // Rewind
        ASSERT_TRUE(QTest::qWaitFor([] { return PlayPos == 0.0 || PlayPos == areaStart; }, 5000)) << PlayPos;
        const double playFromSec = TimePos_To_TimeMS(PlayPos) / 1000.0;
        ASSERT_TRUE(gPulse->StartRecording());
        test::ClickToolButton(main->CoolToolBar3(), 4);
        ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 5000));
        QTest::qWait(static_cast<int>((areaSec - playFromSec + onset + 2.5) * 1000));
        test::ClickToolButton(main->CoolToolBar3(), 5);
        ASSERT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 5000));
        played2 = Listen(gPulse->StopRecording(), 1000.0);
        if (std::abs(played2.lengthSec - 2.0) <= 0.2 && std::abs(played2.frequencyHz - kToneHz) <= 20.0) break;
        std::printf("attempt %d: onset %.2f s, length %.2f s, %.0f Hz\n", attempt + 1, played2.onsetSec,
                    played2.lengthSec, played2.frequencyHz);
    }
    ASSERT_GE(played2.onsetSec, 0.0) << "playback was silent";
    EXPECT_NEAR(played2.lengthSec, 2.0, 0.2);
    EXPECT_NEAR(played2.frequencyHz, kToneHz, 20.0);

    // The export holds the tone where the clip lies.
    std::filesystem::create_directories(dir / "songs");
    const std::string exported = dir / "songs/exported.wav";
    ASSERT_NO_FATAL_FAILURE(ExportWav(exported));
    std::string exportedBytes;
    ASSERT_TRUE(fs::ReadWholeFile(exported, exportedBytes));
    const SoxStat inExport = Stat(exported, areaSec + onset + 0.2, 1.6);
    EXPECT_NEAR(inExport.frequency, kToneHz, 20.0);
    EXPECT_NEAR(Db(inExport.rms / heard.rms), 0.0, 1.0) << "the export is not the take where the clip lies";
    const SoxStat beforeTone = Stat(exported, 0.0, areaSec + onset - 0.1);
    EXPECT_GE(beforeTone.rms, 0.0);
    EXPECT_LT(beforeTone.rms, 0.002) << "the export sounds before the tone";

    // Muted from its row, the channel exports silence.
    QTest::mouseClick(list, Qt::LeftButton, {}, Centre(RowOf(channelID).Mute));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChannelTable[static_cast<std::size_t>(slot)].Mute != 0; }, 5000));
    const std::string mutedExport = dir / "songs/muted.wav";
    ASSERT_NO_FATAL_FAILURE(ExportWav(mutedExport));
    const SoxStat muted = Stat(mutedExport, 0.0, areaSec + onset + 2.5);
    EXPECT_GE(muted.rms, 0.0);
    EXPECT_LT(muted.rms, 0.0005);
}

}  // namespace

int main(int argc, char** argv) { return test::RunTestsOnXAndPulse(argc, argv, gX, gPulse); }
