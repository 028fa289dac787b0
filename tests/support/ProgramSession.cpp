/*
 * Runs the program inside the test process and drives it as a user would, with Qt events and with
 * input through the private X server. RunProgramTests owns that server and lends it out as gX;
 * SetUp prepares folders and settings, Launch makes the main window, Start also shows it, and
 * TearDown closes it. Many helpers use main or gX without a test for null, so they need a started
 * session. Waiting is done with QTest::qWait and qWaitFor, which keep the event loop turning so
 * that the program can go on working.
 */
#include "support/ProgramSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/ProgramClose.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/project/frmNewFile.h"

namespace mvr::test {
namespace {

// Borrowed from the unique_ptr in RunProgramTests. It is null outside the run, when tests are only
// listed and when Xvfb is absent; non-null does not mean the server came up, so SetUp asks
// Running() too.
PrivateXServer* gX = nullptr;

}  // namespace

PrivateXServer* ProgramX() { return gX; }

int RunProgramTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<PrivateXServer> server;
    // The flag can be read only after InitGoogleTest has parsed the arguments. The server must
    // stand before the QApplication, which picks its platform and display when it is constructed.
    if (!::testing::GTEST_FLAG(list_tests) && PrivateXServer::Available()) server = std::make_unique<PrivateXServer>();
    gX = server.get();
    ::setenv("QT_QPA_PLATFORM", server && server->Running() ? "xcb" : "offscreen", 1);
    int rc = 0;
    {
        // The inner block ends the application, and with it Qt's connection, while the server is
        // still running.
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    gX = nullptr;
    return rc;
}

bool ProgramSession::Recording() { return MainRecorder() && MainRecorder()->Is_Recording; }

void ProgramSession::SetUp() {
    // A skip leaves SetUp at once with main still null, but GoogleTest calls TearDown all the
    // same, which is why that tests main.
    if (gX == nullptr || !gX->Running()) GTEST_SKIP() << "Xvfb is not installed";
    UseProgramFolder(dir);
    ASSERT_FALSE(CopyShippedKeyboardData(dir).empty());
    WriteSettingsAfterFirstRun(dir);
    WriteSystemSoundFont(dir);
    SetSystemDir(SystemSoundFontFolder(dir));
    AppPaths().Clear();
    ResetSettings();
    ResetKeyMap();
    keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    melvora::SetLibraryFile(MELVORA_LIBRARY);
}

void ProgramSession::TearDown() {
    if (main) {
        // The button is clicked only while something records or plays; the wait then lets both end
        // before the window is closed.
        if (Recording() || IsPlaying) ClickToolButton(main->CoolToolBar3(), 5);
        EXPECT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsPlaying; }, 10000));
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // Called without a window too, since it also clears what the run left in global state. The key
    // repeat and the window manager go after the window that used them.
    CloseProgram(main);
    keyRepeat_.reset();
    windowManager_.reset();
}

void ProgramSession::CopyShipped(const std::string& path) {
    std::string shipped;
    // The same relative path serves on both sides: "data/x.txt" is read from the build's output
    // and written to "prog/data/x.txt".
    const std::filesystem::path from = std::filesystem::path(MELVORA_OUTPUT_DIR) / path;
    ASSERT_TRUE(fs::ReadWholeFile(from.string(), shipped)) << from;
    dir.Write("prog/" + path, shipped);
}

void ProgramSession::Launch(const std::string& commandLine) {
    main.reset(Main(commandLine));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
}

void ProgramSession::Start() {
    // An ASSERT leaves only the function it stands in. This wrapper passes Launch's failure on, so
    // that show() is not called on a null window.
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ui.messages.clear();
}

void ProgramSession::StartOnDesktop() {
    // The window manager starts before the main window is shown, so the window is framed from the
    // beginning. Without openbox the session goes on unframed.
    if (XWindowManager::Available()) windowManager_ = std::make_unique<XWindowManager>(*gX);
    keyRepeat_ = std::make_unique<DesktopKeyRepeat>(*gX);
    EXPECT_TRUE(keyRepeat_->Set());
    ASSERT_NO_FATAL_FAILURE(Start());
}

void ProgramSession::SaveWith(const char* item, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ui.fileAnswers = {path};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item(item)));
    // The file alone proves little, as an earlier save may have left one at this path; the cleared
    // ProjectChanged is awaited as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path) && !ProjectChanged; }, 10000))
        << testing::PrintToString(ui.Texts());
}

void ProgramSession::ExportMidi(const std::string& path, const std::string& reader, MidiReadout& read) {
    ui.fileAnswers = {path};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu(), main->ExportMenu()}, Item("mnu_ExporttoMidi")));
    // The file can exist while it is still being written, so the wait also asks that the program
    // is no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path) && !IsBusy(); }, 10000))
        << testing::PrintToString(ui.Texts());
    read = ReadMidiOns(reader, path);
    ASSERT_EQ(read.status, 0) << read.text;
}

