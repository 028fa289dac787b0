/*
 * Holds the metronome's settings and sounds its click through the MIDI senders, working out the
 * velocity afresh each time.
 */
#include "output/Metronome.h"

#include <algorithm>

#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

std::int32_t MetronomeNote = 44;
std::int32_t MetronomeVolume = 70;
bool MetronomeOn = true;

std::int32_t MetronomeVelocity() {
    // Volume 70 gives 88.9, hence 89; clamping precedes the integer conversion.
    const double v = RoundHalfEven(static_cast<double>(MetronomeVolume) * 1.27);
    return static_cast<std::int32_t>(std::clamp(v, 0.0, 127.0));
}

void Metronome_Click() { Midi_NoteOn(9, MetronomeNote, MetronomeVelocity()); }

void ResetMetronome() {
    MetronomeNote = 44;
    MetronomeVolume = 70;
    MetronomeOn = true;
}

}  // namespace mvr
