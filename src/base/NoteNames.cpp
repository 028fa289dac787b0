/*
 * Turns MIDI note numbers into names and moves chord names to another root, both through one
 * shared table of four spellings. CurrentNotation picks the row and Get_PitchClass or a plain
 * remainder the column. InitNoteNames must have filled the table before NoteName is called, which
 * otherwise finds empty names there; RenameChordRoot fills it itself when needed.
 */
#include "base/NoteNames.h"

#include <algorithm>

#include "base/Settings.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::size_t CurrentNotation() {
    // Load_Settings accepts any stored number, so the range is checked here before it becomes a
    // table index.
    return static_cast<std::size_t>(Global_Notation < 0 || Global_Notation > 3 ? 0 : Global_Notation);
}

std::array<std::array<std::string, 12>, 4> NoteNameTable;

void InitNoteNames() {
    NoteNameTable[0] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    NoteNameTable[1] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    // Rows 2 and 3 are copies with two names changed, so rows 0 and 1 must be filled first.
    NoteNameTable[2] = NoteNameTable[0];
    NoteNameTable[2][0] = "B#";
    NoteNameTable[2][5] = "E#";
    NoteNameTable[3] = NoteNameTable[1];
    NoteNameTable[3][4] = "Fb";
    NoteNameTable[3][11] = "Cb";
}

std::int32_t Get_PitchClass(std::int32_t Note) {
    // The remainder takes the sign of Note: -1 gives -1 here and 11 after the correction.
    const std::int32_t r = Note % 12;
    return r < 0 ? r + 12 : r;
}

std::string NoteName(std::int32_t Note, bool Variable) {
    const auto& names = NoteNameTable[CurrentNotation()];
    if (Note < 24) return names[static_cast<std::size_t>(Get_PitchClass(Note))];
    if (Variable && Note > 127) {
        // Counting starts again at C from 128: with Variable, 128 is "C+0"; without it, "G#9" in
        // spelling 0.
        const std::int32_t n = Note - 128;
        return names[static_cast<std::size_t>(n % 12)] + "+" + std::to_string(n / 12);
    }
    const std::int32_t n = Note - 24;
    return names[static_cast<std::size_t>(n % 12)] + std::to_string(n / 12 + 1);
}

bool RenameChordRoot(std::string& name, std::int32_t root, std::int32_t OldRoot) {
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    const std::string t = text::TrimBlanks(name);
    // -1 equals no column of the table, so matchedOld then stays 0 and the longest match of any
    // note decides.
    const std::int32_t old = OldRoot < 0 ? -1 : Get_PitchClass(OldRoot);
    std::size_t matched = 0;     // the longest start that spells any note
    std::size_t matchedOld = 0;  // the longest start that spells the old root
    for (const auto& style : NoteNameTable) {
        for (std::size_t pc = 0; pc < style.size(); ++pc) {
            const std::string& n = style[pc];
            if (n.empty() || n.size() > t.size() || !text::EqualsNoCase(n, std::string_view(t).substr(0, n.size())))
                continue;
            matched = std::max(matched, n.size());
            if (static_cast<std::int32_t>(pc) == old) matchedOld = std::max(matchedOld, n.size());
        }
    }
    if (matchedOld > 0) matched = matchedOld;
    if (matched == 0) return false;
    name = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(root))] + t.substr(matched);
    return true;
}

}  // namespace mvr
