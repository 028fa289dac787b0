#pragma once
// Loading a project file: the project is cleared, the file's header and
// directory are checked, its sections are read in the loader's order, and what
// depends on the whole project (editors, plug-in routing, SoundFonts, views,
// the output state) is rebuilt. A first-generation file is imported instead.

#include <cstdint>
#include <string>

namespace mvr {

// Loads the project at Path. AddToRecent updates the caption and the recent
// files after a successful load; ShowStatus shows the progress window while it
// loads. True when the project was loaded. A file that does not exist changes
// nothing; any other failure leaves a new project (a section that cannot be
// read) or the cleared one (a file that is not a project), with no path, so
// that a later Save never writes over the file that could not be read.
bool LoadProject_From_File(const std::string& Path, bool AddToRecent, bool ShowStatus);
// The same for a file's bytes already in memory, loaded as if read from Path.
bool LoadProject_From_Bytes(std::string Bytes, const std::string& Path, bool AddToRecent, bool ShowStatus);

// Every MIDI channel in use whose patch lies at or beyond the last entry of its
// patch list (the drum list on output 9), or below 0, gets patch 0.
void Check_PatchIndexes();

}  // namespace mvr
