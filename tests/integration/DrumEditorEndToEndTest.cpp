// The drum pattern editor from end to end, offscreen: the window opened as the
// drums part box opens it loads a shipped pattern; a hit is added with Space
// where the pointer is and dragged one step; the pattern is saved under a new
// name. A song whose drums lane names the new file is then played by the event
// player into the synthesizer, and every hit of the file sounds at its beat in
// every bar. Last, the editor's preview of the file, on a loopback MIDI device
// and a clock the test drives, sends each hit's note-on on MIDI channel 10 in
// the pass after its due time, bar after bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AccompanimentProgram.h"
#include "AccompanimentSong.h"
#include "SongOnsetHarness.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "transport/RunServices.h"
#include "ui/musiccreator/drums/DrumWindowHost.h"
#include "ui/musiccreator/drums/DrumsEdCtrl.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"

namespace mvr::test::drum_editor_e2e {
namespace {

using namespace accsong;

constexpr const char* kNewPattern = "My Rock";
constexpr std::int32_t kStep = 19;      // a sixteenth of the bar in the grid
constexpr std::int32_t kTomRow = 6;     // empty in the shipped pattern
constexpr std::int32_t kAddedStep = 4;  // where Space adds the hit
constexpr double kBarMs = 2000.0;       // at 120 BPM

class DrumEditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path shipped = std::filesystem::path(MELVORA_OUTPUT_DIR) / "patterns";
        ASSERT_TRUE(std::filesystem::exists(shipped / "Drums" / kDrumPattern)) << "the build has not written " << shipped;
        std::filesystem::copy(shipped, dir / "patterns", std::filesystem::copy_options::recursive);
        program.Start(dir, dir / "patterns");
        host.Show(QRect(100, 100, 700, 500));
    }
    void TearDown() override {
        host.Close();
        program.Stop();
        ResetOutputDevices();
    }

