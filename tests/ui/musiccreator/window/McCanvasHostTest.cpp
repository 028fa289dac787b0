// The arranger's part boxes on a plain canvas widget, driven offscreen by real
// mouse presses on the canvas: the rebuild's proxies and what they ask of their
// boxes, the reuse of box elements across rebuilds, the routing of the nine
// box events, the hidden workers and the engine's pass through them, the
// canvas pointer, free-space clicks, and the play button's preview on a
// loopback MIDI device. What every part box does runs twice: with the plain
// test box and with the five real kinds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "../../../musiccreator/McArrangerSong.h"
#include "input/QChordClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/UndoPush.h"
#include "support/UndoCaptions.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCEventDataOps.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "musiccreator/parts/PianoBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/parts/mcCtrlBassV2.h"
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/MCTestPartBox.h"

namespace mvr::test::mc_cnv {
namespace {

using Strings = std::vector<std::string>;

constexpr std::int32_t kSlot = 2, kChannelID = 77;

// Which boxes the factory makes: the plain test box, or the kind of each style.
enum class Boxes { Plain, RealKinds };

// What a host can see of a box of either sort.
struct BoxLooks {
    bool selected = false;
    bool isTemplate = false;
    std::pair<std::int32_t, std::int32_t> key;
    bool operator==(const BoxLooks&) const = default;
};
BoxLooks LooksOf(MCPartBox* box) {
    if (auto* plain = dynamic_cast<MCTestPartBox*>(box)) return {plain->Selected(), plain->Template(), plain->Key()};
    auto* real = dynamic_cast<PartBoxWidget*>(box);
    if (real == nullptr) return {};
    const PartBoxLogic& l = real->Logic();
    return {l.Selected(), l.Template(), {l.KeyRoot(), l.KeyMode()}};
}

class CanvasHostTest : public ::testing::Test {
protected:
    explicit CanvasHostTest(Boxes b = Boxes::Plain) : boxes(b) {}
    void SetUp() override {
        ResetMusicCreatorSong();
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        MCPartBoxes() = [this](std::int32_t style, QWidget* parent) -> MCPartBox* {
            MCPartBox* box = boxes == Boxes::Plain ? static_cast<MCPartBox*>(new MCTestPartBox(parent))
                                                   : static_cast<MCPartBox*>(MakePartBox(style, parent));
            made.push_back({style, box});
            return box;
        };
        canvas.resize(480, 700);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        host = std::make_unique<MCCanvasHost>(&canvas, [this] { return scale; }, [this] { return now; });
        // Lanes: bass (TrackID 0, shown first), drums (TrackID 1).
        PutLane(0, 0, 3, kChannelID, 10);
        PutLane(1, 1, 0, kChannelID, 20);
        PlayPos = -1.0;
    }
    void TearDown() override {
        host.reset();
        MCPartBoxes() = nullptr;
        ResetMusicCreatorSong();
    }
    void Rebuild() {
        host->View_UpdateTrackLayout();
        host->View_UpdateEvents();
    }
    MC_CtrlInterfaceClass& Proxy(std::size_t i) { return *host->EventBoxes.at(i); }
    MCPartBox* BoxOf(std::size_t i) { return Proxy(i).Box(); }
    MCTestPartBox* PlainBoxOf(std::size_t i) { return dynamic_cast<MCTestPartBox*>(Proxy(i).Box()); }
    // A point of proxy i's body on the canvas, clear of every kind's buttons
    // and selectors and of the resize zone.
    QPoint Middle(std::size_t i) {
        return {Proxy(i).left + Proxy(i).Width - 12, Proxy(i).top + Proxy(i).Height / 2};
    }
    // A pointer move on the canvas with the given buttons held, as the platform sends it.
    void MoveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(canvas.mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &e);
    }
    // Records the handlers' calls as "Clicked 0 1", "MoveStart 0", ...
    void RecordHandlers() {
        auto& h = host->Handlers;
        h.mcInt_CtrlClicked = [this](std::int32_t i, std::int32_t s) { log.push_back("Clicked " + N(i) + " " + N(s)); };
        h.mcInt_CtrlMoveStart = [this](std::int32_t i, std::int32_t m, std::int32_t d) {
            log.push_back("MoveStart " + N(i) + " " + N(m) + " " + N(d));
        };
        h.mcInt_CtrlMoveUpdate = [this](std::int32_t i, std::int32_t m, std::int32_t d) {
            log.push_back("MoveUpdate " + N(i) + " " + N(m) + " " + N(d));
        };
        h.mcInt_CtrlMoveEnd = [this](std::int32_t i, std::int32_t m, std::int32_t d) {
            log.push_back("MoveEnd " + N(i) + " " + N(m) + " " + N(d));
        };
        h.mcInt_CtrlMoveCancel = [this](std::int32_t i) { log.push_back("MoveCancel " + N(i)); };
        h.mcInt_CtrlRightClicked = [this](std::int32_t i) { log.push_back("RightClicked " + N(i)); };
    }
    static std::string N(std::int32_t v) { return std::to_string(v); }
    Strings TakeLog() { return std::exchange(log, {}); }

