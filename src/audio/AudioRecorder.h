#pragma once
// Recording audio clips to WAV files.

#include <cstdint>

namespace mvr {

// The open recording file, -1 when none is open.
extern std::int32_t RecFile;
// Set when an audio recording starts.
extern bool AudioRecordingActive;
// Set by the transport's stop; the audio-recording run ends when it sees it.
extern bool AudioRecStopRequest;
// The gain applied to every recorded sample (0.5 .. 3.0, clipped to 16 bits),
// set by the main window's amplification bar; 1.0 applies none.
extern double VolumeAmplification;

// Marks the recording file as closed and clears both flags; run once at start-up.
void Init_AudioRecorder();

}  // namespace mvr
