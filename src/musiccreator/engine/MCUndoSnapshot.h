#pragma once
// The Music Creator undo snapshot: the song key and the three arrays kept in a
// work file by an undo or redo step. Little-endian, without gaps:
//
//   KeyNote int32, KeyMode int32,
//   UB int32 (last index of the bar array), UB + 1 bars of 8 bytes,
//   UE int32 (last index of the event array), UE + 1 events of 236 bytes,
//   UC int32 (last index of the lane array), UC + 1 lanes of 55 bytes,
//
// every record written field by field as the project file writes it. An empty
// new song's snapshot is 24,994 bytes. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace mvr::arranger {

// The snapshot of the current song.
std::string MCSnapshotBytes();
// The size of a snapshot with these array sizes.
std::int64_t MCSnapshotSize(std::int64_t Bars, std::int64_t Events, std::int64_t Lanes);

// Restores a snapshot. It is read whole into temporaries first and taken only
// when its counts match its length exactly; otherwise the song stays as it was,
// the reason goes to Why and false is returned. The bar and event arrays take
// the snapshot's sizes; the lane array keeps its size, grown when the snapshot
// holds more lanes, and lanes past the snapshot's are freed. Every lane keeps
// its Auto switch (by index). The bars are then fitted with a forced redraw.
bool RestoreMCSnapshot(std::string_view Bytes, std::string* Why = nullptr);

// The work-file forms an undo step calls. A file that cannot be written or read
// (or holds no whole snapshot) is logged to the console and changes nothing.
bool UNDO_SaveToFile(const std::string& FileName);
bool UNDO_LoadFromFile(const std::string& FileName);

}  // namespace mvr::arranger
