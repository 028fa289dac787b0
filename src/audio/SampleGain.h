#pragma once
// A gain on 16-bit samples, as the recorder's input gain and a clip's gain
// change apply it: each sample times the gain to the nearest integer (halves to
// even), clamped to 16 bits.

#include <cstddef>
#include <cstdint>

namespace mvr {

std::int16_t AmplifiedSample(std::int16_t s, double gain);
// The gain over a block of samples, in place.
void ApplyGain(std::int16_t* s, std::size_t count, double gain);

}  // namespace mvr