void ProgramSession::NewFromFirstTemplate() {
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_0")));
    frmNewFile* newFile = nullptr;
    // The dialog may appear only after the menu choice has returned, so it is looked for until it
    // turns up among the main window's children.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (newFile = main->findChild<frmNewFile*>()) != nullptr; }, 5000));
    auto* templates = newFile->findChild<QListWidget*>(QStringLiteral("File1"));
    ASSERT_NE(templates, nullptr);
    ASSERT_GT(templates->count(), 0);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {}, templates->visualItemRect(templates->item(0)).center());
    QTest::mouseClick(newFile->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
}

std::int32_t ProgramSession::AddPianoChannel() {
    ChannelsList* pane = main->ChannelsPane();
    QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(15, 30));
    QMenu* sub = pane->AddNewChannelSubmenu();
    // EXPECT with an early return is used because ASSERT does not compile in a function that
    // returns a value. The caller gets Const_NoValue on failure.
    EXPECT_NE(sub, nullptr);
    if (!sub) return Const_NoValue;
    for (QAction* a : sub->actions())
        if (a->text() == QString::fromUtf8(AddMenuText(2))) a->trigger();  // "Piano style (default)"
    // Triggering the action directly does not close the menu as a click would, so it is hidden by
    // hand.
    pane->AddChannelMenu()->hide();
    QApplication::processEvents();
    EXPECT_EQ(ChannelCount, 1);
    if (ChannelCount < 1) return Const_NoValue;
    const std::int32_t id = ChannelTable[0].ChannelID;
    SendMsg(Msg_SelectChannel, id);
    return id;
}

void ProgramSession::HoldKey(unsigned long keysym, int Ms) {
    gX->Key(keysym, true);
    // The event loop runs while the key is down, so the program hears the press and the server's
    // repeats. With the desktop's rate, a 300 ms hold repeats at about 250 and 280 ms.
    QTest::qWait(Ms);
    gX->Key(keysym, false);
}

void ProgramSession::XdotoolKey(const std::string& Keys) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromStdString(Keys)});
    ASSERT_TRUE(xdotool.waitForStarted(5000)) << "xdotool is not installed (scripts/install-deps.sh)";
    // QProcess::waitForFinished would block this thread's event loop, and the program under test
    // needs it to take in the keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(xdotool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

bool ProgramSession::HoldKeyUntil(unsigned long keysym, int Ms, const std::function<bool()>& Done) {
    // Done is asked before each hold, so no key is pressed once it is true. The key may go down up
    // to five times; use this only where repeated presses do no harm.
    for (int tries = 0; tries < 5 && !Done(); ++tries) {
        HoldKey(keysym, Ms);
        (void)QTest::qWaitFor(Done, 2000);
    }
    return Done();
}

bool ProgramSession::HasFocus(const QWidget* window) {
    return window->windowHandle() != nullptr && QGuiApplication::focusWindow() == window->windowHandle();
}

void ProgramSession::SettleFocus(QWidget& fallback) {
    SettleFocusOn(QApplication::activeWindow() != nullptr ? *QApplication::activeWindow() : fallback);
}

void ProgramSession::SettleFocusOn(QWidget& target) {
    // The widget may be deleted while the event loop runs; the QPointer then turns null, and the
    // lambdas test it before use.
    const QPointer<QWidget> window(&target);
    // The server's window of the widget's window as it is now (the widget's
    // own id may name the one it had before it was made again).
    const auto serverWindow = [&] {
        return window && window->windowHandle() != nullptr ? window->windowHandle()->winId() : WId{0};
    };
    // Qt's idea of the focus can differ from the server's, so both are asked. Without a server
    // only Qt's counts.
    const auto serverHasIt = [&] {
        const WId own = serverWindow();
        return gX == nullptr || (own != 0 && gX->TopLevelOf(gX->FocusWindow()) == gX->TopLevelOf(own));
    };
    const auto held = [&] { return window && HasFocus(window) && serverHasIt(); };
    for (int tries = 0; tries < 3 && window; ++tries) {
        window->activateWindow();
        // A timeout goes round again and activates the window anew, three times at most. Focus
        // that was gained must still be there after the pause below.
        if (!QTest::qWaitFor(held, 5000)) continue;
        QTest::qWait(500);  // a loss of focus heard before comes now or not at all
        if (held()) return;
    }
    FAIL() << (window ? window->objectName().toStdString() : "the window")
           << " does not keep the keyboard focus; the program's is in "
           << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString() : "none")
           << ", the server's in window " << (gX ? gX->FocusWindow() : 0) << ", the window's is " << serverWindow();
}