    const Boxes boxes;
    QWidget canvas;
    MCTimeScale scale{24, 8};
    std::int64_t now = 0;
    std::unique_ptr<MCCanvasHost> host;
    std::vector<std::pair<std::int32_t, MCPartBox*>> made;
    Strings log;
};

// The tests of what every part box does, run with both sorts of box.
class CanvasHostBoxes : public CanvasHostTest, public ::testing::WithParamInterface<Boxes> {
protected:
    CanvasHostBoxes() : CanvasHostTest(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(, CanvasHostBoxes, ::testing::Values(Boxes::Plain, Boxes::RealKinds),
                         [](const ::testing::TestParamInfo<Boxes>& i) {
                             return i.param == Boxes::Plain ? "PlainBox" : "RealKinds";
                         });

TEST_P(CanvasHostBoxes, ARebuildGivesEveryShownEventAProxyAndABoxInEventOrder) {
    MCSong.KeyNote = 2;
    MCSong.KeyMode = 1;
    PutEvent(0, 1, 10.5f, 4.0f, 100).CtrlData = {5, 0, 255};
    PutEvent(1, 0, 0.0f, 2.0f, 101);  // before the canvas: no box
    MCData& wide = PutEvent(2, 0, 0.0f, 64.0f, 102);  // wider than the canvas
    wide.Selected = -1;
    wide.IsTemplate = -1;
    wide.CtrlData[0] = 7;
    wide.CtrlData[2] = 255;
    Rebuild();

    ASSERT_EQ(host->EventBoxesLast, 1);
    const std::int32_t bassH = host->GetTrackHeight(3);
    struct Expect {
        std::int32_t id, left, width, top, height, type;
    };
    const Expect expect[] = {{100, 60, 96, bassH + 4, host->GetTrackHeight(0), 0}, {102, -192, 1536, 0, bassH, 3}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MC_CtrlInterfaceClass& p = Proxy(i);
        EXPECT_EQ(p.ID, expect[i].id);
        EXPECT_EQ(p.left, expect[i].left);
        EXPECT_EQ(p.Width, expect[i].width);
        EXPECT_EQ(p.top, expect[i].top);
        EXPECT_EQ(p.Height, expect[i].height);
        EXPECT_EQ(p.DataType, expect[i].type);
        EXPECT_EQ(p.CreatorID, MCSong.CreatorIDCounter);
        EXPECT_EQ(p.ObjIndex, 0);
        EXPECT_EQ(p.ClassIndex, static_cast<std::int32_t>(i));
        EXPECT_TRUE(p.IsVisible);
        MCPartBox* box = BoxOf(i);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->DataType, expect[i].type);
        EXPECT_TRUE(box->Widget()->isVisible());
        EXPECT_EQ(box->Widget()->geometry(), QRect(p.left, p.top, p.Width, p.Height));
        EXPECT_EQ(box->mcCtrlIntClassINDEX, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(BoxOf(0)->Widget()->objectName(), QStringLiteral("mcCtrlDrums1_0"));
    EXPECT_EQ(BoxOf(1)->Widget()->objectName(), QStringLiteral("mcCtrlBass1_0"));
    EXPECT_EQ(LooksOf(BoxOf(0)), (BoxLooks{false, false, {2, 1}}));
    EXPECT_EQ(LooksOf(BoxOf(1)), (BoxLooks{true, true, {2, 1}}));
    if (boxes == Boxes::Plain) {
        EXPECT_EQ(PlainBoxOf(0)->Calls, (Strings{"ctrlUnSelect", "LoadData 5", "SetKey 2 1", "UpdateView", "IsTemplate 0"}));
        EXPECT_EQ(PlainBoxOf(1)->Calls, (Strings{"ctrlSelect", "LoadData 7", "SetKey 2 1", "UpdateView", "IsTemplate 1"}));
    } else {
        EXPECT_NE(dynamic_cast<mcCtrlDrumsV2*>(BoxOf(0)), nullptr);
        EXPECT_NE(dynamic_cast<mcCtrlBassV2*>(BoxOf(1)), nullptr);
        EXPECT_EQ(BoxOf(1)->GetDataOffset()[0], 7) << "the event's block loaded";
    }

    // A new proxy is 200 by 100 until the window places it.
    MC_CtrlInterfaceClass fresh(*host);
    EXPECT_EQ(fresh.Width, 200);
    EXPECT_EQ(fresh.Height, 100);
}

TEST_P(CanvasHostBoxes, RebuildsReuseTheBoxElementsAndHideTheOnesNotClaimed) {
    PutEvent(0, 1, 8.0f, 2.0f, 100);
    PutEvent(1, 1, 12.0f, 2.0f, 101);
    PutEvent(2, 1, 30.0f, 2.0f, 102);
    Rebuild();
    ASSERT_EQ(host->EventBoxesLast, 1);
    QWidget* first = BoxOf(0)->Widget();
    QWidget* second = BoxOf(1)->Widget();
    const std::int32_t oldCreator = Proxy(0).CreatorID;

    // Scrolled on: only the third event shows, in element 0.
    scale.ViewStartBeat = 24;
    Rebuild();
    ASSERT_EQ(host->EventBoxesLast, 0);
    EXPECT_EQ(Proxy(0).ID, 102);
    EXPECT_EQ(BoxOf(0)->Widget(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible()) << "released by its old proxy";
    EXPECT_EQ(host->BoxElements(0), 2);
    EXPECT_EQ(made.size(), 2u);

    // A proxy of the earlier rebuild no longer moves the element the new one took.
    MC_CtrlInterfaceClass stale(*host);
    stale.DataType = 0;
    stale.ObjIndex = 0;
    stale.CreatorID = oldCreator;
    stale.SetVisible(false);
    EXPECT_FALSE(stale.IsVisible);
    EXPECT_TRUE(first->isVisible());
}

TEST_P(CanvasHostBoxes, TheBoxesEventsReachTheirHandlersWithTheProxyIndex) {
    PutEvent(0, 0, 8.0f, 4.0f, 100);
    PutEvent(1, 1, 16.0f, 4.0f, 101);
    Rebuild();
    RecordHandlers();
    const QPoint p = Middle(1);

    // A press and release on the body: start, end at 0, then the click.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, p);
    EXPECT_EQ(TakeLog(), (Strings{"MoveStart 1 0 0", "MoveEnd 1 0 0", "Clicked 1 0"}));
    // With Shift; the second press on the body cancels the armed drag first.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, p);
    EXPECT_EQ(TakeLog(), (Strings{"MoveCancel 1", "MoveStart 1 0 0", "MoveEnd 1 0 0", "Clicked 1 1"}));
    // A right click.
    QTest::mouseClick(&canvas, Qt::RightButton, {}, p);
    EXPECT_EQ(TakeLog(), (Strings{"MoveCancel 1", "RightClicked 1"}));

    // A drag: five moves say nothing, the sixth and later report the offset;
    // the release far outside the box still reaches it.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
    for (int i = 1; i <= 7; ++i) MoveTo(p + QPoint(3 * i, 0), Qt::LeftButton);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(470, 690));
    EXPECT_EQ(TakeLog(), (Strings{"MoveCancel 1", "MoveStart 1 0 0", "MoveUpdate 1 0 18", "MoveUpdate 1 0 21",
                                  "MoveEnd 1 0 " + N(470 - p.x())}));

    // ctrlExtraEvent is bound and does nothing.
    const MCData before = MCSong.Events[1];
    ASSERT_TRUE(BoxOf(1)->ctrlExtraEvent);
    BoxOf(1)->ctrlExtraEvent(1, 2, 3);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(MCSong.Events[1].CtrlData, before.CtrlData);
}

TEST_P(CanvasHostBoxes, ARebuildInsideAHandlerLeavesTheCanvasWorking) {
    PutEvent(0, 0, 8.0f, 4.0f, 100);
    Rebuild();
    RecordHandlers();
    // The end of a drag redraws the window, as the bars are fitted to the song.
    host->Handlers.mcInt_CtrlMoveEnd = [this](std::int32_t i, std::int32_t m, std::int32_t d) {
        log.push_back("MoveEnd " + N(i) + " " + N(m) + " " + N(d));
        host->View_UpdateEvents();
    };
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, Middle(0));
    EXPECT_EQ(TakeLog(), (Strings{"MoveStart 0 0 0", "MoveEnd 0 0 0", "Clicked 0 0"}));
    EXPECT_EQ(host->CapturedBox, -1);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, Middle(0));
    EXPECT_EQ(TakeLog(), (Strings{"MoveCancel 0", "MoveStart 0 0 0", "MoveEnd 0 0 0", "Clicked 0 0"}));
}

TEST_P(CanvasHostBoxes, AScratchProxyInEntryZeroBringsATransposedBlockIntoItsEvent) {
    // The song key moves from C major to D major: an event outside the view is
    // transposed through list entry 0, which claims a further hidden box.
    PutEvent(0, 1, 8.0f, 4.0f, 100);
    PutEvent(1, 1, 80.0f, 4.0f, 101).CtrlData = {9, 0, 255};
    Rebuild();
    ASSERT_EQ(host->EventBoxesLast, 0);
    QWidget* shown = BoxOf(0)->Widget();
    host->EventBoxes[0] = std::make_unique<MC_CtrlInterfaceClass>(*host);
    MC_CtrlInterfaceClass& scratch = Proxy(0);
    scratch.ID = 101;
    scratch.TrackID = 1;
    scratch.DataType = 0;
    scratch.CreatorID = MCSong.CreatorIDCounter;
    scratch.InitControlProperties();
    EXPECT_EQ(scratch.ObjIndex, 1);
    scratch.SetClassIndex(0);
    MCCtrlBlock block{};
    std::copy_n(MCSong.Events[1].CtrlData.begin(), block.size(), block.begin());
    scratch.LoadData(block);
    scratch.SetKey(0, 0);
    scratch.KeyChanged(2, 0);
    EXPECT_EQ(MCSong.Events[1].CtrlData[0], 11);  // A becomes B
    EXPECT_FALSE(BoxOf(0)->Widget()->isVisible());
    EXPECT_FALSE(shown->isVisible()) << "hidden when its proxy was replaced; the redraw after the change shows it";
}

TEST_P(CanvasHostBoxes, APressNearTheRightEdgeResizesAndThePointerFollowsTheEdge) {
    PutEvent(0, 0, 8.0f, 4.0f, 100);  // x 0..96
    Rebuild();
    RecordHandlers();
    const std::int32_t y = Middle(0).y();
    struct Case {
        std::int32_t x;
        Qt::CursorShape shape;
    };
    const Case cases[] = {{96, Qt::SizeHorCursor}, {91, Qt::SizeHorCursor}, {90, Qt::ArrowCursor},
                          {95, Qt::SizeHorCursor}, {200, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        MoveTo({c.x, y});
        EXPECT_EQ(canvas.cursor().shape(), c.shape) << c.x;
    }
    // Over the right edge the box arms a resize.
    MoveTo({94, y});
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, {94, y});
    EXPECT_EQ(TakeLog(), (Strings{"MoveStart 0 0 0", "MoveEnd 0 1 0", "Clicked 0 0"}));
}

TEST_F(CanvasHostTest, ReportedBlocksReachTheEventsAndTheWorkersOnlyTheirTarget) {
    UndoCaptions undo;
    PutEvent(0, 0, 8.0f, 4.0f, 100).CtrlData[2] = 0;  // never given its defaults
    PutEvent(1, 1, 40.0f, 4.0f, 101).CtrlData = {9, 0, 0};
    Rebuild();
    // The rebuild's redraw filled the defaults into the event without an undo step.
    EXPECT_EQ(MCSong.Events[0].CtrlData[2], 255);
    EXPECT_TRUE(undo.Steps.empty());

    MCCtrlBlock b = BoxOf(0)->GetDataOffset();
    b[10] = 0x33;
    BoxOf(0)->ctrlDataChanged(b, "change event pattern");
    EXPECT_EQ(undo.Steps, (Strings{"change event pattern"}));
    EXPECT_EQ(MCSong.Events[0].CtrlData[10], 0x33);

    // A worker recomputes an event that has no box: event 1 gets its defaults.
    host->LoadWorkerCtrl(1);
    EXPECT_EQ(host->Hosting.WorkerEventI, 1);
    EXPECT_EQ(MCSong.Events[1].CtrlData[2], 255);
    EXPECT_EQ(MCSong.Events[1].CtrlData[0], 9);
    MCPartBox* drumsWorker = host->Worker(0);
    ASSERT_NE(drumsWorker, nullptr);
    EXPECT_EQ(drumsWorker->Widget()->objectName(), QStringLiteral("mcCtrlDrumsV21"));
    EXPECT_FALSE(drumsWorker->Widget()->isVisibleTo(&canvas));
    EXPECT_EQ(undo.Steps.size(), 1u);

    // The engine's pass: after the safe call the block comes back filled and no event changes.
    host->Set_Safe_MCCtrlInternalData_EventI();
    const auto events = MCSong.Events;
    std::array<std::uint8_t, 201> block{};
    block[0] = 4;
    block[3] = 255;
    host->PassThroughPartEditor(4, block.data());
    EXPECT_EQ(block[2], 255);
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block[0], 4);
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(MCSong.Events[i].CtrlData, events[i].CtrlData) << i;
    EXPECT_EQ(host->Worker(4)->Widget()->objectName(), QStringLiteral("mcCtrlPianoV21"));

