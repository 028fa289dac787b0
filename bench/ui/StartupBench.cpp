// Start-up to the main window: Melvora2 from its process start to the moment its
// main window is mapped on a private X server (Xvfb), with the General MIDI
// SoundFont as its default list, the plug-in settings as they come, no project
// on the command line, and no first-run or help window; against a Qt Widgets
// program that shows one main window, measured the same way in the same run.
// An X client of our own watches the server: the time ends at the map of the
// first normal top-level window whose _NET_WM_PID is the started process.
// The two start in turn; prints the median of 7 starts of each (after one start
// of each that warms the file cache) and their ratio; the goal is 3.5 or less.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/Timing.h"
#include "support/Xvfb.h"

namespace {

namespace sfs = std::filesystem;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr int kRuns = 7;
constexpr int kTimeoutMs = 120000;

// Watches the server for the map of a process's main window.
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        if (!dpy_) return;
        root_ = DefaultRootWindow(dpy_);
        pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
        typeAtom_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
        normalAtom_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_NORMAL", False);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~MapWatcher() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool Ok() const { return dpy_ != nullptr; }

    // Forgets the events of earlier programs.
    void Drain() { XSync(dpy_, True); }

    // Waits until a normal top-level window of `pid` is mapped, not minimised;
    // false at the time-out. `title` is the window's title then.
    bool WaitForMainWindow(pid_t pid, Clock::time_point end, std::string& title) {
        const int fd = ConnectionNumber(dpy_);
        while (Clock::now() < end) {
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type != MapNotify || ev.xmap.override_redirect) continue;
                // A window the program starts minimised (the arranger) is not the one the user sees.
                if (IsMainWindowOf(ev.xmap.window, pid) && !StartsIconic(ev.xmap.window)) {
                    char* name = nullptr;
                    if (XFetchName(dpy_, ev.xmap.window, &name) && name) title = name;
                    if (name) XFree(name);
                    return true;
                }
            }
            pollfd pfd{fd, POLLIN, 0};
            ::poll(&pfd, 1, 50);
        }
        return false;
    }

private:
    bool StartsIconic(Window w) {
        XWMHints* hints = XGetWMHints(dpy_, w);
        if (!hints) return false;
        const bool iconic = (hints->flags & StateHint) != 0 && hints->initial_state == IconicState;
        XFree(hints);
        return iconic;
    }
    bool IsMainWindowOf(Window w, pid_t pid) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(dpy_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1 && format == 32)
            ours = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data) XFree(data);
        if (!ours) return false;
        data = nullptr;
        bool normal = false;
        if (XGetWindowProperty(dpy_, w, typeAtom_, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data && format == 32) {
            // The first type is the window's own; the others are fallbacks.
            normal = count > 0 && *reinterpret_cast<unsigned long*>(data) == normalAtom_;
        }
        if (data) XFree(data);
        return normal;
    }

    Display* dpy_;
    Window root_ = 0;
    Atom pidAtom_ = None;
    Atom typeAtom_ = None;
    Atom normalAtom_ = None;
};

using Env = std::map<std::string, std::string>;

// Starts `exe` with `env` (output thrown away), waits for its main window, then
// ends it (a termination request, which closes it as the user would). The time
// in ms, or a negative value when no window came or it was not the window whose
// title starts with `title` (a start-up message or error window instead).
double TimeToWindow(MapWatcher& watcher, const std::string& exe, const Env& env, const std::string& title) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& l : lines) envp.push_back(l.data());
    envp.push_back(nullptr);
    std::string path = exe;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    watcher.Drain();
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    std::string shown;
    const bool mapped = watcher.WaitForMainWindow(pid, start + std::chrono::milliseconds(kTimeoutMs), shown);
    const double ms = Ms(Clock::now() - start);

    ::kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
        if (waited >= 30000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    if (mapped && shown.rfind(title, 0) != 0) {
        std::fprintf(stderr, "the first window shown was \"%s\", not the main window\n", shown.c_str());
        return -1.0;
    }
    return mapped ? ms : -1.0;
}

