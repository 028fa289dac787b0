// Melvora2: turns the PC keyboard or a MIDI keyboard into a playable instrument.

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "app/Main.h"
#include "app/StartupPrefetch.h"
#include "base/TextRoutines.h"
#include "program/Startup.h"
#include "ui/program/ProgramStyle.h"
#include "ui/program/QtUi.h"
#include "ui/main/frmMain.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &c, 1);
}

// An end from inside the running program: the window system ends the process
// from its event loop when the X server's connection is lost. The windows that
// the program's tables still hold cannot be taken down once the window system's
// own globals have gone, so the process ends at once, with the status asked
// for. After main() has returned (the application is gone) the end is orderly.
void EndAtOnceFromInsideTheRun(int status, void*) {
    if (QCoreApplication::instance() == nullptr) return;
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    // A second start while one runs ends at once, touching nothing.
    if (!mvr::Startup_IsOnlyInstance()) return 0;
    mvr::SkipHopelessSessionBusStart();
    mvr::StartStartupPrefetch();

    QApplication app(argc, argv);
    ::on_exit(EndAtOnceFromInsideTheRun, nullptr);
    QApplication::setApplicationName(QStringLiteral("Melvora"));
    QApplication::setQuitOnLastWindowClosed(false);
    mvr::InstallProgramStyle();
    mvr::QtUi ui;
    mvr::ui::InstallUi(&ui);

    // A terminal's Ctrl+C or a session's end closes the main window as the user
    // would. A request that comes during the start-up closes the message box the
    // start-up waits on (and lets no other one wait), and closes the main window
    // once it is up.
    std::unique_ptr<mvr::frmMain> main;
    bool closeRequested = false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) == 0) {
        auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&main, &closeRequested, &ui] {
            char c;
            [[maybe_unused]] const auto n = ::read(gSignalPipe[0], &c, 1);
            closeRequested = true;
            if (main) {
                main->close();
            } else {
                ui.DismissBoxes(true);
            }
        });
        std::signal(SIGINT, OnTerminate);
        std::signal(SIGTERM, OnTerminate);
    }

    const std::string commandLine = mvr::JoinCommandLine(argc, argv);
    main.reset(mvr::Main(commandLine));
    if (!main) return 1;
    ui.DismissBoxes(false);
    if (closeRequested) {
        main->close();
        if (main->Unloaded()) return 0;  // no event loop to leave yet
    }

    const int rc = QApplication::exec();
    mvr::ui::InstallUi(nullptr);
    return rc;
}
