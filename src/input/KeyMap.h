#pragma once
// The key map: what each key plays. Key codes 0..255 are PC keys (their scan
// codes), 256 + note the notes 0..128 of the MIDI keyboard; 1001 entries in all,
// in four parallel tables. A key's data entry is chosen by its DataIndex; every
// assignment points a key at its own entry. Main thread only, except the
// velocities of the note table, which the MIDI input writes from its own thread
// (StoreKeyVelocity).
//
// Layout files hold the key map in C; it is transposed to KeyboardTuning after a
// layout is read and back before one is written. A transposition that would take
// a key out of its range leaves that key in C, and each data entry remembers how
// far it is moved, so that going back to C always gives the layout that was read.

#include <array>
#include <atomic>
#include <cstdint>

#include "model/EventRecords.h"
#include "platform/files/FieldList.h"
#include "output/MidiIn_Module.h"

namespace mvr {

inline constexpr int kKeyMapEntries = 1001;
inline constexpr int kPCKeys = 256;  // key codes 0..255; entries 0..255 are what layout files hold

// KeyType: what a key plays (the values of the channel event types it records).
inline constexpr std::uint8_t KeyType_Note = 0;
inline constexpr std::uint8_t KeyType_QChord = 1;
inline constexpr std::uint8_t KeyType_Style = 5;
inline constexpr std::uint8_t KeyType_Special = 255;

// The run functions' keys (DirectInput key codes).
inline constexpr int kKeyEsc = 1;
inline constexpr int kKeyF1 = 59;   // F1..F10: 59..68
inline constexpr int kKeyF10 = 68;
inline constexpr int kKeyF11 = 87;
inline constexpr int kKeyF12 = 88;

// Note keys: 0..127 an absolute MIDI note; 128 or more a variable-octave note,
// stored as the chosen note + 80.
inline constexpr int kVariableNoteOffset = 80;

struct KeyAssignRecord {
    std::int16_t Assigned = 0;   // -1 assigned, 0 free
    std::int16_t DataIndex = 0;  // entry of the data tables the key uses
    std::uint8_t Type = 0;       // KeyType
};

template <class IO>
constexpr void Fields(IO& f, KeyAssignRecord& a) {
    f(io::Bool16{a.Assigned});
    f(a.DataIndex);
    f(a.Type);
}
static_assert(io::RecordBytes<KeyAssignRecord>() == 5);

// What each key does, and the note, QChord and style tables those keys use.
extern std::array<KeyAssignRecord, kKeyMapEntries> KeyAssign;
extern std::array<NoteData, kKeyMapEntries> KeyNotes;
extern std::array<QChordData, kKeyMapEntries> KeyQChords;
extern std::array<MCEventData, kKeyMapEntries> KeyStyles;

// The key the map plays in (0..11; the tuning menu sets it, the project keeps it).
extern std::int32_t KeyboardTuning;
// The amount last given to TransposeKeys.
extern std::int32_t AppliedTuning;
// The octave (0..5) of variable-octave note keys, and the active octave passed
// to QChord players; the main window's two octave toolbars, and F1..F12 during a
// run, choose them. 3 at program start, as in a new project.
extern std::int32_t NotesOctave;
extern std::int32_t QChordsOctave;

// Every entry free and zero, nothing transposed, both octaves 3, as at program start.
void ResetKeyMap();

// Esc and F1..F12 become special keys (their DataIndex kept), and codes 256..384
// note keys for notes 0..128 (DataIndex the code itself), whatever was there.
void LoadSpecialKeys();

// Moves every assigned note, QChord and style key among codes 0..255 by N
// semitones and records N as AppliedTuning. A note stays in its range (0..127 for
// an absolute note, 128..255 for a variable-octave one) and a QChord's notes in
// 0..127: an entry that would leave it is kept in C instead. Each data entry is
// moved once even when several keys use it.
void TransposeKeys(std::int32_t N);

// The tables now hold the key map as read, untransposed (after a layout load);
// without StyleTableReplaced the style table is the one already there and keeps
// how far it is moved.
void KeyMapIsUntransposed(bool StyleTableReplaced = true);
// An entry of the note, QChord or style table (by KeyType) was edited while the
// map is transposed: it now counts as moved as far as the rest of the map.
void KeyEntryEdited(std::uint8_t Type, std::int32_t DataIndex);

// The velocity of the note-table entry that key `keyCode` uses, written and read
// one entry at a time without a lock: the MIDI input stores it from its own
// thread while the main thread reads. Out-of-range codes or indexes do nothing
// (and read 0).
void StoreKeyVelocity(std::int32_t keyCode, std::uint8_t velocity);
std::uint8_t LoadKeyVelocity(std::int32_t keyCode);

}  // namespace mvr
