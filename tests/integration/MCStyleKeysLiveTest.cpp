// Style keys of accompaniment channels in the running program, as a user meets
// them: the program started on a private X server and a private PulseAudio
// server with a null sink, a channel added from the new-channel wizard's
// template, its style panel in the keyboard window, its Play button (the
// preview), a "Style based event" key pressed through XTest in practice and
// while recording, and the recorded event played back with the song. The sound
// is read back from the sink's monitor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "AccompanimentSong.h"
#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "input/KeyboardSetupLogic.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "project/SaveProject.h"
#include "transport/RunServices.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "output/AudioLibraryCalls.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "program/ChannelTemplate.h"
#include "program/ChannelWizardLogic.h"
#include "program/MsgManager.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/XAndPulseMain.h"
#include "transport/RecorderClass.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/main/frmMain.h"
#include "../platform/audio/SoundFontBuilder.h"

namespace {

mvr::test::PrivateXServer* gX = nullptr;
mvr::test::PrivatePulseServer* gPulse = nullptr;

}  // namespace

namespace mvr::test::mcstylekeys {
namespace {

constexpr int kKeyQ = 16;  // the key map's entry of the Q key

// Where a recording of the sink sounds: the first and last 10 ms windows above
// a level (-50 dBFS), in ms from the recording's start (-1 when nothing sounds).
struct Span {
    double firstMs = -1.0;
    double lastMs = -1.0;
    double totalMs = 0.0;  // the recording's length
};
// A recording's length in ms.
double RecordedMs(const std::vector<std::int16_t>& stereo) {
    return static_cast<double>(stereo.size() / 2) * 1000.0 / PrivatePulseServer::kRate;
}
Span Sounding(const std::vector<std::int16_t>& stereo) {
    constexpr std::size_t kWindow = PrivatePulseServer::kRate / 100;
    Span s;
    s.totalMs = RecordedMs(stereo);
    for (std::size_t w = 0; (w + 1) * kWindow <= stereo.size() / 2; ++w) {
        double sum = 0.0;
        for (std::size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) sum += std::pow(stereo[2 * i], 2);
        if (std::sqrt(sum / kWindow) <= 100.0) continue;
        if (s.firstMs < 0) s.firstMs = static_cast<double>(w) * 10.0;
        s.lastMs = static_cast<double>(w) * 10.0;
    }
    return s;
}

// One style's way through the program: its template, the panel's list that
// names its pattern, the pattern.
struct StyleCase {
    const char* Template;  // in "templates/channels"
    std::int32_t Style;
    const char* ListName;  // the panel's pattern list
    const char* Folder;    // its files in the patterns folder
    const char* Pattern;
    const char* LeadIn;  // bass: the panel's lead-in, else nullptr
    double LeadInBeats;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.Template; }

// The program's folder as a new installation has it, on the test's X and
// PulseAudio servers.
class LiveProgram : public ::testing::Test {
protected:
    TempDir dir;
    UserFolders user{dir};
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    RecordingUi ui;

    void SetUp() override {
        if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (gPulse == nullptr) GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(gPulse->Running()) << "the PulseAudio server did not start";
        UseProgramFolder(dir);
        ASSERT_FALSE(CopyShippedKeyboardData(dir).empty());
        // The patterns and channel templates a new installation has beside the program.
        const std::string out = MELVORA_OUTPUT_DIR;
        ASSERT_TRUE(std::filesystem::exists(out + "/patterns/guitarclean.txt")) << "the build wrote no patterns";
        std::filesystem::copy(out + "/patterns", dir / "prog/patterns", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir / "prog/templates");
        std::filesystem::copy(out + "/templates/channels", dir / "prog/templates/channels",
                              std::filesystem::copy_options::recursive);
        WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        ResetKeyMap();
        keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
    }

    // The time since the sink's recording started, on the clock the heard spans
    // are measured by (a wait of the test's may run late on a loaded machine).
    static QElapsedTimer& SinceRecordingStarted() {
        static QElapsedTimer since;
        return since;
    }
    // Records the sink while `act` runs and for `afterMs` more.
    static std::vector<std::int16_t> Record(const std::function<void()>& act, int afterMs) {
        EXPECT_TRUE(gPulse->StartRecording());
        SinceRecordingStarted().start();
        QTest::qWait(300);
        act();
        QTest::qWait(afterMs);
        return gPulse->StopRecording();
    }
    static Span Hear(const std::function<void()>& act, int afterMs) { return Sounding(Record(act, afterMs)); }

