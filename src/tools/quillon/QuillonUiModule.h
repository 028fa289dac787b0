#pragma once
// The part of Quillon that needs a window system (its window, and the message
// boxes of a job run on a display) is a module beside the program, loaded only
// then: a job run with no display, as a set-up step runs it, starts without Qt
// Gui and Widgets and everything they bring.

namespace mvr::quillon {

inline constexpr const char* kUiModuleName = "libquillon_ui.so";
inline constexpr const char* kUiEntryName = "QuillonUiMain";

// Runs Quillon with its user interface: the window when `commandLine` is empty,
// else the job file it names. Returns the exit status.
using UiEntry = int(int argc, char** argv, const char* commandLine);

}  // namespace mvr::quillon
