#pragma once
// The output device dialog's test of a MIDI device: C, E and G picked one after
// another, 300 ms apart, over and over, for three seconds, played as a QChord
// (an arpeggio that repeats) through the chord player of the QChord keys, so the
// test sounds as a QChord key would. The dialog starts it, ticks it every 10 ms
// and stops it; the notes go to output 0. Main thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "model/EventRecords.h"

namespace mvr {

class QChordClass;
class VGetTickCount;

// The chord: notes 60, 64 and 67 (octave field 4: absolute notes), no guitar
// voicing, length 0, repeat 255, volume 127, steps 1, 2, 3 of 300 ms.
QChordData TestOutputChordData();

class TestOutputChord {
public:
    // Where the notes go: on (true) or off, note, velocity. By default
    // Midi_NoteOn and Midi_NoteOff on output 0.
    using NoteSink = std::function<void(bool on, std::int32_t note, std::int32_t velocity)>;
    static constexpr std::int64_t kLengthMs = 3000;
    static constexpr std::int32_t kOffVelocity = 100;

    // The chord is timed against `clock` (default: the song clock).
    explicit TestOutputChord(NoteSink sink = {}, VGetTickCount* clock = nullptr);
    ~TestOutputChord();
    TestOutputChord(const TestOutputChord&) = delete;
    TestOutputChord& operator=(const TestOutputChord&) = delete;

    // Starts the chord at `nowMs` (system milliseconds; a running chord is stopped first).
    void Start(std::int64_t nowMs);
    // Sends the messages due at `nowMs`; once 3000 ms have passed since the start,
    // stops instead. Whether the chord still plays.
    bool Tick(std::int64_t nowMs);
    // Ends every note the chord still sounds.
    void Stop();
    bool Running() const { return chord_ != nullptr; }

private:
    void Send(const std::uint8_t* notes, const std::uint8_t* msgs, std::int32_t last);

    NoteSink sink_;
    VGetTickCount* clock_;
    std::unique_ptr<QChordClass> chord_;
    std::int64_t startMs_ = 0;
};

}  // namespace mvr
