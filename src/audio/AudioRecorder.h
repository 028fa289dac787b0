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

// The amplification of recorded audio that the main window's bar sets (1.0 at
// start-up); the recorder scales its samples by it.
extern double VolumeAmplification;

// Marks the recording file as closed and clears both flags; run once at start-up.
void Init_AudioRecorder();

}  // namespace mvr
