#pragma once
// Basic types shared by the audio engine and the code that plugs into it.

#include <cstdint>

namespace mvr::audio {

// A stream, channel, mixer, effect, DSP or font handle; 0 names nothing.
using Handle = std::uint32_t;

// A DSP routine run on a channel's rendered block: 16-bit interleaved samples,
// `lengthBytes` long, changed in place. Runs on the rendering thread.
using DspProc = void (*)(Handle dsp, Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);

}  // namespace mvr::audio
