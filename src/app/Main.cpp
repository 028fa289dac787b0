#include "app/Main.h"

#include <QApplication>

#include "program/Startup.h"
#include "ui/program/ProgramIcon.h"
#include "ui/program/frmStartUp.h"
#include "ui/main/frmMain.h"

namespace mvr {
namespace {

// Windows the load showed over the main window (the splash, help, the console)
// go back on top of it now that it is shown: without a window manager nothing
// keeps an owned window above its owner, and the main window's own window, made
// after theirs, lies over them. The splash goes last, over them all.
void KeepOwnedWindowsOver(QWidget* main) {
    frmStartUp* splash = frmStartUp::Instance();
    for (QObject* child : main->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && w != splash && w->isWindow() && w->isVisible()) w->raise();
    }
    if (splash != nullptr && splash->isVisible()) splash->raise();
}

}  // namespace

frmMain* Main(const std::string& commandLine) {
    // Every window shows the program's icon, the start-up's messages too.
    InstallProgramIcon();
    if (!Startup_LoadNamedFolders()) return nullptr;
    Startup_CreateMutex();

    auto* splash = new frmStartUp();
    splash->show();
    QApplication::processEvents();

    if (!Startup_EnsureConfigFolder()) return nullptr;
    if (!Startup_PrepareTables()) return nullptr;

    auto* main = new frmMain();
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!main->MDIForm_Load(commandLine)) {
        delete main;
        return nullptr;
    }
    QApplication::processEvents();
    main->show();
    KeepOwnedWindowsOver(main);
    return main;
}

}  // namespace mvr
