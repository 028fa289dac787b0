#pragma once
// Finger-picking patterns: the numbered pattern files of the "fingerpick" folder
// of the patterns folder ("12.txt"), and the catalogue of them that start-up
// builds. A file starts with key=value lines ("name", "basechord" a note name,
// "chordtype" a long chord-type name, "length" in beats) up to the line
// "[pick pattern]"; then rows "time=strings": a beat from the chord's start and
// one character per string from the lowest: a fret digit, "x" (untouched) or "m"
// (muted).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

struct FingerpickPatternInfo {
    std::int16_t PatternNumber = 0;  // the file's number
    std::uint8_t ChordType = 0;      // chord type the pattern is for
    std::string Name;
    std::int16_t MinorIndex = -1;    // a major entry's minor entry of the same name, -1 none
    std::uint8_t BaseChord = 0;      // root 0..11 the pattern is written for
};

// The catalogue, entries 0..FingerpickLast.
extern std::vector<FingerpickPatternInfo> FingerpickPatterns;
extern std::int32_t FingerpickLast;

// Row values of a string: untouched, muted, or a MIDI note (before the chord's shift).
inline constexpr std::int16_t kPickUntouched = -1;
inline constexpr std::int16_t kPickMuted = -2;

struct FingerpickRow {
    double Time = 0.0;                 // beats from the chord's start
    std::array<std::int16_t, 6> Strings{};  // string 0 the lowest (E, note 40) to 5 the highest
};

struct FingerpickFile {
    std::string Name;
    std::int32_t BaseChord = -1;  // pitch class, -1 when not given or unknown
    std::int32_t ChordType = -1;  // chord type, -1 when not given or unknown
    double Length = 0.0;          // beats, 0 when not given
    std::vector<FingerpickRow> Rows;
};

// The path of pattern file `number`.
std::string FingerpickPatternPath(std::int32_t number);
// A pattern file's content from its bytes (Windows-1252 text). With
// `headerOnly`, reading ends at the "[pick pattern]" line.
FingerpickFile ParseFingerpickText(std::string_view bytes, bool headerOnly = false);
// The pattern file `number`; nothing when it cannot be read.
std::optional<FingerpickFile> ReadFingerpickPattern(std::int32_t number);

// Rebuilds the catalogue from the folder's files, in listing order; a file whose
// name is not a plain decimal number is passed over. Then each major entry finds
// its minor entry of the same name.
void IndexFingerpickPatterns();
// The catalogue index of pattern `number`, -1 when none.
std::int32_t FindFingerpickEntry(std::int32_t number);

}  // namespace mvr
