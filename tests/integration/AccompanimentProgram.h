#pragma once
// What the accompaniment's end-to-end tests play through: the program's wiring,
// the synthesizer with the test's decaying font as the song's one SoundFont, a
// private program folder whose paths name a patterns folder, and export views
// that answer at once. Start and Stop use GoogleTest assertions.

#include <string>

#include "support/TempDir.h"

namespace mvr::test::accsong {

class AccompanimentProgram {
public:
    // Everything under `dir`, the patterns read from `patterns`.
    void Start(const TempDir& dir, const std::string& patterns);
    // The same with the patterns the build wrote (the shipped ones).
    void StartWithShippedPatterns(const TempDir& dir);
    void Stop();

    std::string font;  // the decaying font's file
};

}  // namespace mvr::test::accsong
