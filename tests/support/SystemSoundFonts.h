#pragma once
// The system's SoundFont folder (GetSystemDir) as the tests see it. Which
// General MIDI font a machine has as its default-GM.sf2 depends on what was
// installed last, so every test program points the folder at one of its own,
// made when its tests start, holding a small General MIDI font of the tests'
// own, and points it there again before each test. A test that points the
// folder elsewhere puts it back with UseTestSystemSoundFonts. Only the tests of
// finding the machine's font use the real folder (SetSystemDir("")).
//
// Every test program links this (tests/CMakeLists.txt): the folder is set up by
// a GoogleTest listener that the file registers, whatever main the program has.

#include <string>

namespace mvr::test {

// The General MIDI font that scripts/install-deps.sh installs (timgm6mb-soundfont),
// for tests that need a real font's presets.
inline constexpr const char* kInstalledGeneralMidiFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The test program's system SoundFont folder, with its trailing '/'; empty
// before the tests have started.
std::string TestSystemSoundFontFolder();

// Points GetSystemDir at that folder.
void UseTestSystemSoundFonts();

// The General MIDI font of that folder (default-GM.sf2): a sine preset for
// each of the 128 programs of bank 0, named as General MIDI names them, and a
// standard drum kit (bank 128, program 0).
std::string TestGeneralMidiFont();

}  // namespace mvr::test
