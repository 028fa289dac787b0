// Writes the layout the program ships, "Melvora default.dat": the letter rows
// play two octaves of variable-octave notes as a piano keyboard (white keys on
// Z..M and Q..], black keys on the rows above them), and the number pad plays
// the chords of C major and three seventh chords.
//
// Usage: MakeDefaultLayout <output file>

#include <cstdio>
#include <string>

#include "base/NoteNames.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "platform/files/AtomicFile.h"

using namespace mvr;

namespace {

constexpr std::uint8_t kVelocity = 100;

// A key playing `note` (as it sounds with the notes octave at 3).
void NoteKey(int code, int note) {
    const auto k = static_cast<std::size_t>(code);
    KeyAssign[k] = {-1, static_cast<std::int16_t>(code), KeyType_Note};
    KeyNotes[k].Note = static_cast<std::uint8_t>(note + kVariableNoteOffset);
    KeyNotes[k].Velocity = kVelocity;
    KeyNotes[k].Length = 0.0;
}

// A key playing a chord of chord type `type` on `root`, at the QChords octave.
void ChordKey(int code, int root, int type) {
    const auto k = static_cast<std::size_t>(code);
    KeyAssign[k] = {-1, static_cast<std::int16_t>(code), KeyType_QChord};
    QChordData& q = KeyQChords[k];
    q = QChordData{};
    q.Volume = kVelocity;
    q.StepTime = -1;
    q.Length = 1.0;
    BuildQChord(q, root, type, 0, true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeDefaultLayout <output file>\n");
        return 2;
    }
    InitNoteNames();
    InitChordTypes();
    ResetKeyMap();

    // Z X C V B N M , . /  and  Q W E R T Y U I O P [ ]: the white keys from C3.
    const int lowWhite[] = {44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
    const int highWhite[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    const int whiteSteps[] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 10; ++i) NoteKey(lowWhite[i], 48 + 12 * (i / 7) + whiteSteps[i % 7]);
    for (int i = 0; i < 12; ++i) NoteKey(highWhite[i], 60 + 12 * (i / 7) + whiteSteps[i % 7]);
    // S D G H J L ;  and  2 3 5 6 7 9 0 =: the black keys between them.
    const int lowBlack[][2] = {{31, 49}, {32, 51}, {34, 54}, {35, 56}, {36, 58}, {38, 61}, {39, 63}};
    const int highBlack[][2] = {{3, 61}, {4, 63}, {6, 66}, {7, 68}, {8, 70}, {10, 73}, {11, 75}, {13, 78}};
    for (const auto& k : lowBlack) NoteKey(k[0], k[1]);
    for (const auto& k : highBlack) NoteKey(k[0], k[1]);

    // Number pad 7 8 9 / 4 5 6 / 1 2 3: C Dm Em / F G Am / G7 E7 A7.
    const int chords[][3] = {{71, 0, 0}, {72, 2, 1}, {73, 4, 1}, {75, 5, 0}, {76, 7, 0},
                             {77, 9, 1}, {79, 7, 3}, {80, 4, 3}, {81, 9, 3}};
    for (const auto& c : chords) ChordKey(c[0], c[1], c[2]);

    // The run functions' keys use their own entries, as every assigned key does.
    for (int code : {kKeyEsc, 59, 60, 61, 62, 63, 64, 65, 66, 67, kKeyF10, kKeyF11, kKeyF12})
        KeyAssign[static_cast<std::size_t>(code)].DataIndex = static_cast<std::int16_t>(code);
    LoadSpecialKeys();
    std::string error;
    if (!fs::ReplaceFileAtomically(argv[1], LayoutFileBytes(), &error)) {
        std::fprintf(stderr, "MakeDefaultLayout: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
