#pragma once
// Which PC-keyboard scan code each X key code stands for. The X server names its
// keys (XKB names such as "AC01" for the key right of Caps Lock), and those names
// do not depend on the keyboard driver; the numbers do. The table gives each name
// its set-1 scan code (extended keys with 128 added) and the key code the evdev
// driver gives it, which serves when the server tells no names.

#include <array>
#include <cstdint>
#include <string_view>

namespace mvr::dinput {

struct KeyCodeEntry {
    std::string_view xkbName;    // the server's name of the key
    std::uint8_t evdevKeyCode;   // the X key code under the evdev driver
    std::uint8_t scanCode;       // set-1 scan code, extended keys + 128
};

// Every key the table knows.
const KeyCodeEntry* KeyCodeEntries(std::size_t& count);

// The scan code of a key named `xkbName` (trailing NULs ignored), 0 when none.
std::uint8_t ScanCodeOfName(std::string_view xkbName);
// The scan code of an X key code under the evdev driver, 0 when none.
std::uint8_t ScanCodeOfEvdevKeyCode(std::uint8_t keyCode);

}  // namespace mvr::dinput
