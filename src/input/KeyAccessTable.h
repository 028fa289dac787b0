#pragma once
// The hot keys of program functions.

#include <cstdint>

namespace mvr {

// The pending hot-key request: a window stores the released key here and starts
// the main window's hot-key timer, whose tick runs the function bound to it.
struct KeyAccessRequestRecord {
    std::int32_t KeyCode = 0;  // virtual-key code of the released key
    std::int32_t Shift = 0;    // modifier mask: 1 Shift, 2 Ctrl, 4 Alt
    std::int32_t EntryI = -1;  // the table entry to run; -1 = look it up by key and shift
    // Millisecond time (32-bit timer) at which the last modal dialog closed; hot
    // keys pressed within 1000 ms after it are dropped.
    std::int32_t DialogClosedTime = 0;
};
extern KeyAccessRequestRecord KeyAccessRequest;

}  // namespace mvr
