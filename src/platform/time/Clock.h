#pragma once
// One 64-bit monotonic millisecond clock serves the song clock, the event player
// and every "system millisecond timer" rule of the program. Header-only, so the
// melvora library reads the same clock without linking the platform layer.

#include <chrono>
#include <cstdint>

namespace mvr::clock {

// Milliseconds of a steady clock (never goes back, not tied to the wall clock).
inline std::int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The same clock in microseconds, for the real-time threads.
inline std::int64_t MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The same clock in seconds, for timelines kept in seconds.
inline double MonotonicSeconds() { return static_cast<double>(MonotonicUs()) / 1e6; }

// The millisecond timer as a 32-bit count that wraps, where a stored format or a
// rule keeps a 32-bit tick.
inline std::int32_t TickCount32() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(MonotonicMs())));
}

}  // namespace mvr::clock