    static void Tap(unsigned long key) {
        gX->Key(key, true);
        QTest::qWait(100);
        gX->Key(key, false);
    }
};

class MCStyleKeysLive : public LiveProgram, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(MCStyleKeysLive, AStyleKeySoundsInThePreviewInPracticeAndWhenItsRecordedEventPlaysBack) {
    const StyleCase& c = GetParam();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    ASSERT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));
    SendMsg(Msg_SetMetronome, false);

    // Every melodic patch a sine, so that whatever the template's patch, the part sounds.
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(dir.Write("sine.sf2", SineFont("sine", 100)), 0);
    ASSERT_NE(font, 0u);
    for (PatchEntry& e : MelodicPatchList)
        if (e.Program >= 0) e = PatchEntry{e.Name, 0, 0, font};

    // The wizard's template, as its OK button applies it.
    ASSERT_TRUE(Load_ChannelTemplate(dir / ("prog/templates/channels/" + std::string(c.Template)), LoadedChannelTemplate,
                                     false));
    const std::optional<std::int32_t> id = ApplyChannelWizardResult(1, Const_NoValue);
    ASSERT_TRUE(id.has_value());
    const std::int32_t slot = GetChannelIndex(*id);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(ChannelTable[static_cast<std::size_t>(slot)].Style, c.Style);

