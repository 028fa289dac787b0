/*
 * Runs a command so that no exception gets out: a failure is logged, shown to the user and
 * followed by the installed restore, in that order.
 */
#include "ui/program/CommandGuard.h"

#include <exception>
#include <string>

#include "base/TextRoutines.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

std::function<void()> g_restore;

void Restore() {
    if (!g_restore) return;
    // A restore that throws is only logged, since RunGuarded calls this outside its own try block.
    try {
        g_restore();
    } catch (const std::exception& e) {
        ConsoleLog(std::string("Giving the controls back failed too: ") + e.what());
    } catch (...) {
        ConsoleLog("Giving the controls back failed too");
    }
}

void Tell(const QString& where, const std::string& what) {
    ConsoleLog(where.toStdString() + " failed: " + what);
    // Showing the message may throw as well; the failure is already in the log by then, and the
    // restore still runs.
    try {
        ui::MsgBox("The command could not be completed:\r\n" + what, ui::Buttons::OK, ui::Icon::Error);
    } catch (...) {
        ConsoleLog("The failure could not be shown");
    }
}

}  // namespace

bool RunGuarded(const QString& where, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        Tell(where, e.what());
    } catch (...) {
        Tell(where, "an unknown failure");
    }
    Restore();
    return false;
}

void InstallCommandRestore(std::function<void()> restore) { g_restore = std::move(restore); }

}  // namespace mvr
