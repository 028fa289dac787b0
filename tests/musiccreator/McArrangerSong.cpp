/*
 * Builds an event's settings block by writing a chord through an MCCtrlBlock view over a zeroed
 * local array.
 */
#include "McArrangerSong.h"

#include "musiccreator/engine/MCCtrlBlock.h"
#include "support/FreeChord.h"

namespace mvr::test {

std::array<std::uint8_t, 201> ChordPartBlock(std::initializer_list<int> Notes) {
    MCBlockField f{};
    MCCtrlBlock b(f.data());
    b.SetChord(FreeChord(Notes, 1, 100, 4.0));
    b.SetInitialised(255);
    return f;
}

}  // namespace mvr::test