    // The keyboard window shows the style's panel, whose list holds the shipped patterns.
    frmKeyboardSetup* keyboard = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* k = qobject_cast<frmKeyboardSetup*>(w)) keyboard = k;
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->mode, c.Style) << "the panel follows the new channel";
    auto* list = keyboard->findChild<QComboBox*>(QString::fromLatin1(c.ListName));
    ASSERT_NE(list, nullptr);
    // The list holds the shipped patterns' names, in proper case.
    std::set<std::string> items, shipped;
    for (int i = 0; i < list->count(); ++i) items.insert(list->itemText(i).toLower().toStdString());
    for (const auto& f : std::filesystem::directory_iterator(dir / ("prog/patterns/" + std::string(c.Folder))))
        if (f.path().extension() == ".txt")
            shipped.insert(QString::fromStdString(f.path().stem().string()).toLower().toStdString());
    EXPECT_EQ(shipped.size(), 6u);
    EXPECT_EQ(items, shipped);
    EXPECT_EQ(items.count(c.Style == 3 ? "1 hit" : "1"), 1u);
    list->setCurrentIndex(list->findText(QString::fromLatin1(c.Pattern), Qt::MatchFixedString));
    ASSERT_EQ(list->currentText().toLower().toStdString(), QString::fromLatin1(c.Pattern).toLower().toStdString());
    if (c.LeadIn) {
        auto* pre = keyboard->findChild<QComboBox*>(QStringLiteral("Combo2"));
        ASSERT_NE(pre, nullptr);
        pre->setCurrentIndex(pre->findText(QString::fromLatin1(c.LeadIn), Qt::MatchFixedString));
        ASSERT_EQ(pre->currentText().toLower().toStdString(), QString::fromLatin1(c.LeadIn).toLower().toStdString());
    }

    // The panel's Play button: four beats of the part (and a bass part's lead-in before them).
    auto* play = keyboard->StylePicture(c.Style)->findChild<QPushButton*>();
    ASSERT_NE(play, nullptr);
    const Span preview = Hear(
        [&] {
            play->click();
            EXPECT_TRUE(keyboard->Preview().Playing());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !keyboard->Preview().Playing(); }, 10000));
        },
        1500);
    ASSERT_GE(preview.firstMs, 0.0) << "the preview sounded nothing";
    EXPECT_NEAR(preview.lastMs - preview.firstMs, (4.0 + c.LeadInBeats) * 60000.0 / SongBPM, 200.0);
    EXPECT_LT(preview.lastMs, preview.totalMs - 1000.0) << "the preview sounds on after its part";

    // Q becomes a "Style based event" key, as the key's popup menu makes it: a
    // major chord on the keyboard's root, played in the channel's style.
    ChooseKeyFunction(kKeyQ, kFunctionStyle);
    ASSERT_EQ(KeyAssign[kKeyQ].Type, KeyType_Style);

    // Practice: the key sounds while it is held and stops with it.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    gX->Key(XK_Control_L, true);
    gX->Key(XK_p, true);
    gX->Key(XK_p, false);
    const bool practising = QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 5000);
    gX->Key(XK_Control_L, false);
    ASSERT_TRUE(practising) << "Ctrl+P started no practice";
    double letGoMs = 0;
    const Span practice = Hear(
        [&letGoMs] {
            gX->Key(XK_q, true);
            QTest::qWait(1500);
            gX->Key(XK_q, false);
            letGoMs = static_cast<double>(SinceRecordingStarted().elapsed());
        },
        800);
    Tap(XK_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return !PracticeRecorderRecording(); }, 5000));
    ASSERT_GE(practice.firstMs, 0.0) << "the key sounded nothing in practice";
    EXPECT_GE(practice.firstMs, 300.0);
    EXPECT_LT(practice.lastMs, letGoMs + 300.0) << "the part sounds on after its key was let go";

    // Recording: the key pressed at once leaves a Music Creator event in the channel.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    gX->Key(XK_Control_L, true);
    gX->Key(XK_r, true);
    gX->Key(XK_r, false);
    const bool recording = QTest::qWaitFor([] { return MainRecorderRecording(); }, 5000);
    gX->Key(XK_Control_L, false);
    ASSERT_TRUE(recording) << "Ctrl+R started no recording";
    gX->Key(XK_q, true);
    QTest::qWait(1500);
    gX->Key(XK_q, false);
    QTest::qWait(300);
    Tap(XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainRecorderRecording(); }, 5000));

    ChannelClass& events = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    std::int32_t found = 0;
    double start = 0.0;
    MCEventData recorded{};
    events.ForEachEventInOrder([&](std::int32_t, double at, std::int32_t type, std::int32_t, const EventData& data) {
        if (type != EventType_MCEvent) return true;
        if (const auto* const* e = std::get_if<const MCEventData*>(&data); e && *e) {
            recorded = **e;
            start = at;
            ++found;
        }
        return true;
    });
    ASSERT_EQ(found, 1) << "one type-5 event recorded";
    EXPECT_EQ(recorded.Style, c.Style);
    // The panel's pattern, as the run built the key's block from it.
    const ConstMCCtrlBlock block(recorded.CtrlData);
    EXPECT_EQ(QString::fromStdString(c.Style == 3 ? block.FillName() : block.RiffName()).toLower().toStdString(),
              QString::fromLatin1(c.Pattern).toLower().toStdString());
    EXPECT_GT(recorded.Length, 0.5);
    if (c.LeadIn) {
        // Its lead-in would begin before the song: the event keeps none.
        ASSERT_LT(start, 1.0) << "the key was pressed late for its one-beat lead-in";
        EXPECT_EQ(block.PreSet(), 0);
        EXPECT_EQ(recorded.PrePatternLength, 0.0);
    }

    // Played back with the song from its start (Enter, "Play song").
    SendMsg(Msg_SetPlayPos, 0.0);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Heard for the event's length and as long again, so that a start delayed
    // on a loaded machine still leaves its end inside the recording.
    const double eventMs = recorded.Length * 60000.0 / SongBPM;
    const Span playback = Hear([] { Tap(XK_Return); }, static_cast<int>(2 * eventMs) + 500);
    Tap(XK_Escape);
    ASSERT_GE(playback.firstMs, 0.0) << "the recorded event sounded nothing";
    ASSERT_LT(playback.lastMs, playback.totalMs - 200.0) << "the event still sounded when the recording ended";
    EXPECT_NEAR(playback.lastMs - playback.firstMs, eventMs, 250.0)
        << "heard from " << playback.firstMs << " ms to " << playback.lastMs << " ms of " << playback.totalMs;
    main->close();
}

