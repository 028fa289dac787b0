#pragma once
// The vector loop of the overview sums over one instruction set's operations,
// included by the file that compiles it for that instruction set. Ops gives the
// vector type V, the samples a vector holds (kSamples), and Zero, Ones,
// Alternate (+1 at even, -1 at odd positions), Load, Min, Sub16, IsNegative (-1
// where below zero), Madd (pairs of 16-bit products summed into 32-bit lanes),
// Add32 and Total (the 32-bit lanes summed).

#include <cstddef>
#include <cstdint>

#include "audio/OverviewSums.h"

namespace mvr::overview {

// Adds whole vectors of samples from s[i] on and moves i past them; fewer than
// Ops::kSamples samples remain after it. The 32-bit lanes are handed on to the
// 64-bit sums after at most 16384 vectors: by then a lane holds at most
// 2 x 32768 x 16384 = 2^30, a 16-bit count 16384.
template <class Ops>
void AddSampleVectors(const std::int16_t* s, std::size_t n, std::size_t& i, ParitySums& sums) {
    using V = typename Ops::V;
    constexpr std::size_t kRunVectors = 16384;
    const V zero = Ops::Zero();
    const V ones = Ops::Ones();
    const V alternate = Ops::Alternate();
    while (n - i >= Ops::kSamples) {
        const std::size_t vectors = (n - i) / Ops::kSamples;
        const std::size_t end = i + (vectors < kRunVectors ? vectors : kRunVectors) * Ops::kSamples;
        V sum = zero, difference = zero, below = zero, belowDifference = zero, negative = zero;
        for (; i < end; i += Ops::kSamples) {
            const V x = Ops::Load(s + i);
            const V low = Ops::Min(x, zero);
            negative = Ops::Sub16(negative, Ops::IsNegative(x));
            sum = Ops::Add32(sum, Ops::Madd(x, ones));
            difference = Ops::Add32(difference, Ops::Madd(x, alternate));
            below = Ops::Add32(below, Ops::Madd(low, ones));
            belowDifference = Ops::Add32(belowDifference, Ops::Madd(low, alternate));
        }
        // Even = (all + difference) / 2, odd = (all - difference) / 2.
        const std::int64_t all = Ops::Total(sum), diff = Ops::Total(difference);
        const std::int64_t allBelow = Ops::Total(below), diffBelow = Ops::Total(belowDifference);
        const std::int64_t allNegative = Ops::Total(Ops::Madd(negative, ones));
        const std::int64_t diffNegative = Ops::Total(Ops::Madd(negative, alternate));
        sums.Sum[0] += (all + diff) / 2;
        sums.Sum[1] += (all - diff) / 2;
        sums.BelowZero[0] += (allBelow + diffBelow) / 2;
        sums.BelowZero[1] += (allBelow - diffBelow) / 2;
        sums.Negative[0] += (allNegative + diffNegative) / 2;
        sums.Negative[1] += (allNegative - diffNegative) / 2;
    }
}

}  // namespace mvr::overview
