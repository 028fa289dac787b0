#pragma once
// Loading a project file: the file's header, directory and section versions are
// checked, the open project is set aside (as its own file's bytes and what the
// file does not keep), the project is cleared, the file's sections are read in
// the loader's order, and what depends on the whole project (editors, plug-in
// routing, SoundFonts, views, the output state) is rebuilt. A first-generation
// file is imported instead. A section that cannot be read gives the project set
// aside back.

#include <cstdint>
#include <string>

namespace mvr {

// Loads the project at Path. AddToRecent updates the caption and the recent
// files after a successful load; ShowStatus shows the progress window while it
// loads. True when the project was loaded. A file that is refused (it does not
// exist, cannot be read, is no project, or holds a section of a newer version
// or one that cannot be read) leaves the open project as it was: its data, its
// path, its changed flag, its undo and redo steps, its recording area and play
// position. The refusal's message names the file and the reason after its first
// line ("Error loading file", then the path, then "the file ends inside
// section FX_Data").
bool LoadProject_From_File(const std::string& Path, bool AddToRecent, bool ShowStatus);
// The same for a file's bytes already in memory, loaded as if read from Path.
bool LoadProject_From_Bytes(std::string Bytes, const std::string& Path, bool AddToRecent, bool ShowStatus);

// Every MIDI channel in use whose patch lies at or beyond the last entry of its
// patch list (the drum list on output 9), or below 0, gets patch 0.
void Check_PatchIndexes();

}  // namespace mvr
