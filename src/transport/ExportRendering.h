#pragma once
// The offline renderings of the song, driven on the main thread by the same
// in-process channel players as playback but without the event player.
//
// The audio export pulls the song through a decoding mixer faster than real
// time; on its way through, the mixer's blocks go to a WAV writer or a WMA
// encoder (Start_Encoder), and melvora's level meter watches them. The export
// ends once the song's tail has faded: the peak of the blocks pulled is measured
// as they pass.
//
// The MIDI capture (Render_MidiExport) steps every MIDI channel through the song
// in steps of 1/192 beat while the sound output is in capture mode, so that every
// note, patch, pan and volume message lands in the capture buffer of its output
// (output/MidiCapture.h); the MIDI file writer then assembles the file. Mute and
// solo play no part in it. Its progress goes to the second line of the progress
// window, which the caller has shown.

#include <atomic>
#include <cstdint>
#include <string>

#include "output/AudioLibraryCalls.h"

namespace mvr {

// The audio export's modes.
inline constexpr std::int32_t kExportWav = 1;
inline constexpr std::int32_t kExportWma = 2;

// The running encoder of a WAV or a WMA export (0 none), and the DSPs set on the
// export mixer: melvora's level meter and its WMA feeder.
extern AudioLib::Handle WavEncoder;
extern AudioLib::Handle WmaEncoder;
extern AudioLib::Handle LevelDSP;
extern AudioLib::Handle WmaFillDSP;
// PCM, 2 channels, 44100 samples a second, 16 bits.
extern AudioLib::WaveFormatEx WaveFormat;

void Init_WaveFormat();
// Opens the encoder of Mode on the mixer and sets the DSPs; a WMA file starts
// with 1,000 frames of silence. False after the encoder's own message.
bool Start_Encoder(const std::string& Path, std::int32_t Bitrate, AudioLib::Handle Mixer, std::int32_t Mode);
// Closes what Start_Encoder opened; false when the file could not be completed
// (it is then not left under its name).
bool Stop_Encoder(AudioLib::Handle Mixer, std::int32_t Mode);

inline constexpr const char* kMidiCaptureAudioWarning =
    "Audio channels are not supported by midi files and\r\nwon't be saved.";

// Set while the audio export renders; Esc in the progress window clears it.
extern std::atomic<bool> ExportRunning;

inline constexpr const char* kExportFileError = "Error exporting file file";
// The tail goes on in blocks of 50 ms while a block's peak reaches this level
// (-60 dBFS of the 16-bit scale), 500 blocks at most.
inline constexpr std::int32_t kTailLevel = 33;
inline constexpr std::int32_t kTailBlocks = 500;

// The song rendered into a WAV (Mode 1) or WMA (Mode 2) file at Path: every MIDI
// channel through the synthesizer, pulled 10 ms at a time faster than real time
// (every message at its own frame inside its pass), then the tail while it sounds
// above -60 dBFS, and a last block that fades to silence. Returns when the file is complete, cancelled
// (Esc: the file then holds what was rendered, and its tail) or failed.
void Export_AudioFile(const std::string& Path, std::int32_t Mode);

// The capture run. Leaves the buffers filled (empty when the project has no MIDI
// channel) and the capture mode off.
void Render_MidiExport();

}  // namespace mvr
