#include "app/StartupPrefetch.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <future>
#include <system_error>

#include "platform/audio/RecordingDevices.h"

namespace mvr {
namespace {

// Fontconfig's own start: its configuration files and font caches. Qt starts it
// with the first font it looks up; a second start finds it done. Qt links the
// library, so it is looked up rather than linked again.
void StartFontconfig() {
    using InitFn = int();
    if (auto* init = reinterpret_cast<InitFn*>(::dlsym(RTLD_DEFAULT, "FcInit"))) init();
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether a program of that name can be run from the search path, or from the
// folder D-Bus looks in itself.
bool CanRun(const std::string& name) {
    std::string dirs = "/usr/bin";
    if (const char* path = std::getenv("PATH")) dirs = std::string(path) + ":" + dirs;
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

}  // namespace

void SkipHopelessSessionBusStart() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && IsSocket(std::string(runtime) + "/bus")) return;
    if (CanRun("dbus-launch")) return;
    // Not a transport D-Bus knows: a connection fails at once with an error.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void StartStartupPrefetch() {
    // Waited for at the program's end, should it end before the reading does.
    static std::future<void> fonts;
    try {
        if (!fonts.valid()) fonts = std::async(std::launch::async, StartFontconfig);
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself.
    }
    audio::PrefetchRecordingDevices();
}

}  // namespace mvr
