#pragma once
// The metronome: a drum note clicked on the drum output 9 at every beat while the
// user records with the metronome switched on. Its note and volume are project
// settings; the switch is set by Msg_SetMetronome.

#include <cstdint>

namespace mvr {

// The drum note of the click (27..87 in the metronome dialog); 44 in a new project.
extern std::int32_t MetronomeNote;
// The click's volume in percent (0..100); 70 in a new project.
extern std::int32_t MetronomeVolume;
// Whether the metronome clicks during a recording (the transport window's
// "Use Metronome" check box and the menu's "Enable metronome" show it).
extern bool MetronomeOn;

// The click's velocity: MetronomeVolume x 1.27 to the nearest integer (halves
// to even), within 0..127.
std::int32_t MetronomeVelocity();
// One click: the note on output 9, without a note-off.
void Metronome_Click();

// Note 44, volume 70, switched on (a program start).
void ResetMetronome();

}  // namespace mvr
