#pragma once
// Riff files of the distorted guitar: "GuitarDist\<name>.txt" under the patterns
// folder, Windows-1252 text of at most 31 usable lines "beat:semitones on" or
// "beat:semitones off"; "m" or "h" beside "on" picks the muted or harmonics
// sound. Lines are trimmed and lower-cased; a line that does not split at ":"
// into exactly two parts is skipped.

#include <cstdint>
#include <string_view>
#include <vector>

namespace mvr {

inline constexpr int kRiffMaxItems = 31;
inline constexpr std::uint8_t kRiffNoteOn = 1;
inline constexpr std::uint8_t kRiffNoteOff = 2;

enum class RiffSound : std::uint8_t { Plain = 0, Muted = 1, Harmonics = 2 };

struct RiffItem {
    std::uint8_t Semitones = 0;  // above the part's base note
    double Beat = 0.0;           // from the part's start
    std::uint8_t Kind = 0;       // 1 note-on, 2 note-off
    RiffSound Sound = RiffSound::Plain;  // note-on lines
};

// The riff's items in line order; empty when any line cannot be read (a 32nd
// usable line, a semitone count outside 0..255, a beat that is not a finite number).
// The beat is a decimal number as a whole; the semitone count is the number the
// rest starts with (0 when none), halves rounded to even.
std::vector<RiffItem> ParseRiff(std::string_view Bytes);

}  // namespace mvr
