// The five real part boxes where the program hosts them: on the arranger's
// canvas (one lane of each style, driven by real clicks on the canvas), as the
// hidden workers the engine passes style-key blocks through, and in the events
// editor's Music Creator event dialog in properties mode. Pictures of the
// dialog with each kind are written for a person to look at, on an X server
// too when Xvfb is installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../musiccreator/McArrangerSong.h"
#include "../../../musiccreator/McPartBoxSupport.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "input/StyleKeys.h"
#include "model/ModelGlobals.h"
#include "model/UndoPush.h"
#include "support/UndoCaptions.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCEventDataOps.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/parts/BassBoxLogic.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/RecordingUi.h"
#include "support/QtWaits.h"
#include "support/RerunOnXvfb.h"
#include "support/TempDir.h"
#include "transport/RunServices.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/parts/mcCtrlBassV2.h"
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarCleanV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarDistV2.h"
#include "ui/musiccreator/parts/mcCtrlPianoV2.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::mc_host38 {
namespace {

using Strings = std::vector<std::string>;
using Notes = std::vector<int>;

// Block offsets the checks read (the chord record starts at byte 4).
constexpr std::size_t kNoteCount = 4, kChordOctave = 25, kFirstNote = 38, kStepCount = 50, kStepTime = 62;
constexpr std::size_t kSpeedExp = 64, kPickPattern = 65, kPickPatternBase = 105, kDistOctave = 88, kRiffName = 4, kFillName = 4,
                      kPreSet = 168, kPatternSet = 4, kPatternName = 6, kOptionalOn = 86;

template <class Bytes>
std::int16_t Int16At(const Bytes& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}
// Chars UTF-16LE code units from At, ASCII only, trimmed of blanks.
template <class Bytes>
std::string TextAt(const Bytes& b, std::size_t at, std::size_t chars) {
    std::string s;
    for (std::size_t i = 0; i < chars; ++i) s.push_back(static_cast<char>(b[at + 2 * i]));
    const auto end = s.find_last_not_of(" \0", std::string::npos, 2);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}
template <class Bytes>
Notes NotesOf(const Bytes& b) {
    Notes n;
    for (std::size_t i = 0; i < b[kNoteCount] && i < 6; ++i) n.push_back(b[kFirstNote + i]);
    return n;
}

// The folders the boxes' menus list: one drum pattern, two bass fills, two riffs.
void WritePatternFolder(TempDir& dir) {
    UsePatternFolder(dir);
    dir.Write("patterns/Drums/rock beat", DrumPatternBytes(SixRowPattern({0, 1, 3})));
    dir.Write("patterns/bass/1 hit.txt", "");
    dir.Write("patterns/bass/walk.txt", "");
    dir.Write("patterns/GuitarDist/1.txt", "");
    dir.Write("patterns/GuitarDist/2.txt", "");
}

// The pattern folder, the tables, an empty song and the real part boxes.
void UseRealPartBoxes(TempDir& dir) {
    WritePatternFolder(dir);
    InitPartBoxTables();
    ResetMusicCreatorSong();
    MCPartBoxes() = [](std::int32_t style, QWidget* parent) -> MCPartBox* { return MakePartBox(style, parent); };
}

// The centre of a kind's item in box pixels.
QPoint ItemCentre(MCPartBox* box, std::int32_t code) {
    auto* w = dynamic_cast<PartBoxWidget*>(box);
    const PartItem* item = w != nullptr ? w->Logic().FindItem(code) : nullptr;
    if (item == nullptr) {
        ADD_FAILURE() << "no item " << code;
        return {};
    }
    return {item->Left + item->Width / 2, item->Top + item->Height / 2};
}

// Chooses entry Index of an open menu by keys (separators are skipped).
void Answer(QMenu* menu, int downs) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    MVR_WAIT_TRUE(!menu->isVisible());
}

