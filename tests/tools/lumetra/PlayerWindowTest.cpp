// The player window and the program's start, driven offscreen with real clicks
// over a real video; the window's timers run on a clock the test moves.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include "ColourVideo.h"
#include "LumetraTestSupport.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "tools/lumetra/ClockedMovie.h"
#include "tools/lumetra/windows/ClockedTimer.h"
#include "tools/lumetra/windows/ViewerMain.h"

namespace mvr::test::lumwin {
namespace {

using namespace mvr::lumetra;
using test::lumetra::Add;

// A script over the colour video: a caption at 0.2 s, a paged caption of three
// pages at 0.8 s and a caption at 1.2 s.
std::string WriteLesson(const TempDir& dir) {
    ScriptModel s;
    s.Reset(StartSlots);
    Add(s, TextEvent, 0.2, 0.4, "Hello");
    Add(s, TextWithNext, 0.8, 0, "a>>b>>c");
    Add(s, TextEvent, 1.2, 5, "after");
    const std::string path = dir / "lesson one.videodemo";
    EXPECT_TRUE(SaveVideoDemo(path, s, false, ColourVideo()));
    return path;
}

QString Caption(QWidget* w) { return Child<QPlainTextEdit>(w, "Text2")->toPlainText(); }
bool Shown(QWidget* w, const char* name) { return Child<QWidget>(w, name)->isVisible(); }

// Moves the window clock in 10 ms steps, with the video's real time, until
// `holds` or 5 s of real time.
template <class Condition>
bool PlayUntil(Condition&& holds) {
    for (int i = 0; i < 1000 && !holds(); ++i) {
        RunEvents(5);
        TimerClock::Advance(10);
    }
    return holds();
}

TEST(LumetraPlayerWindow, PlaysAScriptFromTheCommandLinePagesOnAndPauses) {
    TempDir dir;
    const std::string script = WriteLesson(dir);
    RecordingUi ui;
    // The path comes quoted, as a path with a blank does.
    auto viewer = ViewerMain("\"" + script + "\"");
    ASSERT_NE(viewer, nullptr);
    QWidget* w = viewer->player.get();
    EXPECT_EQ(w->windowTitle().toStdString(), "Lumetra [" + (dir / "lesson one") + "]");
    EXPECT_FALSE(Shown(w, "button_UpdateVideo"));
    ASSERT_NE(viewer->player->Player(), nullptr);
    EXPECT_TRUE(viewer->player->Player()->IsRunning());

    ASSERT_TRUE(PlayUntil([&] { return Caption(w) == "Hello"; }));
    EXPECT_TRUE(Shown(w, "Picture3_0"));
    TimerClock::Advance(300);  // the flash ends 300 ms after the caption came
    EXPECT_FALSE(Shown(w, "Picture3_0"));
    EXPECT_FALSE(Shown(w, "Picture3_1"));

    ASSERT_TRUE(PlayUntil([&] { return Shown(w, "button_Next"); }));
    EXPECT_EQ(Caption(w), "a");
    EXPECT_TRUE(Shown(w, "Picture_AutoPaused"));
    EXPECT_TRUE(viewer->state.VideoPos->IsPaused());
    const double at = viewer->state.VideoPos->GetCurTimePos();
    RunEvents(100);
    TimerClock::Advance(100);
    EXPECT_DOUBLE_EQ(viewer->state.VideoPos->GetCurTimePos(), at);  // the pause holds

    for (const char* page : {"b", "c"}) {
        Click(w, "button_Next");
        EXPECT_EQ(Caption(w).toStdString(), page);
        EXPECT_TRUE(Shown(w, "button_Next"));
    }
    Click(w, "button_Next");  // no page left: on with the video
    EXPECT_FALSE(Shown(w, "button_Next"));
    EXPECT_FALSE(Shown(w, "Picture_AutoPaused"));
    ASSERT_TRUE(PlayUntil([&] { return Caption(w) == "after"; }));

    // Play while playing pauses at the next pass.
    Click(w, "button_Play");
    TimerClock::Advance(10);
    EXPECT_TRUE(viewer->state.VideoPos->IsPaused());
    EXPECT_FALSE(viewer->player->Player()->IsRunning());
    // The time display shows the position and the length (six seconds of video).
    TimerClock::Advance(10);
    EXPECT_TRUE(Child<QLabel>(w, "Label_LCD")->text().endsWith("/00:06.0"))
        << Child<QLabel>(w, "Label_LCD")->text().toStdString();
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraPlayerWindow, StartsCentredAndTheResizeRuleKeepsThePaneAndCaption) {
    RecordingUi ui;
    auto viewer = ViewerMain("");
    ASSERT_NE(viewer, nullptr);
    QWidget* w = viewer->player.get();
    EXPECT_EQ(w->windowTitle(), "Lumetra");
    EXPECT_EQ(w->size(), QSize(891, 621));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w->pos(), QPoint((screen.width() - 891) / 2, (screen.height() - 621) / 2));
    EXPECT_EQ(viewer->player->Player(), nullptr);  // an idle viewer

