#pragma once
// The player's sink for a MIDI-out device: short messages sent at once, on the
// output's MIDI channel. Outputs 16..31 share channels 0..15 with 0..15 for notes;
// their patch changes are dropped, as everywhere on a MIDI-out device.

#include "platform/eventplayer/PlayerSink.h"

namespace mvr::corvane {

class MidiOutSink final : public PlayerSink {
public:
    void Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) override;
};

}  // namespace mvr::corvane
