#pragma once
// Recording audio clips to WAV files.

#include <cstdint>
#include <string>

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

// The last input level in dBFS (-60 .. 0), fed to the level meter while
// InputLevelMeterOn is set.
extern std::int32_t RecInputLevel;
extern bool InputLevelMeterOn;

// Opens recording device `Device` paused (1 or 2 channels, 44,100 Hz, 16-bit) and
// starts the WAV file at Path (none when Path is empty): 0 when ready, else the
// engine's error number, or 1 when the file cannot be written.
std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path);
// Starts the paused recording and works out how many leading bytes lag behind
// what the listener hears; they are dropped.
void Measure_RecordLatency();
// Moves what was recorded since the last call into the file.
std::int32_t Poll_AudioRecording();
// Stops the device and completes the file.
std::int32_t Stop_AudioRecording();

}  // namespace mvr
