#pragma once
// The two patch lists a channel's patch number indexes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

struct PatchEntry {
    std::string Name;
    std::int16_t Program = -1;  // the MIDI program; -1 marks a free entry
    std::uint8_t Bank = 0;
    std::uint32_t Font = 0;     // the synthesizer's font handle; 0 for a MIDI-out device
};

extern std::vector<PatchEntry> MelodicPatchList;
extern std::vector<PatchEntry> DrumPatchList;

inline constexpr std::size_t kMelodicPatchEntries = 256;
inline constexpr std::size_t kDrumPatchEntries = 11;

// Start-up size: kMelodicPatchEntries and kDrumPatchEntries entries, all free.
void CreatePatchLists();

// Entry `Index` of `List` when it names a sound; nullptr for an index outside
// the list or a free entry.
const PatchEntry* PatchAt(const std::vector<PatchEntry>& List, std::int32_t Index);

}  // namespace mvr