    w->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(Child<QWidget>(w, "Text2")->geometry(), QRect(0, 535, 747, 65));
    EXPECT_EQ(Child<QWidget>(w, "Picture_VideoOwner")->geometry(), QRect(0, 28, 800, 507));
    EXPECT_EQ(Child<QWidget>(w, "button_Next")->geometry(), QRect(751, 535, 49, 65));
    EXPECT_EQ(Child<QWidget>(w, "Picture3_1")->geometry(), QRect(0, 535, 747, 5));
    EXPECT_EQ(Child<QWidget>(w, "Picture_AutoPaused")->pos(), QPoint(400 - 78, 253 - 20));
    // The notice's texts fit in it whatever font stands in for its own.
    for (const char* label : {"Label1_1", "Label1_2"})
        EXPECT_LE(Child<QWidget>(w, label)->geometry().right(), 156) << label;
    for (QSize small : {QSize(800, 300), QSize(100, 600)}) {
        w->resize(small);
        QApplication::processEvents();
        EXPECT_EQ(Child<QWidget>(w, "Text2")->geometry(), QRect(0, 535, 747, 65)) << small.width();
    }
    // Play, Back and Forward do nothing without a player.
    Click(w, "button_Play");
    Click(w, "button_Forward");
    EXPECT_EQ(viewer->player->Player(), nullptr);
}

TEST(LumetraPlayerWindow, EditModeShowsUpdateVideoAndTheDebugWindow) {
    RecordingUi ui;
    auto viewer = ViewerMain(" -EDIT ");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->editMode);
    EXPECT_EQ(viewer->player->pos(), QPoint(10, 30));
    EXPECT_TRUE(Shown(viewer->player.get(), "button_UpdateVideo"));
    ASSERT_NE(viewer->debug, nullptr);
    EXPECT_TRUE(viewer->debug->isVisible());
    EXPECT_EQ(viewer->debug->windowTitle(), "Debug Form");
    EXPECT_EQ(viewer->debug->size(), QSize(457, 285));
}

TEST(LumetraDebugWindow, AbsoluteTimesAreWrittenWithABlankAndNoLeadingZero) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{5, " 5"}, Case{-1, "-1"}, Case{0.5, " .5"}, Case{-0.25, "-.25"}, Case{96, " 96"},
                          Case{1.0 / 3, " .333333333333333"}}) {
        EXPECT_EQ(AbsTimeText(c.value), c.text) << c.value;
    }
}

TEST(LumetraDebugWindow, SetsTheLengthJumpsByTheSliderAndListsAbsoluteTimes) {
    RecordingUi ui;
    auto viewer = ViewerMain("");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->debug, nullptr);  // made only when needed
    ScriptModel& s = viewer->state.Script;
    s.Reset(StartSlots);  // not the editor's sample events
    Add(s, TextEvent, 0.5, 1, "early");
    Add(s, PauseVideo, 1, 94, "");
    Add(s, TextEvent, 2, 1, "late");
    ASSERT_TRUE(viewer->state.VideoPos->Media_LoadFile(ColourVideo(), viewer->player->VideoOwner()));
    frmTestVideoWrapper& w = viewer->DebugWindow();
    EXPECT_FALSE(w.isVisible());

    Child<QLineEdit>(&w, "Text1")->setText("abc");
    Click(&w, "Command1");
    EXPECT_EQ(Child<QScrollBar>(&w, "HScroll1")->maximum(), 0);
    Click(&w, "Command4");
    Click(&w, "Command5");
    Child<QLineEdit>(&w, "Text1")->setText(" 100.5");
    Click(&w, "Command1");
    EXPECT_EQ(Child<QScrollBar>(&w, "HScroll1")->maximum(), 100);  // 100.5 to the even 100
    EXPECT_EQ(Child<QPlainTextEdit>(&w, "dbgText2")->toPlainText().toStdString(),
              "Pause: Video pos [1.00]\n       Timer STime: [1.00]\n       Timer EndTime: [95.00]\n");
    EXPECT_EQ(Child<QPlainTextEdit>(&w, "dbgText")->toPlainText().toStdString(), "Jump to pos: 0.00\n");

    Child<QScrollBar>(&w, "HScroll1")->setValue(12);
    TimerClock::Advance(50);
    EXPECT_EQ(Child<QLabel>(&w, "Label2")->text(), "12.00 / 100.00");
    // Paused, the slider stays where it was put.
    Child<QScrollBar>(&w, "HScroll1")->setValue(40);
    TimerClock::Advance(50);
    EXPECT_EQ(Child<QScrollBar>(&w, "HScroll1")->value(), 40);
    EXPECT_EQ(Child<QLabel>(&w, "Label2")->text(), "40.00 / 100.00");
    // Playing inside the pause block, the slider follows the clock.
    Click(&w, "Command2");
    TimerClock::Advance(2100);  // the last tick comes 2.05 to 2.1 s on
    EXPECT_EQ(Child<QScrollBar>(&w, "HScroll1")->value(), 42);
    Click(&w, "Command3");

    Click(&w, "Command13");
    EXPECT_EQ(Child<QPlainTextEdit>(&w, "dbgText")->toPlainText().toStdString(), " .5\n-1\n 96\n");
    EXPECT_TRUE(ui.messages.empty());
}

