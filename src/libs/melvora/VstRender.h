#pragma once
// Rendering a registered instrument into 16-bit samples: the stream routine the
// engine calls for an instrument's wrapper stream, and the render it runs: blocks
// of 1024 frames, each preceded by the queued events that fall due in it.

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::libmelvora {

// The wrapper stream's routine: `user` carries the instrument's plug-in handle.
// Always returns the whole length.
std::uint32_t VST_StreamProc(audio::Handle stream, void* buffer, std::uint32_t lengthBytes, void* user);

// Renders `lengthBytes` of 16-bit samples (stereo frames of 4 bytes, or mono
// samples of 2) taking threadlock itself. 1 when it rendered (or caught a fault:
// the request is then silence); -1 when no slot serves the handle (the buffer is
// then silence too).
std::int32_t GetData(std::uint32_t handle, std::int32_t lengthBytes, void* buffer, bool mono);
// One block of 1024 frames, discarded. 1, or -1 for an unknown handle.
std::int32_t TestData(std::uint32_t handle);

// Requests the output device's thread gave silence because threadlock was held.
std::uint64_t SkippedRenders();

}  // namespace mvr::libmelvora
