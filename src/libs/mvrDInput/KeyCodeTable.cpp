#include "KeyCodeTable.h"

namespace mvr::dinput {

namespace {

// Name, evdev key code, scan code. The main block of the keyboard, the function
// keys and the number pad have scan codes 1..88; the keys that the PC keyboard
// sends with the E0 prefix (cursor block, right Ctrl and Alt, number-pad Enter
// and divide, Windows keys) have their code + 128.
constexpr KeyCodeEntry kEntries[] = {
    {"ESC", 9, 1},
    {"AE01", 10, 2},   {"AE02", 11, 3},   {"AE03", 12, 4},   {"AE04", 13, 5},   {"AE05", 14, 6},
    {"AE06", 15, 7},   {"AE07", 16, 8},   {"AE08", 17, 9},   {"AE09", 18, 10},  {"AE10", 19, 11},
    {"AE11", 20, 12},  {"AE12", 21, 13},  {"BKSP", 22, 14},  {"TAB", 23, 15},
    {"AD01", 24, 16},  {"AD02", 25, 17},  {"AD03", 26, 18},  {"AD04", 27, 19},  {"AD05", 28, 20},
    {"AD06", 29, 21},  {"AD07", 30, 22},  {"AD08", 31, 23},  {"AD09", 32, 24},  {"AD10", 33, 25},
    {"AD11", 34, 26},  {"AD12", 35, 27},  {"RTRN", 36, 28},  {"LCTL", 37, 29},
    {"AC01", 38, 30},  {"AC02", 39, 31},  {"AC03", 40, 32},  {"AC04", 41, 33},  {"AC05", 42, 34},
    {"AC06", 43, 35},  {"AC07", 44, 36},  {"AC08", 45, 37},  {"AC09", 46, 38},  {"AC10", 47, 39},
    {"AC11", 48, 40},  {"TLDE", 49, 41},  {"LFSH", 50, 42},  {"BKSL", 51, 43},
    {"AB01", 52, 44},  {"AB02", 53, 45},  {"AB03", 54, 46},  {"AB04", 55, 47},  {"AB05", 56, 48},
    {"AB06", 57, 49},  {"AB07", 58, 50},  {"AB08", 59, 51},  {"AB09", 60, 52},  {"AB10", 61, 53},
    {"RTSH", 62, 54},  {"KPMU", 63, 55},  {"LALT", 64, 56},  {"SPCE", 65, 57},  {"CAPS", 66, 58},
    {"FK01", 67, 59},  {"FK02", 68, 60},  {"FK03", 69, 61},  {"FK04", 70, 62},  {"FK05", 71, 63},
    {"FK06", 72, 64},  {"FK07", 73, 65},  {"FK08", 74, 66},  {"FK09", 75, 67},  {"FK10", 76, 68},
    {"NMLK", 77, 69},  {"SCLK", 78, 70},
    {"KP7", 79, 71},   {"KP8", 80, 72},   {"KP9", 81, 73},   {"KPSU", 82, 74},  {"KP4", 83, 75},
    {"KP5", 84, 76},   {"KP6", 85, 77},   {"KPAD", 86, 78},  {"KP1", 87, 79},   {"KP2", 88, 80},
    {"KP3", 89, 81},   {"KP0", 90, 82},   {"KPDL", 91, 83},
    {"LSGT", 94, 86},  {"FK11", 95, 87},  {"FK12", 96, 88},
    {"AB11", 97, 115},   // the key left of right Shift on Brazilian and Japanese keyboards
    {"HENK", 100, 121},  {"HKTG", 101, 112}, {"MUHE", 102, 123},
    {"KPEN", 104, 28 + 128},  {"RCTL", 105, 29 + 128}, {"KPDV", 106, 53 + 128},
    {"PRSC", 107, 55 + 128},  {"RALT", 108, 56 + 128},
    {"HOME", 110, 71 + 128},  {"UP", 111, 72 + 128},   {"PGUP", 112, 73 + 128}, {"LEFT", 113, 75 + 128},
    {"RGHT", 114, 77 + 128},  {"END", 115, 79 + 128},  {"DOWN", 116, 80 + 128}, {"PGDN", 117, 81 + 128},
    {"INS", 118, 82 + 128},   {"DELE", 119, 83 + 128},
    {"MUTE", 121, 32 + 128},  {"VOL-", 122, 46 + 128}, {"VOL+", 123, 48 + 128}, {"POWR", 124, 94 + 128},
    {"KPEQ", 125, 13 + 128},  {"PAUS", 127, 69 + 128},
    {"AE13", 132, 125},  // the Yen key of Japanese keyboards
    {"LWIN", 133, 91 + 128},  {"RWIN", 134, 92 + 128}, {"COMP", 135, 93 + 128},
    {"FK13", 191, 100},  {"FK14", 192, 101}, {"FK15", 193, 102},
};

// The name without the NUL bytes that fill the server's four-byte field.
std::string_view Trimmed(std::string_view name) {
    while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
    return name;
}

}  // namespace

const KeyCodeEntry* KeyCodeEntries(std::size_t& count) {
    count = std::size(kEntries);
    return kEntries;
}

std::uint8_t ScanCodeOfName(std::string_view xkbName) {
    const std::string_view name = Trimmed(xkbName);
    for (const KeyCodeEntry& e : kEntries)
        if (e.xkbName == name) return e.scanCode;
    return 0;
}

std::uint8_t ScanCodeOfEvdevKeyCode(std::uint8_t keyCode) {
    for (const KeyCodeEntry& e : kEntries)
        if (e.evdevKeyCode == keyCode) return e.scanCode;
    return 0;
}

}  // namespace mvr::dinput
