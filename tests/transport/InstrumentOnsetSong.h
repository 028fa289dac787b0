#pragma once
// A song of two channels at 120 BPM that take turns on the beats: channel 0 on
// output 0, played by the sine test instrument (a VST instrument of ours whose
// tone starts at its note-on), channel 1 on output 1, played by the synthesizer
// with a sine font. The program's set-up for it (the synthesizer with the font,
// the instrument loaded from a VST list and bound to output 0), and the onsets of
// its notes found in an export's samples against their MIDI times. Shared by the
// export test and its benchmark; no test framework here.
//
// Every note is a quarter of a beat long, the instrument's and the
// synthesizer's about as loud; the instrument's start the song, at song time 0. An onset is the first frame above kOnsetLevel after at
// least 20 ms at or below it: the quiet note an export sends through the
// synthesizer's outputs before the song stays below it.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr::test::instrumentsong {

inline constexpr std::int32_t kBpm = 120;
inline constexpr std::int32_t kBeats = 16;
inline constexpr std::int32_t kInstrumentOutput = 0;
inline constexpr std::int32_t kSynthOutput = 1;
inline constexpr std::uint32_t kRate = 44100;
inline constexpr double kOnsetLevel = 0.02;

struct SongNote {
    std::int32_t output = 0;
    double beat = 0.0;
    std::uint8_t note = 0;
};

// The song's notes in time order: beat b on output b % 2.
std::vector<SongNote> Notes();

// Opens the synthesizer output (the engine's device is the caller's choice) with
// the font as its only SoundFont, loads the plug-in file as an instrument
// through the program's loader (from a VST list of that one file) and binds
// output kInstrumentOutput to it on MIDI channel 0. The program's wiring must be
// installed, with a paths file that names a temp folder. "" when all went well,
// else what failed.
std::string Prepare(const std::string& pluginFile, const std::string& fontFile);
// Unloads the instrument and closes the output.
void Finish();
// Binds an output to the loaded instrument of `key` on a MIDI channel, and
// routes it.
void BindInstrument(const std::string& key, std::int32_t output = kInstrumentOutput, std::uint8_t midiChannel = 0);
// The key of the instrument Prepare loaded.
std::string InstrumentKey();

// Builds the song in channel slots 0 and 1 (free until then) and updates the
// song's length; "" or what failed.
std::string BuildSong();

// The frames of an audio file the engine reads (a WAV file), as stereo floats.
std::vector<float> ReadFrames(const std::string& path);

struct NoteOnset {
    SongNote note;
    std::int64_t frame = -1;  // where it starts in the samples; -1: not found
    double errorMs = 0.0;     // frame - its MIDI time (positive: late)
    double levelDb = 0.0;     // RMS of its first 100 ms, dBFS
};

struct Report {
    std::vector<NoteOnset> notes;  // in song order
    std::string problem;           // empty when each note was found once
    // The largest |error| of the notes of an output (-1: of both).
    double MaxAbsErrorMs(std::int32_t output = -1) const;
};

// Finds the onsets of the song in stereo samples whose frame `songStart` is the
// song's time 0.
Report Measure(const std::vector<float>& stereo, std::int64_t songStart = 0);

}  // namespace mvr::test::instrumentsong
