/*
 * Runs helper processes for tests that need a real X server, and learns about its windows by
 * parsing the text xwininfo prints. The constructor finds the server on PATH, forks it with a pipe
 * for its display number and blocks while it waits for that number; the destructor ends the
 * process. When the executable is missing, or the pipe or fork fails, the display name stays
 * empty. StackedWindows needs no display object, just a display name: it runs xwininfo once for
 * the list and once more for each window whose name matches.
 */
#include "support/Xvfb.h"

#include "support/RunAndRead.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mvr::test {

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry means the current directory: "/opt::/bin" tries "./Xvfb" second.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}


bool XvfbDisplay::Available() { return !FindOnPath("Xvfb").empty() && !FindOnPath("xwininfo").empty(); }

pid_t StartChildProcess(const std::function<void()>& run, int outFd) {
    // Taken before the fork so that the child can tell whether its parent is still there.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed.
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no death signal any more; the changed
    // parent id shows it.
    if (::getppid() != parent) ::_exit(1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(outFd >= 0 ? outFd : null, 1);
    ::dup2(null, 2);
    run();
    ::_exit(127);
}

XvfbDisplay::XvfbDisplay() {
    const std::string exe = FindOnPath("Xvfb");
    if (exe.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The server picks a free display number and writes it to the pipe once it
    // accepts clients.
    const std::string fd = std::to_string(fds[1]);
    // The write end has no FD_CLOEXEC, so it stays open across exec under the number passed after
    // -displayfd.
    pid_ = StartChildProcess([&] {
        ::execl(exe.c_str(), exe.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                "tcp", "-noreset", static_cast<char*>(nullptr));
    });
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // The 20 seconds apply to each byte. The parent's write end is closed, so a server that exits
    // early gives end of file and ends the loop at once. The bytes "9", "9", newline make ":99".
    while (::poll(&pfd, 1, 20000) > 0) {
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

void EndChildProcess(pid_t pid) {
    // kill would take 0 or -1 as a group of processes, and pid_ is -1 when no server was started.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 500; ++waited) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    // Reaps the killed child, waiting again when a signal interrupts the call.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

XvfbDisplay::~XvfbDisplay() { EndChildProcess(pid_); }

std::vector<XTopLevel> StackedWindows(const std::string& display, const std::string& withName) {
    // xwininfo lists the root's children from the top of the stack down, a line
    // each: `     0x200010 "name": ("instance" "class")  1024x720+0+0  +0+0`.
    std::vector<XTopLevel> out;
    std::stringstream lines(RunAndRead("xwininfo -display " + display + " -root -children 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto hex = line.find("0x");
        const auto open = line.find('"');
        if (hex == std::string::npos || open == std::string::npos || open < hex) continue;
        const auto close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        XTopLevel w;
        w.id = std::strtoul(line.c_str() + hex, nullptr, 16);
        w.name = line.substr(open + 1, close - open - 1);
        // The main window's caption adds the project: "Melvora - Untitled [...]".
        if (w.name == withName || w.name.rfind(withName + " - ", 0) == 0) {
            // "  Map State: IsViewable" and, below "Window type:", the first type's name.
            const std::string info =
                RunAndRead("xwininfo -display " + display + " -id " + std::to_string(w.id) + " -stats -wm 2>/dev/null");
            w.viewable = info.find("Map State: IsViewable") != std::string::npos;
            const auto width = info.find("Width: ");
            const auto height = info.find("Height: ");
            if (width != std::string::npos) w.width = std::atoi(info.c_str() + width + 7);
            if (height != std::string::npos) w.height = std::atoi(info.c_str() + height + 8);
            // "Window state:" and its states, one an indented line each.
            if (const auto state = info.find("Window state:"); state != std::string::npos) {
                // Starts after the heading's line and stops at the first line not indented, so
                // "Above" further down does not count.
                std::stringstream states(info.substr(info.find('\n', state) + 1));
                for (std::string s; std::getline(states, s) && !s.empty() && s[0] == ' ';)
                    if (s.find("Above") != std::string::npos) w.above = true;
            }
            const auto type = info.find("Window type:");
            if (type != std::string::npos) {
                const auto from = info.find_first_not_of(" \n", type + std::string("Window type:").size());
                if (from != std::string::npos) w.type = info.substr(from, info.find('\n', from) - from);
            }
        }
        // Windows with other names are kept too, so an index in the result is a place in the
        // listed stack.
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace mvr::test
