// The audio editor as a new user meets it: Melvora2 started as it starts, on a
// private X server and a private PulseAudio server (parec hears the null sink's
// monitor), driven with real clicks. An audio channel is added from the channel
// list's menu and its editor opened with a double click on its row: two lanes.
// A 4-s 440 Hz WAV is imported with the lane menu at beat 4 on "Take 1", dragged
// 2 beats right, split at beat 8 from the toolbar; the second part gets its
// fade-in from the clip menu; both are copied and pasted at beat 20, the pasted
// clips deleted and brought back with Undo. File > Save, New and Open bring the
// clips, takes and fades back with every file they name. Play from the editor's
// toolbar sounds the tone into the sink from beat 6, its level dipping at beat 8
// and rising over the fade.
//
// The program's own main: the X server comes up before the application, which
// then runs on it (xcb) rather than offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "app/Main.h"
#include "audio/AudioFiles.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/ChannelRows.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "support/XAndPulseMain.h"
#include "transport/Player_Recorder.h"
#include "ui/audio/WavViewCtrl.h"
#include "ui/audio/frmAudioEditor.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/main/frmMain.h"
#include "ui/project/frmNewFile.h"
#include "ui/support/frmContainer.h"

using namespace mvr;

namespace {

test::PrivateXServer* gX = nullptr;
test::PrivatePulseServer* gPulse = nullptr;

// The editor toolbar's buttons.
enum Button { kSplit = 0, kCopy = 6, kDelete = 8, kPlay = 10, kStop = 11, kUndo = 14 };

struct Clip {
    double start = 0.0;
    AudioClipData data;
};
std::vector<Clip> ClipsOf(std::int32_t slot) {
    std::vector<Clip> out;
    const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
    if (!cc) return out;
    for (std::int32_t i = cc->FirstEventI; i >= 0; i = cc->Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc->ReadEvent(i, start, type, id, data);
        if (type == EventType_AudioClip) out.push_back({start, *std::get<const AudioClipData*>(data)});
    }
    return out;
}
std::int32_t AudioSlot() {
    for (std::int32_t s = 0; s < kUserChannelSlots; ++s)
        if (ChannelSlotInUse(s) && IsAudioChannel(ChannelTable[static_cast<std::size_t>(s)])) return s;
    return -1;
}
frmAudioEditor* EditorOf(std::int32_t slot) {
    if (slot < 0) return nullptr;
    return dynamic_cast<frmAudioEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get());
}
double Sec(double beat) { return TimePos_To_TimeMS(beat) / 1000.0; }

