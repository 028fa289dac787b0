#pragma once
// A probe on a synthesizer stream that notes the engine frame of the first
// non-zero sample after it is armed: the moment a key or a queued note is heard.
// Its DSP callback runs on the audio thread and only reads and stores atomics.

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioEngine.h"

namespace firstsound {

inline std::atomic<bool> Armed{false};
inline std::atomic<std::int64_t> Frame{-1};

// Forgets the last sound and waits for the next.
inline void Arm() {
    Frame.store(-1);
    Armed.store(true, std::memory_order_release);
}

inline void Disarm() { Armed.store(false); }

// The frame of the first sound since Arm, or -1.
inline std::int64_t Heard() { return Frame.load(std::memory_order_acquire); }

inline void Dsp(mvr::audio::Handle, mvr::audio::Handle, void* buffer, std::uint32_t length, void*) {
    if (!Armed.load(std::memory_order_acquire)) return;
    const auto* s = static_cast<const std::int16_t*>(buffer);
    for (std::uint32_t i = 0; i < length / 2; ++i)
        if (s[i] != 0) {
            Frame.store(mvr::audio::EngineFramesRendered() + static_cast<std::int64_t>(i / 2), std::memory_order_release);
            Armed.store(false, std::memory_order_release);
            return;
        }
}

}  // namespace firstsound
