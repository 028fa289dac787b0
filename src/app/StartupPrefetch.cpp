#include "app/StartupPrefetch.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QStandardPaths>
#include <cstdlib>
#include <future>
#include <string>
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

}  // namespace

void SkipHopelessSessionBusStart() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && IsSocket(std::string(runtime) + "/bus")) return;
    // D-Bus runs it from the search path, or from its own folder.
    const QString launcher = QStringLiteral("dbus-launch");
    if (!QStandardPaths::findExecutable(launcher).isEmpty() ||
        !QStandardPaths::findExecutable(launcher, {QStringLiteral("/usr/bin")}).isEmpty())
        return;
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
