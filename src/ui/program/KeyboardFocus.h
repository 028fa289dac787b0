#pragma once
// Where the keyboard is, as the window system has it now (not as the program
// last heard it: a window that lost the keyboard is told so only later).

namespace mvr {

// Whether one of the program's windows has the keyboard focus. On the X
// server, its own answer; on a window system without one, the program's view.
bool ProgramHasKeyboard();

}  // namespace mvr