    // Without a factory there are no workers, and a pass leaves the block alone.
    MCCanvasHost bare(&canvas, [] { return MCTimeScale{}; });
    MCPartBoxes() = nullptr;
    block[2] = 0;
    bare.PassThroughPartEditor(1, block.data());
    EXPECT_EQ(block[2], 0);
}

TEST_F(CanvasHostTest, TheEnginesPassesGoThroughTheWorkersWithoutTouchingTheSong) {
    PutEvent(0, 0, 8.0f, 4.0f, 100);
    bool scroll = true;
    host->InstallEngineHooks([&] { return scroll; });
    host->Hosting.WorkerEventI = 0;  // left from an earlier recompute
    const auto before = MCSong.Events[0].CtrlData;

    // A style key's block given its defaults by the piano worker.
    MCEventData key;
    key.Style = 4;
    key.CtrlData[0] = 3;
    key.CtrlData[2] = 255;
    MCEventData_SetDefaults(key);
    EXPECT_EQ(key.CtrlData[2], 255);
    EXPECT_EQ(key.CtrlData[0], 3);
    EXPECT_EQ(host->Hosting.WorkerEventI, -1);
    EXPECT_EQ(MCSong.Events[0].CtrlData, before);
    ASSERT_NE(host->Worker(4), nullptr);
    EXPECT_EQ(dynamic_cast<MCTestPartBox*>(host->Worker(4))->Calls, (Strings{"LoadData 3", "UpdateView"}));

    ASSERT_TRUE(MCEngineHooks().ScrollOnPlayback);
    EXPECT_TRUE(MCEngineHooks().ScrollOnPlayback());
    scroll = false;
    EXPECT_FALSE(MCEngineHooks().ScrollOnPlayback());
    // Gone with the host.
    host.reset();
    EXPECT_FALSE(MCEngineHooks().PassThroughPartEditor);
    EXPECT_FALSE(MCEngineHooks().Set_Safe_MCCtrlInternalData_EventI);
    EXPECT_FALSE(MCEngineHooks().ScrollOnPlayback);
}

TEST_P(CanvasHostBoxes, ClicksOnFreeSpaceMoveThePlayPositionExceptTheClickEndingADrag) {
    PutEvent(0, 0, 8.0f, 4.0f, 100);  // x 0..96 in the bass lane
    Rebuild();
    RecordHandlers();
    // The window's drag handling marks the drag on its first step.
    host->Handlers.mcInt_CtrlMoveUpdate = [this](std::int32_t, std::int32_t, std::int32_t) { host->BoxDrag_Active = true; };
    std::vector<QPoint> freeSpace;
    host->FreeSpaceRightClick = [&](std::int32_t x, std::int32_t y) { freeSpace.emplace_back(x, y); };

    // 24 pixels a beat from beat 8: x 130 lies in beat 13.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, {130, 20});
    EXPECT_DOUBLE_EQ(PlayPos, 13.0);
    QTest::mouseClick(&canvas, Qt::RightButton, {}, {300, 40});
    EXPECT_EQ(freeSpace, (std::vector<QPoint>{{300, 40}}));

    // A drag of the box ends with a click that does nothing on the canvas.
    PlayPos = -1.0;
    const QPoint p = Middle(0);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
    for (int i = 1; i <= 6; ++i) MoveTo(p + QPoint(40 * i, 0), Qt::LeftButton);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(300, p.y()));
    EXPECT_TRUE(host->BoxDrag_Active);
    EXPECT_EQ(PlayPos, -1.0);
    // The next click on free space works again.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, {250, 20});
    EXPECT_FALSE(host->BoxDrag_Active);
    EXPECT_DOUBLE_EQ(PlayPos, 18.0);
}

