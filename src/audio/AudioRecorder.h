#pragma once
// Recording audio clips to WAV files: one input of a recording device, 44,100 Hz
// 16-bit mono or stereo, into a WAV file of the projects audio folder. The
// recording opens paused; when the run starts it, the samples that lag behind
// what the listener hears (the output's buffer and latency, and the wait for the
// first input) are dropped, so that the take lines up with the song. Polls move
// what was recorded into the file through the input gain and the level meter.
//
// The file stays a readable WAV file at every moment: its header says "empty"
// from the start and both sizes follow each poll's write, so a program that
// dies during a take leaves the take up to its last poll. A take ends (the
// recording run stops as at the stop button) before its RIFF size would pass
// 2^31 - 1 bytes, which no reader of chunk sizes here takes.
//
// One recording exists at a time; every call comes from the user-interface
// thread.

#include <cstdint>
#include <functional>
#include <string>

namespace mvr {

namespace audio {
class CaptureSystem;
}

// The open recording file's descriptor, -1 when none is open.
extern std::int32_t RecFile;
// Set when an audio recording starts.
extern bool AudioRecordingActive;
// Set by the transport's stop; the audio-recording run ends when it sees it.
extern bool AudioRecStopRequest;
// The gain applied to every recorded sample (0.5 .. 3.0, clipped to 16 bits),
// set by the main window's input volume bar; 1.0 applies none.
extern double AudioInputGain;

// Marks the recording file as closed and clears both flags; run once at start-up.
void Init_AudioRecorder();

// The last input level in dBFS (-60 .. 0; -60 for silence), fed to the level
// meter while InputLevelMeterOn is set.
extern std::int32_t RecInputLevel;
extern bool InputLevelMeterOn;

// The recording's state, as the run and tests read it.
// A recording device is open (from a successful start to the stop).
extern bool RecActive;
// Bytes received while the latency is dropped; from then on, bytes written to
// the data chunk.
extern std::int64_t RecBytesWritten;
// Leading bytes dropped for the latency (whole frames), and whether they have been.
extern std::int32_t RecSkipBytes;
extern bool RecSkipDone;

// Opens recording device `Device` paused (1 or 2 channels, 44,100 Hz, 16-bit) and
// starts the WAV file at Path (none when Path is empty): 0 when ready, else the
// engine's error number (audio::ErrorCode), or 1 when the file cannot be
// written. A file still open from an earlier start is completed first.
std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path);
// Starts the paused recording and works out how many leading bytes lag behind
// what the listener hears; they are dropped. Waits at most 2 s for the first
// input.
void Measure_RecordLatency();
// Moves what was recorded since the last call into the file; always 1.
std::int32_t Poll_AudioRecording();
// Stops the device and completes the file; always 0.
std::int32_t Stop_AudioRecording();
// True once the take has reached the largest size a WAV file may have here: the
// last poll wrote what still fitted and the recording run is to end now, as at
// the stop button (the take is kept). Cleared by the next start.
bool AudioRecordingFull();

// What the recorder reaches outside itself; each unset member does the plain
// thing named beside it. Tests put their own in.
struct AudioRecorderServices {
    // Where inputs are opened (unset: the system's, by the recording list's numbers).
    audio::CaptureSystem* Capture = nullptr;
    // The millisecond clock and the pause of the latency wait (unset: the
    // program's clock and a sleep of the thread).
    std::function<std::int64_t()> NowMs;
    std::function<void(std::int32_t Ms)> SleepMs;
    // The level meter window's UpdateView (unset: no meter is fed).
    std::function<void(std::int32_t Curvalue, std::int32_t ShowValue)> UpdateLevelView;
    // The largest RIFF size a take reaches (0: 2^31 - 1); tests lower it.
    std::int64_t MaxRiffSize = 0;
};
AudioRecorderServices& RecorderServices();
// Stops and frees any recording, completing its file, and empties the services;
// for tests.
void ResetAudioRecorder();

}  // namespace mvr