namespace {

// The band of the window's frame above its inside (its title bar), as the screen shows it.
std::vector<std::uint32_t> TitleBand(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    // The height is the gap between frame and inside: a frame at y 40 with its inside at 62 gives
    // 22 rows. An unframed window gives height 0 and so an empty list.
    return gX->ScreenColours(frame.x(), frame.y(), frame.width(), window.geometry().y() - frame.y());
}

// The band once the window manager has drawn it anew: changed from `before`
// (unless `before` is empty), then still for three looks in a row.
std::vector<std::uint32_t> TitleBandDrawn(const QWidget& window, const std::vector<std::uint32_t>& before) {
    std::vector<std::uint32_t> now;
    if (!QTest::qWaitFor(
            [&] {
                now = TitleBand(window);
                return !now.empty() && (before.empty() || now != before);
            },
            2000))
        return now;
    // Any change sets the count back to 0, so a half-drawn title bar is not taken for the finished
    // one.
    for (int still = 0; still < 3;) {
        QTest::qWait(15);
        std::vector<std::uint32_t> next = TitleBand(window);
        still = next == now ? still + 1 : 0;
        now = std::move(next);
    }
    return now;
}

// The width of the title drawn in the window's frame: the columns of the
// title bar that change while the title is a dot instead; -1 when none does.
int DrawnTitleWidth(QWidget& window) {
    const QString title = window.windowTitle();
    const std::vector<std::uint32_t> shown = TitleBandDrawn(window, {});
    window.setWindowTitle(QStringLiteral("."));
    const std::vector<std::uint32_t> dot = TitleBandDrawn(window, shown);
    window.setWindowTitle(title);
    // Compared with `dot` below: whatever differs belongs to the title, while buttons and
    // background cancel out. The window has its own title again by now.
    const std::vector<std::uint32_t> back = TitleBandDrawn(window, dot);
    const int width = window.frameGeometry().width();
    // Bands of different size have no matching pixels, so they cannot be compared.
    if (width <= 0 || back.size() != dot.size() || back.empty()) return -1;
    int first = width, last = -1;
    for (std::size_t i = 0; i < back.size(); ++i) {
        if (back[i] == dot[i]) continue;
        // The band is stored row by row: in a frame 100 wide, entry 250 is column 50. Changes from
        // column 30 to column 74 give a width of 45.
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        first = std::min(first, x);
        last = std::max(last, x);
    }
    return last < 0 ? -1 : last - first + 1;
}

// Sets the window's width, fixed if it was fixed, and waits until its frame is drawn anew.
void SetWidthDrawn(QWidget& window, int width) {
    const std::vector<std::uint32_t> before = TitleBandDrawn(window, {});
    // Equal limits mean a fixed width, which resize() could not change.
    if (window.minimumWidth() == window.maximumWidth()) window.setFixedWidth(width);
    else window.resize(width, window.height());
    TitleBandDrawn(window, before);
}

}  // namespace

::testing::AssertionResult ProgramSession::TitleShownWhole(QWidget& window) {
    const std::string title = window.windowTitle().toStdString();
    const int width = window.width();
    // In front, near the screen's top left corner, where the title bar shows
    // whole also 400 pixels wider.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.topLeft() + QPoint(10, 40));
    window.raise();
    const auto inFront = [&] {
        // The window manager may shift the window by its frame, so a position near the requested
        // one is enough. The point 2 pixels below the frame's top must belong to this window, or
        // another one covers the title bar.
        const QRect frame = window.frameGeometry();
        return screen.contains(frame.topLeft()) && frame.x() < screen.x() + 40 && frame.y() < screen.y() + 60 &&
               gX->TopLevelAt(frame.center().x(), frame.y() + 2) == gX->TopLevelOf(window.winId());
    };
    if (!QTest::qWaitFor(inFront, 5000))
        return ::testing::AssertionFailure() << "\"" << title << "\": its title bar is not in view";
    // The title is measured at the window's own width and again 400 pixels wider. Drawn 80 pixels
    // wide here and 130 there, it was cut short.
    const int shown = DrawnTitleWidth(window);
    SetWidthDrawn(window, width + 400);
    const int whole = DrawnTitleWidth(window);
    // The old width is set again before the verdict, so a failure leaves the window as it was.
    SetWidthDrawn(window, width);
    if (whole < 0) return ::testing::AssertionFailure() << "\"" << title << "\": no title drawn in the frame";
    // A title not drawn at all at the normal width has shown at -1 and fails here too, reported as
    // 0 pixels.
    if (shown < whole)
        return ::testing::AssertionFailure() << "\"" << title << "\" drawn " << std::max(shown, 0)
                                             << " pixels wide in a window " << width << " pixels wide, " << whole
                                             << " whole";
    return ::testing::AssertionSuccess();
}

QAction* ProgramSession::Item(const char* name) const {
    // The search covers all descendants of the menu bar and gives null when no action has that
    // name.
    return main->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
}

void ProgramSession::Choose(const std::vector<QMenu*>& chain, QAction* item) {
    ChooseInMenus(main->menuBar(), chain, item);
}

}  // namespace mvr::test
