/*
 * Keeps one read and write stream and its path for the whole program, shared by the open, close
 * and access functions, so opening another file replaces the current one.
 */
#include "musiccreator/engine/DrumsEdClipFile.h"

namespace mvr {
namespace {

std::fstream gFile;
std::string gPath;

}  // namespace

bool OpenDrumsEdClipFile(const std::string& Path) {
    CloseDrumsEdClipFile();
    // Created when missing, kept as it is when there.
    { std::ofstream create(Path, std::ios::binary | std::ios::app); }
    // Opening for both reading and writing does not create a missing file, so the append stream
    // above has to run first.
    gFile.open(Path, std::ios::binary | std::ios::in | std::ios::out);
    if (!gFile.is_open()) return false;
    gPath = Path;
    return true;
}

void CloseDrumsEdClipFile() {
    if (gFile.is_open()) gFile.close();
    // Closing does not remove error flags left by earlier reads or writes, so they are cleared for
    // the next use.
    gFile.clear();
    gPath.clear();
}

std::fstream* DrumsEdClipFile() { return gFile.is_open() ? &gFile : nullptr; }

const std::string& DrumsEdClipFilePath() { return gPath; }

}  // namespace mvr