// A tutorial started with a script that is gone leaves an idle viewer that
// names the file asked for; one whose file is damaged tells the user once what
// is wrong with which file.
TEST(LumetraPlayerWindow, AMissingOrRefusedScriptLeavesAnIdleViewer) {
    TempDir dir;
    const std::string junk = dir.Write("bad.videodemo", std::string("\x01\x00\x00\x00\x05", 5));
    const struct {
        std::string line;
        std::vector<std::string> told;
    } cases[] = {
        {dir / "missing.videodemo", {"Can't open file: " + (dir / "missing.videodemo")}},
        {" \"" + (dir / "nothere.mp4") + "\" ", {"Can't open file: " + (dir / "nothere.mp4")}},
        {junk, {"The script " + junk + " cannot be opened: the file ends inside its header"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingUi ui;
        auto viewer = ViewerMain(c.line);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->player->windowTitle(), "Lumetra");
        EXPECT_EQ(viewer->player->Player(), nullptr);
        EXPECT_EQ(ui.Texts(), c.told);
        for (const auto& m : ui.messages) EXPECT_EQ(m.icon, ui::Icon::Error);
    }
}

TEST(LumetraPlayerWindow, WithoutTheVideoBackendTheProgramSaysSoAndEnds) {
    TempDir empty;
    RecordingUi ui;
    ScopedEnv noBackend("MELVORA_VIDEO_BACKEND_DIR", empty.Path());
    EXPECT_EQ(ViewerMain(""), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not open Active movie object\r\nThe program will now exit");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

// The player window over a video on the window clock, for its buttons' edge cases.
struct ClockedWindow {
    explicit ClockedWindow(double videoSeconds) : movie([] { return TimerClock::NowSeconds(); }, videoSeconds) {
        state.Script.Reset(StartSlots);
        state.VideoPos = std::make_unique<VideoPosWrapperClass>(state.Script, movie,
                                                                [] { return TimerClock::NowSeconds(); });
        state.VideoPos->Media_LoadFile("/videos/lesson.mp4", nullptr);
        window = std::make_unique<frmEdit_Lumetra>(state, movie);
        window->show();
    }
    void Build() { window->button_UpdateVideo_Click(); }
    double Pos() { return state.VideoPos->GetCurTimePos(); }
    ViewerState state;
    ClockedMovie movie;
    std::unique_ptr<frmEdit_Lumetra> window;
};

TEST(LumetraPlayerWindow, TransportButtonsKeepToTheTimeline) {
    RecordingUi ui;
    ClockedWindow v(20);
    Add(v.state.Script, TextWithNext, 19.8, 0, "last words");
    v.Build();
    QWidget* w = v.window.get();

    Click(w, "button_Forward");
    Click(w, "button_Forward");
    EXPECT_DOUBLE_EQ(v.Pos(), 10);
    Click(w, "button_Back");
    Click(w, "button_Back");
    Click(w, "button_Back");
    EXPECT_DOUBLE_EQ(v.Pos(), 0);  // under 5 s back goes to 0
    for (int i = 0; i < 5; ++i) Click(w, "button_Forward");
    EXPECT_DOUBLE_EQ(v.Pos(), 20);  // near the end forward goes to the end

    // Play within the last half second starts again from 0.
    v.state.VideoPos->JumpToPos(19.6);
    Click(w, "button_Play");
    TimerClock::Advance(10);
    EXPECT_LT(v.Pos(), 0.1);
    EXPECT_TRUE(v.window->Player()->IsRunning());

    // The paged caption at 19.8: one page, and Next so near the end does not resume.
    v.window->Player()->JumpToPos(19.7);
    TimerClock::Advance(200);
    ASSERT_TRUE(Shown(w, "button_Next"));
    EXPECT_FALSE(v.window->Player()->IsRunning());
    Click(w, "button_Next");
    EXPECT_FALSE(Shown(w, "button_Next"));
    EXPECT_FALSE(Shown(w, "Picture_AutoPaused"));
    TimerClock::Advance(100);
    EXPECT_FALSE(v.window->Player()->IsRunning());
    EXPECT_TRUE(v.state.VideoPos->IsPaused());
}

TEST(LumetraPlayerWindow, ATimelineOfLengthZeroAlwaysPlaysFromZeroAndUpdateVideoLeavesOnePlayer) {
    RecordingUi ui;
    ClockedWindow v(0);
    v.Build();
    Click(v.window.get(), "button_Play");
    EXPECT_DOUBLE_EQ(v.Pos(), 0);
    ClockedWindow playing(30);
    Add(playing.state.Script, TextEvent, 1, 1, "one");
    playing.Build();
    Click(playing.window.get(), "button_Play");
    TimerClock::Advance(500);
    PlayerClass* first = playing.window->Player();
    ASSERT_TRUE(first->IsRunning());
    playing.window->button_UpdateVideo_Click();  // the running player is stopped and replaced
    EXPECT_NE(playing.window->Player(), first);
    EXPECT_FALSE(playing.window->Player()->IsRunning());
    EXPECT_TRUE(playing.state.VideoPos->IsPaused());
    const double at = playing.Pos();
    TimerClock::Advance(1000);
    EXPECT_DOUBLE_EQ(playing.Pos(), at);  // nothing drives the timeline any more
    EXPECT_EQ(Child<QLabel>(playing.window.get(), "Label_LCD")->text(), "00:00.0/00:30.0");
}

TEST(LumetraPlayerWindow, OpenAsksForAScriptAndPlaysIt) {
    TempDir dir;
    const std::string script = WriteLesson(dir);
    RecordingUi ui;
    auto viewer = ViewerMain("");
    ASSERT_NE(viewer, nullptr);
    QWidget* w = viewer->player.get();
    std::error_code ec;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path(), ec);

    ui.fileAnswers = {"", dir / "nothere.mp4", dir / "lesson one"};
    Click(w, "button_Open");  // cancelled: nothing happens
    EXPECT_EQ(w->windowTitle(), "Lumetra");
    Click(w, "button_Open");  // no such file, with or without the extension: the file chosen is named
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open file: " + (dir / "nothere.mp4"));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(viewer->player->Player(), nullptr);
    Click(w, "button_Open");  // the first filter's extension is added
    EXPECT_EQ(w->windowTitle().toStdString(), "Lumetra [" + (dir / "lesson one") + "]");
    ASSERT_NE(viewer->player->Player(), nullptr);
    EXPECT_TRUE(viewer->player->Player()->IsRunning());
    EXPECT_EQ(viewer->movie->MediaPath(), ColourVideo());

    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Open File");
    EXPECT_EQ(ui.fileDialogs[0].filters,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Video Demonstration file (*.videodemo)", "*.videodemo"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(ui.fileDialogs[0].flags & 0x100000, 0x100000);  // a link chosen comes back itself
    // The dialogs leave the current folder as it was.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.Path()));
    std::filesystem::current_path(before, ec);
}

// The program itself: a refused script leaves it running as an idle viewer,
// and the reason reaches standard error.
TEST(LumetraProgram, ARefusedScriptIsToldOnStandardErrorAndTheViewerStaysIdle) {
    TempDir dir;
    const std::string cut = dir.Write("cut.videodemo", std::string("\x01\x00\x00\x00\x05", 5));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(QStringLiteral(MELVORA_OUTPUT_DIR "/Lumetra"), {QString::fromStdString(cut)});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // However slowly the machine starts it, the reason comes, and the viewer
    // runs on after it until it is closed.
    const std::string told = "Lumetra: the script " + cut + " was refused";
    std::string out;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            out += viewer.readAll().toStdString();
            return out.find(told) != std::string::npos || viewer.state() == QProcess::NotRunning;
        },
        60000)) << "neither the reason came nor did the viewer end";
    EXPECT_NE(out.find(told), std::string::npos) << out;
    EXPECT_FALSE(viewer.waitForFinished(500)) << "the viewer should run on until it is closed";
    EXPECT_EQ(viewer.state(), QProcess::Running);
    viewer.kill();
    viewer.waitForFinished(10000);
}

}  // namespace
}  // namespace mvr::test::lumwin