// Where a picture Name of this platform goes.
QString PicturePath(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

// A pointer move over a widget with the given buttons held, as the platform sends it.
void Move(QWidget* w, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// --- The arranger's canvas with one lane of each style ---------------------------------

class HostedBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseRealPartBoxes(dir);
        canvas.resize(480, 700);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        host = std::make_unique<MCCanvasHost>(&canvas, [] { return MCTimeScale{24, 8}; });
        // Lane s has style s and TrackID s, shown in that order; event s lies on
        // it at beats 10..14 (x 48..144), its block zero.
        for (std::uint8_t s = 0; s < kMCBoxKinds; ++s) {
            PutLane(s, s, s, 0, s);
            PutEvent(s, s, 10.0f, 4.0f, 100 + s);
        }
        host->View_UpdateTrackLayout();
        host->View_UpdateEvents();
        ASSERT_EQ(host->EventBoxesLast, kMCBoxKinds - 1);
    }
    void TearDown() override {
        host.reset();
        MCPartBoxes() = nullptr;
        ResetMusicCreatorSong();
        AppPaths().Clear();
    }
    MC_CtrlInterfaceClass& Proxy(std::size_t i) { return *host->EventBoxes.at(i); }
    QPoint OnCanvas(std::size_t i, QPoint inBox) { return inBox + QPoint(Proxy(i).left, Proxy(i).top); }
    void RecordHandlers() {
        auto& h = host->Handlers;
        const auto note = [this](std::int32_t i, std::string line) {
            EXPECT_EQ(i, proxyOfLog) << line;
            log.push_back(std::move(line));
        };
        h.mcInt_CtrlClicked = [note](std::int32_t i, std::int32_t s) { note(i, "clicked " + N(s)); };
        h.mcInt_CtrlMoveStart = [note](std::int32_t i, std::int32_t, std::int32_t) { note(i, "start"); };
        h.mcInt_CtrlMoveUpdate = [note](std::int32_t i, std::int32_t m, std::int32_t x) {
            note(i, "update " + N(m) + " " + N(x));
        };
        h.mcInt_CtrlMoveEnd = [note](std::int32_t i, std::int32_t m, std::int32_t x) { note(i, "end " + N(m) + " " + N(x)); };
        h.mcInt_CtrlMoveCancel = [note](std::int32_t i) { note(i, "cancel"); };
        h.mcInt_CtrlRightClicked = [note](std::int32_t i) { note(i, "right"); };
    }
    void RecordBox(MCPartBox* box) {
        box->ctrlClicked = [this](std::int32_t s) { log.push_back("clicked " + N(s)); };
        box->ctrlMoveStart = [this](std::int32_t, std::int32_t) { log.push_back("start"); };
        box->ctrlMoveUpdate = [this](std::int32_t m, std::int32_t x) { log.push_back("update " + N(m) + " " + N(x)); };
        box->ctrlMoveEnd = [this](std::int32_t m, std::int32_t x) { log.push_back("end " + N(m) + " " + N(x)); };
        box->ctrlMoveCancel = [this] { log.push_back("cancel"); };
        box->ctrlRightClicked = [this] { log.push_back("right"); };
    }
    static std::string N(std::int32_t v) { return std::to_string(v); }

    TempDir dir;
    RecordingUi ui;
    QWidget canvas;
    std::unique_ptr<MCCanvasHost> host;
    Strings log;
    std::int32_t proxyOfLog = -1;
};

