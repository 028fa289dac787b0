/*
 * Holds the key map's tables and moves their notes, chords and styles between keys without losing
 * the layout as read. gTotalShift sums the transpositions, while a shift per data entry tells how
 * far that entry really moved; each move first subtracts the entry's own shift to regain its C
 * form, then tries the new total. Code that replaces the tables must call KeyMapIsUntransposed,
 * and code that edits an entry KeyEntryEdited, so that the shifts keep matching the data. Key
 * velocities go through atomic accesses because two threads use them.
 */
#include "input/KeyMap.h"

#include <algorithm>
#include <utility>

#include "base/NoteNames.h"
#include "input/NotesStuff.h"

namespace mvr {

std::array<KeyAssignRecord, kKeyMapEntries> KeyAssign;
std::array<NoteData, kKeyMapEntries> KeyNotes;
std::array<QChordData, kKeyMapEntries> KeyQChords;
std::array<MCEventData, kKeyMapEntries> KeyStyles;
std::int32_t KeyboardTuning = 0;
std::int32_t AppliedTuning = 0;
std::int32_t NotesOctave = 3;
std::int32_t QChordsOctave = 3;

namespace {

// How far the map is moved from the layout as read, and how far each data entry
// of codes 0..255 actually is (0 for an entry kept in C, or the total).
std::int32_t gTotalShift = 0;
// One array for each data table, since the same index names a different entry in each.
std::array<std::int32_t, kPCKeys> gNoteShift{};
std::array<std::int32_t, kPCKeys> gChordShift{};
std::array<std::int32_t, kPCKeys> gStyleShift{};

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// The range a note key keeps to: absolute notes 0..127, variable-octave notes
// 128..255.
std::int32_t RangeLow(std::int32_t untransposed) { return untransposed >= 128 ? 128 : 0; }

// Works from the C form, so a note held back at one total can move at the next: 125 with total 5
// would be 130 and stays 125 with shift 0; with total 2 it becomes 127 with shift 2. A
// variable-octave 130 with total -3 would fall to 127, outside its range, and stays 130.
void MoveNote(std::size_t d, std::int32_t total) {
    NoteData& n = KeyNotes[d];
    std::int32_t c = n.Note - gNoteShift[d];
    if (!InRange(c, 0, 255)) c = n.Note;  // edited without notice: taken as it stands
    const std::int32_t lo = RangeLow(c), hi = lo + 127;
    const std::int32_t t = c + total;
    const bool moves = InRange(t, lo, hi);
    n.Note = static_cast<std::uint8_t>(moves ? t : c);
    gNoteShift[d] = moves ? total : 0;
}

// Needs no range check, because a pitch class wraps round the octave: 10 moved by 3 gives 1. The
// shift recorded is therefore the full total.
void MoveStyle(std::size_t d, std::int32_t total) {
    MCEventData& e = KeyStyles[d];
    const std::int32_t c = Get_PitchClass(e.ChordNote - gStyleShift[d]);
    e.ChordNote = static_cast<std::uint8_t>(Get_PitchClass(c + total));
    gStyleShift[d] = total;
}

void MoveChord(std::size_t d, std::int32_t total) {
    QChordData& q = KeyQChords[d];
    const int count = std::min<int>(q.Count, 6);
    std::int32_t shift = gChordShift[d];
    const bool guitar = q.Guitar != 0 && IsChordTypeInTable(q.ChordType);
    if (!guitar) {
        for (int i = 0; i < count; ++i)
            if (!InRange(q.Notes[static_cast<std::size_t>(i)] - shift, 0, 127)) shift = 0;  // edited without notice
    }
    // Taken after the note check above, which may have set shift to 0; root and notes must be
    // brought back by the same amount.
    const std::int32_t cRoot = Get_PitchClass(q.Root - shift);
    std::int32_t newShift = total;
    if (guitar) {
        // A guitar voicing is fingered anew on the new root.
        SetGuitarVoicing(q, Get_PitchClass(cRoot + total));
    } else {
        // The chord moves as a whole or not at all, which keeps its intervals: with 60, 64 and 127
        // in C and a total of 1, the last note would be 128, so all three take their C form.
        for (int i = 0; i < count; ++i)
            if (!InRange(q.Notes[static_cast<std::size_t>(i)] - shift + total, 0, 127)) newShift = 0;
        for (int i = 0; i < count; ++i) {
            auto& note = q.Notes[static_cast<std::size_t>(i)];
            note = static_cast<std::uint8_t>(note - shift + newShift);
        }
    }
    // RenameRoot takes both roots, so the present one is read before the next line overwrites it.
    const std::int32_t oldRoot = q.Root;
    q.Root = static_cast<std::uint8_t>(Get_PitchClass(cRoot + newShift));
    q.RenameRoot(q.Root, oldRoot);
    gChordShift[d] = newShift;
}

}  // namespace

// KeyboardTuning keeps its value here. The shifts are cleared along with the tables, or the next
// transposition would subtract old amounts from the new contents.
void ResetKeyMap() {
    KeyAssign.fill(KeyAssignRecord{});
    KeyNotes.fill(NoteData{});
    KeyQChords.fill(QChordData{});
    KeyStyles.fill(MCEventData{});
    AppliedTuning = 0;
    NotesOctave = 3;
    QChordsOctave = 3;
    KeyMapIsUntransposed();
}

void LoadSpecialKeys() {
    auto special = [](int code) {
        KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(code)];
        a.Assigned = -1;
        a.Type = KeyType_Special;
    };
    special(kKeyEsc);
    for (int code = kKeyF1; code <= kKeyF10; ++code) special(code);
    special(kKeyF11);
    special(kKeyF12);
    // These entries lie above the codes TransposeKeys walks, so the MIDI keyboard's notes are not
    // moved with the map.
    for (int note = 0; note < kMidiInKeys; ++note) {
        const auto code = static_cast<std::size_t>(kMidiKeyBase + note);
        KeyAssignRecord& a = KeyAssign[code];
        a.Assigned = -1;
        a.Type = KeyType_Note;
        // The MIDI input reads this index from its own thread.
        std::atomic_ref<std::int16_t>(a.DataIndex).store(static_cast<std::int16_t>(code), std::memory_order_release);
        KeyNotes[code].Note = static_cast<std::uint8_t>(note);
    }
}

