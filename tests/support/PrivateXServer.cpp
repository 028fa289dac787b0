/*
 * Drives a private Xvfb screen over one Xlib connection: input is faked through XTest, and the
 * queries read back stacking, focus and pixels. A null display_ is the one sign of failure; the
 * input and query methods test it before they reach Xlib and answer false, 0, -1 or an empty list.
 * Fake input and focus changes end in XSync, so the server has processed them on return.
 * TopLevelOf is the shared step that lets a client window be compared with the frame around it.
 * XWindowManager adds openbox as a child process on the same server.
 */
#include "support/PrivateXServer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <X11/Xatom.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace mvr::test {

bool PrivateXServer::Available() { return XvfbDisplay::Available(); }

PrivateXServer::PrivateXServer() {
    // The optional keeps an unset DISPLAY apart from an empty one, so the destructor can bring
    // back either state. The value is copied because setenv below may invalidate getenv's pointer.
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    if (server_.Name().empty()) return;
    ::setenv("DISPLAY", server_.Name().c_str(), 1);
    display_ = XOpenDisplay(server_.Name().c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest no key or click can be faked, so the connection is given up and Running()
    // answers false. DISPLAY still names the private server until the destructor.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

PrivateXServer::~PrivateXServer() {
    // The connection goes first: server_ is a member and is destroyed only after this body.
    if (display_) XCloseDisplay(display_);
    if (oldDisplay_) ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else ::unsetenv("DISPLAY");
}

int PrivateXServer::KeyCodeOf(unsigned long keysym) const {
    // XKeysymToKeycode also gives 0 for a keysym on no key, so Key needs one test for both cases.
    return display_ ? XKeysymToKeycode(display_, static_cast<KeySym>(keysym)) : 0;
}

bool PrivateXServer::Key(unsigned long keysym, bool down) {
    const int code = KeyCodeOf(keysym);
    if (code == 0) return false;
    // Only the key itself is faked, without modifiers: a keysym that needs Shift types its shifted
    // sign only while the caller holds Shift as well.
    XTestFakeKeyEvent(display_, static_cast<unsigned>(code), down ? True : False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool PrivateXServer::KeyRepeat(unsigned& DelayMs, unsigned& IntervalMs) const {
    return display_ != nullptr && XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &DelayMs, &IntervalMs);
}

bool PrivateXServer::SetKeyRepeat(unsigned DelayMs, unsigned IntervalMs) {
    if (display_ == nullptr || !XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, DelayMs, IntervalMs)) return false;
    XSync(display_, False);
    return true;
}

DesktopKeyRepeat::DesktopKeyRepeat(PrivateXServer& server) : server_(server) {
    // The old rate must be read before the new one is set. If reading fails, the destructor leaves
    // the rate alone, since delay_ and interval_ hold nothing to go back to.
    saved_ = server_.KeyRepeat(delay_, interval_);
    set_ = server_.SetKeyRepeat(250, 30);
}

DesktopKeyRepeat::~DesktopKeyRepeat() {
    if (saved_) server_.SetKeyRepeat(delay_, interval_);
}

bool PrivateXServer::Click(int x, int y) { return MoveTo(x, y) && Button(true) && Button(false); }

bool PrivateXServer::MoveTo(int x, int y) {
    if (display_ == nullptr) return false;
    // Screen -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
    return true;
}

bool PrivateXServer::Button(bool down) {
    if (display_ == nullptr) return false;
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XSync(display_, False);
    return true;
}

unsigned long PrivateXServer::TopLevelOf(unsigned long window) const {
    if (display_ == nullptr || window == 0) return 0;
    // Up to the root's child that holds the window.
    Window top = window, root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Climbs one parent at a time. For a client in a frame, the first query names the frame as
    // parent and the second names the root, so the loop ends with top at the frame. The root has
    // parent 0 and is returned itself. Each query allocates its own child list, hence the XFree in
    // every round.
    while (true) {
        if (XQueryTree(display_, top, &root, &parent, &children, &count) == 0) return 0;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    return top;
}

unsigned long PrivateXServer::TopLevelAt(int x, int y) const {
    if (display_ == nullptr) return 0;
    const Window root = DefaultRootWindow(display_);
    Window child = 0;
    int atX = 0, atY = 0;
    // Source and destination are both the root, so the coordinates come back unchanged; the call
    // is made for `child`, the mapped child of the root at that point.
    if (XTranslateCoordinates(display_, root, root, x, y, &atX, &atY, &child) == 0) return 0;
    return child;
}

unsigned long PrivateXServer::FocusWindow() const {
    if (display_ == nullptr) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

bool PrivateXServer::FocusNowhere() {
    if (display_ == nullptr) return false;
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
    return FocusWindow() == None;
}

bool PrivateXServer::FocusOn(unsigned long window) {
    // (The focus on a window not shown is an error the server would end the program for.)
    if (display_ == nullptr || !Viewable(window)) return false;
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    // Top-level windows are compared, so focus on the frame or on another window inside it counts
    // as success too.
    return TopLevelOf(FocusWindow()) == TopLevelOf(window);
}

std::vector<std::uint32_t> PrivateXServer::ScreenColours(int x, int y, int width, int height) const {
    std::vector<std::uint32_t> out;
    if (display_ == nullptr || width <= 0 || height <= 0) return out;
    // (A rectangle beyond the screen is an error the server would end the program for.)
    const int screen = DefaultScreen(display_);
    if (x < 0 || y < 0 || x + width > DisplayWidth(display_, screen) || y + height > DisplayHeight(display_, screen))
        return out;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Pixel (i, j) lands at index j * width + i: with width 4, pixel (1, 2) is entry 9. The mask
    // drops whatever lies above the 24 colour bits.
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

int PrivateXServer::StackPlace(unsigned long window) const {
    const Window top = TopLevelOf(window);
    if (top == 0) return -1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists children from the bottom of the stack to the top, so the index is the
    // place.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return -1;
    int place = -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == top) place = static_cast<int>(i);
    if (children) XFree(children);
    return place;
}

bool PrivateXServer::Viewable(unsigned long window) const {
    XWindowAttributes attributes{};
    return display_ != nullptr && XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool XWindowManager::Available() { return !FindOnPath("openbox").empty(); }

XWindowManager::XWindowManager(const PrivateXServer& server) {
    Display* d = server.Connection();
    const std::string exe = FindOnPath("openbox");
    if (d == nullptr || exe.empty()) return;
    pid_ = StartChildProcess([&] {
        ::setenv("DISPLAY", server.DisplayName().c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), "--sm-disable", static_cast<char*>(nullptr));
    });
    if (pid_ < 0) return;
    // It manages the screen once the root names its check window.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // At most 1000 looks, 10 ms apart, so about ten seconds; after that running_ stays false.
    for (int waited = 0; waited < 1000 && !running_; ++waited) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The call returns Success for a missing property too, with no items, so the item count
        // decides.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                               &after, &data) == Success &&
            items == 1)
            running_ = true;
        if (data) XFree(data);
        if (!running_) ::usleep(10000);
    }
}

XWindowManager::~XWindowManager() { EndChildProcess(pid_); }

}  // namespace mvr::test