TEST_F(HostedBoxesTest, PressesThroughAProxyGiveTheSameEventsAsPressesOnTheBoxItself) {
    RecordHandlers();
    QWidget side;
    side.resize(480, 700);
    side.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
    for (std::size_t i = 0; i < kMCBoxKinds; ++i) {
        SCOPED_TRACE(i);
        MC_CtrlInterfaceClass& p = Proxy(i);
        const QPoint body(p.Width - 12, p.Height / 2), edge(p.Width - 3, p.Height / 2), far(420 - p.left, 690 - p.top);
        // One gesture script, in box pixels, run on a route (canvas or box).
        struct Route {
            QWidget* target;
            QPoint origin;
        };
        const auto script = [&](const Route& r) {
            const auto at = [&](QPoint b) { return b + r.origin; };
            QTest::mouseClick(r.target, Qt::LeftButton, Qt::ShiftModifier, at(body));
            QTest::mouseClick(r.target, Qt::RightButton, {}, at(body));
            // Over the right edge the pointer turns to the sizing arrow and a press resizes.
            Move(r.target, at(edge), Qt::NoButton);
            QTest::mouseClick(r.target, Qt::LeftButton, Qt::ControlModifier, at(edge));
            Move(r.target, at(body), Qt::NoButton);
            // A drag: the sixth move reports; the release far outside still ends it.
            QTest::mousePress(r.target, Qt::LeftButton, {}, at(body));
            for (int k = 1; k <= 7; ++k) Move(r.target, at(body - QPoint(3 * k, 0)), Qt::LeftButton);
            QTest::mouseRelease(r.target, Qt::LeftButton, {}, at(far));
            QTest::qWait(60);  // no button timer runs out
        };
        proxyOfLog = static_cast<std::int32_t>(i);
        script({&canvas, QPoint(p.left, p.top)});
        const Strings viaProxy = std::exchange(log, {});

        // The same kind with the same block on a widget of its own.
        PartBoxWidget* own = MakePartBox(p.DataType, &side);
        ASSERT_NE(own, nullptr);
        own->setGeometry(0, 0, p.Width, p.Height);
        own->LoadData(*p.GetDataOffset());
        own->UpdateView();
        own->show();
        RecordBox(own);
        script({own, QPoint()});
        const Strings direct = std::exchange(log, {});
        EXPECT_EQ(viaProxy, direct);
        EXPECT_EQ(viaProxy, (Strings{"start", "end 0 0", "clicked 1", "cancel", "right", "cancel", "start", "end 1 0",
                                     "clicked 2", "cancel", "start", "update 0 -18", "update 0 -21",
                                     "end 0 " + N(far.x() - body.x())}));
        delete own;
    }
}

TEST_F(HostedBoxesTest, AHoverOnTheCanvasEndsWhenThePointerLeavesItsBox) {
    auto hoverOf = [this](std::size_t lane) {
        return dynamic_cast<PartBoxWidget*>(Proxy(lane).Box())->Logic().HoverItem();
    };
    const QPoint root = OnCanvas(3, ItemCentre(Proxy(3).Box(), BassBoxLogic::kRootButton));
    struct Step {
        QPoint to;  // (-1, -1): the pointer leaves the canvas
        std::int32_t bassHover;
    };
    const Step steps[] = {
        {root, BassBoxLogic::kRootButton},
        {{400, root.y()}, -1},                    // onto free space
        {root, BassBoxLogic::kRootButton},
        {OnCanvas(4, {Proxy(4).Width - 12, 40}), -1},  // onto the piano box below
        {root, BassBoxLogic::kRootButton},
        {{-1, -1}, -1},
    };
    for (const Step& s : steps) {
        if (s.to.x() < 0) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&canvas, &leave);
        } else {
            Move(&canvas, s.to, Qt::NoButton);
        }
        EXPECT_EQ(hoverOf(3), s.bassHover) << s.to.x() << "," << s.to.y();
    }
    // A rebuild hands the boxes to events anew: no hover survives it.
    Move(&canvas, root, Qt::NoButton);
    host->View_UpdateEvents();
    EXPECT_EQ(hoverOf(3), -1);
}

