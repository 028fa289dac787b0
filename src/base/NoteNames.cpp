#include "base/NoteNames.h"

#include "base/Settings.h"

namespace mvr {

std::array<std::array<std::string, 12>, 4> NoteNameTable;

void InitNoteNames() {
    NoteNameTable[0] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    NoteNameTable[1] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    NoteNameTable[2] = NoteNameTable[0];
    NoteNameTable[2][0] = "B#";
    NoteNameTable[2][5] = "E#";
    NoteNameTable[3] = NoteNameTable[1];
    NoteNameTable[3][4] = "Fb";
    NoteNameTable[3][11] = "Cb";
}

std::int32_t Get_PitchClass(std::int32_t Note) {
    const std::int32_t r = Note % 12;
    return r < 0 ? r + 12 : r;
}

std::string NoteName(std::int32_t Note, bool Variable) {
    std::int32_t style = Global_Notation;
    if (style < 0 || style > 3) style = 0;
    const auto& names = NoteNameTable[static_cast<std::size_t>(style)];
    if (Note < 24) return names[static_cast<std::size_t>(Get_PitchClass(Note))];
    if (Variable && Note > 127) {
        const std::int32_t n = Note - 128;
        return names[static_cast<std::size_t>(n % 12)] + "+" + std::to_string(n / 12);
    }
    const std::int32_t n = Note - 24;
    return names[static_cast<std::size_t>(n % 12)] + std::to_string(n / 12 + 1);
}

}  // namespace mvr
