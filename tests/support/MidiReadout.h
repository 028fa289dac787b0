#pragma once
// What the independent MIDI reader (tests/project/read_midi.py, on mido) finds
// in a file with its "ons" listing: the division, the tempo changes, the
// program changes and the note-ons, each by the tick it stands at.

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/RunAndRead.h"

namespace mvr::test {

struct MidiReadout {
    int status = -1;   // the reader's exit status
    std::string text;  // what it printed
    std::int64_t division = 0;
    std::set<std::pair<std::int64_t, std::int32_t>> tempos;  // tick, microseconds a beat
    std::map<std::int32_t, std::int32_t> programs;           // channel, last program
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t>> ons;  // channel, key, tick, in file order
};

inline MidiReadout ReadMidiOns(const std::string& reader, const std::string& file) {
    MidiReadout r;
    r.text = RunAndRead("/usr/bin/python3 '" + reader + "' '" + file + "' ons 2>&1", &r.status);
    std::istringstream lines(r.text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream w(line);
        std::string word, skip;
        w >> word;
        if (word == "type") {
            w >> skip >> skip >> r.division;
        } else if (word == "tempo") {
            std::int64_t tick = 0;
            std::int32_t us = 0;
            w >> skip >> tick >> us;
            r.tempos.insert({tick, us});
        } else if (word == "program") {
            std::int32_t c = 0, program = 0;
            w >> skip >> skip >> skip >> skip >> c >> skip >> skip >> program;
            r.programs[c] = program;
        } else if (word == "on") {
            std::int32_t c = 0, k = 0;
            std::int64_t tick = 0;
            w >> skip >> skip >> skip >> skip >> c >> skip >> k >> skip >> tick;
            r.ons.emplace_back(c, k, tick);
        }
    }
    return r;
}

}  // namespace mvr::test
