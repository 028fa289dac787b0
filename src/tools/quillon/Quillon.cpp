// Quillon: rebuilds a SoundFont from its package of parts. Without arguments it
// shows its window; with a command line (the path of an XML job file, a relative
// one taken from the folder Quillon is started in) it builds once without a
// window and ends, with exit status 0 after a successful build and 1 otherwise,
// having said why on standard error. With no display it starts no user
// interface at all: its messages go to standard error, each taken as answered
// with OK. Everything that needs a window system is in the user-interface
// module, loaded only when there is a display or no job file.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/TextRoutines.h"
#include "platform/files/PathUtil.h"
#include "tools/quillon/QuillonBuild.h"
#include "tools/quillon/QuillonUiModule.h"

namespace {

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// The job file's path as the user meant it: a relative one from the folder the
// program was started in, before the program makes its own folder current.
std::string FromStartFolder(const std::string& path) {
    if (path.empty() || mvr::fs::ToNative(path).front() == '/') return path;
    std::error_code ec;
    const std::filesystem::path start = std::filesystem::current_path(ec);
    if (ec) return path;  // then it is looked for in the program's folder, and named when missing
    return mvr::fs::Join(mvr::fs::FromPath(start), path);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The module beside the program, else (the program copied elsewhere) the one
// this build made. It stays loaded until the program ends.
int RunWithUserInterface(int argc, char** argv, const std::string& commandLine) {
    void* lib = ::dlopen(mvr::fs::Join(mvr::fs::ProgramFolder(), mvr::quillon::kUiModuleName).c_str(),
                         RTLD_NOW | RTLD_LOCAL);
#ifdef MELVORA_QUILLON_UI_MODULE
    if (lib == nullptr) lib = ::dlopen(MELVORA_QUILLON_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
#endif
    auto* entry = lib != nullptr ? reinterpret_cast<mvr::quillon::UiEntry*>(::dlsym(lib, mvr::quillon::kUiEntryName))
                                 : nullptr;
    if (entry == nullptr) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "Quillon: the user interface (%s) could not be loaded: %s\n",
                     mvr::quillon::kUiModuleName, why != nullptr ? why : "no entry point");
        return 1;
    }
    return entry(argc, argv, commandLine.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = FromStartFolder(JoinArguments(argc, argv));
    if (!commandLine.empty() && !HasDisplay()) {
        // Unattended: the console seam (no seam installed) writes each message to
        // standard error and answers it; no window system is started.
        mvr::ChDirToAppPath();
        mvr::quillon::QuillonBuild build;
        return mvr::quillon::RunJobFile(commandLine, build);
    }
    return RunWithUserInterface(argc, argv, commandLine);
}
