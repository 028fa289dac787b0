/*
 * Reads a part's raw settings block through the engine's accessor into plain values that tests can
 * compare directly.
 */
#include "McPartBlockFacts.h"

#include <algorithm>

#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr::test::mc_session {

namespace {
// Cuts only the end, so inner blanks stay: "1 3 2 4  " gives "1 3 2 4", and an all-blank field
// gives an empty string.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}
}  // namespace

PartBlockFacts FactsOf(const std::uint8_t* Block) {
    const ConstMCCtrlBlock b(Block);
    const QChordData chord = b.Chord();
    PartBlockFacts f;
    f.ChordNote = b.ChordNote();
    // Copies only the first Count notes, six at most, so a triad gives three elements.
    f.ChordNotes.assign(chord.Notes.begin(), chord.Notes.begin() + std::min<int>(chord.Count, 6));
    f.ChordOctave = chord.Octave;
    f.ChordRepeat = chord.Repeat;
    f.SpeedExp = b.SpeedExp();
    f.PickPattern = Trimmed(b.PickPattern());
    f.PatternName = Trimmed(b.PatternName());
    f.PatternSet = b.PatternSet();
    f.RiffName = Trimmed(b.RiffName());
    f.Octave = b.Octave();
    f.FillName = Trimmed(b.FillName());
    f.PreSet = b.PreSet();
    return f;
}

}  // namespace mvr::test::mc_session
