#pragma once
// The constructors of the built-in effects, used by CreateEffect.

#include <cstdint>
#include <memory>

#include "platform/audio/effects/Effect.h"

namespace mvr::audio::fx {

// Chorus or flanger: a delay line whose length an oscillator sweeps.
std::unique_ptr<Effect> MakeModulatedDelay(FxType type, std::uint32_t rate, std::uint32_t chans);
std::unique_ptr<Effect> MakeEcho(std::uint32_t rate, std::uint32_t chans);
std::unique_ptr<Effect> MakeDistortion(std::uint32_t rate, std::uint32_t chans);
std::unique_ptr<Effect> MakeReverb(std::uint32_t rate, std::uint32_t chans);

}  // namespace mvr::audio::fx
