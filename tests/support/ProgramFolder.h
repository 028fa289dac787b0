#pragma once
// The program's folder and the user's folders as the tests that open the
// program's windows or start the program set them up.

#include <string>

#include "../platform/audio/SoundFontBuilder.h"
#include "support/TempDir.h"

namespace mvr::test {

// The paths file the program ships with: its folders under the user's
// application data and beside the program.
inline constexpr const char* kProgramPathsFile =
    "config = {ApplicationData}\\Melvora\n"
    "templates = {AppEXE}\\templates\n"
    "patterns = {AppEXE}\\patterns\n"
    "temp = {ApplicationData}\\Melvora\\temp\n"
    "vstpresets = {ApplicationData}\\Melvora\\vstpresets\n"
    "projectsaudio = {AppEXE}\\audio\n";
// A paths file naming only the config and temp folders.
inline constexpr const char* kConfigPathsFile =
    "config = {ApplicationData}\\Melvora\n"
    "temp = {ApplicationData}\\Melvora\\temp\n";

// Makes "prog" in `dir` the program's folder, with `pathsFile` as its
// paths.cfg and the Music Creator's help pages the build made; returns the
// paths file's path.
std::string UseProgramFolder(const TempDir& dir, const std::string& pathsFile = kProgramPathsFile);

// Copies the data the program ships beside it (the chord dictionary and the
// default keyboard layout) into the program folder "prog" in `dir`. Returns the
// layout's bytes; empty, with a failure, when the build has not made them.
std::string CopyShippedKeyboardData(const TempDir& dir);

// The user's folders in `dir` while it lives: the config home "cfg", the data
// home "share", the home folder "home" (made) and the plug-in folder "vst" (the
// only one searched for plug-ins; not made, so none are found).
class UserFolders {
public:
    explicit UserFolders(const TempDir& dir);

private:
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv home_;
    ScopedEnv vst_;
};

// The folder in `dir` these tests make the system's SoundFont folder (with
// SetSystemDir), and the system's General MIDI SoundFont in it: a small one of
// the test's own (tests that build with the SoundFont builder).
inline std::string SystemSoundFontFolder(const TempDir& dir) { return dir / "sf2/"; }
inline std::string WriteSystemSoundFont(const TempDir& dir) {
    return dir.Write("sf2/default-GM.sf2", SineFont("GM", {{"Piano", 0, 0, {SfZone{0}}}}));
}

// The program's start as the window tests make it: "prog" in `dir` the program
// folder with the shipped paths file, the settings of a program that has run
// once read again with the paths, and the small system SoundFont above.
void PrepareProgramStart(const TempDir& dir);

}  // namespace mvr::test