struct Subject {
    const char* what;
    std::string exe;
    std::string title;
    std::vector<double> times;
};

// The medians of kRuns starts of each subject after one warm-up start of each.
// The subjects start in turn, so that both meet the machine in the same state
// (a busy moment slows one start of each, not all the starts of one). False
// when a start failed.
bool MedianStarts(MapWatcher& watcher, const Env& env, std::vector<Subject>& subjects, std::vector<double>& medians) {
    for (int i = 0; i <= kRuns; ++i) {
        for (Subject& s : subjects) {
            const double ms = TimeToWindow(watcher, s.exe, env, s.title);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no main window within %d s\n", s.what, kTimeoutMs / 1000);
                return false;
            }
            std::fprintf(stderr, "%s: start %d: %.1f ms%s\n", s.what, i, ms, i == 0 ? " (warm-up)" : "");
            if (i > 0) s.times.push_back(ms);
        }
    }
    medians.clear();
    for (const Subject& s : subjects) medians.push_back(Median(s.times));
    return true;
}

std::string GeneralMidiFont() {
    for (const char* f : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                          "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (sfs::exists(f)) return f;
    return {};
}

}  // namespace

int main() {
    const std::string font = GeneralMidiFont();
    if (font.empty()) {
        std::fprintf(stderr, "startup_to_window: no General MIDI SoundFont installed\n");
        return 1;
    }
    mvr::test::XvfbDisplay x;
    if (x.Name().empty()) {
        std::fprintf(stderr, "startup_to_window: Xvfb did not start\n");
        return 1;
    }
    MapWatcher watcher(x.Name());
    if (!watcher.Ok()) {
        std::fprintf(stderr, "startup_to_window: cannot watch %s\n", x.Name().c_str());
        return 1;
    }

    // A home of the benchmark's own: settings of a user who has run the program
    // before, without the help window, and the General MIDI SoundFont as the list.
    char pattern[] = "/tmp/melvora-startup-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 1;
    const sfs::path home = made;
    sfs::create_directories(home / "cfg/Melvora");
    sfs::create_directories(home / "run");
    sfs::permissions(home / "run", sfs::perms::owner_all);
    std::ofstream(home / "cfg/Melvora/Melvora.ini") << "[Config]\nGlobal_FirstRun=0\nGlobal_ShowHelpOnStartUp=0\n";
    std::ofstream(home / "cfg/Melvora/defaultsf2.cfg") << font << "\r\n";

    const Env env = {{"HOME", home.string()},
                     {"XDG_CONFIG_HOME", (home / "cfg").string()},
                     {"XDG_DATA_HOME", (home / "share").string()},
                     {"XDG_RUNTIME_DIR", (home / "run").string()},
                     {"MELVORA_INSTANCE_TAG", home.string()},
                     {"MELVORA_AUDIO_DEVICE", "nosound"},
                     {"VST_PATH", (home / "vst").string()},
                     {"QT_QPA_PLATFORM", "xcb"},
                     {"DISPLAY", x.Name()},
                     {"PATH", "/usr/bin:/bin"}};
    std::vector<Subject> subjects = {{"Melvora2", MELVORA_PROGRAM, "Melvora - ", {}},
                                     {"bare window", MELVORA_BARE_WINDOW, "Bare window", {}}};
    std::vector<double> medians;
    const bool started = MedianStarts(watcher, env, subjects, medians);
    std::error_code ec;
    sfs::remove_all(home, ec);
    if (!started || medians[1] <= 0) return 1;
    const double program = medians[0];
    const double bare = medians[1];
    std::printf("startup_to_window_ms: %.1f ms\n", program);
    std::printf("bare_qt_window_ms: %.1f ms\n", bare);
    std::printf("startup_to_window_ratio: %.2f x\n", program / bare);
    return 0;
}
