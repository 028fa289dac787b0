#pragma once
// The sums behind the levels of a waveform overview block, for the samples at
// even and at odd positions of the block (left and right of a stereo block).
// AddSamples runs the widest vector kernel the processor has; the others are
// here so that tests compare them with the plain one.

#include <cstddef>
#include <cstdint>

namespace mvr::overview {

struct ParitySums {
    std::int64_t Sum[2] = {0, 0};        // sum of s
    std::int64_t BelowZero[2] = {0, 0};  // sum of min(s, 0)
    std::int64_t Negative[2] = {0, 0};   // samples below zero
};

// Adds the n samples from s to sums, s[0] at an even position.
void AddSamples(const std::int16_t* s, std::size_t n, ParitySums& sums);
// One sample at a time.
void AddSamplesPlain(const std::int16_t* s, std::size_t n, ParitySums& sums);
#if defined(__x86_64__)
void AddSamplesSse2(const std::int16_t* s, std::size_t n, ParitySums& sums);
// Only where the processor has AVX2 (HasAvx2).
void AddSamplesAvx2(const std::int16_t* s, std::size_t n, ParitySums& sums);
bool HasAvx2();
#endif

}  // namespace mvr::overview
