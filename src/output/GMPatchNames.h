#pragma once
// The General MIDI program names that fill the patch lists when a MIDI-out device
// is the output (there is no SoundFont then), the lookups over the two patch lists
// and the packed patch reference kept in Long channel fields.

#include <array>
#include <cstdint>

namespace mvr {

// The 128 program names by program number, character for character as the
// program shows them (several end with a blank, several differ from the
// standard's wording).
extern const std::array<const char*, 128> GMPatchNames;

// Fills the lists for a MIDI-out device: melodic entries 0..127 get program =
// index, bank 0 and their General MIDI name, entries 128 and up become free
// (their names stay); drum entry 0 is "Standard" (program 0, bank 0), the other
// drum entries become free. Fonts are left as they were. Lists shorter than the
// start-up sizes are first grown to them.
void Init_PatchNames();

// Index of the first entry with that program and bank; 0 when none (which a match
// at entry 0 also gives).
std::int32_t FindMelodicPatch(std::int32_t Program, std::int32_t Bank);
std::int32_t FindDrumKit(std::int32_t Program, std::int32_t Bank);
// FindDrumKit when IsDrums is not 0, else FindMelodicPatch.
std::int32_t FindPatchIndex(std::int32_t IsDrums, std::int32_t Program, std::int32_t Bank);
// The font of the first entry with that program and bank in the drum list
// (IsDrums not 0) or the melodic list; 0 when none.
std::int32_t FindPatchFont(std::int32_t IsDrums, std::int32_t Program, std::int32_t Bank);

// Bits 0-7 the program, bits 8-15 the bank, bits 16-31 the patch-list index as a
// signed 16-bit value. Program and bank are taken as bytes (their low 8 bits).
std::int32_t PackPatchRef(std::int32_t PatchIndex, std::int32_t Program, std::int32_t Bank);
// Splits a reference; the index is sign-extended.
void UnpackPatchRef(std::int32_t Ref, std::int32_t& PatchIndex, std::int32_t& Program, std::int32_t& Bank);

}  // namespace mvr
