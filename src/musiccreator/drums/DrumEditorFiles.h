#pragma once
// The drum pattern editor's two private files, little-endian, records as in the
// pattern file (DrumHit, 7 bytes):
//   temporary event file "qdrumsPatEd-tmp.<DrumEditorCounter>" in the temp folder:
//     int32 count N, int32 PatternLength, N hits in time order;
//   drum clipboard file "drumsedclip.dat" (kept open by the main window):
//     int32 count N, N hits in the order of their slots.
// Both are opened for reading and writing and never shortened: bytes after the
// last record written may remain from a longer earlier content, and a reader
// takes the count at offset 0 and ignores the rest. The count is written last.
// A damaged file is read as far as it is sound: a count below 0 reads as 0, a
// count beyond the records the file holds is limited to them, and a hit whose
// row lies outside 1..6 or whose group lies outside 0..5 is skipped.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"

namespace mvr {

inline constexpr const char* kDrumPatternTempFilePrefix = "qdrumsPatEd-tmp.";
inline constexpr std::int64_t kDrumTempFileHeadBytes = 8;
inline constexpr std::int64_t kDrumClipFileHeadBytes = 4;
// The drum notes a row can play (the drum-name table covers these).
inline constexpr std::int32_t kLowestDrumRowNote = 27;
inline constexpr std::int32_t kHighestDrumRowNote = 87;

// The run's count of editor windows loaded; 0 before the first.
std::int32_t DrumEditorCounter();
// The editor window's load: grows the counter by one and returns it (1 for the
// first window of a run).
std::int32_t NextDrumEditorCounter();
// Back to 0, for tests that start a fresh run.
void ResetDrumEditorCounter();
// The temporary event file of the current counter: the temp folder,
// "\qdrumsPatEd-tmp." and the counter.
std::string DrumPatternTempFile();

// Whether a hit can be shown and played: row 1..6, group 0..5.
bool IsPlaceableDrumHit(const DrumHit& Hit);

// What a reader found in one of the editor's files.
struct DrumEditorFileRead {
    bool Opened = false;              // false: no such file, or it could not be read
    std::int32_t StoredCount = 0;     // the count at offset 0, as it stands
    std::int32_t PatternLength = 0;   // the temporary file's length (0 for the clipboard)
    std::vector<DrumHit> Hits;        // the placeable hits of the records counted, in file order
    std::int32_t SkippedHits = 0;     // records counted but skipped (row or group out of range)
    bool CountMended = false;         // the count was below 0 or beyond the records held
};

// The temporary event file's content in `Bytes` (Opened is true).
DrumEditorFileRead ParseDrumTempFile(std::string_view Bytes);
// The clipboard file's content in `Bytes`; an empty file reads as count 0.
DrumEditorFileRead ParseDrumClipFile(std::string_view Bytes);

// Writes the temporary event file in place: count 0 and the length, the hits,
// then the count. False when the file cannot be opened or written.
bool WriteDrumTempFile(const std::string& Path, std::int32_t PatternLength, const std::vector<DrumHit>& Hits);
DrumEditorFileRead ReadDrumTempFile(const std::string& Path);

// The clipboard through an open stream (read and write, never shortened).
bool WriteDrumClip(std::iostream& File, const std::vector<DrumHit>& Hits);
DrumEditorFileRead ReadDrumClip(std::iostream& File);
// The same through the clipboard file the main window keeps open; false, or
// nothing read, while none is open.
bool WriteDrumsEdClip(const std::vector<DrumHit>& Hits);
DrumEditorFileRead ReadDrumsEdClip();

// The window's pattern buffer: the hits as last read from the temporary event file.
struct DrumPatternBuffer {
    std::int32_t PatternHitCount = 0;
    std::int32_t PatternLength = 0;
    std::vector<DrumHit> Hits;
};

// The window's LoadData: the temporary event file into the pattern buffer.
DrumPatternBuffer LoadDrumPatternBuffer(const std::string& TempFile);
// The window's load, step 4: a pattern's length and hits into the temporary event file.
bool WritePatternToDrumTempFile(const DrumPattern& Pattern, const std::string& TempFile);
// The window's save, step 6: the pattern written from the row notes (limited to
// 27..87), the titles and the buffer.
DrumPattern ComposeDrumPattern(const std::array<std::int32_t, kDrumRows>& RowNotes,
                               const std::array<std::string, kDrumOptionalGroups>& Titles,
                               const DrumPatternBuffer& Buffer);

}  // namespace mvr
