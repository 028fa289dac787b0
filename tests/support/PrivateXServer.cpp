#include "support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <string>

namespace mvr::test {

bool PrivateXServer::Available() { return XvfbDisplay::Available(); }

PrivateXServer::PrivateXServer() {
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    if (server_.Name().empty()) return;
    ::setenv("DISPLAY", server_.Name().c_str(), 1);
    display_ = XOpenDisplay(server_.Name().c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

PrivateXServer::~PrivateXServer() {
    if (display_) XCloseDisplay(display_);
    if (oldDisplay_) ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else ::unsetenv("DISPLAY");
}

int PrivateXServer::KeyCodeOf(unsigned long keysym) const {
    return display_ ? XKeysymToKeycode(display_, static_cast<KeySym>(keysym)) : 0;
}

bool PrivateXServer::Key(unsigned long keysym, bool down) {
    const int code = KeyCodeOf(keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(display_, static_cast<unsigned>(code), down ? True : False, CurrentTime);
    XSync(display_, False);
    return true;
}

}  // namespace mvr::test
