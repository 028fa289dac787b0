// Quillon: rebuilds a SoundFont from its package of parts. Without arguments it
// shows its window; with a command line (the path of an XML job file) it builds
// once without a window and ends, with exit status 0 after a successful build
// and 1 otherwise. With no display it starts no user interface at all: its
// messages go to standard error, each taken as answered with OK.

#include <QApplication>
#include <cstdlib>
#include <string>

#include "base/TextRoutines.h"
#include "platform/ui/Ui.h"
#include "tools/quillon/QuillonBuild.h"
#include "tools/quillon/windows/Form1.h"
#include "ui/program/ProgramIcon.h"
#include "ui/program/QtUi.h"

namespace {

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = JoinArguments(argc, argv);
    if (!commandLine.empty() && !HasDisplay()) {
        // Unattended: the console seam (no seam installed) writes each message to
        // standard error and answers it; no window system is started.
        mvr::ChDirToAppPath();
        mvr::quillon::QuillonBuild build;
        return mvr::quillon::RunJobFile(commandLine, build);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    mvr::QtUi ui;
    mvr::ui::InstallUi(&ui);
    mvr::InstallProgramIcon();
    mvr::ChDirToAppPath();

    if (!commandLine.empty()) {
        mvr::quillon::QuillonBuild build;
        const int status = mvr::quillon::RunJobFile(commandLine, build);
        mvr::ui::InstallUi(nullptr);
        return status;
    }
    mvr::quillon::Form1 window;
    window.show();
    const int status = QApplication::exec();
    mvr::ui::InstallUi(nullptr);
    return status;
}
