#include "ui/program/ProgramIcon.h"

#include <QApplication>
#include <QWidget>

// The resources of a static library are registered by hand, once: the linker
// would otherwise leave their registration out of the program.
static void RegisterProgramIconResource() { Q_INIT_RESOURCE(ProgramIcon); }

namespace mvr {

QIcon ProgramIcon() {
    static const bool registered = (RegisterProgramIconResource(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/icons/melvora.xpm"));
}

void InstallProgramIcon() { QApplication::setWindowIcon(ProgramIcon()); }

void SetProgramIcon(QWidget* window) {
    if (window != nullptr) window->setWindowIcon(ProgramIcon());
}

}  // namespace mvr
