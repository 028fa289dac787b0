#pragma once
// The MIDI capture of a Standard MIDI File export. While it is on, the senders of
// GCM_Midi sound nothing: each appends its message to the track body of its
// output (0..31) as a delta time (192 ticks per beat, a MIDI variable-length
// quantity) followed by the message bytes, on MIDI channel output number mod 16.
// Outputs 16..31 share the MIDI channels of outputs 0..15 but keep track bodies of
// their own, so their notes, patches and pans never mix with another output's;
// the file writer puts them on a second MIDI port. The export render starts and
// ends the capture; the MIDI file writer reads the buffers.
//
// All 32 buffers have the same size (upper position bound + 1). After each
// message, a buffer with fewer than 20 free positions after its length makes all
// of them grow to the upper bound length + 100, keeping their bytes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mvr {

inline constexpr std::int32_t MidiTicksPerBeat = 192;
// One track body per output.
inline constexpr int kMidiCaptureChannels = 32;
// The upper position bound an export starts with (positions 0..1000).
inline constexpr std::int32_t kMidiCaptureStartBound = 1000;

// On while an export render captures.
extern bool MidiCaptureMode;
// The song position (beats) of the message being captured; set before each step.
extern double MidiCaptureTime;
// One track body per output, all of one size.
extern std::array<std::vector<std::uint8_t>, kMidiCaptureChannels> MidiCaptureBuffers;
// The bytes used in each buffer.
extern std::array<std::int32_t, kMidiCaptureChannels> MidiCaptureLength;
// The beat of the last message captured on each output.
extern std::array<double, kMidiCaptureChannels> MidiCaptureLastTime;

// The upper position bound of the buffers (-1 while they have none).
std::int32_t MidiCaptureUpperBound();

// The start of an export's capture: mode on, lengths and last times zeroed,
// buffers of positions 0..1000 (zero bytes), time 0. The caller then sends the
// patches (SendAllPatches), which are captured at beat 0.
void StartMidiCapture();
// The end of the capture; the buffers keep their bytes for the file writer.
void EndMidiCapture();

// Appends Ticks to an output's buffer as a variable-length quantity, most
// significant group first (192 gives 0x81 0x40, 0 gives 0x00). Negative values
// are written as 0 and values above 0x0FFFFFFF (the largest four-byte quantity)
// as 0x0FFFFFFF; the capture time never goes back, so neither occurs in an export.
void WriteDeltaTime(std::int32_t Ticks, std::int32_t Output);

// Appends one message of output Output (0..31; other values are taken mod 32):
// the delta since the output's last message, then the bytes (whose status bytes
// carry the MIDI channel Output mod 16).
void CaptureMidiMessage(std::int32_t Output, std::initializer_list<std::uint8_t> Bytes);

// No capture, empty buffers; for tests.
void ResetMidiCapture();

}  // namespace mvr
