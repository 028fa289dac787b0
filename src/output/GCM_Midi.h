#pragma once
// The bridge from project channels to output channels.

#include <array>
#include <cstdint>

namespace mvr {

// The drum notes treated as cymbals by the drum parts and the drum pattern editor.
extern std::array<std::int32_t, 10> CymbalNotes;
void Init_CymbalNotes();
bool IsCymbalNote(std::int32_t Note);

}  // namespace mvr
