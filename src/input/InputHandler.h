#pragma once
// The unified input: the PC keyboard and, in input mode 1, the MIDI keyboard, as
// one stream of key events. Each call gives at most one key code (0..255 a PC
// key, 256 + note a MIDI note) with a press or release flag; PC keys always come
// first. Polled by the recording run on every pass; main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "input/KeyMap.h"
#include "input/KeyboardClass.h"

namespace mvr {

// Input modes.
inline constexpr std::int32_t kInputPCKeyboard = 0;
inline constexpr std::int32_t kInputPCAndMidi = 1;

// The names of the input devices by mode ("Keyboard", "Midi Input"); the
// recording run names a device that failed with them.
extern std::array<std::string, 11> InputDeviceNames;
extern std::int32_t ActiveInputMode;
extern bool MidiInOpenedByInput;

// What the input asks of the windows; unset entries do without.
struct InputServices {
    // The main window's handle, which the keyboard device is tied to (unset: 0).
    std::function<std::int32_t()> MainWindowHandle;
    // The keyboard set-up window's key labels (unset: no labels).
    KeyLabelView* Labels = nullptr;
    // Whether a window of the program has the keyboard now, as the window
    // system has it (unset: taken as yes).
    std::function<bool()> ProgramHasKeyboard;
};
InputServices& InputHooks();

// The one PC-keyboard reader of the run.
KeyboardClass& KeyboardReader();

// Opens the PC keyboard once at start-up; without it shows "Error initializing
// DirectX Keyboard Input" / "Some keys will be disabled" and the fallback keys
// of the recording display carry the input.
void Input_Open();
// Starts a run's input in Mode; false when it is not ready (MIDI-in cannot be
// opened in mode 1, or an unknown mode).
bool Input_Start(std::int32_t Mode);
// The next key event: its code and MsgMode 0 press, 1 release; -1 for none.
std::int32_t Input_GetNextMessage(std::int32_t& MsgMode);
// Whether a press waits to be reported (nothing is marked as reported).
bool Input_AnyKeyDown();
// Sets the entries of the keys held now (PC keys, and MIDI notes in mode 1).
void Input_GetPressedKeys(std::array<bool, kKeyMapEntries>& Keys);
// Ends a run's input: the device released, the key marks hidden, both tables
// cleared, and MIDI-in closed when Input_Start opened it.
void Input_Stop();
// Closes the PC keyboard at exit.
void Input_CloseDevice();

// The fallback without the keyboard library: the key code of a Windows
// virtual-key code among the keys the recording display passes on (Esc, F1..F12,
// the digits and the letters), 0 for any other key.
std::int32_t FallbackKeyCode(std::int32_t VirtualKey);
// The key code of a key the window system reported: by its X key code (the
// evdev driver's numbering, which the keyboard library also knows), so that the
// same key has the same code whatever the keyboard layout; without one (0, or a
// code the table does not know), by the virtual-key code as the fallback reads
// it. 0 when neither tells.
std::int32_t KeyCodeOfKey(std::uint32_t NativeKeyCode, std::int32_t VirtualKey);
// A key-down or key-up of the recording display: sets the key's state when the
// library is not in use and the key is one of the fallback keys.
void Input_FallbackKey(std::int32_t VirtualKey, bool Down);

// Forgets everything, as at program start; for tests.
void ResetInput();

}  // namespace mvr
