#pragma once
// A private X display for tests that need a real window system: starts Xvfb on a
// free display number and stops it at the end of the test, and reads what the X
// server knows of the top-level windows (stacking order, map state, type).

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/RunAndRead.h"

namespace mvr::test {

// The full path of an executable found on PATH, or empty.
std::string FindOnPath(const std::string& program);

// Forks a child process that ends with the test, however the test ends, and
// keeps none of the test's output streams (a test runner waits for those to
// close): its output goes to `outFd` (-1: nowhere), its errors nowhere. The
// child runs `run`, which execs a program. The child's id, -1 when none.
pid_t StartChildProcess(const std::function<void()>& run, int outFd = -1);

// Ends a child process the test started: asks it to end, and kills it when it
// has not ended within five seconds (now and then an X server misses the request).
void EndChildProcess(pid_t pid);

class XvfbDisplay {
public:
    // Whether Xvfb and xwininfo are installed; a test that needs them skips without.
    static bool Available();

    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct XTopLevel {
    unsigned long id = 0;
    std::string name;
    bool viewable = false;
    std::string type;  // the window's first type as xwininfo names it: "Normal", "Splash", "Dialog", ...
    int width = 0;
    int height = 0;
    bool above = false;  // it asks the window manager to keep it above other windows
};

// The top-level windows of the display, the topmost first. Map state and type are
// read for the windows whose name is `withName`, or starts with `withName` and
// " - " (a caption naming the project); the others keep their defaults.
std::vector<XTopLevel> StackedWindows(const std::string& display, const std::string& withName);

}  // namespace mvr::test
