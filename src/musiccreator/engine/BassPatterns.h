#pragma once
// The bass's pattern files and note ladder. Fills ("bass\<name>.txt") and
// lead-ins ("bass\<name>.pre") are Windows-1252 text lines "beat:degree"; a
// fill's beat counts from the event's start, a lead-in's backward from it (its
// sign ignored, its first line's beat the lead-in's length). Lead-in and fill
// together hold at most 31 items. The ladder is the key's major pentatonic
// scale from KeyRoot + 12 up to 59 with the chord root inserted at its first
// place above note 28; degree 0 is the chord root.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mvr {

inline constexpr int kBassMaxItems = 31;

struct BassItem {
    std::int16_t Degree = 0;
    double Beat = 0.0;  // from the start of the lead-in (or of the fill when there is none)
    bool operator==(const BassItem&) const = default;
};

// A fill's items in line order; nothing when a line cannot be read (more than
// MaxItems usable lines, a number that is not finite or a degree beyond 16 bits).
// Lines are trimmed; empty lines and lines that are not two parts around one
// ":" are passed over.
std::optional<std::vector<BassItem>> ParseBassFill(std::string_view Bytes, int MaxItems = kBassMaxItems);
// A lead-in's items, their beats from the lead-in's start, and its Length (the
// first usable line's beat, single precision); nothing as for a fill.
std::optional<std::vector<BassItem>> ParseBassLeadIn(std::string_view Bytes, double& Length,
                                                     int MaxItems = kBassMaxItems);

// A part's lead-in and fill as the bass plays them: the lead-in's items, then
// the fill's, every beat counted from the lead-in's start.
struct BassPattern {
    std::vector<BassItem> Items;
    std::int32_t PreLastIndex = -1;  // the last lead-in item (-1: none)
    double PreStart = 0.0;           // the lead-in's length in beats
};
// The pattern of a lead-in file and a fill file (nothing: not named or not
// found). A lead-in that cannot be read gives no lead-in; a fill that cannot
// be read, or that would pass 31 items with the lead-in, gives no fill.
BassPattern ReadBassPattern(std::optional<std::string_view> LeadIn, std::optional<std::string_view> Fill);

struct BassLadder {
    std::array<std::uint8_t, 128> Rungs{};
    std::int32_t RungCount = 0;   // rungs built
    std::int32_t RootIndex = -1;  // rung of the chord root
};
// KeyRoot and ChordNote count as pitch classes (mod 12).
BassLadder BuildBassLadder(std::int32_t KeyRoot, std::int32_t ChordNote);
// The note of a degree: its rung raised an octave when below 28, then lowered
// one when 40 or above. Nothing when the degree's rung is not built.
std::optional<std::int32_t> BassDegreeNote(const BassLadder& Ladder, std::int32_t Degree);

}  // namespace mvr