TEST_P(CanvasHostBoxes, ThePlayButtonPreviewsItsPartOnTheLoopbackDevice) {
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    ResetGlobalChannels();
    InitOutputChannels();
    ResetOutputDevices();
    ResetGCMMidi();
    OpenOutputDevice(0, true);
    ChannelRecord& c = ChannelTable[kSlot];
    c.InUse = -1;
    c.ChannelID = kChannelID;
    c.OutputIndex = 0;
    c.Intensity = 100;
    const auto savedChord = PartPlayers().NewQChord;
    PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };

    PutLane(2, 2, 4, kChannelID, 30);  // piano
    PutEvent(0, 2, 8.0f, 2.0f, 100).CtrlData = ChordPartBlock({60, 64});
    Rebuild();
    TakeSentNotes(loop);

    QPoint play(Proxy(0).left + 8, Proxy(0).top + 8);
    if (auto* piano = dynamic_cast<PartBoxWidget*>(BoxOf(0))) {
        const PartItem* button = piano->Logic().FindItem(PianoBoxLogic::kPlayButton);
        ASSERT_NE(button, nullptr);
        play = QPoint(Proxy(0).left + button->Left + button->Width / 2, Proxy(0).top + button->Top + button->Height / 2);
    }
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, play);
    // The button acts 50 ms after its release.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->CtrlIsPlaying(); }, 10000));
    EXPECT_EQ(host->Preview.PlayTimerTag, "4");
    EXPECT_TRUE(host->PlayTimer().isActive());
    EXPECT_EQ(host->PlayTimer().interval(), 10);
    Strings heard;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const std::string& m : TakeSentNotes(loop)) heard.push_back(m);
        return heard.size() >= 2;
    }, 10000));
    EXPECT_EQ(heard, (Strings{"90 3C 7F", "90 40 7F"}));
    host->pv_StopCtrlPlayback();
    EXPECT_FALSE(host->CtrlIsPlaying());
    EXPECT_FALSE(host->PlayTimer().isActive());
    EXPECT_EQ(TakeSentNotes(loop).size(), 2u);

    PartPlayers().NewQChord = savedChord;
    ResetOutputDevices();
    ResetGCMMidi();
    ResetGlobalChannels();
}

}  // namespace
}  // namespace mvr::test::mc_cnv
