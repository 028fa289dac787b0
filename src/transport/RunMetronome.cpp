#include "transport/RunMetronome.h"

#include <cmath>

#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

constexpr std::int32_t kMetronomeOutput = 9;
constexpr double kClickWindow = 0.2;

}  // namespace

void RunMetronome::Start() {
    EndClick();
    note_ = MetronomeNote;
    lastBeat_ = -1;
    velocity_ = static_cast<std::int32_t>(RoundHalfEven(MetronomeVolume * 1.27));
}

void RunMetronome::Pass(double CurTime, bool On) {
    // The click is a drum note of its own; it ends once its window has passed, so
    // that no output keeps it sounding.
    if (sounding_ && (CurTime - clickStart_ >= kClickWindow || CurTime < clickStart_)) EndClick();
    if (!On) return;
    const double beat = std::floor(CurTime);
    if (!std::isfinite(beat) || std::abs(beat) > 2.0e9) return;
    if (static_cast<std::int32_t>(beat) == lastBeat_ || CurTime - beat >= kClickWindow) return;
    EndClick();
    lastBeat_ = static_cast<std::int32_t>(beat);
    Midi_NoteOn(kMetronomeOutput, note_, velocity_);
    sounding_ = true;
    clickStart_ = CurTime;
}

void RunMetronome::EndClick() {
    if (!sounding_) return;
    Midi_NoteOff(kMetronomeOutput, note_, 0);
    sounding_ = false;
}

}  // namespace mvr
