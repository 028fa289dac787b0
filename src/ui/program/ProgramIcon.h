#pragma once
// The program's window icon, drawn once into the program's resources. The
// start-up makes it the application's icon, which every window without an icon
// of its own shows; a window made before that, or outside the application's
// defaults, is given it with SetProgramIcon.

#include <QIcon>

class QWidget;

namespace mvr {

QIcon ProgramIcon();
// Makes the icon the application's window icon.
void InstallProgramIcon();
// Gives a window the icon.
void SetProgramIcon(QWidget* window);

}  // namespace mvr
