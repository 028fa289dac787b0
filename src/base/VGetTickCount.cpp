/*
 * Turns elapsed source milliseconds into song milliseconds and then into beats. A reading is
 * Factor x (now - base), so moving the song means moving the base. With a tempo map the beat is
 * worked out from the current segment, which GetTime renews once the position reaches the next
 * change. The player learns of new parameters when Set_RenderDLL_Clock runs: Reset and SetTime
 * alone leave it with the earlier ones, while AcceptPlayerClock hands them over at each try.
 */
#include "base/VGetTickCount.h"

#include <cmath>
#include <limits>

#include "platform/eventplayer/Corvane.h"
#include "platform/eventplayer/PlayerClock.h"
#include "platform/numeric/Rounding.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// A tempo-segment walk stops when it reaches this beat.
constexpr double kNoNextChange = 99000000.0;
// Guards against a map that never ends.
constexpr std::int32_t kMaxTempoChanges = 1'000'000;

const TempoMapReader* gSongTempoMap = nullptr;

// "int(x)": to the nearest integer, halves to even, saturating.
std::int32_t ToLong(double x) { return ClampToLong(RoundHalfEven(x)); }

std::int64_t ToInt64(double x) {
    if (std::isnan(x)) return 0;
    const double r = RoundHalfEven(x);
    // The limits lie just inside the 64-bit range, because casting a double beyond that range is
    // undefined.
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

}  // namespace

// The map is not owned: it must stay alive until another map or null is set.
void SetSongTempoMap(const TempoMapReader* map) { gSongTempoMap = map; }

const TempoMapReader* InstalledSongTempoMap() { return gSongTempoMap; }

const TempoMapReader& SongTempoMap() {
    static const FixedTempoMap empty;
    return gSongTempoMap ? *gSongTempoMap : empty;
}

VGetTickCount SharedSongClock;

VGetTickCount::VGetTickCount(MsSource now, const TempoMapReader* tempoMap, ParsSink player)
    : now_(now ? std::move(now) : MsSource(&clock::MonotonicMs)),
      tempoMap_(tempoMap),
      player_(player ? std::move(player) : ParsSink(&corvane::clock_SetPars)) {
    BaseTimeMS = now_();
}

// Looked up at each use, so a clock built without a map, such as SharedSongClock, follows whatever
// map is installed later.
const TempoMapReader& VGetTickCount::Map() const { return tempoMap_ ? *tempoMap_ : SongTempoMap(); }

std::int64_t VGetTickCount::Now() const { return PausedMode ? PausedMode_TimeMS : now_(); }

corvane::ClockPars VGetTickCount::SegmentPars() const {
    return {Factor, CurBPM, static_cast<double>(BaseTimeMS), SegStartMS, SegStartBeat};
}

corvane::ClockPars VGetTickCount::Pars() const {
    if (UseTempoChanges) return SegmentPars();
    // At a fixed tempo the position counts from AddValue, so that is where the
    // one segment starts.
    return {Factor, CurBPM, static_cast<double>(BaseTimeMS), 0, AddValue};
}

// Solves Factor x (now - base) = song ms of Beat for the base. With Factor 2, now 10000 and Beat
// at song ms 3000 the base is 8500, and 2 x 1500 gives 3000 again.
std::int64_t VGetTickCount::BaseShowing(std::int64_t NowMs, double Beat) const {
    return ToInt64(static_cast<double>(NowMs) -
                   corvane::SongMsAtPosition(SegmentPars(), Beat) / static_cast<double>(Factor));
}

void VGetTickCount::Set_RenderDLL_Clock() {
    const corvane::ClockPars p = Pars();
    player_(p.Factor, p.BPM, p.BaseMS, p.SegStartMS, p.SegStartBeat);
}

std::int32_t VGetTickCount::GetTimeMS() {
    return ToLong(static_cast<double>(Factor) * static_cast<double>(Now() - BaseTimeMS));
}

double VGetTickCount::GetTime() {
    const double position = corvane::PositionAtSongMs(Pars(), GetTimeMS());
    if (UseTempoChanges && position >= NextChangeBeat) {
        FindTempoSegment(position);
        Set_RenderDLL_Clock();
    }
    return position;
}

// Owner-fed time counts from 0, so in paused mode the base starts there instead of at the source's
// now. In tempo-map mode the base is then moved back so that AddValue shows at that moment.
void VGetTickCount::Reset() {
    BaseTimeMS = PausedMode ? 0 : now_();
    if (!UseTempoChanges) return;
    FindTempoSegment(AddValue);
    BaseTimeMS = BaseShowing(BaseTimeMS, AddValue);
}

void VGetTickCount::SetTime(double BeatN) {
    AddValue = BeatN;
    Reset();
}

void VGetTickCount::UpdateClockTempo(double WTime) {
    FindTempoSegment(WTime);
    BaseTimeMS = BaseShowing(now_(), WTime);
    Set_RenderDLL_Clock();
}

void VGetTickCount::FindTempoSegment(double Beat) {
    const TempoMapReader& map = Map();
    double startBeat = 0.0;
    std::int32_t startMs = 0;
    std::int32_t tempo = map.SongTempo();
    double next = kNoNextChange;
    for (std::int32_t i = 0; i < kMaxTempoChanges; ++i) {
        std::int32_t id = 0;
        double beat = 0.0;
        std::int32_t bpm = 0;
        if (!map.GetTempoChange(i, id, beat, bpm)) break;
        // A change exactly at Beat still counts as the next one, not as the current segment.
        if (beat >= Beat) {
            next = beat;
            break;
        }
        // A tempo of 0 or less has no length per beat; such a change is passed over.
        if (bpm <= 0) continue;
        // Adds the length of the segment just ended, at its own tempo: from 120 to a change at
        // beat 4 is 4 x 60000 / 120 = 2000 ms. The sum is rounded at each change.
        startMs = ToLong(startMs + (beat - startBeat) * 60000.0 / tempo);
        startBeat = beat;
        tempo = bpm;
    }
    SegStartBeat = startBeat;
    SegStartMS = startMs;
    CurBPM = tempo;
    NextChangeBeat = next;
}

bool AcceptPlayerClock(VGetTickCount& clock, double StartBeat, const std::function<std::int32_t(double)>& check) {
    for (int k = 1; k <= kClockAcceptanceTries; ++k) {
        clock.Set_RenderDLL_Clock();
        const std::int32_t refused = check ? check(StartBeat) : corvane::clock_CheckValid(StartBeat);
        if (refused != 1) return true;
        if (k == kClockAcceptanceTries) break;
        if (k % 100 == 0) clock.Reset();
    }
    ui::MsgBox("Error setting clock", ui::Buttons::OK, ui::Icon::Error);
    return false;
}

}  // namespace mvr
