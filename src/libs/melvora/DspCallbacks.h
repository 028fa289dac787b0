#pragma once
// The DSP routines besides the level meter: a gain stage, a vocal remover and
// the feeder that hands rendered blocks to a WMA encoder. Each runs on a
// channel's 16-bit block in place, on the thread that renders the channel.

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::libmelvora {

// user: the gain times 10000 (10000 = unity, 5000 halves, 20000 doubles). Mono
// and stereo channels; others are left alone.
void GainDSP(audio::Handle dsp, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);
// user: the strength times 10000 (0 = off, 10000 = full). Stereo channels only.
void RemoveVocalsDSP(audio::Handle dsp, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);
// user: the encoder's handle. The block itself is not changed.
void WMAEncoderFillDSP(audio::Handle dsp, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);

}  // namespace mvr::libmelvora
