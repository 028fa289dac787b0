#pragma once
// What the real part boxes read in the tests: drum patterns and the pattern
// folder their menus list, and the note, chord and guitar tables.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "support/TempDir.h"

namespace mvr::test {

// A pattern of six rows, 304 ticks long, titles for its five optional groups,
// and a hit ten ticks after the one before in each group listed (0 is the
// pattern's own).
inline DrumPattern SixRowPattern(const std::vector<std::uint8_t>& groups) {
    DrumPattern p;
    p.RowNotes = {36, 38, 42, 46, 49, 51};
    p.PatternLength = 304;
    p.OptionalTitles = {"Crash", "Fill", "Ride", "Toms", "Cowbell"};
    std::int32_t t = 0;
    for (std::uint8_t g : groups) p.Hits.push_back({t += 10, g, 1, 80});
    return p;
}

// The program's paths: the temporary and patterns folders in `dir` ("temp", "patterns").
inline void UsePatternFolder(TempDir& dir) {
    AppPaths().Clear();
    std::filesystem::create_directories(dir / "temp");
    AppPaths().LoadPaths(dir.Write("paths.cfg", "temp=" + (dir / "temp") + "\npatterns=" + (dir / "patterns") + "\n"),
                         true);
}

// The note names, guitar tunings, chord types and the chord dictionary the
// boxes name and voice chords with; notes named with sharps.
inline void InitPartBoxTables() {
    InitNoteNames();
    InitGuitarTuning();
    InitGuitarOpenStrings();
    InitChordTypes();
    LoadChordDictionary(std::string(MELVORA_SOURCE_DIR) + "/data/chords.txt");
    Global_Notation = 0;
}

}  // namespace mvr::test
