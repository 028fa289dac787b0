// The chord dictionary reader on arbitrary bytes, and every fingering and
// voicing built from what it read: frets stay on the neck, a guitar voicing
// holds each note once, and no lookup leaves the tables.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ChordTables.h"
#include "input/NotesStuff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = mvr::fuzz::PrepareChordTables();
    (void)ready;
    mvr::ReadChordDictionary(std::string_view(reinterpret_cast<const char*>(data), size));
    if (mvr::DictionaryChordCount < 0 || mvr::DictionaryChordCount > mvr::kDictionaryChords) __builtin_trap();
    if (mvr::ChordGroupLast >= mvr::kChordGroupSlots) __builtin_trap();
    mvr::GuitarFrets frets;
    for (int code = 0; code < 40; ++code) {
        mvr::GetGuitarFingering(code, code, frets);
        for (int f : frets)
            if (f < -1 || f > 9) __builtin_trap();
    }
    for (int type = 0; type < mvr::kChordTypeSlots; ++type) {
        for (int root = 0; root < 12; ++root) {
            mvr::GetGuitarFingering(60 + type, root, frets);
            for (int f : frets)
                if (f < -1 || f > 20) __builtin_trap();
            mvr::QChordData q;
            q.Guitar = -1;
            mvr::BuildQChord(q, root, type, 0, true);
            if (q.Count > 6) __builtin_trap();
            for (int i = 0; i < q.Count; ++i)
                if (std::count(q.Notes.begin(), q.Notes.begin() + q.Count, q.Notes[static_cast<std::size_t>(i)]) != 1)
                    __builtin_trap();
        }
    }
    return 0;
}
