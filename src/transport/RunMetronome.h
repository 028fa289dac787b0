#pragma once
// The metronome of a run: one click per beat on the drum output, sent in the
// first 0.2 beat of its beat (never twice for one beat), and ended once that
// much of the beat has passed, or when the clock goes back, or by the run's end.
// Main thread only.

#include <cstdint>

namespace mvr {

class RunMetronome {
public:
    // Takes the project's click note and volume; no beat has clicked yet.
    void Start();
    // One pass at CurTime (beats): ends a click whose time is over and, when On,
    // clicks a beat that has not clicked yet.
    void Pass(double CurTime, bool On);
    // Ends the click that sounds, if any.
    void EndClick();

    bool Sounding() const { return sounding_; }

private:
    std::int32_t lastBeat_ = -1;
    std::int32_t note_ = 0;
    std::int32_t velocity_ = 0;
    bool sounding_ = false;
    double clickStart_ = 0.0;
};

}  // namespace mvr
