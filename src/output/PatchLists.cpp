/*
 * Defines the two shared patch lists; sizing them again discards every entry they held.
 */
#include "output/PatchLists.h"

namespace mvr {

std::vector<PatchEntry> MelodicPatchList;
std::vector<PatchEntry> DrumPatchList;

void CreatePatchLists() {
    MelodicPatchList.assign(256, PatchEntry{});
    DrumPatchList.assign(11, PatchEntry{});
}

}  // namespace mvr
