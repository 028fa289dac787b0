/*
 * Runs a PulseAudio server with a single null sink as a child process and points PULSE_SERVER at
 * its socket, so that clients started afterwards reach it. The constructor waits until pactl gets
 * an answer or the time is up, and running_ decides whether the other calls do anything. A
 * recording is a second child, parec on the sink's monitor, whose pipe a reader thread drains into
 * bytes_ under bytesLock_; StopRecording ends both and returns what was gathered.
 */
#include "support/PrivatePulseServer.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Xvfb.h"

namespace mvr::test {
namespace {

// Starts `argv` with its output to `outFd` (-1: nowhere) and its errors nowhere;
// the child ends when the test process does.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd) {
    return StartChildProcess(
        [&] {
            // putenv keeps the pointer instead of a copy, which is enough here because env stays
            // alive until execv replaces the process image.
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
        },
        outFd);
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool PrivatePulseServer::Available() {
    return !FindOnPath("pulseaudio").empty() && !FindOnPath("pactl").empty() && !FindOnPath("parec").empty();
}

PrivatePulseServer::PrivatePulseServer() {
    if (!Available()) return;
    const std::string run = dir_ / "run";
    const std::string home = dir_ / "home";
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(home);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    const std::string socket = run + "/pulse-native";
    address_ = "unix:" + socket;
    // No default script: the one sink, the clients' socket, no idle exit.
    server_ = Spawn({FindOnPath("pulseaudio"), "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                     "--log-target=stderr", "-L",
                     "module-null-sink sink_name=" + SinkName() + " rate=44100 channels=2 format=s16le", "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                    {"XDG_RUNTIME_DIR=" + run, "HOME=" + home, "PULSE_RUNTIME_PATH=" + run}, -1);
    if (server_ <= 0) return;
    if (const char* old = std::getenv("PULSE_SERVER")) {
        oldServer_ = old;
        hadOldServer_ = true;
    }
    ::setenv("PULSE_SERVER", address_.c_str(), 1);
    // When the 20 seconds run out, running_ stays false: SinkInputs then gives an empty list and
    // StartRecording returns false, while the server process is still ended by the destructor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // The socket's file can exist before the server answers, so pactl has to succeed as well;
        // it finds this server through the PULSE_SERVER set above.
        if (::access(socket.c_str(), F_OK) == 0 &&
            RunAndRead("pactl info 2>/dev/null").find("Server String") != std::string::npos) {
            running_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PrivatePulseServer::~PrivatePulseServer() {
    if (recorder_ > 0) StopRecording();
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        WaitExit(server_);
    }
    if (hadOldServer_)
        ::setenv("PULSE_SERVER", oldServer_.c_str(), 1);
    else
        ::unsetenv("PULSE_SERVER");
}

std::vector<std::string> PrivatePulseServer::SinkInputs() const {
    std::vector<std::string> out;
    if (!running_) return out;
    std::stringstream lines(RunAndRead("pactl list short sink-inputs 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

bool PrivatePulseServer::StartRecording() {
    if (!running_ || recorder_ > 0) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    recorder_ = Spawn({FindOnPath("parec"), "--device=" + SinkName() + ".monitor", "--raw", "--format=s16le",
                       "--rate=44100", "--channels=2", "--latency-msec=10"},
                      {}, fds[1]);
    ::close(fds[1]);
    recorderOut_ = fds[0];
    {
        // Cleared before the reader starts, or bytes left from an earlier recording would end the
        // wait below at once.
        std::lock_guard lock(bytesLock_);
        bytes_.clear();
    }
    reader_ = std::thread([this] {
        std::array<char, 8192> buf{};
        for (;;) {
            const ssize_t n = ::read(recorderOut_, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Taken only after read returns, so that a read blocked on a silent pipe does not hold
            // up the loop that waits for the first bytes.
            std::lock_guard lock(bytesLock_);
            bytes_.append(buf.data(), static_cast<std::size_t>(n));
        }
    });
    if (recorder_ <= 0) return false;
    // The recording counts from its first samples: parec takes a while to connect.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard lock(bytesLock_);
            if (!bytes_.empty()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the recorder and the reader keep running; StopRecording or the destructor
    // ends them, and until then another StartRecording returns false.
    return false;
}

std::vector<std::int16_t> PrivatePulseServer::StopRecording() {
    if (recorder_ > 0) {
        ::kill(recorder_, SIGTERM);
        WaitExit(recorder_);
        recorder_ = -1;
    }
    // The reader sees the end of the pipe once its last write end is closed: StartRecording closed
    // the parent's copy, and the recorder's goes with its process. The read end is closed only
    // after the join, since the reader uses it until then.
    if (reader_.joinable()) reader_.join();
    if (recorderOut_ >= 0) ::close(recorderOut_);
    recorderOut_ = -1;
    std::lock_guard lock(bytesLock_);
    // Left and right samples alternate, and an odd last byte is dropped: 4001 bytes give 2000
    // samples, which are 1000 stereo frames.
    std::vector<std::int16_t> samples(bytes_.size() / 2);
    std::memcpy(samples.data(), bytes_.data(), samples.size() * 2);
    return samples;
}

}  // namespace mvr::test
