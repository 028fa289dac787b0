// Kestrin: scans the VST plug-in folders once in a process of its own, saving the
// VST list after every plug-in it probes, then writes its marker file and ends.
// It takes no arguments and asks the user nothing.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Ui.h"
#include "ui/kestrin/frmKestrin.h"
#include "ui/program/ProgramIcon.h"
#include "ui/program/QtUi.h"

namespace {

// The program ends at once: no window is unloaded and no library is released,
// so a plug-in's own clean-up at exit cannot fail a finished scan.
[[noreturn]] void EndNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setQuitOnLastWindowClosed(false);
    mvr::QtUi ui;
    mvr::ui::InstallUi(&ui);
    mvr::InstallProgramIcon();

    auto* window = new mvr::frmKestrin();
    window->EndProgram = EndNow;
    window->OnProbeTimeout = [] { EndNow(2); };
    if (!window->Form_Load()) EndNow(1);
    QApplication::exec();
    EndNow(1);
}
