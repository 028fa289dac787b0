#pragma once
// The program's start: everything from the named folders to the shown main window.

#include <string>

namespace mvr {

class frmMain;

// Runs the start-up after the one-instance test. Returns the main window, shown,
// or nullptr when start-up ended (its message has been shown).
frmMain* Main(const std::string& commandLine);

}  // namespace mvr
