#pragma once
// Where inside the next rendered block a message sounds, for offline renderings.
//
// An export pulls the synthesizer a block at a time, after the players have sent
// every message due within that block. Sent at once, those messages would all
// sound at the block's start; instead each player names the song position its
// messages are due at (DueAt), the rendering turns that position into frames after
// the frame the streams have rendered to, and the synthesizer events carry that
// stamp, so each message sounds at its own frame.
//
// While no rendering has installed a stamper (playback, live keys), DueAt does
// nothing and messages sound at once. The stamper and the stamp belong to the
// thread that installs them: messages sent by other threads are never stamped.

#include <cstdint>
#include <functional>

namespace mvr::stamp {

// Song position (beats) -> frames after the streams' rendered position (0 or more).
using FramesAheadOf = std::function<std::int64_t(double beat)>;

// Installed by an offline rendering for its length; empty ends it.
void SetStamper(FramesAheadOf stamper);

// The messages sent from now on are due at song position `beat`.
void DueAt(double beat);

// The stamp the synthesizer events take: frames ahead, or -1 for "at once".
std::int64_t FramesAhead();

// Sets the stamper for a scope and removes it at the end.
class ScopedStamper {
public:
    explicit ScopedStamper(FramesAheadOf stamper) { SetStamper(std::move(stamper)); }
    ~ScopedStamper() { SetStamper({}); }
    ScopedStamper(const ScopedStamper&) = delete;
    ScopedStamper& operator=(const ScopedStamper&) = delete;
};

}  // namespace mvr::stamp
