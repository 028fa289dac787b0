#pragma once
// The driver of the runs' passes: a precise Qt timer per run that calls the
// run's pass on every tick until the pass reports the end, then the run's
// completion. Window events (the Stop button, a close, a second Play) are
// handled between ticks, never inside a pass, so nothing can re-enter a run.

#include <cstdint>
#include <functional>

namespace mvr {

// Runs Pass every IntervalMs from the event loop until it returns false, then
// Done. Returns at once.
void DriveRunFromTimer(std::int32_t IntervalMs, std::function<bool()> Pass, std::function<void()> Done);

// The number of runs the timers drive now (for tests and the main window's closing).
std::int32_t DrivenRuns();

}  // namespace mvr