    // The saved pattern as the drum player reads it.
    DrumPattern Saved() {
        const DrumPatternRead read = ParseDrumPattern(dir.Read("patterns/Drums/" + std::string(kNewPattern)));
        EXPECT_EQ(read.Status, DrumPatternStatus::Ok) << "the new pattern reads back";
        return read.Pattern;
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    AccompanimentProgram program;
    DrumWindowHost host;
    std::int64_t now = 0;
    std::int64_t clockReads = 0;
};

TEST_F(DrumEditorEndToEnd, AHitAddedAndDraggedInTheEditorSoundsInTheSongAndInThePreview) {
    // The editor, as the drums part box opens it, on the shipped pattern.
    frmDrumsPatEd* w = ShowDrumsPatEd(&host.mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->SetPatternName(kDrumPattern);
    ASSERT_TRUE(w->LoadFile(-1));
    DrumsEdCtrl* grid = w->Grid();
    grid->SetClock([this] { return now; });
    const std::int32_t before = grid->Model().TotalEvents;

    // Space over the tom's row in the fifth sixteenth adds a plain hit at its line.
    const QPointF over(kAddedStep * kStep + 5, std::round(grid->Model().RowY(kTomRow)));
    QMouseEvent move(QEvent::MouseMove, over, grid->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    ASSERT_EQ(grid->Editing().HoverRow(), kTomRow);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_EQ(grid->Model().TotalEvents, before + 1);
    const std::int32_t slot = before + 1;
    ASSERT_TRUE(grid->Model().IsUsed(slot));
    EXPECT_EQ(grid->Model().Hit(slot).Time, kAddedStep * kStep);
    EXPECT_EQ(grid->Model().Hit(slot).Row, kTomRow);

    // Selected, then dragged one step later: it snaps to the next sixteenth.
    QLabel* box = grid->HitBox(slot);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseMove(box, QPoint(10 + kStep + 2, 7));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(10 + kStep + 2, 7));
    EXPECT_EQ(grid->Model().Hit(slot).Time, (kAddedStep + 1) * kStep);

    // Saved under a new name.
    TypeDrumPatternName(w, QString::fromLatin1(kNewPattern));
    ClickDrumEditorToolbar(w, 48);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    const DrumPattern saved = Saved();
    const DrumPatternRead shipped = ParseDrumPattern(dir.Read("patterns/Drums/" + std::string(kDrumPattern)));
    ASSERT_EQ(shipped.Status, DrumPatternStatus::Ok);
    ASSERT_EQ(saved.Hits.size(), shipped.Pattern.Hits.size() + 1);
    EXPECT_EQ(saved.RowNotes, shipped.Pattern.RowNotes);
    const std::int32_t addedTime = (kAddedStep + 1) * kStep;
    EXPECT_EQ(std::count_if(saved.Hits.begin(), saved.Hits.end(),
                            [&](const DrumHit& h) {
                                return h.Time == addedTime && h.Row == kTomRow && h.OptionalGroup == 0;
                            }),
              1);

    // A song whose drums lane names the new file, played by the event player.
    BuildSong(kNewPattern);
    ASSERT_FALSE(HasFatalFailure());
    const ConstMCCtrlBlock block(MCSong.Events[0].CtrlData.data());
    std::vector<double> expected;
    for (std::int32_t bar = 0; bar < kBars; ++bar)
        for (const DrumHit& h : saved.Hits)
            if (h.OptionalGroup == 0 || block.OptionalOn(h.OptionalGroup))
                expected.push_back(bar * kBarMs + h.Time * kBarMs / saved.PatternLength);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const double addedMs = addedTime * kBarMs / saved.PatternLength;
    for (std::int32_t bar = 0; bar < kBars; ++bar)
        ASSERT_TRUE(std::binary_search(expected.begin(), expected.end(), bar * kBarMs + addedMs))
            << "the added hit is an attack of its own";

    PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);
    run::MC_Seek(0.0);
    ThreadEngineRunning = true;
    OfflinePlay play;
    play.outputs = {kLanes[kDrums].Output};
    for (const Lane& l : kLanes) play.channelSlots.push_back(l.Slot);
    play.bpm = kBpm;
    play.seconds = MsOfBeat(kSongBeats) / 1000.0 + 1.0;
    play.afterStreams = [] { SendAllPatches(); };
    std::string problem;
    const auto streams = PlayChannelsOffline(play, problem);
    run::MC_MuteAll();
    ThreadEngineRunning = false;
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_EQ(streams.size(), 1u);
    const std::string why = CompareOnsets(streams[0], expected, -0.5, 1.0);
    EXPECT_TRUE(why.empty()) << why;

    // The preview of the file on the loopback MIDI device, on the test's clock.
    CloseOutputDevice(true);
    ResetOutputDevices();
    ResetGCMMidi();
    OpenOutputDevice(0, true);
    ASSERT_NE(MidiOutHandle, 0u);
    auto* preview = new frmDrumsPatEd(&host.mainWindow, [this] {
        ++clockReads;
        return now;
    });
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    preview->SetPatternName(kNewPattern);
    ASSERT_TRUE(preview->LoadFile(-1));
    TakeSentMessages(loop);
    now = 0;
    ClickDrumEditorToolbar(preview, 106);  // Play
    ASSERT_TRUE(preview->Logic().Previewing());

    // Every 5 ms for two bars: each step waits for a pass of the preview to read the new time.
    struct Heard {
        std::int64_t at;
        std::string message;
    };
    std::vector<Heard> heard;
    constexpr std::int64_t kStepMs = 5;
    for (now = kStepMs; now <= 2 * static_cast<std::int64_t>(kBarMs) + 100; now += kStepMs) {
        const std::int64_t reads = clockReads;
        QElapsedTimer waited;
        waited.start();
        while (clockReads == reads) {
            ASSERT_LT(waited.elapsed(), 5000) << "no pass at " << now;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        for (const std::string& m : TakeSentNotes(loop)) heard.push_back({now, m});
    }
    ClickDrumEditorToolbar(preview, 128);  // Stop
    EXPECT_FALSE(preview->Logic().Previewing());
    preview->close();

    // What each bar must send: every plain hit (no group is ticked) in the first
    // pass after its due time; a bar starts at the pass that finds the previous
    // one over. Within a pass the order of hits at one time is the editor's own.
    using Sent = std::pair<std::int64_t, std::string>;
    std::vector<Sent> wanted;
    std::int64_t barStart = 0;
    for (std::int32_t bar = 0; bar < 2; ++bar) {
        for (const DrumHit& h : saved.Hits) {
            if (h.OptionalGroup != 0) continue;
            const std::int64_t due = std::lround(h.Time * kBarMs / saved.PatternLength);
            const std::uint32_t velocity = std::min<std::uint32_t>(
                static_cast<std::uint32_t>(std::lround(h.Volume * 1.27)), 127);
            wanted.emplace_back(barStart + (due / kStepMs + 1) * kStepMs,
                                HexMsg(0x99u | (std::uint32_t{saved.RowNotes[h.Row - 1u]} << 8) | (velocity << 16)));
        }
        barStart += static_cast<std::int64_t>(kBarMs) + kStepMs;
    }
    std::vector<Sent> got;
    for (const Heard& h : heard)
        if (h.at < barStart && h.message[0] == '9') got.emplace_back(h.at, h.message);
    std::sort(wanted.begin(), wanted.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, wanted);
}

}  // namespace
}  // namespace mvr::test::drum_editor_e2e
