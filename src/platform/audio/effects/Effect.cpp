/*
 * Checks the format once and passes the request to the maker of the wanted effect.
 */
#include "platform/audio/effects/Effect.h"

#include "platform/audio/effects/EffectKinds.h"

namespace mvr::audio::fx {

std::unique_ptr<Effect> CreateEffect(FxType type, std::uint32_t rate, std::uint32_t chans) {
    // Echo, ModulatedDelay and Reverb index two per-channel slots and size their lines from the
    // rate without checking either, so the limits have to hold here.
    if (chans < 1 || chans > 2 || rate < 1000 || rate > 384000) return nullptr;
    switch (type) {
        case FxType::Chorus:
        case FxType::Flanger: return MakeModulatedDelay(type, rate, chans);
        case FxType::Echo: return MakeEcho(rate, chans);
        case FxType::Distortion: return MakeDistortion(rate, chans);
        case FxType::Reverb: return MakeReverb(rate, chans);
    }
    return nullptr;
}

}  // namespace mvr::audio::fx
