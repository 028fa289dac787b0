#pragma once
// What the patch picker decides, without its window: the entries of the melodic
// or the drum-kit list it offers, the lines a search shows, the row a typed
// number selects, the patch a row stands for, and the test notes: on which
// output they sound, with which patch, and how they end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mvr {

struct PatchListEntry {
    std::string Name;
    std::int32_t PatchIndex = 0;  // index in the source patch list
};

// The three test notes (C3, C4, C5) and their velocities.
inline constexpr std::int32_t kPatchTestNotes[3] = {48, 60, 72};
inline constexpr std::int32_t kPatchTestVelocity = 127;
inline constexpr std::int32_t kPatchTestOffVelocity = 100;

class PatchSelectionLogic {
public:
    // 0 the melodic list, 1 the drum kits.
    std::int32_t ListMode = 0;
    std::vector<PatchListEntry> AllPatches;
    // The entries the list shows, in list order, with their lines.
    std::vector<PatchListEntry> ShownPatches;
    std::vector<std::string> ShownLines;

    // Takes the used entries of the melodic list (Mode 0) or of the drum list
    // (any other Mode) and shows them all.
    void SetMode(std::int32_t Mode);
    // Shows the entries whose names hold every word of Text (split at single
    // blanks, trimmed, empty words ignored; any case, any order); each line is
    // the entry's position among all entries, " - " and its name. Text without
    // a word shows every entry.
    void Search(const std::string& Text);
    // The row a text in the number box selects: its value rounded to an integer
    // (0 for a text that is no number), when that row is among all the entries.
    std::optional<std::int32_t> NumberRow(const std::string& Text) const;
    // The patch-list index of a shown row; nullopt for a row that shows nothing.
    std::optional<std::int32_t> PatchOfRow(std::int32_t Row) const;

    // The output a caller without a channel tries its patches on (the
    // new-channel wizard: the output it tests); -1 for none.
    std::int32_t CallersTestOutput = -1;

    // The output the test notes of the channel sound on: output 9 for the drum
    // kits; the caller's test output when it gave one; without a channel
    // (Const_NoValue) the first free output; else the channel's output (output
    // 0 when the ID names no channel).
    std::int32_t TestOutput(std::int32_t ChannelID) const;
    // A test note with the patch of a shown row (of entry 0 for a row past the
    // shown ones): the patch goes to the test output, then the note at velocity 127.
    void PlayTest(std::int32_t Row, std::int32_t Note, std::int32_t ChannelID) const;
    // Ends the three test notes on the test output (velocity 100).
    void EndTests(std::int32_t ChannelID) const;
};

}  // namespace mvr
