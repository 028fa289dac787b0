#pragma once
// The drum editor's clipboard file, "drumsedclip.dat" in the temp folder. The
// start-up opens it for reading and writing at byte positions (it is created
// when missing) and it stays open until the shut-down closes it; the drum editor
// reads and writes its clipboard through it.

#include <fstream>
#include <string>

namespace mvr {

inline constexpr const char* kDrumsEdClipFileName = "drumsedclip.dat";

// Opens (creating when missing) the file; a file already open is closed first.
// False when it cannot be opened.
bool OpenDrumsEdClipFile(const std::string& Path);
void CloseDrumsEdClipFile();
// The open file, nullptr while none is open.
std::fstream* DrumsEdClipFile();
// The path of the open file ("" while none is open).
const std::string& DrumsEdClipFilePath();

}  // namespace mvr
