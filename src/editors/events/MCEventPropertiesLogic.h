#pragma once
// What the Music Creator event dialog decides, apart from its window: the part
// shown (its style and whether it takes a single note or a chord), the chord or
// note chosen, the chords of the song key its menus offer, what a choice in
// those menus means, and the button's caption. The dialog edits a copy of the
// event's settings block in the part box; without a box (a style outside 0..4,
// or no part boxes in the program) only the chord is chosen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "editors/events/EventsEditorMenus.h"

namespace mvr {

class MCEventPropertiesLogic {
public:
    std::int32_t ChannelI = 0;           // the channel's table slot; the preview plays there
    std::array<KeyChordPair, 7> KeyChords{};
    std::int32_t StyleN = 0;             // 0 drums, 1 clean guitar, 2 distorted guitar, 3 bass, 4 piano
    std::int32_t NoteMode = 0;           // 1: the part takes a single note
    std::int32_t Note = -1;              // 0..11, -1 none
    std::int32_t ChordType = 0;          // never negative
    std::int32_t CloseMode = 0;          // 1 after "Set"

    // Whether the style has a part box (0..4).
    static bool StyleHasBox(std::int32_t StyleN) { return StyleN >= 0 && StyleN <= 4; }
    // Stores the part and its chord (a negative type becomes major) and sets NoteMode.
    void Set_Properties(std::int32_t StyleN, std::int32_t Note, std::int32_t ChordType);
    // The seven chords of the song key.
    void LoadChordsInKey();
    // The captions of the menu's seven in-key entries: the roots (note menu) or
    // the chords' names (chord menu).
    std::array<std::string, 7> NoteMenuCaptions() const;
    std::array<std::string, 7> ChordMenuCaptions() const;
    // The chord a closed menu chose from its two results (-1 -1: dismissed,
    // nothing); nullopt for no choice.
    std::optional<std::pair<std::int32_t, std::int32_t>> NoteMenuChoice(std::int32_t SelectedNote,
                                                                        std::int32_t SelectedChordType) const;
    std::optional<std::pair<std::int32_t, std::int32_t>> ChordMenuChoice(std::int32_t SelectedNote,
                                                                         std::int32_t SelectedChordType) const;
    // Takes the chord; with the part box's block, writes it into the block's
    // first two bytes and asks the box to recompute (byte 3 = 255).
    void ApplyChord(std::int32_t NewNote, std::int32_t NewType, MCCtrlBlock* Block);
    // The chord/note button: "--" without a chord, the note's name, and for the
    // chord parts (clean guitar, piano) the chord type's symbol after it.
    std::string ButtonCaption() const;
};

}  // namespace mvr
