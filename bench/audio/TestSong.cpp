/*
 * Composes the song in ticks from a pseudo-random generator with a fixed seed, then sorts the
 * events and converts their times to frames. The draws follow one fixed sequence, so adding,
 * removing or reordering a call to the generator changes all the notes after it, and figures taken
 * before and after are no longer comparable.
 */
#include "TestSong.h"

#include <algorithm>

namespace mvr::bench {

namespace {

constexpr int kTicksPerSecond = 960;  // 480 per quarter at 120 beats per minute
constexpr int kSlotTicks = 60;        // a sixteenth note

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

// Multiplies before dividing to keep precision: 60 ticks give 2,646,000 / 960 = 2756 frames,
// rounded down.
std::int64_t TicksToFrames(std::int64_t ticks) { return ticks * kSongRate / kTicksPerSecond; }

}  // namespace

std::vector<SongEvent> MakeTestSong() {
    static const int kPrograms[16] = {0, 33, 48, 25, 16, 61, 73, 89, 12, 0, 65, 52, 46, 7, 80, 11};
    static const int kDrumKeys[] = {35, 36, 38, 40, 42, 44, 46, 49, 51};
    Lcg rng;
    std::vector<std::pair<std::int64_t, SongEvent>> ticks;
    const int slots = kSongSeconds * kTicksPerSecond / kSlotTicks;
    for (int ch = 0; ch < 16; ++ch) {
        if (ch != 9) ticks.push_back({0, SongEvent{0, ch, SongEvent::Program, kPrograms[ch], 0}});
        const int base = 36 + (ch * 7) % 36;
        for (int slot = 0; slot < slots - 8; ++slot) {
            if (rng.Below(100) >= 26) continue;
            const int key = ch == 9 ? kDrumKeys[rng.Below(9)] : base + rng.Below(24);
            const int velocity = 60 + rng.Below(60);
            const int length = ch == 9 ? 1 : 1 + rng.Below(6);
            const std::int64_t on = static_cast<std::int64_t>(slot) * kSlotTicks;
            ticks.push_back({on, SongEvent{0, ch, SongEvent::NoteOn, key, velocity}});
            // Ends 5 ticks before a slot boundary: a one-slot note at tick 120 stops at 175, ahead
            // of a note at 180.
            ticks.push_back({on + length * kSlotTicks - 5, SongEvent{0, ch, SongEvent::NoteOff, key, 0}});
        }
    }
    // Stable, so at tick 0 a channel's program change, pushed first, stays ahead of its notes.
    std::stable_sort(ticks.begin(), ticks.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return (x.second.kind == SongEvent::NoteOff) > (y.second.kind == SongEvent::NoteOff);
    });
    std::vector<SongEvent> song;
    song.reserve(ticks.size());
    for (auto& [t, e] : ticks) {
        e.frame = TicksToFrames(t);
        song.push_back(e);
    }
    return song;
}

int CountNotes(const std::vector<SongEvent>& song) {
    return static_cast<int>(std::count_if(song.begin(), song.end(), [](const SongEvent& e) { return e.kind == SongEvent::NoteOn; }));
}

}  // namespace mvr::bench
