#pragma once
// Sample-exact scheduling of synthesizer events from other threads.
//
// Usage (an event player thread):
//
//     // an event due at time `dueMs` of clock::MonotonicMs()
//     std::int64_t frame = audio::EngineFrameAtMs(dueMs);
//     audio::QueueSynthEvent(stream, frame, audio::SynthEvent::NoteOn(0, 60, 100));
//
// The frame is a position of the engine frame clock: the frames the running output
// has rendered. Queue events a little ahead (at least one buffer, BufferFrames())
// and they sound at exactly their frame; an event whose frame has already been
// rendered sounds at the start of the next block. Events queued from one thread
// take effect in the order made (of two events for the same frame, the earlier
// queued first). A live key passes frame 0: "as soon as possible".
//
// A decoding stream pulled offline (GetData, an export) has no device behind it:
// there the frame counts the frames that stream has rendered (SynthStreamFrame).
//
// All calls here are lock-free and allocation-free; any thread may call them.

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::audio {

// Frames the running output has rendered since Init (64-bit, never decreasing);
// 0 before the device has started.
std::int64_t EngineFramesRendered();
// The engine's sample rate (0 when not started).
std::uint32_t EngineRate();

// The engine frame that sounds at time `ms` of the monotonic millisecond clock
// (platform/time/Clock.h), and back. Times between device blocks are spread at the
// engine rate; the device's own latency is included. 0 / the current time when
// no device runs.
std::int64_t EngineFrameAtMs(std::int64_t ms);
std::int64_t MsAtEngineFrame(std::int64_t frame);
// The same in microseconds of clock::MonotonicUs().
std::int64_t EngineFrameAtUs(std::int64_t us);
std::int64_t UsAtEngineFrame(std::int64_t frame);

// Queues an event for a synthesizer stream to sound at `frame` (0 = at once).
// False when the handle names no synthesizer stream or the stream's queue is full
// (thousands of events waiting for a stream nothing renders).
bool QueueSynthEvent(Handle stream, std::int64_t frame, const SynthEvent& event);

// Frames a synthesizer stream has rendered (the offline frame clock); -1 for a
// handle that names no synthesizer stream.
std::int64_t SynthStreamFrame(Handle stream);

}  // namespace mvr::audio
