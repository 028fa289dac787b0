#pragma once
// The picking patterns a clean-guitar or piano chord can be played with, as the
// pattern file "guitarclean.txt" of the patterns folder groups them: bracketed
// headings, each followed by pattern lines of 2 to 9 string numbers (0..6)
// separated by blanks. The shared pattern menu shows the groups, then a "Finger
// pick" group drawn from the fingerpick catalogue.
//
// The file is read anew for every menu. A file that cannot be used (missing,
// unreadable, a pattern line before the first heading, a 12th heading, a 52nd
// pattern line in one group) or that holds two pattern lines or fewer gives the
// built-in group "Default" instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

struct PickingPatternGroup {
    std::string Name;                   // the text between the heading's brackets
    std::vector<std::string> Patterns;  // pattern texts, runs of blanks made one blank
};

inline constexpr int kPickingGroupsRead = 11;   // headings a file may have
inline constexpr int kPickingGroupsShown = 10;  // groups the menu shows
inline constexpr int kPickingPatternsPerGroup = 51;

// The built-in group: "1 2 3 4 5 6", "6 5 4 3 2 1", "1 3 2 4", "1 4 2 3", "1 4 3 2".
std::vector<PickingPatternGroup> DefaultPickingPatternGroups();

// A line as a pattern: every run of blanks made one blank, then 2 to 9 words
// (an empty first or last word counts as 0), each word's leading number
// (rounded, halves to even) in 0..6. Nothing when the line is no pattern.
std::optional<std::string> PickingPatternText(std::string_view line);

// The groups of a pattern file's bytes (Windows-1252 text; lines end at CR,
// CR LF or LF); the built-in group when the file cannot be used.
std::vector<PickingPatternGroup> ReadPickingPatternGroups(std::string_view bytes);

// The groups of the patterns folder's "guitarclean.txt"; the built-in group
// when it is missing or cannot be used.
std::vector<PickingPatternGroup> LoadPickingPatternGroups();

}  // namespace mvr
