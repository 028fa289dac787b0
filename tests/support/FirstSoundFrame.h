#pragma once
// A DSP for a stream the output device plays: it notes the engine frame of the
// stream's first sound (its first sample that is not zero), for tests of the
// frame on which something starts. The frame is counted from the frames rendered
// before the device's block, so the device must render a block as one chunk
// (audio::SetBufferFrames(1024)).

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"

namespace mvr::test {

// -1 until the DSP has heard a sound; a test sets it to -1 before it starts.
inline std::atomic<std::int64_t> gFirstSoundFrame{-1};

inline void NoteFirstSound(audio::Handle, audio::Handle, void* buffer, std::uint32_t length, void*) {
    if (gFirstSoundFrame.load() >= 0) return;
    const auto* s = static_cast<const std::int16_t*>(buffer);
    for (std::uint32_t i = 0; i < length / 2; ++i)
        if (s[i] != 0) {
            // During a block, the frames rendered are those before it.
            gFirstSoundFrame.store(audio::EngineFramesRendered() + static_cast<std::int64_t>(i / 2));
            return;
        }
}

}  // namespace mvr::test
