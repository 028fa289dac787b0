#include "libs/melvora/HolderWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace mvr::libmelvora {
namespace {

// How long a request waits for the thread to make its window, should the X
// server not answer; and how long closing waits for the thread to end.
constexpr auto kRequestLimit = std::chrono::seconds(5);
constexpr auto kEndLimit = std::chrono::milliseconds(2000);

// threadlock2: the request flag and its answer.
std::mutex gLock2;
std::condition_variable gServed;
bool gTaskCreateNewWindow = false;
std::uint32_t gWindowCreatedHWND = 0;

std::atomic<bool> gEndThread{false};
std::mutex gEndLock;
std::condition_variable gEnded;
bool gThreadEnded = false;

// The caller's side (the main thread).
bool gInitialized = false;
std::thread gThread;
int gWake[2] = {-1, -1};  // a byte written here wakes the thread

void WakeThread() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);  // a full pipe wakes it as well
}

std::uint32_t CreateHolderWindow(Display* d, Atom deleteAtom) {
    const int screen = DefaultScreen(d);
    const unsigned long background = 0x3A6EA5;  // the desktop's colour
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kHolderWidth, kHolderHeight, 0,
                                         BlackPixel(d, screen), background);
    if (w == 0) return 0;
    XStoreName(d, w, kHolderTitle);
    XClassHint hint;
    hint.res_name = const_cast<char*>(kHolderClassName);
    hint.res_class = const_cast<char*>(kHolderClassName);
    XSetClassHint(d, w, &hint);
    Atom protocols[] = {deleteAtom};
    XSetWMProtocols(d, w, protocols, 1);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XSync(d, False);  // the window exists on the server when its id is handed out
    return static_cast<std::uint32_t>(w);
}

void MessageHandlerThread(Display* d) {
    const Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
    while (!gEndThread.load(std::memory_order_acquire)) {
        {
            std::lock_guard lock(gLock2);
            if (gTaskCreateNewWindow) {
                gWindowCreatedHWND = CreateHolderWindow(d, deleteAtom);
                gTaskCreateNewWindow = false;
                gServed.notify_all();
            }
        }
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            // The user closes a holder window: it goes, the thread stays.
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom)
                XDestroyWindow(d, event.xclient.window);
        }
        XFlush(d);
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {gWake[0], POLLIN, 0}};
        ::poll(fds, 2, 1000);
        if ((fds[1].revents & POLLIN) != 0) {
            char bytes[64];
            while (::read(gWake[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
    XCloseDisplay(d);  // the thread's windows go with its connection
    {
        std::lock_guard lock(gEndLock);
        gThreadEnded = true;
    }
    gEnded.notify_all();
}

}  // namespace

std::uint32_t VST_CreateWindow() {
    if (!gInitialized) {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr) return 0;  // no thread is started; the next request tries again
        if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
            XCloseDisplay(d);
            return 0;
        }
        gEndThread.store(false);
        gThreadEnded = false;
        gThread = std::thread(MessageHandlerThread, d);
        gInitialized = true;
    }
    std::unique_lock lock(gLock2);
    gTaskCreateNewWindow = true;
    gWindowCreatedHWND = 0;
    WakeThread();
    if (!gServed.wait_for(lock, kRequestLimit, [] { return !gTaskCreateNewWindow; })) {
        gTaskCreateNewWindow = false;
        return 0;
    }
    return gWindowCreatedHWND;
}

void VST_CloseWindowsThread() {
    if (!gInitialized) return;
    gEndThread.store(true, std::memory_order_release);
    WakeThread();
    bool ended = false;
    {
        std::unique_lock lock(gEndLock);
        ended = gEnded.wait_for(lock, kEndLimit, [] { return gThreadEnded; });
    }
    if (ended) {
        gThread.join();
        ::close(gWake[0]);
        ::close(gWake[1]);
        gWake[0] = gWake[1] = -1;
    } else {
        // The thread wakes for the end flag, so this does not happen; a thread
        // stuck in the X server is left to the process's end.
        gThread.detach();
    }
    gInitialized = false;
}

bool WindowsThreadRunning() { return gInitialized; }

}  // namespace mvr::libmelvora
