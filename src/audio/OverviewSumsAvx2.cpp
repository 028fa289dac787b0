// The overview sums with AVX2, compiled for that instruction set alone (see
// CMakeLists.txt) and called only where the processor has it. Nothing here but
// this kernel, so that no function shared with other files is compiled for AVX2.

#include <immintrin.h>

#include "audio/OverviewSumsKernel.h"

namespace mvr::overview {

namespace {

struct Avx2Ops {
    using V = __m256i;
    static constexpr std::size_t kSamples = 16;
    static V Zero() { return _mm256_setzero_si256(); }
    static V Ones() { return _mm256_set1_epi16(1); }
    static V Alternate() {
        return _mm256_set_epi16(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    }
    static V Load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V IsNegative(V a) { return _mm256_cmpgt_epi16(_mm256_setzero_si256(), a); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static std::int64_t Total(V v) {
        alignas(32) std::int32_t lane[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lane), v);
        std::int64_t t = 0;
        for (std::int32_t x : lane) t += x;
        return t;
    }
};

}  // namespace

void AddSamplesAvx2(const std::int16_t* s, std::size_t n, ParitySums& sums) {
    std::size_t i = 0;
    AddSampleVectors<Avx2Ops>(s, n, i, sums);
    AddSamplesPlain(s + i, n - i, sums);
}

}  // namespace mvr::overview
