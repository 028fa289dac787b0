#pragma once
// The player's sink for the VST-instrument outputs: each event is queued in the
// melvora library for its instrument (the target's handle) on the output's MIDI
// channel, stamped with the engine frame at which it is due, as the synthesizer's
// events are: the instrument takes it in the block that holds that frame, so a
// note of an instrument and a SoundFont note due together start together. Events
// are handed over one lead ahead, as to the synthesizer. A note ends with
// velocity 0; a patch change sends the program (the instruments take no bank
// change through the queue).

#include "platform/eventplayer/PlayerSink.h"

namespace mvr::corvane {

class InstrumentSink final : public PlayerSink {
public:
    std::int64_t LeadUs() const override;
    void Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) override;
};

}  // namespace mvr::corvane