// N is relative to the present state: 3 followed by -3 brings the total back to 0 and the entries
// to their C form. AppliedTuning keeps just the latest N, even when it is 0.
void TransposeKeys(std::int32_t N) {
    AppliedTuning = N;
    if (N == 0) return;
    gTotalShift += N;
    // Marks are kept per table because one index can be a note entry for one key and a chord entry
    // for another.
    std::array<bool, kPCKeys> noteDone{}, chordDone{}, styleDone{};
    for (int k = 0; k < kPCKeys; ++k) {
        const KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(k)];
        if (a.Assigned != -1 || a.DataIndex < 0 || a.DataIndex >= kPCKeys) continue;
        const auto d = static_cast<std::size_t>(a.DataIndex);
        switch (a.Type) {
            case KeyType_Note:
                if (!std::exchange(noteDone[d], true)) MoveNote(d, gTotalShift);
                break;
            case KeyType_Style:
                if (!std::exchange(styleDone[d], true)) MoveStyle(d, gTotalShift);
                break;
            case KeyType_QChord:
                if (!std::exchange(chordDone[d], true)) MoveChord(d, gTotalShift);
                break;
            default:
                break;
        }
    }
}

void KeyMapIsUntransposed(bool StyleTableReplaced) {
    gTotalShift = 0;
    gNoteShift.fill(0);
    gChordShift.fill(0);
    // A style table that stays in place still holds moved roots, so its shifts must survive the
    // reset of the total. A root of 7 with shift 5 is 2 in C; a following total of 2 makes it 4.
    if (StyleTableReplaced) gStyleShift.fill(0);
}

void KeyEntryEdited(std::uint8_t Type, std::int32_t DataIndex) {
    if (DataIndex < 0 || DataIndex >= kPCKeys) return;
    const auto d = static_cast<std::size_t>(DataIndex);
    switch (Type) {
        case KeyType_Note: {
            // An edited note counts as moved when its untransposed form is a note
            // of the same range; otherwise it stays where it is at every tuning.
            const std::int32_t note = KeyNotes[d].Note;
            // With a total of 5, an edited 64 counts as 59 in C and gets shift 5. An edited 3
            // would be -2, and an edited 130 would be 125 in the other range, so both get shift 0.
            const std::int32_t c = note - gTotalShift;
            gNoteShift[d] = InRange(c, 0, 255) && RangeLow(c) == RangeLow(note) ? gTotalShift : 0;
            break;
        }
        case KeyType_QChord: {
            const QChordData& q = KeyQChords[d];
            bool fits = true;
            for (int i = 0; i < std::min<int>(q.Count, 6); ++i)
                fits = fits && InRange(q.Notes[static_cast<std::size_t>(i)] - gTotalShift, 0, 127);
            // One shift serves the whole chord, so a single note that does not fit makes it 0.
            // Guitar chords are exempt, as MoveChord fingers those with a chord type in the table
            // anew from the root.
            gChordShift[d] = fits || q.Guitar != 0 ? gTotalShift : 0;
            break;
        }
        case KeyType_Style:
            gStyleShift[d] = gTotalShift;
            break;
        default:
            break;
    }
}

namespace {

// The note-table entry of a key, or nullptr.
NoteData* EntryOf(std::int32_t keyCode) {
    if (keyCode < 0 || keyCode >= kKeyMapEntries) return nullptr;
    // Loaded once, so the index that is checked is the one used; the acquire pairs with the
    // release store in LoadSpecialKeys.
    const std::int16_t index =
        std::atomic_ref<std::int16_t>(KeyAssign[static_cast<std::size_t>(keyCode)].DataIndex)
            .load(std::memory_order_acquire);
    if (index < 0 || index >= kKeyMapEntries) return nullptr;
    return &KeyNotes[static_cast<std::size_t>(index)];
}

}  // namespace

// The velocity belongs to the data entry, so keys with the same DataIndex share it and the latest
// store wins.
void StoreKeyVelocity(std::int32_t keyCode, std::uint8_t velocity) {
    if (NoteData* entry = EntryOf(keyCode))
        std::atomic_ref<std::uint8_t>(entry->Velocity).store(velocity, std::memory_order_release);
}

std::uint8_t LoadKeyVelocity(std::int32_t keyCode) {
    if (NoteData* entry = EntryOf(keyCode))
        return std::atomic_ref<std::uint8_t>(entry->Velocity).load(std::memory_order_acquire);
    // The caller cannot tell this 0 from a stored velocity of 0.
    return 0;
}

}  // namespace mvr
