#pragma once
// The hot keys of program functions: the table of functions with their keys and
// modifier masks, the names of the keys the table accepts, the file keys.dat that
// keeps the user's keys and names from one run to the next, and the pending
// request a released key leaves for the main window's hot-key timer.
//
// The table is built and loaded once at start-up, changed only by the hot-key
// window, read by the hot-key runner and written back at shut-down. Main thread
// only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/FieldList.h"

namespace mvr {

// One program function that a key can run.
struct KeyAccessEntry {
    std::uint8_t KeyCode = 0;   // Windows virtual-key code; 0 = no key
    std::string DisplayName;    // the name the hot-key window lists; the user may change it
    std::string FunctionName;   // the fixed name by which the runner chooses what the entry does
    bool Locked = false;        // its key cannot change, and no other entry may take it
    std::uint8_t Shift = 0;     // modifier mask: 1 Shift, 2 Ctrl, 4 Alt, summed; 0 none
    bool AllowWhenBusy = false; // may run while a song, audio or a recording plays
};

// One record of keys.dat: the function's name, Locked and AllowWhenBusy are
// stored but the built-in table's are kept.
template <class IO>
constexpr void Fields(IO& f, KeyAccessEntry& e) {
    f(e.KeyCode);
    f(io::Text16{e.DisplayName});
    f(io::Text16{e.FunctionName});
    f(io::Bool16{e.Locked});
    f(e.Shift);
    f(io::Bool16{e.AllowWhenBusy});
}
// With both texts empty.
static_assert(io::RecordBytes<KeyAccessEntry>() == 10);

inline constexpr int kKeyAccessEntries = 81;
// Entries 0..55 hold the built-in functions; the rest stay empty.
inline constexpr int kKeyAccessFunctions = 56;
inline constexpr int kKeyNames = 256;

// The virtual-key codes of the keys that only modify others, and of Escape.
inline constexpr std::int32_t kVK_Shift = 16;
inline constexpr std::int32_t kVK_Control = 17;
inline constexpr std::int32_t kVK_Alt = 18;
inline constexpr std::int32_t kVK_Escape = 27;

// Shift, Ctrl or Alt: the keys the modifier mask counts.
constexpr bool IsModifierKey(std::int32_t VirtualKey) {
    return VirtualKey == kVK_Shift || VirtualKey == kVK_Control || VirtualKey == kVK_Alt;
}

// The modifier masks.
inline constexpr std::uint8_t kShiftMask_Shift = 1;
inline constexpr std::uint8_t kShiftMask_Ctrl = 2;
inline constexpr std::uint8_t kShiftMask_Alt = 4;

// The one table for the whole run, indices 0..80; an entry's index is its
// identity in keys.dat and in a run request.
std::array<KeyAccessEntry, kKeyAccessEntries>& KeyAccessTable();
// The names of the virtual-key codes 0..255; a code with an empty name cannot be
// given to a function.
std::array<std::string, kKeyNames>& KeyNames();

// Fills entries 0..55 with the built-in functions (name, key, mask, flags), leaves
// 56..80 empty, copies every display name into the function name, then fills the
// key names.
void Init_KeyAccessTable();
void Init_KeyNames();

// Takes the user's keys and display names over from a keys.dat file. A missing
// file keeps the built-in values; a file that cannot be read, or that ends inside
// a record, stops the reading there without a message (the entries taken over so
// far keep their new values). A record whose display name is empty leaves its
// entry as it is; the function name and the two flags always stay the built-in
// ones. Bytes after the 81st record are not read.
void Load_KeyAccessTable(const std::string& Path);
// The same over the bytes of such a file.
void Read_KeyAccessBytes(std::string_view Bytes);

// The 81 records as keys.dat stores them, in table order.
std::string KeyAccessFileBytes();
// Writes the 81 entries as they are to the file, replacing it whole (a failed
// write leaves the old file). False, and `error` says why, when it cannot.
bool Save_KeyAccessTable(const std::string& Path, std::string* error = nullptr);

// Empties the table, the key names, the request, the marks of played keys and
// that of the key that ended a run, as before Init_KeyAccessTable (for tests).
void ResetKeyAccessTable();

// The pending hot-key request: a window stores the released key here and starts
// the main window's hot-key timer, whose tick runs the function bound to it.
struct KeyAccessRequestRecord {
    std::int32_t KeyCode = 0;  // virtual-key code of the released key; 0 after a run
    std::int32_t Shift = 0;    // modifier mask: 1 Shift, 2 Ctrl, 4 Alt
    std::int32_t EntryI = -1;  // the table entry to run; -1 = look it up by key and shift
    // Millisecond time (32-bit timer) at which the last modal dialog closed; hot
    // keys pressed within 1000 ms after it are dropped.
    std::int32_t DialogClosedTime = 0;
};
extern KeyAccessRequestRecord KeyAccessRequest;

// The PC keys (key codes 0..255, as the key map numbers them) whose press played
// a note, a QChord or a style part in a recording, practice or test run, or was
// one of the run's own keys (an octave key, Esc that ends it). Their
// release belongs to the performance and posts no hot-key request, also when it
// comes after the run has ended. A mark lasts until the key is pressed again
// outside a run, or until the next run starts.
void PlayedKeys_RunStarted();  // forgets the marks of earlier runs
void PlayedKeys_RunEnded();
void MarkKeyPlayed(std::int32_t KeyCode);
bool KeyPlayed(std::int32_t KeyCode);
// A new press of the key in a window: outside a run, its mark ends (during a run
// the run marks what it plays).
void KeyPressedAgain(std::int32_t KeyCode);

// The key whose press ended a run (Esc), as the run marks it: the rest of that
// press (its press event when the window system delivers it after the run
// ended, the key's repeats and its release) is the run's and reaches no window,
// which would otherwise take Esc for its own Cancel; a new press after its
// release ends the mark. Each mark has a number of its own, so that the same
// key ending one run after another is told apart; KeyCode -1 for none. A press
// made while another program's window had the keyboard never reaches the
// program's windows: then the next press that does is a new one.
struct RunEndingKeyMark {
    std::int32_t KeyCode = -1;
    std::uint32_t Number = 0;
    bool PressReachesWindows = true;
};
void MarkRunEndingKey(std::int32_t KeyCode);
RunEndingKeyMark RunEndingKey();
void ForgetRunEndingKey();

}  // namespace mvr
