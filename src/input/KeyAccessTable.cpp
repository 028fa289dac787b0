/*
 * Holds the table that ties the program's functions to keys, the display names of those keys, and
 * a small record of which keys a run used. Init_KeyAccessTable fills the built-in defaults, and
 * Load_KeyAccessTable then lays a saved file over them, so the defaults must come first. Saving
 * writes the whole table back in the same order. Apart from the table, the played-key marks and
 * the run-ending mark outlive the run, so that key presses handled after it can still be told from
 * new ones.
 */
#include "input/KeyAccessTable.h"

#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

KeyAccessRequestRecord KeyAccessRequest;

namespace {

std::array<KeyAccessEntry, kKeyAccessEntries> gTable;
std::array<std::string, kKeyNames> gKeyNames;
// Marks by key code the PC keys played in the current or last run; they are wiped when the next
// run starts, not when one ends.
std::array<bool, kPCKeys> gPlayed{};
bool gRunGoing = false;
RunEndingKeyMark gRunEndingKey;

// Guards each index into gPlayed: -1 and the codes of MIDI notes fail here and are ignored by the
// callers.
bool PCKey(std::int32_t KeyCode) { return KeyCode >= 0 && KeyCode < kPCKeys; }

// One default assignment. KeyCode is a Windows virtual-key code (112 is F1), 0 where the function
// starts without a key. A row's position is its identity: saved files are matched to the table by
// position alone, so inserting or moving a row would give older files' keys to the wrong
// functions.
struct BuiltInFunction {
    const char* Name;
    std::uint8_t KeyCode;
    std::uint8_t Shift;
    bool Locked;
    bool AllowWhenBusy;
};

constexpr std::uint8_t kCtrl = kShiftMask_Ctrl;

// The built-in functions in table order: name, default key, modifier, locked, allowed while busy.
constexpr std::array<BuiltInFunction, kKeyAccessFunctions> kBuiltIn = {{
    {"Move channel Pan 10% Right", 82, 0, false, true},
    {"Move channel Pan 10% Left", 76, 0, false, true},
    {"Center channel Pan", 67, 0, false, true},
    {"Enable/Disable Metronome", 77, 0, false, true},
    {"Setup Metronome", 77, kCtrl, false, false},
    {"Use Midi Keyboard as input", 73, kCtrl, false, true},
    {"Increase channel volume 10%", 107, 0, false, true},
    {"Decrease channel volume 10%", 109, 0, false, true},
    {"Set channel Patch", 80, 0, false, false},
    {"Select Channel", 83, 0, false, false},
    {"Delete Channel", 46, kCtrl, false, false},
    {"Clear Channel Events", 0, 0, false, false},
    {"Undo last action", 90, kCtrl, false, false},
    {"Redo last action", 0, 0, false, false},
    {"Set output channel", 79, kCtrl, false, false},
    {"Align channel events", 65, 0, false, false},
    {"Set Channel FX: Reverb", 49, kCtrl, false, false},
    {"Set Channel FX: Chorus", 50, kCtrl, false, false},
    {"Set Channel FX: Flanger", 51, kCtrl, false, false},
    {"Set Channel FX: Echo", 52, kCtrl, false, false},
    {"Set Channel FX: Distortion", 53, kCtrl, false, false},
    {"Record", 82, kCtrl, false, false},
    {"Play song", 13, 0, false, false},
    {"Rewind 5 seconds", 100, 0, false, true},
    {"Rewind to start of song", 36, 0, false, true},
    {"Forward 5 seconds", 102, 0, false, true},
    {"Start Practice mode", 80, kCtrl, false, false},
    {"Mute Channel", 111, 0, false, true},
    {"Solo Channel", 106, 0, false, true},
    {"Set record mode: blend", 0, 0, false, false},
    {"Set record mode: overwrite", 0, 0, false, false},
    {"Clear all channels mute/solo status", 82, 0, false, false},
    {"Decrease Rec speed 10 %", 0, 0, false, false},
    {"Increase Rec speed 10 %", 0, 0, false, false},
    {"Select Mark", 84, 0, false, false},
    {"Set mark start at current play position", 0, 0, false, true},
    {"Set mark end at current play position", 0, 0, false, true},
    {"Unselect mark (select none)", 46, 0, false, false},
    {"Select Notes octave: 1", 112, 0, true, true},
    {"Select Notes octave: 2", 113, 0, true, true},
    {"Select Notes octave: 3", 114, 0, true, true},
    {"Select Notes octave: 4", 115, 0, true, true},
    {"Select Notes octave: 5", 116, 0, true, true},
    {"Select Notes octave: 6", 117, 0, true, true},
    {"Select Qchords octave: 1", 118, 0, true, true},
    {"Select Qchords octave: 2", 119, 0, true, true},
    {"Select Qchords octave: 3", 120, 0, true, true},
    {"Select Qchords octave: 4", 121, 0, true, true},
    {"Select Qchords octave: 5", 122, 0, true, true},
    {"Select Qchords octave: 6", 123, 0, true, true},
    {"Add new channel", 45, kCtrl, false, false},
    {"Go to end of song", 35, 0, false, true},
    {"Set Rec speed to 100%", 78, 0, false, false},
    {"Stop recording/playing", 27, 0, true, true},
    {"Toggle channel Mute on/off", 0, 0, false, true},
    {"Toggle channel Solo on/off", 0, 0, false, false},
}};

}  // namespace

