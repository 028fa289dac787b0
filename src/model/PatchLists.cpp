/*
 * Holds the melodic and drum patch lists; CreatePatchLists fills them with free entries, which
 * PatchAt answers with nullptr until their Program is 0 or more.
 */
#include "model/PatchLists.h"

namespace mvr {

std::vector<PatchEntry> MelodicPatchList;
std::vector<PatchEntry> DrumPatchList;

void CreatePatchLists() {
    MelodicPatchList.assign(kMelodicPatchEntries, PatchEntry{});
    DrumPatchList.assign(kDrumPatchEntries, PatchEntry{});
}

const PatchEntry* PatchAt(const std::vector<PatchEntry>& List, std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= List.size()) return nullptr;
    const PatchEntry& e = List[static_cast<std::size_t>(Index)];
    return e.Program < 0 ? nullptr : &e;
}

}  // namespace mvr
