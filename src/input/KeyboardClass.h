#pragma once
// The PC keyboard as an input: the 256 key states read from the keyboard library
// (platform/keyboard), handed out one press or release at a time, lowest key
// code first. A key code is the key's scan code, which is also its index in the
// key map. When the library cannot be opened, the recording keyboard display
// feeds the same state table from its own key events (SetKeyState). Main
// thread only; polling allocates nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace mvr {

// The keyboard set-up window's key labels, as the poller uses them: each label
// shows one key (its tag is the key code) and a mark while that key is held.
// The window installs itself; without it no key has a label.
class KeyLabelView {
public:
    virtual ~KeyLabelView() = default;
    // Labels 0..LabelCount()-1; a missing label has an empty caption.
    virtual std::int32_t LabelCount() const = 0;
    virtual std::string LabelCaption(std::int32_t Index) const = 0;
    virtual std::string LabelTag(std::int32_t Index) const = 0;
    virtual void ShowKeyMark(std::int32_t Index) = 0;
    virtual void HideKeyMark(std::int32_t Index) = 0;
};

// Set true when the keyboard library opened the keyboard; never cleared during
// the run. While it is false nothing reads the library.
extern bool DirectInputReady;

class KeyboardClass {
public:
    static constexpr int kKeys = 256;
    static constexpr std::uint8_t kDown = 1;  // what the fallback writes for a held key

    // ReportedState of a key that was already down when the run's input
    // started: neither its press nor its release is reported, and once it is
    // seen up it is an ordinary key again.
    static constexpr std::uint8_t kHeldBeforeStart = 2;

    std::array<std::uint8_t, kKeys> KeyState{};      // last read: 0 up, else down
    std::array<std::uint8_t, kKeys> ReportedState{};  // 1 from a reported press to its reported release
    std::array<std::int32_t, kKeys> KeyLabelIndex{};  // the key's label, -1 none
    bool Acquired = false;

    KeyboardClass();

    // Opens the keyboard through the library for `window` (background,
    // non-exclusive); true when it is ready.
    bool OpenInputDevice(std::int32_t window);
    // The code itself for a PC key (255 or less), else 0.
    static std::int32_t GetKeyEventI(std::int32_t KeyN);
    // Learns which label shows which key, forgets what was reported and reads
    // the keys as they are now: the keys already down (the letter of Ctrl+R,
    // a hot key) stay silent until they are pressed again. When the device
    // cannot be read yet, its first good read decides which keys those are.
    // Always true.
    bool Initialize_Input(const KeyLabelView* labels);
    void SetKeyState(std::int32_t KeyN, std::uint8_t NewState);
    std::uint8_t GetKeyState(std::int32_t KeyN) const;
    // One device step, then whether a press waits to be reported.
    bool Stop_WaitForKey();
    // The next press (MsgMode 0) or release (MsgMode 1), lowest code first; when
    // nothing changed, one device step and -1 (MsgMode untouched).
    std::int32_t GetNewMessage(std::int32_t& MsgMode, KeyLabelView* labels);
    void ClearKeyState();
    // Releases the device and every key mark and clears both tables.
    void Close_Input(KeyLabelView* labels);
    void CloseInputDevice();

private:
    // Reads the device when it is acquired, else acquires it; true when it read.
    bool PollDevice();
    // Marks every key down now whose press was not reported as held since
    // before the start (of the run, or of the keys' return from a box).
    void SilenceHeldKeys();

    std::array<std::uint8_t, kKeys> readBuffer_{};
    bool heldKeysPending_ = false;  // the start's keys wait for the first good read
    std::uint64_t boxesSeen_ = 0;   // the boxes opened in the run when the keys were last read
};

}  // namespace mvr
