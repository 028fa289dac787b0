#pragma once
// The program's music vocabulary beyond note names (base/NoteNames.h): the
// chord types, the guitar's tuning and open strings, the chord dictionary of
// guitar fingerings read from "data\chords.txt", the fingering of any chord type
// on any root, and the building of a QChord's notes. Filled once at start-up and
// read-only afterwards; main thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/NoteNames.h"
#include "model/EventRecords.h"

namespace mvr {

// --- Chord types -------------------------------------------------------------------

struct ChordTypeEntry {
    std::string Intervals;  // hexadecimal digits: semitones above the root of each further tone
    std::string Name;       // long name ("minor seventh")
    std::string Symbol;     // written after the root's name ("m7"); UTF-8
};

inline constexpr int kChordTypeSlots = 21;          // room for chord types 0..20
inline constexpr std::uint8_t kCustomChordType = 255;  // a QChord of free notes

extern std::array<ChordTypeEntry, kChordTypeSlots> ChordTypeTable;
extern std::int32_t ChordTypeLastIndex;  // 11: types 0..11 are filled

// Whether a chord type has a place in the table (0..20).
inline bool IsChordTypeInTable(std::int32_t ChordType) { return ChordType >= 0 && ChordType < kChordTypeSlots; }

// Names of a root and a chord type as stored (project files, undo snapshots,
// keyboard layouts), safe for any byte: a root is named by its pitch class in
// the current notation; a type without a place in the table has no symbol and
// no intervals.
std::string PartRootName(std::int32_t ChordNote);
std::string PartChordSymbol(std::int32_t ChordType);
std::string PartChordIntervals(std::int32_t ChordType);
// Root name and symbol ("C", "Dm", "A#sus4").
std::string PartChordName(std::int32_t ChordNote, std::int32_t ChordType);

// --- Guitar ------------------------------------------------------------------------

// Pitch classes counted from A (A = 0) of each string from the highest: the
// guitar's six (E B G D A E), the bass's four (G D A E).
extern std::array<std::array<std::int32_t, 6>, 2> GuitarTuning;
// MIDI notes of the open strings from the highest; unused entries 0.
extern std::array<std::array<std::int32_t, 7>, 2> OpenStringNotes;

// Frets of strings 1 (highest) to 6 (lowest) as entries 0..5; -1 a string not played.
using GuitarFrets = std::array<std::int32_t, 6>;

// --- Chord dictionary --------------------------------------------------------------

struct ChordGroup {
    std::string Name;
    std::int16_t First = 0;  // index of the group's first chord
    std::int16_t Count = 0;
    std::string Symbol;      // empty when the file says NULL
};

struct DictionaryChord {
    std::string Name;       // root name and symbol, "C#m"
    std::string Fingering;  // one character per string from the lowest: a fret digit or "x"
    std::string Extra;      // kept, not used
};

inline constexpr int kChordGroupSlots = 21;   // groups 0..20
inline constexpr int kDictionaryChords = 201; // chords 0..200

extern std::array<ChordGroup, kChordGroupSlots> ChordGroups;
extern std::array<DictionaryChord, kDictionaryChords> DictionaryChords;
extern std::int32_t ChordGroupLast;        // last group read, -1 none
extern std::int32_t MainGroupsEnd;         // last group the fingering lookup searches
extern std::int32_t DictionaryChordCount;  // chords read

void InitGuitarTuning();
void InitGuitarOpenStrings();
void InitChordTypes();

// Reads the chord dictionary. A missing file says "Cannot open '" path "'" (the
// dictionary stays empty); a file that breaks the format's limits says "Cannot
// load chord file" and keeps what was read before the fault.
void LoadChordDictionary(const std::string& path);

// The dictionary read from the file's bytes (Windows-1252 text); false at the
// first fault (a 22nd group, a 202nd chord, a symbol before any group), with
// what was read before it kept. Shows nothing.
bool ReadChordDictionary(std::string_view bytes);
// Empties the dictionary.
void ClearChordDictionary();

// --- Lookups -----------------------------------------------------------------------

// "0".."9" give 0..9, "A".."F" (any case) 10..15; empty 0.
std::int32_t HexDigitValue(std::string_view ch);
// The chord type of a long name (trimmed, any case), -1 for none.
std::int32_t FindChordType(const std::string& name);
// The pitch class of a note name in any of the four spellings (trimmed, any
// case), -1 for none.
std::int32_t FindNoteName(const std::string& name);

// Guitar fingering by code: 0..39 dictionary chord number Root; 40..59 a fingering
// built for chord type Chord - 40 on root Root (result 0); 60 and above the
// dictionary's chord of chord type Chord - 60 on root Root, else a built one (the
// result the chord number found, or 0). A chord number outside the dictionary,
// a chord type beyond the table or any other code plays no string (result -1).
std::int32_t GetGuitarFingering(std::int32_t Chord, std::int32_t Root, GuitarFrets& Frets);

// Sets a QChord's notes to the guitar voicing of its chord type on `root`: the
// played strings from the lowest up, each note once. A chord type beyond the
// table, or a fingering that plays no string, keeps the notes.
void SetGuitarVoicing(QChordData& QChord, std::int32_t root);

// Stores root, chord type and octave, names the chord when SetName (root name in
// Global_Notation and the type's symbol), and builds its notes: a piano voicing
// (relative to the active octave when Octave is 0) or, with the Guitar flag, a
// guitar voicing. A chord type beyond the table keeps the notes.
void BuildQChord(QChordData& QChord, std::int32_t Root, std::int32_t ChordType, std::int32_t Octave, bool SetName);

}  // namespace mvr
