#pragma once
// Plain top-level windows meant to hold plug-in editors, owned by a thread of the
// library's own that serves their events, for a caller without an event loop of
// its own. The thread starts with the first request and keeps its own
// connection to the X server (the display DISPLAY names).
//
// A request wakes the thread at once and waits until the window exists (at most
// a few seconds, should the X server not answer); closing the thread wakes it
// too, and it ends within the 2,000 ms the caller waits. Closing a holder window
// destroys it and leaves the thread running.

#include <cstdint>

namespace mvr::libmelvora {

inline constexpr const char* kHolderClassName = "VSTHolderClass";
inline constexpr const char* kHolderTitle = "VST holder";
inline constexpr int kHolderWidth = 544;
inline constexpr int kHolderHeight = 375;

// A new holder window, shown; its X window id, or 0 when no X display can be
// opened or the window cannot be made.
std::uint32_t VST_CreateWindow();
// Ends the window thread (its windows go with its connection). Nothing when it
// never started.
void VST_CloseWindowsThread();

// For tests: whether the window thread runs.
bool WindowsThreadRunning();

}  // namespace mvr::libmelvora
