#pragma once
// How plug-in samples (floats, full scale at +-1.0) become the engine's 16-bit
// samples and back. Header-only: the host layer and the melvora library use it.

#include <cstdint>

namespace mvr::vst {

// An instrument's output sample in 16 bits: the value times 32767, truncated
// toward zero; what lies beyond the 16-bit range is clipped to its end (1.5
// gives 32767, -1.5 gives -32768), and a value that is not a number is silence.
inline std::int16_t PluginSampleToPcm16(float value) {
    const float v = value * 32767.0f;
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

// An effect's input and output: a 16-bit sample as a float and back, exact for
// a plug-in that passes its input through unchanged.
inline float Pcm16ToPluginSample(std::int16_t sample) { return static_cast<float>(sample) * (1.0f / 32768.0f); }

inline std::int16_t EffectSampleToPcm16(float value) {
    float v = value * 32768.0f;
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    v += v >= 0.0f ? 0.5f : -0.5f;  // to the nearest
    return static_cast<std::int16_t>(v);
}

}  // namespace mvr::vst