// The RMS of the left channel of a stereo recording over [fromSec, toSec).
double Rms(const std::vector<std::int16_t>& stereo, double fromSec, double toSec) {
    const auto from = static_cast<std::size_t>(std::max(0.0, fromSec) * 44100.0);
    const auto to = std::min(static_cast<std::size_t>(toSec * 44100.0), stereo.size() / 2);
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += std::pow(stereo[2 * i], 2);
    return std::sqrt(sum / static_cast<double>(to - from));
}
// The first 10-ms window louder than `loud`, in seconds; -1 for none.
double Onset(const std::vector<std::int16_t>& stereo, double loud) {
    for (std::size_t w = 0; (w + 441) * 2 <= stereo.size(); w += 441)
        if (Rms(stereo, w / 44100.0, (w + 441) / 44100.0) > loud) return w / 44100.0;
    return -1.0;
}
// Upward zero crossings of the left channel over [fromSec, fromSec + 1).
int CrossingsInASecond(const std::vector<std::int16_t>& stereo, double fromSec) {
    const auto from = static_cast<std::size_t>(fromSec * 44100.0);
    int n = 0;
    for (std::size_t i = from + 1; i < from + 44100 && 2 * i + 1 < stereo.size(); ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++n;
    return n;
}

struct AudioEditorSession : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};  // VST_PATH: the test's own, empty plug-in folder
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    test::RecordingUi ui;
    std::unique_ptr<frmMain> main;

    void SetUp() override {
        if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (gPulse == nullptr) GTEST_SKIP() << "pulseaudio is not installed";
        if (test::FindOnPath("sox").empty()) GTEST_SKIP() << "sox is not installed";
        ASSERT_TRUE(gPulse->Running()) << "the PulseAudio server did not start";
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
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (main) {
            if (IsPlaying) test::ClickToolButton(main->CoolToolBar3(), 5);
            EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 10000));
            ProjectChanged = false;
            main->close();
            main.reset();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
    }

    QAction* Item(const char* name) const { return main->menuBar()->findChild<QAction*>(QString::fromLatin1(name)); }
    // Opens the menu bar's menu with a click, then clicks the item.
    void Choose(QMenu* menu, QAction* item) {
        ASSERT_NE(item, nullptr);
        QMenuBar* bar = main->menuBar();
        main->activateWindow();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(ClickEntry(menu, item));
    }
    static void ClickEntry(QMenu* menu, QAction* entry) {
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // A click on an entry of a shared menu that the editor popped up.
    static void ChooseShared(frmContainer::SharedMenu which, const char* entry) {
        frmContainer& host = frmContainer::Instance();
        ASSERT_NO_FATAL_FAILURE(ClickEntry(host.Menu(which), host.Item(QString::fromLatin1(entry))));
    }
    QPoint RowPoint(std::int32_t channelID) { return test::ChannelRowPoint(*main->ChannelsPane(), channelID); }
    // A double click on the channel's row opens its editor.
    frmAudioEditor* OpenFromRow(std::int32_t slot) {
        ChannelsList* list = main->ChannelsPane();
        const QPoint row = RowPoint(ChannelTable[static_cast<std::size_t>(slot)].ChannelID);
        QTest::mouseClick(list, Qt::LeftButton, {}, row);
        QTest::mouseDClick(list, Qt::LeftButton, {}, row);
        QTest::mouseRelease(list, Qt::LeftButton, {}, row);
        frmAudioEditor* e = EditorOf(slot);
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return e->Frame() && e->Frame()->isVisible(); }, 5000));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e->Frame()));
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), e->Frame());
        return e;
    }
    // The visible view of the clip starting at `start`.
    static WavViewCtrl* ViewAt(frmAudioEditor* e, double start) {
        for (std::int32_t n = 0; n < e->WavViewCount(); ++n) {
            const std::int32_t r = e->RecordOfView(n);
            if (r >= 0 && e->WavViewWidget(n)->isVisible() &&
                std::abs(e->ClipViews[static_cast<std::size_t>(r)].StartTime - start) < 1e-9)
                return e->WavViewWidget(n);
        }
        return nullptr;
    }
    static int X(const frmAudioEditor* e, double beat) {
        return static_cast<int>(std::lround((beat - e->ViewStartBeat) * e->PixelsPerBeat));
    }
};

