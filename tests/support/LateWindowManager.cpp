/*
 * Claims the root window of an X display over a connection of its own and answers the map,
 * configure and circulate requests of other clients from a background thread. The constructor
 * makes the claim on the caller's thread and starts Run only when the server refused nothing; from
 * then on the connection belongs to Run until the destructor has joined it. Map requests wait in a
 * list until their delay has passed, while the other two kinds are carried out as they are read.
 */
#include "support/LateWindowManager.h"

#include <sys/select.h>

#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

namespace mvr::test {
namespace {

// Set while the manager takes the root's redirection: another manager's refusal.
std::atomic<bool> gRefused{false};

}  // namespace

LateWindowManager::LateWindowManager(const std::string& display, std::chrono::milliseconds delay)
    : display_(XOpenDisplay(display.c_str())), delay_(delay) {
    if (display_ == nullptr) return;
    int event = 0;
    int error = 0;
    if (!XCompositeQueryExtension(display_, &event, &error)) return;
    const Window root = DefaultRootWindow(display_);
    gRefused = false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        if (e->error_code == BadAccess) gRefused = true;
        return 0;
    });
    XSelectInput(display_, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XCompositeRedirectSubwindows(display_, root, CompositeRedirectManual);
    // Errors for the two requests above arrive asynchronously, so this round trip must finish
    // while the collecting handler is still installed; only then is gRefused final.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (gRefused) return;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

LateWindowManager::~LateWindowManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);  // the redirections end with the connection
}

void LateWindowManager::Run() {
    // A window destroyed before its turn to be mapped is no error of the test's.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, Window>> pending;
    const int fd = ConnectionNumber(display_);
    while (!stop_) {
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == MapRequest) {
                // With a delay of 200 ms, a request read at 1000 ms is mapped on the first pass at
                // or after 1200 ms.
                pending.emplace_back(Clock::now() + delay_, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowChanges c{};
                c.x = r.x;
                c.y = r.y;
                c.width = r.width;
                c.height = r.height;
                c.border_width = r.border_width;
                c.sibling = r.above;
                c.stack_mode = r.detail;
                // value_mask tells the server which fields the client really set; the rest of c is
                // ignored.
                XConfigureWindow(display_, r.window, static_cast<unsigned>(r.value_mask), &c);
            } else if (e.type == CirculateRequest) {
                XCirculateSubwindows(display_, e.xcirculaterequest.parent,
                                     e.xcirculaterequest.place == PlaceOnTop ? RaiseLowest : LowerHighest);
            }
        }
        const Clock::time_point now = Clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->first > now) {
                ++it;
                continue;
            }
            XMapWindow(display_, it->second);
            it = pending.erase(it);
        }
        XFlush(display_);
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        // At most 5 ms pass before due windows and stop_ are looked at again, even when the server
        // sends nothing.
        timeval wait{0, 5000};
        ::select(fd + 1, &read, nullptr, nullptr, &wait);
    }
}

}  // namespace mvr::test
