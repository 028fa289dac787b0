#pragma once
// Standard MIDI Files written byte by byte for the tests that import one as a
// user does: chunks, variable-length numbers and tracks of notes at 192 ticks
// a beat.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mvr::test {

using MidiBytes = std::vector<std::uint8_t>;

// A variable-length quantity of a MIDI file.
inline void Vlq(MidiBytes& out, std::uint32_t v) {
    MidiBytes rev{static_cast<std::uint8_t>(v & 0x7F)};
    while ((v >>= 7) != 0) rev.push_back(static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    out.insert(out.end(), rev.rbegin(), rev.rend());
}

// A chunk: its four-letter name, its length (big-endian) and its body.
inline void Chunk(MidiBytes& out, const char* id, const MidiBytes& body) {
    out.insert(out.end(), id, id + 4);
    const std::uint32_t n = static_cast<std::uint32_t>(body.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(n >> s));
    out.insert(out.end(), body.begin(), body.end());
}

struct MidiNote {
    double start, length;  // in beats
    std::uint8_t key;
};

// A track of notes on one MIDI channel, 192 ticks a beat; `program`, when 0 or
// more, is the channel's program change at its start.
inline MidiBytes NoteTrack(std::uint8_t channel, std::vector<MidiNote> notes, int program = -1) {
    struct Ev {
        std::uint32_t tick;
        bool on;
        std::uint8_t key;
    };
    std::vector<Ev> evs;
    for (const MidiNote& n : notes) {
        evs.push_back({static_cast<std::uint32_t>(n.start * 192), true, n.key});
        evs.push_back({static_cast<std::uint32_t>((n.start + n.length) * 192), false, n.key});
    }
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });
    MidiBytes body;
    if (program >= 0) body.insert(body.end(), {0x00, static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
    std::uint32_t at = 0;
    for (const Ev& e : evs) {
        Vlq(body, e.tick - at);
        at = e.tick;
        body.push_back(static_cast<std::uint8_t>((e.on ? 0x90 : 0x80) | channel));
        body.push_back(e.key);
        body.push_back(e.on ? 100 : 0);
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    return body;
}

// The tempo track of a format-1 file: one tempo at its start.
inline MidiBytes TempoTrack(std::uint32_t bpm) {
    const std::uint32_t us = 60000000u / bpm;
    return {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
            static_cast<std::uint8_t>(us), 0x00, 0xFF, 0x2F, 0x00};
}

}  // namespace mvr::test
