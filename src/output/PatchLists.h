#pragma once
// The two patch lists a channel's patch number indexes.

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

// Start-up size: 256 melodic entries and 11 drum entries, all free.
void CreatePatchLists();

}  // namespace mvr