TEST_F(HostedBoxesTest, TheBoxesToolTipsShowOnTheCanvas) {
    struct Case {
        QPoint at;
        QString tip;  // empty: none shows
    };
    const Case cases[] = {
        {OnCanvas(1, ItemCentre(Proxy(1).Box(), CleanGuitarBoxLogic::kChordButton)), "C"},
        {OnCanvas(3, ItemCentre(Proxy(3).Box(), BassBoxLogic::kRootButton)), "C"},
        {OnCanvas(3, {Proxy(3).Width - 12, 60}), ""},  // the bass box's body
        {{400, 300}, ""},                              // free space
    };
    const auto shownTip = [] { return QToolTip::isVisible() ? QToolTip::text() : QString(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        // A tip of no box shows first: each case's tip, or its going, is the event's doing.
        QToolTip::showText(canvas.mapToGlobal(QPoint(2, 2)), QStringLiteral("before"), &canvas);
        MVR_WAIT_EQ(shownTip(), QStringLiteral("before"));
        QHelpEvent help(QEvent::ToolTip, c.at, canvas.mapToGlobal(c.at));
        QApplication::sendEvent(&canvas, &help);
        // (A tip goes a moment after it is hidden.)
        MVR_WAIT_EQ(shownTip(), c.tip);
    }
}

TEST_F(HostedBoxesTest, AMenuChoiceLandsInItsEventsBlockWithOneUndoStepOfItsCaption) {
    // The first redraw gave every event its defaults without an undo step.
    UndoCaptions undo;
    for (std::size_t i = 0; i < kMCBoxKinds; ++i) EXPECT_EQ(MCSong.Events[i].CtrlData[2], i == 0 ? 0 : 255) << i;
    MCSharedMenus& menus = PartBoxMenus();
    struct Case {
        std::size_t lane;
        std::int32_t item;
        QMenu* menu;  // nullptr: a button without a menu
        int downs;
        const char* caption;
    };
    const Case cases[] = {
        {0, DrumsBoxLogic::kPatternButton, menus.ListMenu.Menu(), 2, "change event pattern"},  // "Rock Beat"
        {0, DrumsBoxLogic::kFirstRow, nullptr, 0, "change event pattern"},                    // its first row
        {1, CleanGuitarBoxLogic::kFaster, nullptr, 0, "change event speed"},
        {2, GuitarDistBoxLogic::kOctaveSelector, menus.ListMenu.Menu(), 2, "change event octave"},  // "2"
        {3, BassBoxLogic::kFillSelector, menus.ListMenu.Menu(), 3, "change event fill"},            // "Walk"
        {4, PianoBoxLogic::kOctaveSelector, menus.ListMenu.Menu(), 6, "change event octave"},       // "6"
        {4, PianoBoxLogic::kChordButton, menus.ChordMenu.Menu(), 2, ""},                            // "Dm"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" on lane ") + std::to_string(c.lane));
        MCPartBox* box = Proxy(c.lane).Box();
        const MCCtrlBlock before = box->GetDataOffset();
        const std::size_t steps = undo.Steps.size();
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, OnCanvas(c.lane, ItemCentre(box, c.item)));
        if (c.menu != nullptr) {
            MVR_WAIT_TRUE(c.menu->isVisible());
            Answer(c.menu, c.downs);
        }
        MVR_WAIT_TRUE(box->GetDataOffset() != before);
        const auto& event = MCSong.Events[c.lane].CtrlData;
        EXPECT_TRUE(std::equal(box->GetDataOffset().begin(), box->GetDataOffset().end(), event.begin()));
        Strings expected(undo.Steps.begin(), undo.Steps.begin() + static_cast<std::ptrdiff_t>(steps));
        if (*c.caption != '\0') expected.push_back(c.caption);
        EXPECT_EQ(undo.Steps, expected);
    }
    const auto& e = MCSong.Events;
    EXPECT_EQ(TextAt(e[0].CtrlData, kPatternName, 40), "Rock Beat");
    EXPECT_EQ(Int16At(e[0].CtrlData, kPatternSet), -1);
    EXPECT_EQ(Int16At(e[0].CtrlData, kOptionalOn), -1);
    EXPECT_EQ(e[1].CtrlData[kSpeedExp], 2);
    EXPECT_EQ(e[2].CtrlData[kDistOctave], 1);
    EXPECT_EQ(TextAt(e[3].CtrlData, kFillName, 40), "Walk");
    EXPECT_EQ(e[4].CtrlData[0], 2);
    EXPECT_EQ(e[4].CtrlData[1], 1);
    EXPECT_EQ(e[4].CtrlData[kChordOctave], 6);
    EXPECT_EQ(NotesOf(e[4].CtrlData), (Notes{86, 89, 93}));
}

