#pragma once
// What the session tests read from a part's settings block, through the
// engine's block accessor (kept in its own source: the window headers name the
// block type differently).

#include <cstdint>
#include <string>
#include <vector>

namespace mvr::test::mc_session {

struct PartBlockFacts {
    int ChordNote = 0;
    std::vector<int> ChordNotes;  // the voiced chord's notes in use
    int ChordOctave = 0;
    int ChordRepeat = 0;
    int SpeedExp = 0;
    // The names and the picking pattern, without trailing blanks or zeros.
    std::string PickPattern;
    std::string PatternName;
    int PatternSet = 0;
    std::string RiffName;
    int Octave = 0;
    std::string FillName;
    int PreSet = 0;
};

PartBlockFacts FactsOf(const std::uint8_t* Block);

}  // namespace mvr::test::mc_session
