#pragma once
// The drum pattern file: one bar of hits on six rows, one file per pattern in
// the "Drums" folder of the patterns folder, named as the user typed it, with no
// extension. Little-endian, no padding:
//   13 bytes "VUdeviVudoduv", 2 bytes "01", 6 row notes (rows 1..6),
//   int32 PatternLength, int32 HitCount, five optional-group titles (uint16
//   length + that many Windows-1252 bytes), HitCount hits of 7 bytes
//   {int32 Time, uint8 OptionalGroup 0..5, uint8 Row 1..6, uint8 Volume 0..100}
//   in ascending Time. A hit lies Time / PatternLength x 4 beats into the bar.
// One reader and one writer serve the player, the drums box and the editor.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FieldList.h"

namespace mvr {

inline constexpr const char* kDrumPatternMagic = "VUdeviVudoduv";
inline constexpr const char* kDrumPatternVersion = "01";
inline constexpr int kDrumHitBytes = 7;
inline constexpr int kDrumRows = 6;
inline constexpr int kDrumOptionalGroups = 5;

struct DrumHit {
    std::int32_t Time = 0;
    std::uint8_t OptionalGroup = 0;  // 0 always plays, 1..5 an optional group
    std::uint8_t Row = 0;            // 1..6
    std::uint8_t Volume = 80;        // percent
    bool operator==(const DrumHit&) const = default;
};

// The 7 stored bytes of a hit, as the pattern file and the drum editor's files hold it.
template <class IO>
constexpr void Fields(IO& f, DrumHit& h) {
    f(h.Time);
    f(h.OptionalGroup);
    f(h.Row);
    f(h.Volume);
}
static_assert(io::RecordBytes<DrumHit>() == kDrumHitBytes);

struct DrumPattern {
    std::array<std::uint8_t, kDrumRows> RowNotes{};   // rows 1..6
    std::int32_t PatternLength = 0;
    std::array<std::string, kDrumOptionalGroups> OptionalTitles;  // UTF-8 in memory
    std::vector<DrumHit> Hits;
    bool operator==(const DrumPattern&) const = default;
};

enum class DrumPatternStatus {
    Ok,
    NotAPattern,  // wrong magic or version, or too short for them
    Damaged,      // the header, a title or the hits run past the end, HitCount < 0 or PatternLength <= 0
};

struct DrumPatternRead {
    DrumPatternStatus Status = DrumPatternStatus::NotAPattern;
    // Filled as far as it could be read: for Damaged, the header fields that
    // were whole, and no hits.
    DrumPattern Pattern;
    // For Damaged, what is wrong, to tell the user ("its pattern length is 0").
    std::string Problem;
    // The file it was read from (ReadDrumPatternFile), empty for bytes parsed.
    std::string Path;
};

// The pattern in a file's bytes. Bytes after the last hit are ignored.
DrumPatternRead ParseDrumPattern(std::string_view Bytes);
// The header only (row notes, length, count, titles): Ok when those are whole
// and sound (PatternLength > 0, HitCount >= 0), whatever follows them.
DrumPatternRead ParseDrumPatternHeader(std::string_view Bytes);
// A pattern's file bytes, exactly as ParseDrumPattern reads them back.
std::string DrumPatternBytes(const DrumPattern& Pattern);

// Pattern `Name` of the patterns folder's "Drums" folder (name without regard to
// case), with the file's path; nothing when there is no such file. Read once
// while a PatternFileCache lives.
std::optional<DrumPatternRead> ReadDrumPatternFile(std::string_view Name);
// A pattern read Damaged is told to the user once in the run (NoteDamagedPattern):
// the file's path, what is wrong with it, and that it plays as an empty
// pattern. The player, which plays it so, and the drums box, which shows no
// pattern for it, tell it with the same words, so the user reads it once
// whichever met it first. A read that is Ok or no pattern at all tells nothing.
void NoteIfDamaged(const DrumPatternRead& Read);
// Writes it to `Path`, replacing at once and never half-written the file there
// (or one whose name differs only in case). False when it cannot be written,
// with the reason in `Error` when given.
bool WriteDrumPatternFile(const std::string& Path, const DrumPattern& Pattern, std::string* Error = nullptr);

}  // namespace mvr