TEST_F(HostedBoxesTest, TheWorkersGiveAStyleKeyOfEachKindItsDefaultsAndChangeNoEvent) {
    host->InstallEngineHooks([] { return false; });
    // A recompute of event 3 left the workers pointing at it.
    host->LoadWorkerCtrl(3);
    ASSERT_EQ(host->Hosting.WorkerEventI, 3);
    const auto events = MCSong.Events;

    std::array<MCEventData, kMCBoxKinds> keys{};
    for (std::uint8_t s = 0; s < kMCBoxKinds; ++s) {
        keys[s].Style = s;
        keys[s].CtrlData[0] = 2;  // D minor
        keys[s].CtrlData[1] = 1;
        keys[s].CtrlData[2] = 255;
        keys[s].CtrlData[199] = 0x5A;  // a byte no kind names
        MCEventData_SetDefaults(keys[s]);
        EXPECT_EQ(host->Hosting.WorkerEventI, -1);
        EXPECT_EQ(keys[s].CtrlData[199], 0x5A) << int{s};
        EXPECT_EQ(keys[s].CtrlData[0], 2) << int{s};
    }
    const auto& drums = keys[MCStyle_Drums].CtrlData;
    MCEventData drumsBefore;
    drumsBefore.CtrlData[0] = 2;
    drumsBefore.CtrlData[1] = 1;
    drumsBefore.CtrlData[199] = 0x5A;
    EXPECT_EQ(drums, drumsBefore.CtrlData) << "drums take no defaults";
    const auto& clean = keys[MCStyle_GuitarClean].CtrlData;
    EXPECT_EQ(clean[2], 255);
    EXPECT_EQ(TextAt(clean, kPickPattern, 20), "--");
    EXPECT_EQ(clean[kStepCount], 0) << "no pattern";
    EXPECT_EQ(Int16At(clean, kStepTime), -1);
    EXPECT_EQ(NotesOf(clean), (Notes{50, 57, 62, 65})) << "x-x-0-2-3-1";
    EXPECT_EQ(clean[kSpeedExp], 1) << "1/2";
    const auto& dist = keys[MCStyle_GuitarDist].CtrlData;
    EXPECT_EQ(TextAt(dist, kRiffName, 40), "1");
    EXPECT_EQ(dist[kDistOctave], 0) << "shown as octave 1";
    const auto& bass = keys[MCStyle_Bass].CtrlData;
    EXPECT_EQ(TextAt(bass, kFillName, 40), "1 hit");
    EXPECT_EQ(Int16At(bass, kPreSet), 0) << "no Pre";
    const auto& piano = keys[MCStyle_Piano].CtrlData;
    EXPECT_EQ(piano[kChordOctave], 4);
    EXPECT_EQ(NotesOf(piano), (Notes{62, 65, 69}));
    EXPECT_EQ(piano[kStepCount], 0) << "picking off";
    EXPECT_EQ(Int16At(piano, kStepTime), -1);

    // A new chord recomputed: the piano key voices E major at its octave.
    keys[MCStyle_Piano].CtrlData[0] = 4;
    keys[MCStyle_Piano].CtrlData[1] = 0;
    MCEventData_Update(keys[MCStyle_Piano]);
    EXPECT_EQ(NotesOf(keys[MCStyle_Piano].CtrlData), (Notes{64, 68, 71}));

    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(MCSong.Events[i].CtrlData, events[i].CtrlData) << i;
}

TEST_F(HostedBoxesTest, PicturesOfTheCanvasWithEachKind) {
    // Drums with a pattern and its first row on, a selected clean guitar, a
    // template distorted guitar, a hovered bass, a D minor piano.
    auto& drums = MCSong.Events[0].CtrlData;
    drums[kPatternSet] = drums[kPatternSet + 1] = 0xFF;
    const std::string name = "rock beat";
    for (std::size_t i = 0; i < 40; ++i) drums[kPatternName + 2 * i] = i < name.size() ? name[i] : ' ';
    drums[kOptionalOn] = drums[kOptionalOn + 1] = 0xFF;
    MCSong.Events[1].Selected = -1;
    MCSong.Events[2].IsTemplate = -1;
    MCSong.Events[4].CtrlData[0] = 2;
    MCSong.Events[4].CtrlData[1] = 1;
    MCSong.Events[4].CtrlData[3] = 255;
    host->View_UpdateEvents();
    Move(&canvas, OnCanvas(3, ItemCentre(Proxy(3).Box(), BassBoxLogic::kRootButton)), Qt::NoButton);
    MVR_WAIT_EQ(dynamic_cast<PartBoxWidget*>(Proxy(3).Box())->Logic().HoverItem(), BassBoxLogic::kRootButton);
    const QRect shown(0, 0, Proxy(0).left + Proxy(0).Width + 48, Proxy(4).top + Proxy(4).Height + 4);
    const QString path = PicturePath(QStringLiteral("mc-canvas-part-boxes"));
    EXPECT_TRUE(canvas.grab(shown).save(path)) << path.toStdString();
}

