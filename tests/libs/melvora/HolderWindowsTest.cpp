// The editor holder windows and their thread, on a private X server.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "libs/melvora/HolderWindows.h"
#include "platform/vst/MelvoraInterface.h"
#include "support/PrivateXServer.h"
#include "support/TempDir.h"

// Last: the X headers define plain names as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mvr::test {
namespace {

using Clock = std::chrono::steady_clock;

// Each test runs against its own server. GoogleTest calls TearDown even after SetUp skipped or
// failed, so the closing path must also cope with a null server_ and with no window ever
// requested.
class HolderWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivateXServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
        server_ = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server_->Running());
    }
    void TearDown() override {
        // The window thread ends while the server is still up; resetting server_ first would pull
        // the display away from under a running thread.
        VST_CloseWindowsThread();
        server_.reset();
    }

    // Waits until the server knows the window (or it has gone): its size, title and class.
    struct Seen {
        bool exists = false;
        int width = 0, height = 0;
        std::string title, className;
        bool viewable = false;
    };
    // Reads the window's state through the test's own connection, so it sees what the server holds
    // and not what the library believes. A window that is gone gives a Seen with exists false and
    // everything else at its default.
    Seen Look(std::uint32_t window) {
        Display* d = server_->Connection();
        // Flushes earlier requests, so that their errors still reach the previous handler and are
        // not swallowed by the one set below.
        XSync(d, False);
        Seen s;
        // Xlib's default error handler ends the process. Asking about a destroyed window raises
        // such an error, and here that is an expected answer.
        XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XWindowAttributes a;
        if (XGetWindowAttributes(d, window, &a) != 0) {
            s.exists = true;
            s.width = a.width;
            s.height = a.height;
            s.viewable = a.map_state == IsViewable;
            char* name = nullptr;
            if (XFetchName(d, window, &name) != 0 && name != nullptr) {
                s.title = name;
                XFree(name);
            }
            // Xlib allocates the two strings separately, so both are freed although only the class
            // is kept.
            XClassHint hint{};
            if (XGetClassHint(d, window, &hint) != 0) {
                s.className = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        // Errors arrive asynchronously; this round trip brings in those of the queries above
        // before the old handler returns.
        XSync(d, False);
        XSetErrorHandler(old);
        return s;
    }

    // Asks the window to close, as a window manager does for the user's close box.
    void CloseByUser(std::uint32_t window) {
        Display* d = server_->Connection();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        // Format 32 makes Xlib read the data as longs, which is why the atom goes into data.l.
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, window, False, NoEventMask, &e);
        // Only sends the buffered event. The window closes later, on the library's thread, so
        // callers have to poll for it.
        XFlush(d);
    }

    // Looks every 10 ms until the limit. A zero or negative limit returns false without looking at
    // all.
    bool GoneWithin(std::uint32_t window, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (!Look(window).exists) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<PrivateXServer> server_;
};

TEST(HolderWindowsWithoutServer, CloseWithoutARequestReturnsAtOnceAndNoDisplayGivesNoWindow) {
    // Relies on no X server running as display 999.
    ScopedEnv noDisplay("DISPLAY", std::string(":999"));
    const auto start = Clock::now();
    VST_CloseWindowsThread();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(VST_CreateWindow(0), 0u);
    EXPECT_FALSE(libmelvora::WindowsThreadRunning()) << "no thread without a display; the next request tries again";
}

TEST_F(HolderWindows, TwoRequestsGiveTwoWindowsAtOnce) {
    const auto start = Clock::now();
    const std::uint32_t first = VST_CreateWindow(0);
    const std::uint32_t second = VST_CreateWindow(0);
    // The limit covers both requests together, including the start of the thread by the first one.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "a request never waits for a window event";
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    for (std::uint32_t w : {first, second}) {
        const Seen s = Look(w);
        ASSERT_TRUE(s.exists);
        EXPECT_EQ(s.width, 544);
        EXPECT_EQ(s.height, 375);
        EXPECT_EQ(s.title, "VST holder");
        EXPECT_EQ(s.className, "VSTHolderClass");
    }
}

TEST_F(HolderWindows, ClosingAWindowLeavesTheThreadForLaterRequests) {
    const std::uint32_t first = VST_CreateWindow(0);
    ASSERT_NE(first, 0u);
    CloseByUser(first);
    EXPECT_TRUE(GoneWithin(first, std::chrono::milliseconds(2000)));
    // The last window has gone by now, yet the thread must still run, ready for the next request.
    EXPECT_TRUE(libmelvora::WindowsThreadRunning());
    const std::uint32_t again = VST_CreateWindow(0);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(Look(again).exists);
}

TEST_F(HolderWindows, EndingTheThreadTakesItsWindowsWithinTheLimit) {
    const std::uint32_t w = VST_CreateWindow(0);
    ASSERT_NE(w, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread waits for events now
    const auto start = Clock::now();
    VST_CloseWindowsThread();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    // Checked directly after the call with no polling, so the thread must have ended before
    // VST_CloseWindowsThread returns.
    EXPECT_FALSE(libmelvora::WindowsThreadRunning());
    EXPECT_TRUE(GoneWithin(w, std::chrono::milliseconds(1000)));
    // A new request starts a new thread.
    EXPECT_NE(VST_CreateWindow(0), 0u);
}

}  // namespace
}  // namespace mvr::test
