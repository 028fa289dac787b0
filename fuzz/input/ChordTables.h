#pragma once
// The tables the program's start-up fills before any chord or layout is read.

#include "base/NoteNames.h"
#include "input/NotesStuff.h"

namespace mvr::fuzz {

inline bool PrepareChordTables() {
    InitNoteNames();
    InitGuitarTuning();
    InitGuitarOpenStrings();
    InitChordTypes();
    return true;
}

}  // namespace mvr::fuzz