TEST_F(AudioEditorSession, ImportDragSplitFadeCopyPasteUndoSaveOpenAndPlay) {
    const std::string tone = dir / "tone440.wav";
    test::RunAndRead("sox -n -r 44100 -b 16 -c 2 '" + tone + "' synth 4 sine 440 vol -12dB 2>&1");
    ASSERT_TRUE(std::filesystem::exists(tone));

    main.reset(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    SendMsg(Msg_SetMetronome, false);

    // An audio channel from the list's menu, below the rows.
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

    // Its editor from a double click on its row: two lanes.
    frmAudioEditor* e = OpenFromRow(slot);
    ASSERT_NE(e, nullptr);
    auto takeLabel = [&](int t) { return e->findChild<QLabel*>(QStringLiteral("TakeLabel_%1").arg(t)); };
    ASSERT_TRUE(takeLabel(0) && takeLabel(1));
    EXPECT_EQ(takeLabel(0)->text(), QStringLiteral("Take 1"));
    EXPECT_EQ(takeLabel(1)->text(), QStringLiteral("Take 2"));
    EXPECT_TRUE(takeLabel(0)->isVisible() && takeLabel(1)->isVisible());
    EXPECT_TRUE(takeLabel(2) == nullptr || !takeLabel(2)->isVisible());
    const int lane = e->LaneHeight / 2;

    // Right click on the first lane at beat 4, "Import audio file...", the tone.
    ui.fileAnswers = {tone};
    QTest::mouseClick(e->Picture4(), Qt::RightButton, {}, QPoint(X(e, 4.0) + 2, lane));
    ASSERT_NO_FATAL_FAILURE(ChooseShared(frmContainer::SharedMenu::Wav_PictureClick_Top, "mnuWav_PictureClick_7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot).size() == 1; }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ClipsOf(slot)[0].start, 4.0);
    EXPECT_EQ(ClipsOf(slot)[0].data.Take, 0);
    EXPECT_NEAR(ClipsOf(slot)[0].data.LengthMS, 4000, 1);

    // Dragged 2 beats right.
    WavViewCtrl* v = ViewAt(e, 4.0);
    ASSERT_NE(v, nullptr);
    const QPoint press(5, lane);
    QTest::mousePress(v, Qt::LeftButton, {}, press);
    for (int dx = 7; dx <= 2 * 14; dx += 7) QTest::mouseMove(v, press + QPoint(dx, 0));
    QTest::mouseRelease(v, Qt::LeftButton, {}, press + QPoint(2 * 14, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot)[0].start == 6.0; }, 5000)) << ClipsOf(slot)[0].start;

    // A click at beat 8, Split: two clips.
    v = ViewAt(e, 6.0);
    ASSERT_NE(v, nullptr);
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(X(e, 8.0) - X(e, 6.0) + 3, lane));
    ASSERT_TRUE(QTest::qWaitFor([] { return PlayPos == 8.0; }, 5000)) << PlayPos;
    test::ClickToolButton(e->CoolToolBar1(), kSplit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot).size() == 2; }, 10000)) << testing::PrintToString(ui.Texts());
    const double beatMs = TimePos_To_TimeMS(9.0) - TimePos_To_TimeMS(8.0);
    EXPECT_EQ(ClipsOf(slot)[1].start, 8.0);

    // Right click on the second one beat in, "Set Fade in".
    v = ViewAt(e, 8.0);
    ASSERT_NE(v, nullptr);
    QTest::mouseClick(v, Qt::RightButton, {}, QPoint(X(e, 9.0) - X(e, 8.0), lane));
    ASSERT_NO_FATAL_FAILURE(ChooseShared(frmContainer::SharedMenu::EventClick_Top, "mnuEventClick_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot)[1].data.FadeInEndMS > 0; }, 5000));
    EXPECT_NEAR(ClipsOf(slot)[1].data.FadeInEndMS, beatMs, 1);

    // Both copied, pasted at beat 20 from the lane menu.
    QTest::mouseClick(ViewAt(e, 6.0), Qt::LeftButton, {}, QPoint(3, lane));
    QTest::mouseClick(ViewAt(e, 8.0), Qt::LeftButton, Qt::ControlModifier, QPoint(3, lane));
    test::ClickToolButton(e->CoolToolBar1(), kCopy);
    QTest::mouseClick(e->Picture4(), Qt::RightButton, {}, QPoint(X(e, 20.0), lane));
    ASSERT_NO_FATAL_FAILURE(ChooseShared(frmContainer::SharedMenu::Wav_PictureClick_Top, "mnuWav_PictureClick_9"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot).size() == 4; }, 5000));
    EXPECT_EQ(ClipsOf(slot)[2].start, 20.0);
    EXPECT_EQ(ClipsOf(slot)[3].start, 22.0);
    EXPECT_EQ(ClipsOf(slot)[2].data.FileN, ClipsOf(slot)[0].data.FileN);

    // The pasted clips (selected) deleted, then back with Undo.
    test::ClickToolButton(e->CoolToolBar1(), kDelete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot).size() == 2; }, 5000));
    test::ClickToolButton(e->CoolToolBar1(), kUndo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClipsOf(slot).size() == 4; }, 5000));
    const std::vector<Clip> kept = ClipsOf(slot);

    // File > Save, New, Open: the clips as left, with their files.
    std::filesystem::create_directories(dir / "songs");
    const std::string saved = (dir / "songs") + "/clips.mvr";
    ui.fileAnswers = {saved};
    ASSERT_NO_FATAL_FAILURE(Choose(main->FileMenu(), Item("mnu_File_2")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(saved) && !ProjectChanged; }, 10000))
        << testing::PrintToString(ui.Texts());
    const QPointer<frmAudioEditorFrame> gone = e->Frame();
    ASSERT_NO_FATAL_FAILURE(Choose(main->FileMenu(), Item("mnu_File_0")));
    frmNewFile* newFile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (newFile = main->findChild<frmNewFile*>()) != nullptr; }, 5000));
    auto* templates = newFile->findChild<QListWidget*>("File1");
    ASSERT_TRUE(templates && templates->count() > 0);
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                      templates->visualItemRect(templates->item(0)).center());
    QTest::mouseClick(newFile->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 10000)) << "the new project kept the old editor";
    EXPECT_EQ(AudioSlot(), -1);
    ui.fileAnswers = {saved};
    ASSERT_NO_FATAL_FAILURE(Choose(main->FileMenu(), Item("mnu_File_1")));
    ASSERT_TRUE(QTest::qWaitFor([] { return AudioSlot() >= 0; }, 10000)) << testing::PrintToString(ui.Texts());
    const std::int32_t again = AudioSlot();
    const std::vector<Clip> loaded = ClipsOf(again);
    ASSERT_EQ(loaded.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].start, kept[i].start);
        EXPECT_EQ(loaded[i].data.Take, kept[i].data.Take);
        EXPECT_EQ(loaded[i].data.LengthMS, kept[i].data.LengthMS);
        EXPECT_EQ(loaded[i].data.FadeInEndMS, kept[i].data.FadeInEndMS);
        EXPECT_EQ(loaded[i].data.FadeOutStartMS, kept[i].data.FadeOutStartMS);
        EXPECT_TRUE(std::filesystem::exists(Get_AudioFilePath(loaded[i].data.FileN))) << loaded[i].data.FileN;
        EXPECT_TRUE(std::filesystem::exists(Get_SnapshotPath(loaded[i].data.FileN))) << loaded[i].data.FileN;
    }
    EXPECT_NEAR(loaded[1].data.FadeInEndMS, beatMs, 1);

    // Play from the editor's toolbar: the tone from beat 6, dipping at beat 8 and rising over the fade.
    e = OpenFromRow(again);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ViewStartBeat, 0);
    // A machine busy elsewhere can starve the sound server for a moment and drop
    // pieces of what it records: a spoiled hearing is played again, three times at most.
    struct Hearing {
        double onset = -1.0, lead = 0.0;
        int crossings = 0;
        double before = 0.0, dip = 0.0, rising = 0.0, after = 0.0;
        std::string envelope;
        bool Good() const {
            return onset >= 0.0 && lead > -0.1 && lead < 1.0 && std::abs(crossings - 440) <= 15 &&
                   dip < before * 0.3 && rising > dip * 2 && rising < after && std::abs(after / before - 1.0) <= 0.25;
        }
    };
    const double fade = beatMs / 1000.0;
    Hearing h;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // (Play starts at the view's left edge, beat 0, wherever the last Stop left the song.)
        ASSERT_TRUE(gPulse->StartRecording());
        test::ClickToolButton(e->CoolToolBar1(), kPlay);
        ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 5000));
        QTest::qWait(static_cast<int>(Sec(14.0) * 1000) + 700);
        test::ClickToolButton(e->CoolToolBar1(), kStop);
        ASSERT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 5000));
        const std::vector<std::int16_t> heard = gPulse->StopRecording();
        h = Hearing{};
        h.onset = Onset(heard, 1000.0);
        if (h.onset < 0.0) continue;
        // The recording starts a little before the song does: beat 6 lies that much later.
        h.lead = h.onset - Sec(6.0);
        h.crossings = CrossingsInASecond(heard, h.onset + 0.2);
        const double beat8 = Sec(8.0) + h.lead;
        h.before = Rms(heard, beat8 - 0.5, beat8 - 0.1);
        h.dip = Rms(heard, beat8 + 0.01, beat8 + 0.06);
        h.rising = Rms(heard, beat8 + fade * 0.5 - 0.03, beat8 + fade * 0.5 + 0.03);
        h.after = Rms(heard, beat8 + fade + 0.1, beat8 + fade + 0.5);
        for (double t = beat8 - 0.2; t < beat8 + fade + 0.6; t += 0.05)
            h.envelope += std::to_string(static_cast<int>(Rms(heard, t, t + 0.05))) + " ";
        if (h.Good()) break;
        std::printf("attempt %d: onset %.2f s, %d Hz, around beat 8 every 50 ms: %s\n", attempt + 1, h.onset,
                    h.crossings, h.envelope.c_str());
    }
    ASSERT_GE(h.onset, 0.0) << "playback was silent";
    SCOPED_TRACE("from 0.2 s before beat 8, every 50 ms: " + h.envelope);
    EXPECT_GT(h.lead, -0.1);
    EXPECT_LT(h.lead, 1.0);
    EXPECT_NEAR(h.crossings, 440, 15);
    EXPECT_LT(h.dip, h.before * 0.3) << h.dip << " against " << h.before;
    EXPECT_GT(h.rising, h.dip * 2) << h.rising << " against " << h.dip;
    EXPECT_LT(h.rising, h.after) << h.rising << " against " << h.after;
    EXPECT_NEAR(h.after / h.before, 1.0, 0.25);
}

}  // namespace

int main(int argc, char** argv) { return test::RunTestsOnXAndPulse(argc, argv, gX, gPulse); }
