#pragma once
// A QChord of free notes (chord type 255) at a fixed octave, played together.

#include <cstdint>
#include <initializer_list>

#include "model/EventRecords.h"

namespace mvr::test {

inline QChordData FreeChord(std::initializer_list<int> notes, int octave = 1, int volume = 100, double length = 1.0) {
    QChordData q;
    q.Count = static_cast<std::uint8_t>(notes.size());
    std::size_t i = 0;
    for (int n : notes) q.Notes[i++] = static_cast<std::uint8_t>(n);
    q.Octave = static_cast<std::uint8_t>(octave);
    q.ChordType = 255;
    q.StepTime = -1;
    q.Volume = static_cast<std::uint8_t>(volume);
    q.Length = length;
    return q;
}

}  // namespace mvr::test