std::array<KeyAccessEntry, kKeyAccessEntries>& KeyAccessTable() { return gTable; }
std::array<std::string, kKeyNames>& KeyNames() { return gKeyNames; }

// Entries after the built-in ones are left at their default values.
void Init_KeyAccessTable() {
    gTable = {};
    for (std::size_t i = 0; i < kBuiltIn.size(); ++i) {
        KeyAccessEntry& e = gTable[i];
        e.DisplayName = kBuiltIn[i].Name;
        e.KeyCode = kBuiltIn[i].KeyCode;
        e.Shift = kBuiltIn[i].Shift;
        e.Locked = kBuiltIn[i].Locked;
        e.AllowWhenBusy = kBuiltIn[i].AllowWhenBusy;
    }
    // FunctionName keeps the built-in name, while DisplayName may later be replaced from a saved
    // file.
    for (KeyAccessEntry& e : gTable) e.FunctionName = e.DisplayName;
    Init_KeyNames();
}

// Indexed by virtual-key code; codes without a name here keep an empty string. The loops rely on
// the codes running in sequence: digit 5 is 48 + 5 = 53, C is 65 + 2 = 67, numpad 5 is 96 + 5 =
// 101 and F12 is 111 + 12 = 123.
void Init_KeyNames() {
    gKeyNames = {};
    const auto name = [](int code, std::string text) { gKeyNames[static_cast<std::size_t>(code)] = std::move(text); };
    name(8, "BackSpace");
    name(9, "Tab");
    name(13, "Enter");
    name(27, "Escape");
    name(33, "Page Up");
    name(34, "Page Down");
    name(35, "End");
    name(36, "Home");
    name(37, "Left arrow");
    name(38, "Up arrow");
    name(39, "Right arrow");
    name(40, "Down Arrow");
    name(45, "Insert");
    name(46, "Delete");
    for (int d = 0; d <= 9; ++d) name(48 + d, std::string(1, static_cast<char>('0' + d)));
    for (int c = 0; c < 26; ++c) name(65 + c, std::string(1, static_cast<char>('A' + c)));
    for (int d = 0; d <= 9; ++d) name(96 + d, "numpad " + std::to_string(d));
    name(106, "*");
    name(107, "+");
    name(109, "-");
    name(110, ".");
    name(111, "/");
    for (int f = 1; f <= 12; ++f) name(111 + f, "F" + std::to_string(f));
}

