#include "output/GCM_Midi.h"

#include <algorithm>

namespace mvr {

std::array<std::int32_t, 10> CymbalNotes{};

void Init_CymbalNotes() { CymbalNotes = {42, 44, 46, 49, 51, 52, 53, 55, 57, 59}; }

bool IsCymbalNote(std::int32_t Note) {
    return std::find(CymbalNotes.begin(), CymbalNotes.end(), Note) != CymbalNotes.end();
}

}  // namespace mvr