// --- The style keys through the program's wiring ---------------------------------------

class StyleKeysWiringTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        InitPartBoxTables();
        ResetKeyMap();
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
        std::filesystem::create_directories(dir / "prog/help/mc");
        dir.Write("prog/help/mc/index.txt", "Introduction; intro.html\n");
        dir.Write("prog/help/mc/intro.html", "<p>x</p>");
        fs::SetProgramFolder(dir / "prog");
    }
    void TearDown() override {
        keyboard.reset();
        SetProgramClosing(true);
        Views().MusicCreator = nullptr;
        window.reset();
        SetProgramClosing(false);
        MCPartBoxes() = nullptr;
        ResetKeyMap();
        fs::SetProgramFolder("");
        UndoDispatcherTest::TearDown();
    }
    // Key K plays style key data K, a chord of Root and Type.
    static void StyleKey(std::size_t K, std::uint8_t Root, std::uint8_t Type) {
        KeyAssign[K] = {-1, static_cast<std::int16_t>(K), KeyType_Style};
        KeyStyles[K].ChordNote = Root;
        KeyStyles[K].ChordType = Type;
    }
    // What a recording or practice asks first: the keyboard set-up window
    // builds the style keys of the current channel's style.
    void GenerateStyleKeys(std::int32_t Style) {
        keyboard->UpdateChannelStyle(Style, channel, false);
        run::GenerateMCEventsData();
    }
    std::unique_ptr<frmMusicCreator> window;
    std::unique_ptr<frmKeyboardSetup> keyboard;
    std::int32_t channel = 0;
};

TEST_F(StyleKeysWiringTest, PianoAndCleanGuitarKeysAreVoicedByTheWorkersOnceTheWindowIsThere) {
    channel = NewChannel();
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(channel))].StyleSettings.String1 = "1 2 3 4 5 6";
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(channel))].StyleSettings.String2 = "1/4";
    keyboard = std::make_unique<frmKeyboardSetup>();
    StyleKey(16, 2, 1);  // D minor
    // Without the Music Creator window no worker voices the chord.
    GenerateStyleKeys(MCStyle_Piano);
    EXPECT_EQ(KeyStyles[16].Style, MCStyle_Piano);
    EXPECT_EQ(KeyStyles[16].CtrlData[kNoteCount], 0);

    window.reset(InstallMusicCreatorWindow(nullptr));
    GenerateStyleKeys(MCStyle_Piano);
    EXPECT_EQ(NotesOf(KeyStyles[16].CtrlData), (Notes{62, 65, 69}));
    EXPECT_EQ(KeyStyles[16].CtrlData[kChordOctave], 4);

    // C major on the clean guitar: x-3-2-0-1-0, the pattern fitted to five strings.
    StyleKey(16, 0, 0);
    GenerateStyleKeys(MCStyle_GuitarClean);
    EXPECT_EQ(KeyStyles[16].Style, MCStyle_GuitarClean);
    EXPECT_EQ(NotesOf(KeyStyles[16].CtrlData), (Notes{48, 52, 55, 60, 64}));
    EXPECT_EQ(TextAt(KeyStyles[16].CtrlData, kPickPattern, 20), "1 2 3 4 5");
    EXPECT_EQ(KeyStyles[16].CtrlData[kSpeedExp], 2);

    // Drums keys go through their worker, which gives them nothing.
    KeyStyles[16].CtrlData = {};
    KeyStyles[16].CtrlData[199] = 0x5A;
    const auto drums = KeyStyles[16].CtrlData;
    GenerateStyleKeys(MCStyle_Drums);
    EXPECT_EQ(KeyStyles[16].Style, MCStyle_Drums);
    EXPECT_EQ(KeyStyles[16].CtrlData, drums);
}

