#pragma once
// The program's widget style: the platform's own, with its standard icons made
// once. Qt draws a standard icon afresh (its pictures read and decoded) each
// time a control asks for one, and every MDI window asks for five as it is
// made, its menu bar's and its system menu's.

namespace mvr {

// Sets the style of the application; call once the QApplication is made and
// before the first window.
void InstallProgramStyle();

}  // namespace mvr
