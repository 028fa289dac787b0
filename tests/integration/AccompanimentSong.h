#pragma once
// The accompaniment song of the end-to-end tests: eight bars of C, Am, F and G
// played by four Music Creator channels (drums on output 9, bass, distorted
// guitar and a clean guitar whose blocks hold a voicing), each lane naming
// shipped patterns, and the SoundFont it is heard with.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mvr::test::accsong {

inline constexpr std::int32_t kBpm = 120;
inline constexpr std::int32_t kBars = 8;
inline constexpr double kSongBeats = 4.0 * kBars;
inline constexpr std::int32_t kRate = 44100;  // the synthesizer's and the exports' rate

// The lanes: style, output, channel slot and ID.
struct Lane {
    const char* Name;
    std::uint8_t Style;
    std::uint8_t Output;
    std::int32_t Slot;
    std::int32_t ChannelID;
    std::int16_t TrackID;
};
inline constexpr Lane kLanes[] = {
    {"Drums", 0, 9, 0, 501, 11},
    {"Bass", 3, 1, 1, 502, 12},
    {"Distorted guitar", 2, 2, 2, 503, 13},
    {"Clean guitar", 1, 3, 3, 504, 14},
};
inline constexpr std::size_t kDrums = 0, kBass = 1, kDist = 2, kClean = 3;

// The chords of the bars: C, Am, F, G, twice.
struct BarChord {
    std::uint8_t Root, Type;
    const char* Name;
    std::array<std::uint8_t, 4> Voicing;  // the clean guitar's notes, low to high
};
inline constexpr BarChord kChords[] = {
    {0, 0, "C", {60, 64, 67, 72}},
    {9, 1, "Am", {57, 60, 64, 69}},
    {5, 0, "F", {53, 57, 60, 65}},
    {7, 0, "G", {55, 59, 62, 67}},
};
inline const BarChord& ChordOfBar(std::int32_t bar) { return kChords[bar % 4]; }

// The shipped patterns the song names.
inline constexpr const char* kDrumPattern = "Rock - Straight";
inline constexpr const char* kBassFill = "Root and fifth";
inline constexpr const char* kBassLeadIn = "Approach";  // one beat
inline constexpr std::int32_t kLeadInBar = 4;           // the bass event that has it
inline constexpr const char* kRiff = "1";

// A font whose notes die away within 40 ms: a melodic sine (bank 0, program 0)
// and a drum kit of the same sine (bank 128, program 0).
std::string DecayingFont();

// The song in the model, with the font's patches loaded: the four channels in
// slots 0..3 and their lanes, one event a bar in each lane (gtest assertions).
// The drums lane plays `drumPattern`.
void BuildSong(const char* drumPattern = kDrumPattern);

inline double MsOfBeat(double beat) { return beat * 60000.0 / kBpm; }

// The frames where a sound starts: the first frame above `threshold` after at
// least `quietFrames` at or below it.
std::vector<std::int64_t> Onsets(const std::vector<float>& stereo, double threshold, std::int64_t quietFrames);

// Compares the onsets found in an output's samples (stereo, kRate) with the
// attacks expected: as many, each within [minMs, maxMs] of its attack. Empty
// when they agree, else what differs.
std::string CompareOnsets(const std::vector<float>& stereo, const std::vector<double>& expectedMs, double minMs,
                          double maxMs);

}  // namespace mvr::test::accsong