// --- The events editor's Music Creator event dialog ------------------------------------

class EventDialogBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseRealPartBoxes(dir);
    }
    void TearDown() override {
        MCPartBoxes() = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetMusicCreatorSong();
        AppPaths().Clear();
    }
    // A dialog over a zero block of Style, shown; its Closed results go to `closed`.
    frmEvEd_MCEventProperties* Open(std::int32_t Style, const MCCtrlBlock& Block = MCCtrlBlock{}) {
        auto* dialog = new frmEvEd_MCEventProperties;
        QObject::connect(dialog, &frmEvEd_MCEventProperties::Closed,
                         [this](std::int32_t mode, std::int32_t, std::int32_t, const MCCtrlBlock* block) {
                             closedMode = mode;
                             closedBlock.reset();
                             if (block != nullptr) closedBlock = std::make_unique<MCCtrlBlock>(*block);
                         });
        dialog->Set_Properties(Style, 0, 0, Block);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    TempDir dir;
    RecordingUi ui;
    std::int32_t closedMode = -1;
    std::unique_ptr<MCCtrlBlock> closedBlock;
};

bool IsKind(MCPartBox* box, std::int32_t style) {
    switch (style) {
        case MCStyle_Drums: return dynamic_cast<mcCtrlDrumsV2*>(box) != nullptr;
        case MCStyle_GuitarClean: return dynamic_cast<mcCtrlGuitarCleanV2*>(box) != nullptr;
        case MCStyle_GuitarDist: return dynamic_cast<mcCtrlGuitarDistV2*>(box) != nullptr;
        case MCStyle_Bass: return dynamic_cast<mcCtrlBassV2*>(box) != nullptr;
        case MCStyle_Piano: return dynamic_cast<mcCtrlPianoV2*>(box) != nullptr;
        default: return false;
    }
}

TEST_F(EventDialogBoxesTest, EachKindSitsFlatOnThePanelInPropertiesMode) {
    const QColor panel(208, 210, 223);
    for (std::int32_t style = 0; style < kMCBoxKinds; ++style) {
        SCOPED_TRACE(style);
        QPointer<frmEvEd_MCEventProperties> dialog = Open(style);
        MCPartBox* box = dialog->PartBox();
        ASSERT_TRUE(IsKind(box, style));
        EXPECT_TRUE(box->special_CCEventPropertiesMode);
        EXPECT_EQ(box->special_CCEvent_BackColor, 0xDFD2D0u);
        EXPECT_EQ(box->Widget()->geometry(), QRect(0, -22, dialog->Picture1()->width(), 300));
        EXPECT_TRUE(box->Widget()->isVisible());
        EXPECT_TRUE(dynamic_cast<PartBoxWidget*>(box)->Logic().FlatLook());
        // No outline, border or rounded corner: the panel colour up to the edges.
        const QImage shot = dialog->Picture1()->grab().toImage();
        const int w = shot.width() - 1, h = shot.height() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w - 8, h / 2)})
            EXPECT_EQ(shot.pixelColor(p), panel) << p.x() << "," << p.y();
        // A selection leaves the look alone.
        box->ctrlSelect();
        box->UpdateView();
        EXPECT_EQ(dialog->Picture1()->grab().toImage().pixelColor(w - 8, h / 2), panel);
        const MCCtrlBlock shown = box->GetDataOffset();
        QTest::mouseClick(dialog->Command3(), Qt::LeftButton);
        EXPECT_EQ(closedMode, 0);
        ASSERT_NE(closedBlock, nullptr);
        EXPECT_EQ(*closedBlock, shown);
    }
}

