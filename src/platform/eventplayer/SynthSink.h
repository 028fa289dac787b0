#pragma once
// The player's sink for the SoundFont synthesizer: each event is queued on its
// output's synthesizer stream, stamped with the engine frame at which it is due,
// so it sounds at exactly that sample whatever the buffer size. The player hands
// events over one lead ahead of their moment: at least the time the engine
// renders ahead of what is heard.

#include <cstdint>
#include <functional>

#include "platform/eventplayer/PlayerSink.h"

namespace mvr::corvane {

// The lead of a sink that stamps its events on the engine's frame clock: two
// device buffers and a margin for the player's own wake-up.
std::int64_t EngineLeadUs();

class SynthSink final : public PlayerSink {
public:
    // Maps a moment (µs of the player's time source) to the frame the stream
    // renders it at; and the lead. By default the engine's frame clock, and a
    // lead of two device buffers and a margin.
    using FrameAt = std::function<std::int64_t(std::int64_t us)>;
    SynthSink() = default;
    SynthSink(FrameAt frameAt, std::int64_t leadUs) : frameAt_(std::move(frameAt)), leadUs_(leadUs) {}

    std::int64_t LeadUs() const override;
    void Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) override;

private:
    FrameAt frameAt_;
    std::int64_t leadUs_ = -1;  // -1: from the engine
};

}  // namespace mvr::corvane
