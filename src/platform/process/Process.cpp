#include "platform/process/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/files/PathUtil.h"

extern char** environ;

namespace mvr::process {
namespace {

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
    const std::string path = fs::Join(fs::RuntimeFolder(), name + ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no place for a lock: do not refuse to run
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open on purpose: the lock ends with the process.
    return true;
}

void CreateNamedMarker(const std::string& name) {
    const std::string path = fs::Join(fs::RuntimeFolder(), name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::flock(fd, LOCK_SH | LOCK_NB);
}

}  // namespace mvr::process
