#pragma once
// The offline renderings of the song, driven on the main thread by the same
// in-process channel players as playback but without the event player.
//
// The MIDI capture (Render_MidiExport) steps every MIDI channel through the song
// in steps of 1/192 beat while the sound output is in capture mode, so that every
// note, patch, pan and volume message lands in the capture buffer of its output
// (output/MidiCapture.h); the MIDI file writer then assembles the file. Mute and
// solo play no part in it. Its progress goes to the second line of the progress
// window, which the caller has shown.

#include <cstdint>

namespace mvr {

inline constexpr const char* kMidiCaptureAudioWarning =
    "Audio channels are not supported by midi files and\r\nwon't be saved.";

// The capture run. Leaves the buffers filled (empty when the project has no MIDI
// channel) and the capture mode off.
void Render_MidiExport();

}  // namespace mvr
