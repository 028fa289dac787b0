#pragma once
// Where the event player's events go. One sink serves one kind of output: a
// MIDI-out device, the SoundFont synthesizer streams, VST instruments. The player
// decides what plays when; a sink only turns an event into its own protocol.
//
// Every event carries the moment it is due (microseconds of the player's time
// source). A sink that sends at once (a MIDI-out device) has no lead: the player
// hands each event over when its moment has come. A sink that renders ahead (the
// synthesizer) asks for a lead and stamps each event with its sample position, so
// it sounds exactly on time whatever the buffer size. An event ending a note is
// never due before the event that started it.

#include <cstdint>

namespace mvr::corvane {

struct SinkEvent {
    enum class Kind : std::uint8_t { NoteOn, NoteOff, Patch };
    Kind kind = Kind::NoteOn;
    std::uint8_t output = 0;    // 0..31
    std::uint8_t note = 0;      // 0..127 (notes)
    std::uint8_t velocity = 0;  // 1..127 (note on)
    std::uint8_t program = 0;   // 0..127 (patch)
    std::uint8_t bank = 0;      // 0..127 (patch)
};

// The output's target as handed to the player before a run.
struct SinkTarget {
    std::uint32_t handle = 0;      // device handle, stream or instrument
    std::uint8_t midiChannel = 0;  // channel on that target
};

class PlayerSink {
public:
    virtual ~PlayerSink() = default;
    // How long before its moment an event must be handed over (microseconds).
    virtual std::int64_t LeadUs() const { return 0; }
    // Called on the player thread, or on the caller's thread while it ends notes
    // (stop, mute); never from two threads at once. Must not block for long.
    virtual void Deliver(const SinkTarget& target, const SinkEvent& event, std::int64_t dueUs) = 0;
};

}  // namespace mvr::corvane
