#pragma once
// The settings blocks the part-box benchmark passes and shows, apart from any
// widget (the block accessor and the box interface name their block types
// alike, so they stay in separate sources).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr::bench {

inline constexpr int kPartKinds = 5;  // styles 0 drums, 1 clean guitar, 2 distorted guitar, 3 bass, 4 piano

// Five drum patterns with optional groups in Folder's "Drums" folder; false when they cannot be written.
bool WriteDrumPatterns(const std::string& Folder);

// Writes the drum patterns under Folder/patterns and points the program's
// paths there (its temp folder Folder); false when that fails.
bool UsePatternFolder(const std::string& Folder);

// Block I of a kind as a song holds it: varied chords, patterns, riffs, fills,
// speeds and octaves (drum blocks name the patterns above, a few none or a
// missing one), asking for a recompute; now and then a new event's.
PartBlock MakePartBlock(int Kind, int I);

// A block's chord, and its request to be recomputed when next shown.
int BlockChordNote(const PartBlock& Block);
int BlockChordType(const PartBlock& Block);
void AskForRecompute(PartBlock& Block);

// The kinds' plain logic, called as the engine would call it without a window.
class PlainPartLogic {
public:
    PlainPartLogic();
    ~PlainPartLogic();
    // Loads the block, shows it (recomputing as it asks) and takes it back.
    void Pass(int Kind, PartBlock& Block);

private:
    std::array<std::unique_ptr<PartBoxLogic>, kPartKinds> logic_;
};

}  // namespace mvr::bench
