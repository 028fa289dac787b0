// What the program does before Qt starts: the session bus it cannot reach, and
// the recording devices read ahead.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/StartupPrefetch.h"
#include "platform/audio/RecordingDevices.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// A listening socket at `path`, as a session bus leaves in the runtime folder.
int BindSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session bus address is set to one that fails at once only when no bus can
// be reached or started: no address, no bus socket, no "dbus-launch" to run.
TEST(StartupPrefetch, TheSessionBusIsSkippedOnlyWhenNoneCanBeReachedOrStarted) {
    TempDir dir;
    const std::string runtime = dir / "run";
    dir.Write("run/keep", "");
    const std::string launcherDir = dir / "bin";
    const std::string launcher = dir.Write("bin/dbus-launch", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    const std::string emptyDir = dir / "run";

    struct Case {
        const char* name;
        std::optional<std::string> address;
        bool busSocket;
        std::string path;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"an address", std::string("unix:path=/nowhere"), false, emptyDir, std::string("unix:path=/nowhere")},
        {"a bus socket", std::nullopt, true, emptyDir, std::nullopt},
        {"a launcher on the path", std::nullopt, false, launcherDir, std::nullopt},
        {"an empty address and nothing else", std::string(""), false, emptyDir, std::string("disabled:")},
        {"nothing", std::nullopt, false, emptyDir, std::string("disabled:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnv run("XDG_RUNTIME_DIR", runtime);
        ScopedEnv path("PATH", c.path);
        const int fd = c.busSocket ? BindSocket(runtime + "/bus") : -1;
        if (c.busSocket) ASSERT_GE(fd, 0);
        SkipHopelessSessionBusStart();
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Where the system has its own launcher, a bus can always be started.
        const bool systemLauncher = ::access("/usr/bin/dbus-launch", X_OK) == 0;
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
                  systemLauncher && c.expected == "disabled:" ? c.address : c.expected);
        if (fd >= 0) {
            ::close(fd);
            ::unlink((runtime + "/bus").c_str());
        }
    }
}

// The devices read ahead are the ones a listing reads itself: on a sound server
// of its own, the server's device, found by the reading the listing takes and
// again by the next listing, which reads them anew.
TEST(StartupPrefetch, RecordingDevicesReadAheadAreTheOnesAListingFinds) {
    if (!PrivatePulseServer::Available()) GTEST_SKIP() << "pulseaudio is not installed";
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.Running()) << "the PulseAudio server did not start";
    auto descriptions = [] {
        std::vector<std::string> out;
        for (const audio::RecordingDeviceEntry& d : audio::ListRecordingDevices(audio::SystemRecording()))
            out.push_back(d.description);
        return out;
    };
    audio::PrefetchRecordingDevices();
    audio::PrefetchRecordingDevices();  // a second start while one runs adds nothing
    const std::vector<std::string> ahead = descriptions();
    EXPECT_FALSE(ahead.empty()) << "the server's device was not found";
    EXPECT_EQ(descriptions(), ahead);
}

}  // namespace
}  // namespace mvr::test