// Where sounds start in a recording of the sink: the first frame above 15 % of
// its peak after 20 ms below it, in ms from the recording's start. The quiet
// note a run sends through each output before it starts stays below.
std::vector<double> OnsetsMs(const std::vector<std::int16_t>& stereo) {
    constexpr std::size_t kQuiet = PrivatePulseServer::kRate / 50;
    int peak = 0;
    for (std::int16_t v : stereo) peak = std::max(peak, std::abs(static_cast<int>(v)));
    const int level = std::max(300, peak * 15 / 100);
    std::vector<double> out;
    std::size_t quiet = kQuiet;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        const bool loud = std::abs(stereo[2 * f]) > level || std::abs(stereo[2 * f + 1]) > level;
        if (loud && quiet >= kQuiet) out.push_back(static_cast<double>(f) * 1000.0 / PrivatePulseServer::kRate);
        quiet = loud ? 0 : quiet + 1;
    }
    return out;
}

// A project whose Music Creator song has four lanes, saved in the program and
// opened from the command line: Play song plays the accompaniment in time, a
// note on every eighth (the drums' and the clean guitar's), each heard once.
TEST_F(LiveProgram, AProjectsAccompanimentPlaysInTimeAtPlaySong) {
    const std::string path = dir / "songs/accompaniment.mvr";
    {
        std::unique_ptr<frmMain> main(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        const std::string font = dir.Write("ping.sf2", accsong::DecayingFont());
        DLSList().Set_CurList({font});
        ASSERT_EQ(DLSList().Load_SF2_List({font}), 2);
        SongBPM = accsong::kBpm;
        accsong::BuildSong();
        ASSERT_FALSE(HasFatalFailure());
        RecordingOptions().UseMetronome = false;
        std::filesystem::create_directories(dir / "songs");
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
    std::int32_t events = 0;
    for (const MCData& d : MCSong.Events) events += d.Used != 0 ? 1 : 0;
    ASSERT_EQ(events, accsong::kBars * 4) << "the project brought its song back";
    ASSERT_TRUE(QTest::qWaitFor([] { return !gPulse->SinkInputs().empty(); }, 10000));
    SendMsg(Msg_SetMetronome, false);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Heard long enough that a start delayed on a loaded machine still leaves
    // the whole first bar in the recording.
    const std::vector<std::int16_t> heard = Record([] { Tap(XK_Return); }, 4600);
    const std::vector<double> onsets = OnsetsMs(heard);
    Tap(XK_Escape);
    main->close();

    // The eighths of the first bar after its first, 250 ms apart. (As a run
    // starts, its first beat may sound up to 45 ms late, plain channels' notes
    // as well, and on some outputs later than on others.)
    ASSERT_FALSE(onsets.empty()) << "Play song sounded nothing";
    std::string all;
    for (double t : onsets) all += std::to_string(t) + " ";
    ASSERT_GT(RecordedMs(heard), onsets.front() + 2000.0) << "the recording ended within the first bar: " << all;
    std::vector<double> eighths;
    for (double t : onsets)
        if (t > onsets.front() + 100.0 && t < onsets.front() + 1900.0) eighths.push_back(t);
    ASSERT_EQ(eighths.size(), 7u) << "seven eighths, each attack once: " << all;
    EXPECT_NEAR(eighths.front() - onsets.front(), 250.0, 50.0) << all;
    // The device renders the synthesizer in blocks of 20 ms, on which the notes
    // start: eighths of 250 ms fall on two phases of that grid.
    for (std::size_t i = 1; i < eighths.size(); ++i)
        EXPECT_NEAR(eighths[i] - eighths[i - 1], 250.0, 30.0) << "eighth " << i + 1 << ": " << all;
    EXPECT_NEAR(eighths.back() - eighths.front(), 6 * 250.0, 30.0) << all;
}

INSTANTIATE_TEST_SUITE_P(Styles, MCStyleKeysLive,
                         ::testing::Values(StyleCase{"Bass.txt", 3, "Combo3", "bass", "Root and fifth", "Approach", 1.0},
                                           StyleCase{"Distorted guitar.txt", 2, "Combo4", "GuitarDist", "1", nullptr, 0.0}),
                         [](const ::testing::TestParamInfo<StyleCase>& i) {
                             return std::string(i.param.Style == 3 ? "Bass" : "DistortedGuitar");
                         });

}  // namespace
}  // namespace mvr::test::mcstylekeys

int main(int argc, char** argv) { return mvr::test::RunTestsOnXAndPulse(argc, argv, gX, gPulse); }
