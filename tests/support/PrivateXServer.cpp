#include "support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace mvr::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

}  // namespace

bool PrivateXServer::Available() { return ::access(kXvfb, X_OK) == 0; }

PrivateXServer::PrivateXServer() {
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    if (!Available()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    // The server writes the display number it chose to the pipe once it listens.
    const std::string fd = std::to_string(fds[1]);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server ends with the test, however the test ends, and keeps none
        // of its streams open: a test runner waits for those to close.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    ::setenv("DISPLAY", name_.c_str(), 1);
    display_ = XOpenDisplay(name_.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

PrivateXServer::~PrivateXServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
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
