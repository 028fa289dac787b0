#include "audio/SampleGain.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mvr {

std::int16_t AmplifiedSample(std::int16_t s, double gain) {
    const double v = std::clamp(static_cast<double>(s) * gain, -32768.0, 32767.0);
    return static_cast<std::int16_t>(std::nearbyint(v));
}

// With SSE2 eight samples at a time: the products in double precision,
// converted to the nearest integer (halves to even, the processor's rounding
// mode) and packed to 16 bits with saturation, which is the clamp; the same
// results as AmplifiedSample while every product fits 32 bits.
void ApplyGain(std::int16_t* s, std::size_t count, double gain) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (std::abs(gain) < 65536.0) {
        const __m128d g = _mm_set1_pd(gain);
        const auto scale4 = [&](__m128i v) {
            const __m128i low = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(v), g));
            const __m128i high = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)), g));
            return _mm_unpacklo_epi64(low, high);
        };
        for (; i + 8 <= count; i += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
            const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packs_epi32(scale4(lo), scale4(hi)));
        }
    }
#endif
    for (; i < count; ++i) s[i] = AmplifiedSample(s[i], gain);
}

}  // namespace mvr
