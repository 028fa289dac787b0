#pragma once
// A song of two MIDI channels built in the model, rendered for the event player,
// played by the event player into the synthesizer's streams and pulled offline,
// and the onsets of its notes found in the samples. Shared by the end-to-end test
// and its benchmark; no test framework here.
//
// Each channel (slots 0 and 1, outputs 0 and 1) opens with a patch change to
// melodic entry 0 (a sine font), holds one long note from near the start to the
// end and plays a melody of short notes with gaps above it. The player's time is
// stepped by hand and the streams are pulled up to each step, as a device would
// pull them, so the song renders faster than real time but in the same order.
//
// Finding the onsets. The long note's onset is the first sample that is not zero.
// While it sounds, the stream is never silent, so each melody note starts on the
// synthesizer's block grid; its onset is found by playing the song a second time
// without the melody: both renders are equal, sample for sample, until a melody
// note starts, and equal again once it has died away.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mvr::test {

struct SongShape {
    std::int32_t bpm = 137;
    std::int32_t melodyNotesPerChannel = 8;
    double melodyStep = 0.75;    // beats between melody notes
    double melodyLength = 0.25;  // beats
};

struct SongNote {
    std::int32_t output = 0;
    double beat = 0.0;
    std::uint8_t note = 0;
    double length = 0.0;
    bool melody = false;
};

// The notes of the song, by channel (output) and time.
std::vector<SongNote> SongNotes(const SongShape& shape);

// Empties the channel table and builds the song there (with or without the
// melody). Melodic entry 0 must name the font.
void BuildSong(const SongShape& shape, bool withMelody);

// Plays the song in the model through the event player into the synthesizer
// streams of outputs 0 and 1 (the output device must be the synthesizer) and
// returns their samples, stereo float, from the song's start. Empty on failure,
// with `problem` telling why.
std::vector<std::vector<float>> PlaySongOffline(const SongShape& shape, std::string& problem);

// What PlaySongOffline does, for any song the model holds: renders every channel
// (and the Music Creator's lists when its render hook is set), plays the lists by
// the event player and returns the samples of the synthesizer streams of
// `outputs`, stereo float, from the song's start.
struct OfflinePlay {
    std::vector<std::int32_t> outputs;
    std::vector<std::int32_t> channelSlots;  // the channel slots that get their volume factor and mute
    std::int32_t bpm = 120;
    double seconds = 0.0;
    // Called once the fresh streams exist, before anything is rendered.
    std::function<void()> afterStreams;
    // Called with the song's beat at every step of the player's time, after the
    // time has moved and before the streams are pulled to it (as a run's pass).
    std::function<void(double)> onStep;
};
std::vector<std::vector<float>> PlayChannelsOffline(const OfflinePlay& play, std::string& problem);

struct OnsetReport {
    std::int32_t expected = 0;   // notes in the song
    std::int32_t found = 0;      // onsets found
    double maxAbsErrorMs = 0.0;  // the largest |found - expected|
    double meanErrorMs = 0.0;
    std::vector<double> errorsMs;  // per note, in song order per output
    std::string problem;           // empty when every note was found once
};

// Builds, plays (twice) and measures the song. The engine must run with the
// synthesizer open and melodic entry 0 naming the font.
OnsetReport MeasureSongOnsets(const SongShape& shape);

// The onsets of output o's notes found in two renders of that output alone (stereo
// float from the song's start), with and without the melody, as MeasureSongOnsets
// finds them; added to `report` (its expected count becomes the song's notes).
void FindOutputOnsets(const SongShape& shape, std::int32_t o, const std::vector<float>& withMelody,
                      const std::vector<float>& withoutMelody, OnsetReport& report);

// A SoundFont file's bytes with one looped sine preset (bank 0, program 0).
std::string SineFontBytes();

}  // namespace mvr::test
