#pragma once
// The player's sink for the VST-instrument outputs: each event is queued in the
// melvora library for its instrument (the target's handle) on the output's MIDI
// channel, as the live keys queue theirs; the instrument takes the queue when
// its stream next renders. A note ends with velocity 0; a patch change sends the
// program (the instruments take no bank change through the queue).

#include "platform/eventplayer/PlayerSink.h"

namespace mvr::corvane {

class InstrumentSink final : public PlayerSink {
public:
    void Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) override;
};

}  // namespace mvr::corvane
