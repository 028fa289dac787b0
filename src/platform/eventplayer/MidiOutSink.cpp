/*
 * Packs player events into short MIDI messages and sends them straight to the target's device. The
 * due moment goes unused, as the inherited lead is 0.
 */
#include "platform/eventplayer/MidiOutSink.h"

#include "platform/midi/MidiDevices.h"

namespace mvr::corvane {
namespace {

// Status takes the lowest byte: note 60 at velocity 100 on channel 2 is 0x92, 0x3C, 0x64, packed
// as 0x643C92.
std::uint32_t Pack(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status) | (static_cast<std::uint32_t>(data1) << 8) |
           (static_cast<std::uint32_t>(data2) << 16);
}

}  // namespace

void MidiOutSink::Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t) {
    const int channel = target.midiChannel & 0x0F;
    switch (event.kind) {
        case SinkEvent::Kind::NoteOn:
            midi::SendShortMsg(target.handle, Pack(0x90 + channel, event.note, event.velocity));
            break;
        case SinkEvent::Kind::NoteOff:
            midi::SendShortMsg(target.handle, Pack(0x80 + channel, event.note, 0));
            break;
        case SinkEvent::Kind::Patch:
            if (event.output > 15) break;
            // Bank select (controller 0) goes first, since it takes effect with the next program
            // change.
            midi::SendShortMsg(target.handle, Pack(0xB0 + channel, 0, event.bank));
            midi::SendShortMsg(target.handle, Pack(0xC0 + channel, event.program, 0));
            break;
    }
}

}  // namespace mvr::corvane