TEST_F(EventDialogBoxesTest, APianoOctaveChosenInTheDialogsBoxIsReadBackOnSet) {
    QPointer<frmEvEd_MCEventProperties> dialog = Open(MCStyle_Piano);
    MCPartBox* box = dialog->PartBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetDataOffset()[kChordOctave], 4) << "the zero block took its defaults";
    // The octave selector, 22 pixels higher in the part area than in the box.
    const QPoint octave = ItemCentre(box, PianoBoxLogic::kOctaveSelector) - QPoint(0, 22);
    QMenu* list = PartBoxMenus().ListMenu.Menu();
    QTest::mouseClick(dialog->Picture1(), Qt::LeftButton, {}, octave);
    MVR_WAIT_TRUE(list->isVisible());
    Answer(list, 6);  // "6"
    MVR_WAIT_EQ(static_cast<int>(box->GetDataOffset()[kChordOctave]), 6);
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_EQ(closedMode, 1);
    ASSERT_NE(closedBlock, nullptr);
    EXPECT_EQ((*closedBlock)[kChordOctave], 6);
    EXPECT_EQ(NotesOf(*closedBlock), (Notes{84, 88, 91}));
}

TEST_F(EventDialogBoxesTest, TheBoxsHoverEndsAndItsTipsShowInThePartArea) {
    // C major with pattern "1 2 3 4 5 6", to be recomputed: the pattern is fitted to five strings.
    MCCtrlBlock block{};
    block[2] = block[3] = 255;
    const std::string chosen = "1 2 3 4 5 6";
    for (std::size_t i = 0; i < 20; ++i) block[kPickPatternBase + 2 * i] = i < chosen.size() ? chosen[i] : ' ';
    QPointer<frmEvEd_MCEventProperties> dialog = Open(MCStyle_GuitarClean, block);
    auto* box = dynamic_cast<PartBoxWidget*>(dialog->PartBox());
    ASSERT_NE(box, nullptr);
    QWidget* area = dialog->Picture1();
    // The pattern selector, 22 pixels higher in the part area than in the box.
    const QPoint pattern = ItemCentre(box, CleanGuitarBoxLogic::kPatternSelector) - QPoint(0, 22);
    Move(area, pattern, Qt::NoButton);
    EXPECT_EQ(box->Logic().HoverItem(), CleanGuitarBoxLogic::kPatternSelector);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area, &leave);
    EXPECT_EQ(box->Logic().HoverItem(), -1);

    // C major leaves the sixth string out: the marker's tip tells of the fit.
    QHelpEvent help(QEvent::ToolTip, pattern, area->mapToGlobal(pattern));
    QApplication::sendEvent(area, &help);
    MVR_WAIT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The pattern was changed to fit the selected chord"));
    // The play button has no tip.
    const QPoint play = ItemCentre(box, CleanGuitarBoxLogic::kPlayButton) - QPoint(0, 22);
    QHelpEvent none(QEvent::ToolTip, play, area->mapToGlobal(play));
    QApplication::sendEvent(area, &none);
    MVR_WAIT_TRUE(!QToolTip::isVisible());
    dialog->close();
}

// --- Pictures --------------------------------------------------------------------------

constexpr std::array<const char*, kMCBoxKinds> kKinds = {"drums", "guitarclean", "guitardist", "bass", "piano"};

TEST_F(EventDialogBoxesTest, PicturesOfTheDialogWithEachKind) {
    for (std::int32_t style = 0; style < kMCBoxKinds; ++style) {
        QPointer<frmEvEd_MCEventProperties> dialog = Open(style);
        const QString path = PicturePath(QStringLiteral("mc-event-dialog-") + kKinds[static_cast<std::size_t>(style)]);
        EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
        dialog->close();
    }
}

TEST(McHostedBoxesPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("HostedBoxesTest.Pictures*:EventDialogBoxesTest.Pictures*", 2);
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QStringList files{dir + "/mc-canvas-part-boxes-xcb.png"};
    for (const char* kind : kKinds) files << dir + "/mc-event-dialog-" + kind + "-xcb.png";
    for (const QString& file : files) EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
}

}  // namespace
}  // namespace mvr::test::mc_host38
