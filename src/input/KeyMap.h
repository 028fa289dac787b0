#pragma once
// The key map: what each key plays. Key codes 0..255 are PC keys, 256 + note the
// notes 0..128 of the MIDI keyboard; 1001 entries in all. Only what the MIDI
// input needs is here so far: which note-table entry a key uses, and that entry's
// velocity, which the MIDI input writes from its own thread.

#include <array>
#include <atomic>
#include <cstdint>

#include "model/EventRecords.h"

namespace mvr {

inline constexpr int kKeyMapEntries = 1001;
inline constexpr int kMidiKeyBase = 256;  // key code of MIDI note 0

struct KeyAssignRecord {
    std::int16_t Assigned = 0;   // -1 assigned, 0 free
    std::int16_t DataIndex = 0;  // entry of the data tables the key uses
    std::uint8_t Type = 0;       // KeyType
};

// What each key does, and the note table those keys use.
extern std::array<KeyAssignRecord, kKeyMapEntries> KeyAssign;
extern std::array<NoteData, kKeyMapEntries> KeyNotes;

// Every entry free and zero, as at program start.
void ResetKeyMap();

// The velocity of the note-table entry that key `keyCode` uses, written and read
// one entry at a time without a lock: the MIDI input stores it from its own
// thread while the main thread reads. Out-of-range codes or indexes do nothing
// (and read 0).
void StoreKeyVelocity(std::int32_t keyCode, std::uint8_t velocity);
std::uint8_t LoadKeyVelocity(std::int32_t keyCode);

}  // namespace mvr
