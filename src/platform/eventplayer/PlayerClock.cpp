/*
 * Converts between monotonic milliseconds, song milliseconds and beats with functions that keep no
 * state, and supplies the real time source the player sleeps on. PositionAt and MomentOf are
 * inverses built on the song-millisecond pair, and need parameters that pass ClockParsUsable.
 */
#include "platform/eventplayer/PlayerClock.h"

#include <chrono>
#include <cmath>

#include "platform/time/Clock.h"

namespace mvr::corvane {

// A positive BPM keeps the beat length finite and above zero; a positive Factor keeps the division
// in MomentOf defined.
bool ClockParsUsable(const ClockPars& p) {
    return p.BPM > 0 && std::isfinite(p.Factor) && p.Factor > 0.0f && std::isfinite(p.BaseMS) &&
           std::isfinite(p.SegStartBeat);
}

namespace {

double MsPerBeat(const ClockPars& p) { return 60000.0 / static_cast<double>(p.BPM); }

}  // namespace

double PositionAtSongMs(const ClockPars& p, double songMs) {
    return (songMs - static_cast<double>(p.SegStartMS)) / MsPerBeat(p) + p.SegStartBeat;
}

double SongMsAtPosition(const ClockPars& p, double beat) {
    return static_cast<double>(p.SegStartMS) + (beat - p.SegStartBeat) * MsPerBeat(p);
}

double PositionAt(const ClockPars& p, double nowMs) {
    return PositionAtSongMs(p, static_cast<double>(p.Factor) * (nowMs - p.BaseMS));
}

// With Factor 2, BPM 120, BaseMS 1000 and a segment starting at 0, beat 4 is song ms 2000, reached
// at 1000 + 2000 / 2 = 2000.
double MomentOf(const ClockPars& p, double beat) {
    return p.BaseMS + SongMsAtPosition(p, beat) / static_cast<double>(p.Factor);
}

namespace {

class SteadyTimeSource final : public PlayerTimeSource {
public:
    std::int64_t NowUs() override { return clock::MonotonicUs(); }

    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   std::int64_t deadlineUs) override {
        // Handled apart because the largest 64-bit count of microseconds would overflow when
        // converted to a clock that ticks in nanoseconds.
        if (deadlineUs == kNoDeadline) {
            cv.wait(lock);
            return;
        }
        // MonotonicUs counts microseconds of steady_clock's own epoch.
        const std::chrono::steady_clock::time_point when{std::chrono::microseconds(deadlineUs)};
        cv.wait_until(lock, when);
    }
};

}  // namespace

PlayerTimeSource& SystemTimeSource() {
    // Never destroyed: a player thread still running while the process exits keeps
    // reading it after static objects are gone.
    static SteadyTimeSource* const source = new SteadyTimeSource;
    return *source;
}

}  // namespace mvr::corvane
