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

// A pattern as a chord plays it: the file that plays and its rows, each note
// already moved to the chord (the pattern's strings still the file's).
struct FittedFingerpick {
    std::int32_t PatternNumber = 0;
    std::string Name;
    double Length = 0.0;  // beats, 0 when the file gives none
    std::vector<FingerpickRow> Rows;
};

// The pattern file `number` fitted to a chord of Root (0..11) and ChordType.
// The pattern moves up from the root it is written for to the chord's. A
// pattern written for another chord type gives way, once, to one of the
// chord's own type: a minor chord takes the same-named minor pattern, any other
// type the catalogue's first pattern of its type. A type the catalogue has no
// pattern for plays the pattern of its triad's quality instead (major for the
// seventh, major seventh, sixth, ninth, suspended and augmented chords, minor
// for the minor seventh and diminished ones; the same-named one where there
// is one), each of its notes moved onto the chord's own tone of the same step:
// the third onto a suspended chord's second or fourth, the fifth onto a
// diminished or augmented fifth. Nothing when the file cannot be read, has no
// rows, or cannot be fitted: a pattern note with no tone of its step in the
// chord (a fifth chord has no third), a chord without a third or a fourth, or
// a pattern that does not say which chord it is written on.
std::optional<FittedFingerpick> FitFingerpickPattern(std::int32_t number, std::int32_t Root, std::int32_t ChordType);

// Rebuilds the catalogue from the folder's files, in listing order; a file whose
// name is not a plain decimal number is passed over. Then each major entry finds
// its minor entry of the same name.
void IndexFingerpickPatterns();
// The catalogue index of pattern `number`, -1 when none.
std::int32_t FindFingerpickEntry(std::int32_t number);

}  // namespace mvr
