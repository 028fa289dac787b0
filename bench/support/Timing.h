#pragma once
// Small timing helpers the benchmarks share: a duration in milliseconds and the
// median of a run's samples.

#include <algorithm>
#include <chrono>
#include <vector>

namespace mvr::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle sample (the upper one of an even count); the samples are taken by value.
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace mvr::bench
