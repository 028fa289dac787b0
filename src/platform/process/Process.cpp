#include "platform/process/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/PathUtil.h"

extern char** environ;

namespace mvr::process {
namespace {

StartResult Spawn(const std::string& commandLine, bool wait, int windowStyle) {
    StartResult result;
    const auto words = SplitCommandLine(commandLine);
    if (words.empty()) {
        result.errorText = "The system cannot find the file specified.";
        return result;
    }
    std::vector<std::string> args = words;
    args[0] = fs::Resolve(args[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, "MELVORA_WINDOW_STYLE=", 21) != 0) envStore.emplace_back(*e);
    }
    envStore.push_back("MELVORA_WINDOW_STYLE=" + std::to_string(windowStyle));
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        result.errorText = std::strerror(rc);
        return result;
    }
    result.started = true;
    if (!wait) return result;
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

StartResult StartAndWait(const std::string& commandLine, int windowStyle) {
    return Spawn(commandLine, true, windowStyle);
}

StartResult StartDetached(const std::string& commandLine) {
    // A double fork would hide the child from us; a reaper is not needed for the
    // few programs started this way, so the child is left to init when we end.
    return Spawn(commandLine, false, 1);
}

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
