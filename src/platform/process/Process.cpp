#include "platform/process/Process.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/files/PathUtil.h"

extern char** environ;

namespace mvr::process {
namespace {

// A name fit to be part of a file name: letters, digits, '.', '-' and '_' are
// kept, every other byte becomes '_'.
std::string FileNamePart(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!keep) c = '_';
    }
    return out;
}

StartResult Spawn(const std::string& commandLine, bool wait) {
    StartResult result;
    auto args = SplitCommandLine(commandLine);
    if (args.empty()) {
        result.errorText = "The system cannot find the file specified.";
        return result;
    }
    // A program named with a folder is found without regard to case; a bare name
    // is looked up on PATH.
    if (args[0].find_first_of("/\\") != std::string::npos) args[0] = fs::Resolve(args[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        result.errorText = std::strerror(rc);
        return result;
    }
    result.started = true;
    if (!wait) {
        // Nobody waits for a detached program; a small thread collects it when it ends.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return result;
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (char c : commandLine) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) words.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(c);
            any = true;
        }
    }
    if (any) words.push_back(current);
    return words;
}

StartResult StartAndWait(const std::string& commandLine) { return Spawn(commandLine, true); }

StartResult StartDetached(const std::string& commandLine) { return Spawn(commandLine, false); }

bool AcquireSingleInstance(const std::string& name) {
    const std::string safe = FileNamePart(name);
    // A lock file in the user's own folder of /tmp: every session of the user sees
    // the same one, whatever its XDG_RUNTIME_DIR.
    if (const auto folder = fs::UserTempFolder()) {
        const std::string path = fs::Join(*folder, safe + ".lock");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // kept open: the lock ends with the process
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            if (held) return false;
        }
    }
    // Without that folder, an abstract socket named after the user marks the
    // instance; it too ends with the process.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return true;  // no way to tell: do not refuse to run
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string abstractName = "melvora/" + safe + "/" + std::to_string(::getuid());
    const std::size_t length = std::min(abstractName.size(), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path + 1, abstractName.data(), length);  // sun_path[0] stays 0: abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), size) == 0) return true;
    const bool taken = errno == EADDRINUSE;
    ::close(s);
    return !taken;
}

void CreateNamedMarker(const std::string& name) {
    const std::string folder = fs::RuntimeFolder();
    if (folder.empty()) return;
    const std::string path = fs::Join(folder, FileNamePart(name));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::flock(fd, LOCK_SH | LOCK_NB);
}

}  // namespace mvr::process
