#pragma once
// The event player's copy of the song clock, and the time source it sleeps on.
//
// The song clock hands its parameters over (clock_SetPars); from them the player
// computes the song position at any moment of the monotonic millisecond clock:
//     song ms  = Factor * (now - BaseMS)
//     position = (song ms - SegStartMS) / (60000 / BPM) + SegStartBeat
// The song clock (transport/VGetTickCount) reads its position with these same
// functions, on song ms rounded to a whole millisecond at each reading; the player
// keeps the fraction, so the two agree exactly at every whole millisecond when
// Factor is 1 and within half a song millisecond otherwise.

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

namespace mvr::corvane {

struct ClockPars {
    float Factor = 1.0f;
    std::int32_t BPM = 0;
    double BaseMS = 0.0;         // monotonic ms at which song ms would be 0
    std::int32_t SegStartMS = 0;  // song ms at the start of the tempo segment
    double SegStartBeat = 0.0;    // beat at the start of the tempo segment
};

// Whether a position can be computed at all (positive finite speed and tempo).
bool ClockParsUsable(const ClockPars& p);
// Song position in beats at song millisecond `songMs`, and back: the song
// millisecond at which the position reaches `beat` (BaseMS and Factor unused).
double PositionAtSongMs(const ClockPars& p, double songMs);
double SongMsAtPosition(const ClockPars& p, double beat);
// Song position in beats at `nowMs` (monotonic ms, fraction allowed).
double PositionAt(const ClockPars& p, double nowMs);
// The moment (monotonic ms) at which the position reaches `beat`. Only for
// usable parameters.
double MomentOf(const ClockPars& p, double beat);

inline constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

// Where the player thread reads the time and sleeps. Production uses the one
// monotonic clock of the program; tests drive a manual one.
class PlayerTimeSource {
public:
    virtual ~PlayerTimeSource() = default;
    // Microseconds of the monotonic clock.
    virtual std::int64_t NowUs() = 0;
    // With `lock` held on entry and on return: sleeps until NowUs() has reached
    // `deadlineUs` (kNoDeadline: no time limit) or `cv` is notified. May return
    // early; the caller re-checks.
    virtual void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           std::int64_t deadlineUs) = 0;
};

// The monotonic clock of platform/time (the song clock's source).
PlayerTimeSource& SystemTimeSource();

}  // namespace mvr::corvane
