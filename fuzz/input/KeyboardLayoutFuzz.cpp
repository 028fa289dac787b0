// The keyboard layout reader on arbitrary bytes: a file is taken whole or not
// at all, every PC key reaches its data through entries 0..255, what is read
// writes back to bytes that read the same, and a tuning and back changes no note.

#include <cstdint>
#include <string>

#include "ChordTables.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"

namespace {

// The notes' part of a layout file: 256 records of 10 bytes after the key records.
std::string NoteTable(const std::string& bytes) { return bytes.substr(6 + 256 * 5, 256 * 10); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        mvr::SongBPM = 120;
        return mvr::fuzz::PrepareChordTables();
    }();
    (void)ready;
    mvr::ResetKeyMap();
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (mvr::ReadLayoutBytes(input) != mvr::LayoutLoad::Loaded) return 0;
    mvr::LoadSpecialKeys();
    for (int k = 0; k < mvr::kPCKeys; ++k) {
        const std::int16_t d = mvr::KeyAssign[static_cast<std::size_t>(k)].DataIndex;
        if (d < 0 || d >= mvr::kPCKeys) __builtin_trap();
    }
    const std::string written = mvr::LayoutFileBytes();
    if (written.size() != static_cast<std::size_t>(mvr::kLayoutFileBytes)) __builtin_trap();
    mvr::ResetKeyMap();
    if (mvr::ReadLayoutBytes(written) != mvr::LayoutLoad::Loaded) __builtin_trap();
    mvr::LoadSpecialKeys();
    if (mvr::LayoutFileBytes() != written) __builtin_trap();

    // Saving in a tuning moves the map to C and back: notes come back exactly,
    // and after one round (which spells chord names and fingers guitar chords
    // anew) a second round changes nothing at all.
    const int tuning = size > 6 ? data[6] % 23 - 11 : 5;
    mvr::TransposeKeys(tuning);
    mvr::TransposeKeys(-tuning);
    const std::string once = mvr::LayoutFileBytes();
    if (NoteTable(once) != NoteTable(written)) __builtin_trap();
    mvr::TransposeKeys(tuning);
    mvr::TransposeKeys(-tuning);
    if (mvr::LayoutFileBytes() != once) __builtin_trap();
    return 0;
}
