#pragma once
// The program's music vocabulary: note names in four spellings and the naming of
// MIDI note numbers.

#include <array>
#include <cstdint>
#include <string>

namespace mvr {

// Note names by spelling (0 sharps, 1 flats, 2 sharps with B# and E#, 3 flats
// with Fb and Cb) and pitch class (0 = C).
extern std::array<std::array<std::string, 12>, 4> NoteNameTable;

void InitNoteNames();
// The spelling names are shown in: Global_Notation, 0 when out of 0..3.
std::size_t CurrentNotation();
// Pitch class 0..11 of any whole number, negative ones included.
std::int32_t Get_PitchClass(std::int32_t Note);
// Below 24 the bare name; from 24 on the name and octave ((Note - 24) div 12 + 1);
// with Variable and Note 128 or more, name "+" octave offset. Spelled in
// Global_Notation.
std::string NoteName(std::int32_t Note, bool Variable);

// A chord name moved to another root: `name` (blanks trimmed) keeps what follows
// the note name it starts with (one of the 48 spellings, without regard to
// case) and takes root's name in Global_Notation in its place. The note name is
// the longest start that spells OldRoot, the chord's root before the move, so
// that a name whose rest begins with "b" or "#" keeps it ("Cbass" on C is "C"
// and "bass", not "Cb" and "ass"); with no such start (or OldRoot -1), the
// longest start that spells any note. False, and `name` untouched, when no note
// name starts it.
bool RenameChordRoot(std::string& name, std::int32_t root, std::int32_t OldRoot = -1);

}  // namespace mvr
