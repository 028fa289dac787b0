#pragma once
// One 64-bit monotonic millisecond clock serves the song clock, the event player
// and every "system millisecond timer" rule of the program.

#include <cstdint>

namespace mvr::clock {

// Milliseconds of a steady clock (never goes back, not tied to the wall clock).
std::int64_t MonotonicMs();
// The same clock in microseconds, for the real-time threads.
std::int64_t MonotonicUs();
// The millisecond timer as a 32-bit count that wraps, where a stored format or a
// rule keeps a 32-bit tick.
std::int32_t TickCount32();

}  // namespace mvr::clock
