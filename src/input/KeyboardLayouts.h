#pragma once
// Keyboard layout files: a key map stored in C, one file per named layout in
// the "keyboard" folder of the config folder ("<name>.dat"), the choice of a
// channel's layout, and the keyboard status snapshots with which the channel
// wizard keeps and restores the live key map. The data side of the keyboard
// set-up window; the window shows what these change through KeyboardLayoutView.
//
// Format "02" (written and read), little-endian, packed: "Keyb", "02", then 256
// key records (Assigned int16, DataIndex int16, Type byte), 256 notes (10 bytes),
// 256 QChords (49 bytes) and 256 Music Creator events (222 bytes) for key codes
// 0..255: 73222 bytes. Format "01" (read only): "Keyb", "01", the 256 key
// records, 256 version-1 notes (6 bytes) and 256 version-1 QChords (41 bytes):
// 13318 bytes; it holds no style table.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"

namespace mvr {

inline constexpr std::int64_t kLayoutFileBytes = 73222;
inline constexpr std::int64_t kLayoutFileBytesV1 = 13318;
inline constexpr const char* kDefaultLayoutName = "Melvora default";
inline constexpr int kStatusSnapshots = 11;

// The keyboard set-up window as the layout operations use it. The window
// installs itself; without it nothing is shown.
class KeyboardLayoutView {
public:
    virtual ~KeyboardLayoutView() = default;
    // Redraws every key label from the key map.
    virtual void UpdateLayout() = 0;
    // Fills the layout list.
    virtual void ShowLayoutList(const std::vector<std::string>& Names) = 0;
    // Selects the list's entry `Name` (as listed), the layout just loaded.
    virtual void SelectLayoutEntry(const std::string& Name) {}
    // The style panel shown (`mode`, a Music Creator style code) and its values
    // as SaveStyleSettings stores them for that panel.
    virtual std::int32_t StyleMode() const = 0;
    virtual ChannelStyleSettings StylePanelSettings() const = 0;
};
KeyboardLayoutView*& LayoutView();

// The layout the key map was last loaded for (no folder, no extension), empty
// for none; whether the key map was edited since.
extern std::string CurSettingsFile;
extern bool LayoutModified;

struct KeyboardStatusSnapshot {
    std::int32_t StyleN = -1;  // the style panel shown when it was taken
    ChannelStyleSettings Settings;
};
extern std::array<KeyboardStatusSnapshot, kStatusSnapshots> StatusSnapshots;

// A file name as the program lists it: the first letter of each word upper
// case, the rest lower case.
std::string ProperCase(std::string_view utf8);

// The path of layout `name`.
std::string LayoutFilePath(const std::string& name);

// Creates the "keyboard" folder when missing, lists its layouts (names in proper
// case, without ".dat") and shows the list.
std::vector<std::string> ListLayoutFiles();

enum class LayoutLoad {
    Loaded,          // the key map holds the layout, in C
    WrongHeader,     // not a layout file: the key map as it was
    UnknownVersion,  // a version other than "01" and "02": the key map as it was
    Failed,          // could not be opened or read whole: the key map as it was
};
// Reads a layout into entries 0..255 of the key map, then fixes the special keys
// (not after a failure). No transposition. A key whose DataIndex is not one of
// 0..255 gets its own code as its entry.
LayoutLoad LoadLayoutFile(const std::string& Path);
// Writes entries 0..255 of the key map as format "02", replacing the file only
// once the whole new content is on disk; asks before overwriting unless
// NoPrompt. No transposition. True when written.
bool SaveLayoutFile(const std::string& Path, bool NoPrompt);

// Chooses and loads a channel's layout (the named one, else "default", else
// "Melvora default"), transposed to KeyboardTuning, after offering to save a
// modified one. With none of the three files nothing is loaded and nothing is
// said; CurSettingsFile still takes the name.
void LoadKeyboardSettings(const std::string& FileName);
// Keeps the live key map (not transposed) and the style panel as snapshot
// statusN (0..10), and brings them back.
void StoreKeyboardStatus(std::int32_t statusN);
void LoadKeyboardStatus(std::int32_t statusN);
// KeyboardTuning has changed: the key map is moved from the old key to it.
void KeyboardTuning_Changed();

// Start-up: installs "Melvora default.dat" from the program's data when the
// keyboard folder lacks it (and as "default.dat" too when there is no "default"
// yet), lists the layouts, and loads "default" when there is one (else only the
// special keys).
void LoadKeyboardSetupData();

// The bytes of a layout file and their reading, for the file operations above.
std::string LayoutFileBytes();
LayoutLoad ReadLayoutBytes(std::string_view bytes);

// Forgets the layout state (not the key map); for tests.
void ResetKeyboardLayouts();

}  // namespace mvr
