#pragma once
// The built-in effects: each works in place on interleaved float samples of one
// channel (mono or stereo) at that channel's rate. Creating an effect allocates
// its delay lines for the longest setting, so that changing the parameters while
// it plays never allocates.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioTypes.h"

namespace mvr::audio::fx {

class Effect {
public:
    virtual ~Effect() = default;
    virtual FxType Type() const = 0;
    // Takes a parameter record (EffectParams.h); false when its size is wrong.
    virtual bool SetRecord(const void* bytes, std::size_t size) = 0;
    // Writes the current record (RecordSize(Type()) bytes).
    virtual void GetRecord(void* bytes) const = 0;
    virtual void Process(float* samples, std::size_t frames) = 0;
};

// nullptr for a type the engine does not have, or a channel count other than 1 or 2.
std::unique_ptr<Effect> CreateEffect(FxType type, std::uint32_t rate, std::uint32_t chans);

}  // namespace mvr::audio::fx
