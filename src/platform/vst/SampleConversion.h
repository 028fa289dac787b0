#pragma once
// How plug-in samples (floats, full scale at +-1.0) become the engine's 16-bit
// samples, and how an effect's output is kept in range on the float path.
// Header-only: the host layer and the melvora library use it.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mvr::vst {

// An instrument's output sample in 16 bits: the value times 32767, truncated
// toward zero; what lies beyond the 16-bit range is clipped to its end (1.5
// gives 32767, -1.5 gives -32768), and a value that is not a number is silence.
inline std::int16_t PluginSampleToPcm16(float value) {
    // Written without branches, so that a loop over a block vectorizes.
    float v = value * 32767.0f;
    v = v == v ? v : 0.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}

#if defined(__SSE2__)
// Four samples at once by the same rule: NaN to 0, clipped, truncated.
inline __m128i PluginSamplesToInt32(__m128 value) {
    __m128 v = _mm_mul_ps(value, _mm_set1_ps(32767.0f));
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(v);
}
#endif

// A block of an instrument's output as interleaved 16-bit stereo frames, left
// and right from the two buffers given (the same buffer twice for both sides).
inline void PluginBlockToPcm16(const float* left, const float* right, std::int16_t* out, std::size_t frames) {
    std::size_t f = 0;
#if defined(__SSE2__)
    for (; f + 4 <= frames; f += 4) {
        const __m128i l = PluginSamplesToInt32(_mm_loadu_ps(left + f));
        const __m128i r = PluginSamplesToInt32(_mm_loadu_ps(right + f));
        const __m128i frames01 = _mm_unpacklo_epi32(l, r);
        const __m128i frames23 = _mm_unpackhi_epi32(l, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f), _mm_packs_epi32(frames01, frames23));
    }
#endif
    for (; f < frames; ++f) {
        out[2 * f] = PluginSampleToPcm16(left[f]);
        out[2 * f + 1] = PluginSampleToPcm16(right[f]);
    }
}

// The same for one channel.
inline void PluginBlockToPcm16(const float* samples, std::int16_t* out, std::size_t frames) {
    std::size_t f = 0;
#if defined(__SSE2__)
    for (; f + 8 <= frames; f += 8) {
        const __m128i a = PluginSamplesToInt32(_mm_loadu_ps(samples + f));
        const __m128i b = PluginSamplesToInt32(_mm_loadu_ps(samples + f + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f), _mm_packs_epi32(a, b));
    }
#endif
    for (; f < frames; ++f) out[f] = PluginSampleToPcm16(samples[f]);
}

// An effect's output sample on the engine's float path: limited to full scale
// (-1.0 .. 1.0, as the 16-bit path clips), and a value that is not a number is
// silence. Without branches, so that a loop over a block vectorizes.
inline float EffectSampleInRange(float value) {
    float v = value == value ? value : 0.0f;
    v = v < -1.0f ? -1.0f : v;
    v = v > 1.0f ? 1.0f : v;
    return v;
}

// Interleaved stereo frames into two buffers.
inline void DeinterleaveStereo(const float* frames, float* left, float* right, std::size_t count) {
    std::size_t f = 0;
#if defined(__SSE2__)
    for (; f + 4 <= count; f += 4) {
        const __m128 a = _mm_loadu_ps(frames + 2 * f);      // l0 r0 l1 r1
        const __m128 b = _mm_loadu_ps(frames + 2 * f + 4);  // l2 r2 l3 r3
        _mm_storeu_ps(left + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
    for (; f < count; ++f) {
        left[f] = frames[2 * f];
        right[f] = frames[2 * f + 1];
    }
}

// Two buffers of an effect's output into interleaved stereo frames, each sample
// by EffectSampleInRange.
inline void InterleaveStereoInRange(const float* left, const float* right, float* frames, std::size_t count) {
    std::size_t f = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_set1_ps(1.0f);
    const auto inRange = [&](__m128 v) {
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // not a number: 0
        return _mm_min_ps(_mm_max_ps(v, low), high);
    };
    for (; f + 4 <= count; f += 4) {
        const __m128 l = inRange(_mm_loadu_ps(left + f));
        const __m128 r = inRange(_mm_loadu_ps(right + f));
        _mm_storeu_ps(frames + 2 * f, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(frames + 2 * f + 4, _mm_unpackhi_ps(l, r));
    }
#endif
    for (; f < count; ++f) {
        frames[2 * f] = EffectSampleInRange(left[f]);
        frames[2 * f + 1] = EffectSampleInRange(right[f]);
    }
}

}  // namespace mvr::vst
