// A tutorial played from the main window: Melvora2 runs in this process on a
// private X server with the shipped tutorials in its "videos" folder and Lumetra
// beside it. "Play" on "First steps" starts Lumetra as a program of its own; the
// test finds its window on the X server, reads its pixels from the screen and
// clicks it through XTest, as a user's mouse would, then closes it as a window
// manager does.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <csignal>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ProgramSession.h"
#include "support/QtWaits.h"
#include "support/Sanitizers.h"
#include "ui/controls/wbButton.h"
#include "ui/main/VideoListPane.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace mvr::test::e2e40 {
namespace {

// A top-level window of another program, as the X server knows it.
struct TopWindow {
    Window id = 0;
    long pid = 0;
    std::string title;
};

std::vector<unsigned char> Property(Display* d, Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        const std::size_t bytes = format == 32 ? count * sizeof(long) : count * static_cast<std::size_t>(format / 8);
        out.assign(data, data + bytes);
        XFree(data);
    }
    return out;
}

// The mapped top-level window whose title begins with `prefix` (no window
// manager: the top-level windows are the root's children).
std::optional<TopWindow> FindWindow(Display* d, const std::string& prefix) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<TopWindow> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const std::vector<unsigned char> name = Property(d, children[i], "_NET_WM_NAME");
        const std::string title(name.begin(), name.end());
        if (title.rfind(prefix, 0) != 0) continue;
        const std::vector<unsigned char> pid = Property(d, children[i], "_NET_WM_PID");
        long value = 0;
        if (pid.size() >= sizeof(long)) std::memcpy(&value, pid.data(), sizeof(long));
        found = TopWindow{children[i], value, title};
    }
    if (children) XFree(children);
    return found;
}

// The window's client area on the screen.
QRect ScreenRect(Display* d, Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

// The screen's pixels in `r` as 0xRRGGBB, read from the root window, as a
// screen grab sees them (the video's own window included).
std::vector<unsigned long> Grab(Display* d, const QRect& r) {
    std::vector<unsigned long> out;
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), static_cast<unsigned>(r.width()),
                              static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<std::size_t>(r.width() * r.height()));
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

int WhitePixels(const std::vector<unsigned long>& pixels) {
    int n = 0;
    for (unsigned long p : pixels)
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++n;
    return n;
}

std::size_t Colours(const std::vector<unsigned long>& pixels) {
    return std::set<unsigned long>(pixels.begin(), pixels.end()).size();
}

// A press and release of the left button at a point of the screen, through XTest.
void ClickAt(Display* d, const QPoint& at) {
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

// What a window manager sends when the window's close box is clicked.
void AskToClose(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

std::vector<std::string> CommandLineOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return words;
}

bool Alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

struct TutorialSession : ProgramSession {
    long lumetra = 0;  // the started player's process, ended by the test if it outlives a failure

    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Lumetra and the tutorials the build made, beside the program.
        std::filesystem::create_directory_symlink(std::filesystem::path(MELVORA_OUTPUT_DIR) / "videos",
                                                  dir / "prog/videos");
        std::filesystem::create_symlink(LUMETRA_PROGRAM, dir / "prog/Lumetra");
    }
    void TearDown() override {
        if (lumetra > 0 && Alive(lumetra)) ::kill(static_cast<pid_t>(lumetra), SIGKILL);
        ProgramSession::TearDown();
    }
};

TEST_F(TutorialSession, PlayOnFirstStepsRunsLumetraBesideTheProgramAndClosingItLeavesTheProgramRunning) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Display* d = ProgramX()->Connection();
    VideoListPane* pane = main->VideoPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    ASSERT_EQ(pane->Combo3()->currentText(), QStringLiteral("First steps"));  // preselected by its index
    QTest::mouseClick(pane->PlayButton(), Qt::LeftButton);

    // Lumetra's own window, from a process of its own started on the script
    // (titled "Lumetra" until the script is loaded; a process of its own starts
    // slower under the sanitizers).
    std::optional<TopWindow> player;
    MVR_WAIT_TRUE_FOR((player = FindWindow(d, "Lumetra [")).has_value(), kQtWaitMs * kSanitizerSlowdown);
    lumetra = player->pid;
    const std::string script = dir / "prog/videos/first-steps.videodemo";
    EXPECT_EQ(player->title, "Lumetra [" + (dir / "prog/videos/first-steps") + "]");
    ASSERT_GT(lumetra, 0);
    EXPECT_NE(lumetra, static_cast<long>(::getpid()));
    EXPECT_EQ(CommandLineOf(lumetra), (std::vector<std::string>{dir / "prog/Lumetra", script}));

    // The window's parts, by its resize rule: the video pane under the 28-pixel
    // bar, the 65-pixel caption box below it and the 49-pixel Next button at its right.
    const QRect client = ScreenRect(d, player->id);
    ASSERT_GT(client.height(), 200);
    const int captionTop = client.height() - 65;
    const QRect video = QRect(0, 28, client.width(), captionTop - 28).translated(client.topLeft());
    // (Inside the caption's yellow flash bars, and clear of its scroll bar.)
    const QRect caption = QRect(6, captionTop + 6, client.width() - 53 - 30, 65 - 12).translated(client.topLeft());
    const QRect next = QRect(client.width() - 49, captionTop, 49, 65).translated(client.topLeft());

    // The video plays: two grabs a second apart differ (a sanitizer's slower decoding may take more tries).
    bool moved = false;
    for (int tries = 0; tries < 5 * kSanitizerSlowdown && !moved; ++tries) {
        const std::vector<unsigned long> before = Grab(d, video);
        QTest::qWait(1000);
        const std::vector<unsigned long> after = Grab(d, video);
        ASSERT_FALSE(before.empty());
        moved = before != after;
    }
    EXPECT_TRUE(moved) << "the video pane did not change";
    // The first caption (at 0.5 s) writes white on the black box. The script
    // keeps the video's time, which a sanitizer's slower decoding stretches.
    constexpr int kVideoWaitMs = kQtWaitMs * kSanitizerSlowdown;
    MVR_WAIT_TRUE_FOR(WhitePixels(Grab(d, caption)) > 50, kVideoWaitMs);

    // The paged caption at 6 s brings Next; a click on it turns the page.
    MVR_WAIT_TRUE_FOR(Colours(Grab(d, next)) > 4, kVideoWaitMs);
    const std::vector<unsigned long> firstPage = Grab(d, caption);
    ClickAt(d, next.center());
    MVR_WAIT_TRUE(Grab(d, caption) != firstPage);
    EXPECT_GT(WhitePixels(Grab(d, caption)), 50);
    EXPECT_GT(Colours(Grab(d, next)), 4u);  // a second page of three: Next stays

    // Closing the window ends Lumetra's process; Melvora2 runs on.
    AskToClose(d, player->id);
    MVR_WAIT_TRUE(!Alive(lumetra));
    EXPECT_FALSE(FindWindow(d, "Lumetra").has_value());
    QTest::qWait(100);
    EXPECT_TRUE(main->isVisible());
    QTest::keyClick(pane->Combo3(), Qt::Key_Down);  // the program still answers the user
    EXPECT_EQ(pane->Combo3()->currentText(), QStringLiteral("Setting up the keyboard"));
    EXPECT_EQ(pane->Label20Tag(), "keyboard-setup");
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
}

}  // namespace
}  // namespace mvr::test::e2e40

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
