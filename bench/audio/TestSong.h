#pragma once
// A fixed General MIDI test song for the benchmarks: 16 channels (the tenth drums),
// about 4,000 notes over 60 seconds, the same on every run.

#include <cstdint>
#include <vector>

namespace mvr::bench {

struct SongEvent {
    std::int64_t frame;  // at 44100 Hz
    int channel;         // 0..15
    enum Kind { Program, NoteOn, NoteOff } kind;
    int a;               // program or key
    int b;               // velocity
};

inline constexpr std::uint32_t kSongRate = 44100;
inline constexpr int kSongSeconds = 60;

// Sorted by frame; at equal frames note-offs come first.
std::vector<SongEvent> MakeTestSong();
int CountNotes(const std::vector<SongEvent>& song);

}  // namespace mvr::bench
