/*
 * Adds 16-bit samples into running totals kept apart by even and odd index. On x86-64 a block goes
 * to the AVX2 or the SSE2 kernel; the kernel takes the whole vectors and the plain loop the tail,
 * while elsewhere the plain loop does it all. Totals are added to, not cleared, so the caller
 * zeroes them first.
 */
#include "audio/OverviewSums.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "audio/OverviewSumsKernel.h"
#endif

namespace mvr::overview {

void AddSamplesPlain(const std::int16_t* s, std::size_t n, ParitySums& sums) {
    for (std::size_t i = 0; i < n; ++i) {
        // Samples -3, 5, -2 give Sum {-5, 5}, BelowZero {-5, 0} and Negative {2, 0}.
        const std::size_t parity = i & 1;
        const std::int32_t v = s[i];
        sums.Sum[parity] += v;
        sums.BelowZero[parity] += v < 0 ? v : 0;
        sums.Negative[parity] += v < 0 ? 1 : 0;
    }
}

#if defined(__x86_64__)

namespace {

struct Sse2Ops {
    using V = __m128i;
    static constexpr std::size_t kSamples = 8;
    static V Zero() { return _mm_setzero_si128(); }
    static V Ones() { return _mm_set1_epi16(1); }
    // The arguments run from the highest lane down, so the last one, +1, meets sample 0.
    static V Alternate() { return _mm_set_epi16(-1, 1, -1, 1, -1, 1, -1, 1); }
    static V Load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V Min(V a, V b) { return _mm_min_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V IsNegative(V a) { return _mm_cmpgt_epi16(_mm_setzero_si128(), a); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static std::int64_t Total(V v) {
        alignas(16) std::int32_t lane[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
        // Widening the first lane makes every addition 64-bit; four lanes of 2^30 would overflow
        // 32 bits.
        return std::int64_t{lane[0]} + lane[1] + lane[2] + lane[3];
    }
};

}  // namespace

void AddSamplesSse2(const std::int16_t* s, std::size_t n, ParitySums& sums) {
    std::size_t i = 0;
    AddSampleVectors<Sse2Ops>(s, n, i, sums);
    // i is a whole number of vectors: the rest starts at an even position.
    AddSamplesPlain(s + i, n - i, sums);
}

bool HasAvx2() {
    // The processor is asked on the first call only.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void AddSamples(const std::int16_t* s, std::size_t n, ParitySums& sums) {
    if (HasAvx2())
        AddSamplesAvx2(s, n, sums);
    else
        AddSamplesSse2(s, n, sums);
}

#else

void AddSamples(const std::int16_t* s, std::size_t n, ParitySums& sums) { AddSamplesPlain(s, n, sums); }

#endif

}  // namespace mvr::overview
