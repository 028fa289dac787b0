#pragma once
// The import of a project file of the program's first generation ("Melvora File
// v:" and a two-digit version, 01 to 03): its title, author and comment, tempo,
// metronome settings, and up to 15 channels with their names, patches, volumes,
// pans and notes. Everything else such a file holds is read past.

#include <string>

#include "platform/files/BinaryFile.h"

namespace mvr {

// Reads the body of a version-1 file from offset 17 (the reader's position).
// The caller has started a new project (NewProject) and afterwards marks the
// project changed and gives it no path. Shows the compatibility warning first;
// false after "Format Version not supported" for a version above 3, and false
// (with nothing shown) for a body whose lengths, counts or values it cannot
// hold: a text or count that is negative or runs past the end, a beat length
// that is negative or gives no tempo, a patch, pan, volume, metronome value or
// note velocity outside its range, a note shift that overflows, a time before
// the song start or a note that ends before it starts.
bool Import_ProjectV1(io::BinaryReader& FileNo, const std::string& VersionText);

}  // namespace mvr
