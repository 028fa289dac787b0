#pragma once
// The QChord record a clean-guitar block carries for the player: the guitar
// voicing of the block's chord, a picking pattern fitted to that voicing, and
// the picking speed. A picking pattern is a text of string numbers separated by
// blanks ("1 2 3 4"); number n names the n-th note of the voicing counted from
// the lowest sounding string, so one pattern fits every chord.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

namespace cleanguitar {
// Block offsets of the QChord fields the clean-guitar box writes.
inline constexpr std::size_t kNoteCount = mcblock::kChord + 0;
inline constexpr std::size_t kOctave = mcblock::kChord + 21;
inline constexpr std::size_t kGuitarFlag = mcblock::kChord + 22;
inline constexpr std::size_t kRoot = mcblock::kChord + 32;
inline constexpr std::size_t kChordType = mcblock::kChord + 33;
inline constexpr std::size_t kNotes = mcblock::kChord + 34;  // 6 bytes
inline constexpr std::size_t kRepeat = mcblock::kChord + 40;
inline constexpr std::size_t kFingerpick = mcblock::kChord + 42;     // int16, -1: a finger-pick pattern file plays
inline constexpr std::size_t kFingerpickNumber = mcblock::kChord + 44;  // int16
inline constexpr std::size_t kStepCount = mcblock::kChord + 46;
inline constexpr std::size_t kSteps = mcblock::kChord + 47;  // 10 bytes
inline constexpr std::size_t kPickingDelay = mcblock::kChord + 58;  // int16

inline constexpr std::int32_t kMaxSpeedExp = 4;
inline constexpr std::int32_t kMinPatternSteps = 2;
inline constexpr std::int32_t kMaxPatternSteps = 9;
inline constexpr std::int32_t kMaxStringNumber = 6;
inline constexpr const char* kNoPattern = "--";
}  // namespace cleanguitar

// The picking speed as shown and encoded: a stored value above 4 counts as 4.
std::int32_t ShownSpeedExp(std::uint8_t SpeedExp);
// "1/1", "1/2", "1/4", "1/8" or "1/16".
std::string PickSpeedCaption(std::uint8_t SpeedExp);
// The QChord picking delay of a pattern played at SpeedExp: -1000 - n.
std::int16_t PickingDelay(std::uint8_t SpeedExp);

// The guitar voicing of the block's chord: root, chord type, octave 3, the notes
// of the played strings from the lowest up, their count and the guitar flag.
// A chord type outside the table plays no string (note count 0). Notes past the
// count keep what the block held.
void BuildGuitarVoicing(MCCtrlBlock Block);

// The steps a pattern text gives, and the text of what was kept.
struct FittedPattern {
    bool HasPattern = false;
    std::int32_t StepCount = 0;
    std::uint8_t Steps[cleanguitar::kMaxPatternSteps]{};
    std::string Shown;  // Fit: the kept numbers, each followed by one blank; "--" with no pattern
};

// Mode 0 takes Source as it stands (every number is a step); Mode -1 fits it to
// a voicing of NoteCount notes (numbers above it are dropped). Runs of blanks
// count as one; fewer than 2 or more than 9 numbers, a number outside 0..6, or
// fewer than 2 steps left give no pattern.
FittedPattern ParsePickingPattern(std::string_view Source, std::int32_t Mode, std::int32_t NoteCount);

// Writes the steps, step count and picking delay of a pattern (Mode 0 from
// FieldCaption, Mode -1 from the block's chosen pattern fitted to its voicing,
// which also rewrites the shown pattern and FieldCaption). Returns what it wrote.
FittedPattern FitPickingPattern(MCCtrlBlock Block, std::int32_t Mode, std::string& FieldCaption);

}  // namespace mvr
