#pragma once
// The start-up steps that come before any window but the splash: one instance
// per user, the named folders, the config folder, and the process-wide tables.

#include <functional>
#include <string>

namespace mvr {

inline constexpr const char* kInstanceLockName = "Melvora2";
inline constexpr const char* kStartupMutexName = "Melvora2EXE";

// Step 1: false when another instance of the program runs for this user. The
// environment variable MELVORA_INSTANCE_TAG, when set, gives the instance a name
// of its own, so that separate runs (tests) do not see one another.
bool Startup_IsOnlyInstance();
// Step 2: reads paths.cfg beside the executable; shows the message and returns
// false when it cannot.
bool Startup_LoadNamedFolders();
// Step 3.
void Startup_CreateMutex();
// Step 5: makes sure the config folder exists; false (after the message) when
// start-up must end.
bool Startup_EnsureConfigFolder();
// The test sounds of the device and effect dialogs, copied from the program's
// "data/sounds" into the config folder when the config folder has none (a user's
// own sound of that name is kept).
inline constexpr const char* kDeviceTestSound = "dxtest.ogg";
inline constexpr const char* kEffectTestSound = "fxtest.ogg";
void Startup_InstallTestSounds(const std::string& configFolder);
// Steps 6 to 10: program folder as current folder, the level list, the event
// player, the patch lists, cymbal notes, note names and the output channels;
// then the program's wiring (program/Wiring.h).
// False (after a message) when the event player cannot start.
bool Startup_PrepareTables();
// The keyboard and chord side's hooks into the layers beside and below it: the
// MIDI input's velocities into the key map, the QChord player for rendering and
// the channel players, and the QChord builder for the channel model.

// After the output device is open: reads the default SoundFont list until it
// names a usable SoundFont (or the output is a MIDI-out device). After each
// failure `showSoundFontError` runs (the SoundFont error window, which may fix the
// list or switch to a MIDI-out device) and the list is read again, unless it
// answers false: the user chose to end the program. Without it, the start-up
// goes on without SoundFonts.
enum class SoundFontCheck { Usable, WentOnWithout, EndProgram };
SoundFontCheck Startup_CheckDefaultSoundFonts(const std::function<bool()>& showSoundFontError);

// The shut-down's writes of what lasts from run to run: the settings, then the
// hot keys (keys.dat). When either cannot be written (a read-only config
// folder) the user is told once, "Can't save the settings to: " and the file
// that failed first. False then.
bool Shutdown_SaveSettings();

}  // namespace mvr
