/*
 * Merges the PC keyboard and, in mode 1, the MIDI keyboard into one polled source of key events.
 * Input_Open opens the keyboard device; Input_Start and Input_Stop then frame each run, and the
 * calls that poll in between ask the keyboard reader before MIDI. ActiveInputMode, set by
 * Input_Start, decides whether MIDI is looked at. While DirectInput is not ready,
 * Input_FallbackKey feeds window keys into the same reader, so polling works the same way.
 */
#include "input/InputHandler.h"

#include "base/Settings.h"
#include "libs/mvrDInput/KeyCodeTable.h"
#include "output/MidiIn_Module.h"
#include "platform/ui/Ui.h"

namespace mvr {

std::array<std::string, 11> InputDeviceNames;
std::int32_t ActiveInputMode = kInputPCKeyboard;
bool MidiInOpenedByInput = false;

namespace {

KeyboardClass gKeyboard;
InputServices gServices;

}  // namespace

InputServices& InputHooks() { return gServices; }
KeyboardClass& KeyboardReader() { return gKeyboard; }

void Input_Open() {
    InputDeviceNames[kInputPCKeyboard] = "Keyboard";
    InputDeviceNames[kInputPCAndMidi] = "Midi Input";
    const std::int32_t window = gServices.MainWindowHandle ? gServices.MainWindowHandle() : 0;
    if (!gKeyboard.OpenInputDevice(window)) {
        ui::MsgBox("Error initializing DirectX Keyboard Input\r\nSome keys will be disabled", ui::Buttons::OK,
                   ui::Icon::Error);
    }
}

bool Input_Start(std::int32_t Mode) {
    ActiveInputMode = Mode;
    gKeyboard.Initialize_Input(gServices.Labels);
    if (Mode == kInputPCKeyboard) return true;
    if (Mode != kInputPCAndMidi) return false;
    // Device -1 means none is chosen, so no open is tried; an empty result from MidiIn_Open counts
    // as success. On failure the keyboard reader is already initialised and ActiveInputMode stays
    // 1.
    if (Global_MidiSetup_InDevice != -1 && MidiIn_Open(Global_MidiSetup_InDevice).empty()) {
        MidiInOpenedByInput = true;
        return true;
    }
    return false;
}

std::int32_t Input_GetNextMessage(std::int32_t& MsgMode) {
    const std::int32_t key = gKeyboard.GetNewMessage(MsgMode, gServices.Labels);
    // MIDI is asked only when the keyboard has nothing to report, so a waiting PC key puts notes
    // off to a later call.
    if (key != -1 || ActiveInputMode != kInputPCAndMidi) return key;
    std::int32_t released = 0;
    const std::int32_t note = MidiIn_GetKeyEvent(released);
    if (note != -1) MsgMode = released;
    return note;
}

bool Input_AnyKeyDown() {
    if (gKeyboard.Stop_WaitForKey()) return true;
    return ActiveInputMode == kInputPCAndMidi && MidiIn_AnyKeyDown();
}

// Entries are only set to true here, so the caller must clear the array first to see released keys
// as up.
void Input_GetPressedKeys(std::array<bool, kKeyMapEntries>& Keys) {
    for (int k = 0; k < KeyboardClass::kKeys; ++k)
        if (gKeyboard.KeyState[static_cast<std::size_t>(k)] != 0) Keys[static_cast<std::size_t>(k)] = true;
    if (ActiveInputMode != kInputPCAndMidi) return;
    for (int note = 0; note < kMidiInKeys; ++note)
        if (MidiInKeyState[static_cast<std::size_t>(note)].load(std::memory_order_acquire) != 0)
            Keys[static_cast<std::size_t>(kMidiKeyBase + note)] = true;
}

void Input_Stop() {
    gKeyboard.Close_Input(gServices.Labels);
    // Clearing the flag keeps a second stop from closing a MIDI input that something else has
    // opened since.
    if (MidiInOpenedByInput) {
        MidiIn_Close();
        MidiInOpenedByInput = false;
    }
}

void Input_CloseDevice() { gKeyboard.CloseInputDevice(); }

std::int32_t FallbackKeyCode(std::int32_t VirtualKey) {
    // The keys the program's run functions and the common layouts use, with the
    // codes the keyboard library gives the same keys.
    static constexpr char kTopRow[] = "QWERTYUIOP";
    static constexpr char kMiddleRow[] = "ASDFGHJKL";
    static constexpr char kBottomRow[] = "ZXCVBNM";
    if (VirtualKey == 27) return 1;                                   // Esc
    // F5 is 116, which gives 116 - 112 + 59 = 63. F11 and F12 do not follow on from F10's 68, so
    // they have their own lines.
    if (VirtualKey >= 112 && VirtualKey <= 121) return VirtualKey - 112 + 59;  // F1..F10
    if (VirtualKey == 122) return 87;                                 // F11
    if (VirtualKey == 123) return 88;                                 // F12
    if (VirtualKey >= '1' && VirtualKey <= '9') return VirtualKey - '1' + 2;
    if (VirtualKey == '0') return 11;
    auto inRow = [&](const char* row, std::int32_t firstCode) -> std::int32_t {
        for (std::int32_t i = 0; row[i] != '\0'; ++i)
            if (row[i] == VirtualKey) return firstCode + i;
        return 0;
    };
    // The place in the row is added to the row's first code: E is at 2, so 16 + 2 = 18. 0 is free
    // to mean "not in this row".
    if (std::int32_t code = inRow(kTopRow, 16)) return code;
    if (std::int32_t code = inRow(kMiddleRow, 30)) return code;
    return inRow(kBottomRow, 44);
}

std::int32_t KeyCodeOfKey(std::uint32_t NativeKeyCode, std::int32_t VirtualKey) {
    // The range is checked before the cast to 8 bits; otherwise 300 would wrap to 44 and pass for
    // another key.
    if (NativeKeyCode > 0 && NativeKeyCode < 256)
        if (const std::uint8_t code = dinput::ScanCodeOfEvdevKeyCode(static_cast<std::uint8_t>(NativeKeyCode)))
            return code;
    return FallbackKeyCode(VirtualKey);
}

void Input_FallbackKey(std::int32_t VirtualKey, bool Down) {
    if (DirectInputReady) return;
    if (const std::int32_t code = FallbackKeyCode(VirtualKey))
        gKeyboard.SetKeyState(code, Down ? KeyboardClass::kDown : 0);
}

void ResetInput() {
    // Assigned in place, so references from KeyboardReader stay valid; the hooks in gServices are
    // kept.
    gKeyboard = KeyboardClass();
    DirectInputReady = false;
    ActiveInputMode = kInputPCKeyboard;
    MidiInOpenedByInput = false;
    for (auto& name : InputDeviceNames) name.clear();
}

}  // namespace mvr
