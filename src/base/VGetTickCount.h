#pragma once
// The song clock: turns the monotonic millisecond clock (or a time its owner
// feeds in) into a song position in beats and song milliseconds, at a speed
// factor, at one fixed tempo or through the tempo map, and hands its parameters
// to the event player so that the player's clock runs in step with it.
// Readings never block and never allocate.

#include <cstdint>
#include <functional>

#include "base/TempoMapReader.h"

namespace mvr::corvane {
struct ClockPars;
}

namespace mvr {

class VGetTickCount {
public:
    // Where "now" comes from: milliseconds of the program's monotonic clock.
    using MsSource = std::function<std::int64_t()>;
    // Receives the clock's parameters: speed factor, tempo, clock base (ms of the
    // source), segment start (song ms) and segment start beat.
    using ParsSink = std::function<void(float, std::int32_t, double, std::int32_t, double)>;

    // By default the program's monotonic clock, the song's tempo map and the
    // event player.
    explicit VGetTickCount(MsSource now = {}, const TempoMapReader* tempoMap = nullptr, ParsSink player = {});

    float Factor = 1.0f;            // speed factor on elapsed time
    std::int32_t CurBPM = 0;        // tempo of the current segment
    double AddValue = 0.0;          // position shown at the moment of Reset (beats)
    bool UseTempoChanges = false;   // tempo-map mode
    bool PausedMode = false;        // owner-fed time
    std::int32_t PausedMode_TimeMS = 0;

    // Hands the parameters to the event player.
    void Set_RenderDLL_Clock();
    std::int32_t GetTimeMS();
    double GetTime();
    void Reset();
    void SetTime(double BeatN);
    void UpdateClockTempo(double WTime);

private:
    std::int64_t Now() const;
    // The parameters of the current tempo segment, and those the position is read
    // with (at a fixed tempo one segment from AddValue); the event player gets the
    // latter and computes with the same formula.
    corvane::ClockPars SegmentPars() const;
    corvane::ClockPars Pars() const;
    // The clock base at which the position shows Beat at source ms NowMs.
    std::int64_t BaseShowing(std::int64_t NowMs, double Beat) const;
    void FindTempoSegment(double Beat);
    const TempoMapReader& Map() const;

    MsSource now_;
    const TempoMapReader* tempoMap_;
    ParsSink player_;

    std::int64_t BaseTimeMS = 0;  // source ms at which song ms would be 0
    std::int32_t SegStartMS = 0;
    double SegStartBeat = 0.0;
    double NextChangeBeat = 0.0;
};

// The clock shared by recording, practice and test runs.
extern VGetTickCount SharedSongClock;

// How many times a run offers the clock to the event player before it gives up;
// the clock is reset after every 100th refusal.
inline constexpr int kClockAcceptanceTries = 1001;

// Offers the clock to the event player until it accepts a start at StartBeat:
// hands the parameters over, asks, and resets the clock after every 100th
// refusal. After the last refusal shows "Error setting clock" and returns false.
// `check` stands for the player's check (1: not accepted yet).
bool AcceptPlayerClock(VGetTickCount& clock, double StartBeat,
                       const std::function<std::int32_t(double)>& check = {});

}  // namespace mvr
