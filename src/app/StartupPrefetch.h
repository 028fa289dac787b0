#pragma once
// Reading the start-up does later and that needs no window, begun on threads of
// its own before Qt starts: Qt's start spends most of its time waiting on the
// display and session servers, so this work is over by the time it is needed.

namespace mvr {

// The font configuration (read by the first text drawn) and the recording
// devices (listed by the main window's load). Call before the QApplication is
// made; each reading is the same as the one it replaces.
void StartStartupPrefetch();

// With no session bus to reach (no address, no bus socket in the runtime
// folder) and no "dbus-launch" to start one, D-Bus would still try to start a
// bus at Qt's start and again at the first window (accessibility), each time
// forking the whole program only to find the launcher missing. The session bus
// address is then set to one that fails at once, for this program and what it
// starts, which would have failed the same way. Call before anything else runs.
void SkipHopelessSessionBusStart();

}  // namespace mvr
