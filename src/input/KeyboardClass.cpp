#include "input/KeyboardClass.h"

#include <optional>

#include "input/KeyAccessTable.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/ui/BoxesWaiting.h"

namespace mvr {

bool DirectInputReady = false;

KeyboardClass::KeyboardClass() { KeyLabelIndex.fill(-1); }

bool KeyboardClass::OpenInputDevice(std::int32_t window) {
    // The library keeps no instance handle: 0 stands for it.
    if (keyboard::DI_Init(window, 0, keyboard::kNonExclusive | keyboard::kBackground) == 1) DirectInputReady = true;
    return DirectInputReady;
}

std::int32_t KeyboardClass::GetKeyEventI(std::int32_t KeyN) { return KeyN <= 255 ? KeyN : 0; }

bool KeyboardClass::Initialize_Input(const KeyLabelView* labels) {
    KeyLabelIndex.fill(-1);
    if (labels) {
        const std::int32_t count = std::min<std::int32_t>(labels->LabelCount(), kKeys);
        for (std::int32_t i = 0; i < count; ++i) {
            if (labels->LabelCaption(i).empty()) continue;
            const std::optional<double> tag = ParseDecimal(labels->LabelTag(i));
            if (!tag || *tag < 0 || *tag > 255 || *tag != static_cast<std::int32_t>(*tag)) continue;
            KeyLabelIndex[static_cast<std::size_t>(*tag)] = i;
        }
    }
    ReportedState.fill(0);
    heldKeysPending_ = false;
    boxesSeen_ = ui::BoxesOpened();
    if (DirectInputReady) {
        // Acquired and read at once, so that the keys of this moment are known
        // before the first poll of the run.
        if (!Acquired) PollDevice();
        if (!Acquired || !PollDevice()) {
            heldKeysPending_ = true;
            return true;
        }
    }
    SilenceHeldKeys();
    return true;
}

void KeyboardClass::SilenceHeldKeys() {
    // A key whose press was reported keeps it: its release is reported as ever.
    for (std::size_t k = 0; k < kKeys; ++k)
        if (KeyState[k] != 0 && ReportedState[k] == 0) ReportedState[k] = kHeldBeforeStart;
    // The key that ended an earlier run, up now, has been let go: its next
    // press in a window is a new one, also when the windows never heard the
    // release (the keys went to another program's window then).
    const RunEndingKeyMark ending = RunEndingKey();
    if (ending.KeyCode >= 0 && ending.KeyCode < kKeys && KeyState[static_cast<std::size_t>(ending.KeyCode)] == 0)
        ForgetRunEndingKey();
}

void KeyboardClass::SetKeyState(std::int32_t KeyN, std::uint8_t NewState) {
    if (KeyN >= 0 && KeyN < kKeys) KeyState[static_cast<std::size_t>(KeyN)] = NewState;
}

std::uint8_t KeyboardClass::GetKeyState(std::int32_t KeyN) const {
    return KeyN >= 0 && KeyN < kKeys ? KeyState[static_cast<std::size_t>(KeyN)] : 0;
}

bool KeyboardClass::PollDevice() {
    if (!DirectInputReady) return false;
    // A box that waits for the user (a warning over a practice) has the keys:
    // none of the run's is down meanwhile, and those still down when it has
    // gone (the Esc or Enter that closed it) stay silent until pressed again.
    if (ui::BoxWaiting()) {
        KeyState.fill(0);
        heldKeysPending_ = true;
        boxesSeen_ = ui::BoxesOpened();
        return false;
    }
    if (boxesSeen_ != ui::BoxesOpened()) {
        boxesSeen_ = ui::BoxesOpened();
        heldKeysPending_ = true;
    }
    if (Acquired) {
        // A failed read leaves the states of the last good one.
        if (keyboard::DI_GetDeviceState(readBuffer_.data()) == 1) {
            KeyState = readBuffer_;
            if (heldKeysPending_) {
                heldKeysPending_ = false;
                SilenceHeldKeys();
            }
            return true;
        }
        Acquired = false;
        keyboard::DI_UnAcquire();
    } else if (keyboard::DI_Acquire() == 1) {
        Acquired = true;
    }
    return false;
}

bool KeyboardClass::Stop_WaitForKey() {
    PollDevice();
    for (std::size_t k = 0; k < kKeys; ++k)
        if (KeyState[k] != 0 && ReportedState[k] == 0) return true;
    return false;
}

std::int32_t KeyboardClass::GetNewMessage(std::int32_t& MsgMode, KeyLabelView* labels) {
    for (std::int32_t k = 0; k < kKeys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::int32_t label = KeyLabelIndex[i];
        if (KeyState[i] != 0 && ReportedState[i] == 0) {
            MsgMode = 0;
            if (labels && label >= 0) labels->ShowKeyMark(label);
            ReportedState[i] = 1;
            return k;
        }
        if (KeyState[i] == 0 && ReportedState[i] == 1) {
            MsgMode = 1;
            if (labels && label >= 0) labels->HideKeyMark(label);
            ReportedState[i] = 0;
            return k;
        }
        // A key held since the start is let go unreported.
        if (KeyState[i] == 0 && ReportedState[i] == kHeldBeforeStart) ReportedState[i] = 0;
    }
    PollDevice();
    return -1;
}

void KeyboardClass::ClearKeyState() {
    KeyState.fill(0);
    ReportedState.fill(0);
    heldKeysPending_ = false;
}

void KeyboardClass::Close_Input(KeyLabelView* labels) {
    if (DirectInputReady) keyboard::DI_UnAcquire();
    Acquired = false;
    if (labels) {
        const std::int32_t count = std::min<std::int32_t>(labels->LabelCount(), kKeys);
        for (std::int32_t i = 0; i < count; ++i) labels->HideKeyMark(i);
    }
    ClearKeyState();
}

void KeyboardClass::CloseInputDevice() {
    if (DirectInputReady) keyboard::DI_Term();
}

}  // namespace mvr
