#pragma once
// The MIDI keyboard as an input: the device's procedure records note presses and
// releases (all 16 channels) and hands each press's velocity to the key map; the
// main thread asks for one changed key at a time, as key code 256 + note.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/midi/MidiDevices.h"

namespace mvr {

inline constexpr int kMidiInKeys = 129;   // notes 0..128
inline constexpr int kMidiKeyBase = 256;  // key code of MIDI note 0

extern midi::DeviceHandle MidiInHandle;
extern bool MidiInIsOpen;
// 1 while the note is down; written only by the device's procedure.
extern std::array<std::atomic<std::int32_t>, kMidiInKeys> MidiInKeyState;
// The state last reported by MidiIn_GetKeyEvent; main thread only.
extern std::array<std::int32_t, kMidiInKeys> MidiInKeyReported;

// Opens and starts a MIDI-in device (closing the previous one and clearing both
// tables first). The empty string on success, else the name of the error.
std::string MidiIn_Open(std::int32_t DeviceID);
void MidiIn_Close();
// The next changed key (256 + note, lowest note first) with Released 0 for a
// press and 1 for a release; -1 when no note changed.
std::int32_t MidiIn_GetKeyEvent(std::int32_t& Released);
// A press is waiting to be reported.
bool MidiIn_AnyKeyDown();
// The device's procedure. Runs on the device's own thread: stores the velocity
// (through the velocity store), then the key state; data bytes above 127 are
// ignored.
void MidiInProc(midi::DeviceHandle handle, midi::InputMessage message, std::uintptr_t instance,
                std::uint32_t param1, std::uint32_t param2);

// Where the device's procedure puts a press's velocity: the key map's note of key
// code 256 + note. Installed at start-up (the key map sits beside this module, not
// below it); until then velocities are dropped. The procedure runs on the
// device's thread, so the function must not block or allocate.
using MidiInVelocityStore = void (*)(std::int32_t keyCode, std::uint8_t velocity);
void SetMidiInVelocityStore(MidiInVelocityStore store);
MidiInVelocityStore InstalledMidiInVelocityStore();

// Closes the device and clears the tables; for tests.
void ResetMidiIn();

}  // namespace mvr