// Lays saved entries over the table, record by record in table order. Only the key, the modifier
// and the display name are taken; Locked and AllowWhenBusy stay as built in, whatever the file
// holds.
void Read_KeyAccessBytes(std::string_view Bytes) {
    io::BinaryReader in{std::string(Bytes)};
    for (KeyAccessEntry& e : gTable) {
        // Read into a temporary first, so that a record cut off by the end of the data cannot
        // leave an entry half changed. Entries before it have already been updated.
        KeyAccessEntry r;
        io::ReadFields(in, r);
        if (!in.Ok()) return;  // the entries from here on keep their values
        // A record without a name leaves its entry alone, but its bytes have been consumed, so the
        // next record still meets the next entry.
        if (r.DisplayName.empty()) continue;
        e.KeyCode = r.KeyCode;
        e.Shift = r.Shift;
        e.DisplayName = std::move(r.DisplayName);
    }
}

// A file that cannot be read changes nothing, which leaves the defaults in force on a first start.
void Load_KeyAccessTable(const std::string& Path) {
    std::string bytes;
    if (fs::ReadWholeFile(Path, bytes)) Read_KeyAccessBytes(bytes);
}

// Writes every entry, unused ones included, because Read_KeyAccessBytes finds an entry by its
// place only.
std::string KeyAccessFileBytes() {
    io::BinaryWriter out;
    for (const KeyAccessEntry& e : gTable) io::WriteFields(out, e);
    return out.Take();
}

// The file is replaced as a whole, so a failed save does not leave a half-written table behind.
bool Save_KeyAccessTable(const std::string& Path, std::string* error) {
    return fs::ReplaceFileAtomically(Path, KeyAccessFileBytes(), error);
}

void PlayedKeys_RunStarted() {
    gPlayed = {};
    gRunGoing = true;
}

// The marks in gPlayed stay on purpose: KeyPlayed still answers for the finished run until the key
// is pressed again.
void PlayedKeys_RunEnded() { gRunGoing = false; }

void MarkKeyPlayed(std::int32_t KeyCode) {
    if (PCKey(KeyCode)) gPlayed[static_cast<std::size_t>(KeyCode)] = true;
}

bool KeyPlayed(std::int32_t KeyCode) { return PCKey(KeyCode) && gPlayed[static_cast<std::size_t>(KeyCode)]; }

// A new press after the run makes the key an ordinary one again. During a run it does nothing,
// since the mark must last until the run is over.
void KeyPressedAgain(std::int32_t KeyCode) {
    if (!gRunGoing && PCKey(KeyCode)) gPlayed[static_cast<std::size_t>(KeyCode)] = false;
}

// A code that is not a PC key leaves the earlier mark as it was. Number goes up with each mark, so
// two runs ended by the same key, such as Escape, can be told apart.
void MarkRunEndingKey(std::int32_t KeyCode) {
    if (!PCKey(KeyCode)) return;
    gRunEndingKey.KeyCode = KeyCode;
    ++gRunEndingKey.Number;
    // The press went where the keyboard was as the run read it.
    const std::function<bool()>& hasKeyboard = InputHooks().ProgramHasKeyboard;
    // Asked now rather than when the mark is read, as the focus may have moved by then. An unset
    // hook counts as yes, and testing it first matters because calling an empty std::function
    // throws.
    gRunEndingKey.PressReachesWindows = !hasKeyboard || hasKeyboard();
}

RunEndingKeyMark RunEndingKey() { return gRunEndingKey; }

// Only the key is dropped; Number stays, so the next mark still gets a new one.
void ForgetRunEndingKey() { gRunEndingKey.KeyCode = -1; }

// Leaves the table and the key names empty, so Init_KeyAccessTable has to run again before either
// is used.
void ResetKeyAccessTable() {
    gTable = {};
    gKeyNames = {};
    KeyAccessRequest = KeyAccessRequestRecord{};
    gPlayed = {};
    gRunGoing = false;
    gRunEndingKey.KeyCode = -1;  // the numbers go on: a mark is never taken for an earlier one
}

}  // namespace mvr
