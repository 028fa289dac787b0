/*
 * Reads the steady clock in whole milliseconds or microseconds, fractions dropped.
 */
#include "platform/time/Clock.h"

#include <chrono>

namespace mvr::clock {

std::int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int32_t TickCount32() {
    // Keeps the low 32 bits: after 2147483647 the count goes on at -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(MonotonicMs())));
}

}  // namespace mvr::clock
