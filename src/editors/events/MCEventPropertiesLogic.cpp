/*
 * Holds the style, root note and chord type of one event and turns menu picks into a new root and
 * type. LoadChordsInKey fills the seven KeyChords from the song's key, and both menus take their
 * captions and key rows from them, so it has to run before they are used. The choice methods only
 * return a pair; ApplyChord stores one and can also write it into a control block.
 */
#include "editors/events/MCEventPropertiesLogic.h"

#include "base/NoteNames.h"
#include "editors/events/EventsEditorRules.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr {

void MCEventPropertiesLogic::Set_Properties(std::int32_t pStyleN, std::int32_t pNote, std::int32_t pChordType) {
    StyleN = pStyleN;
    Note = pNote;
    ChordType = pChordType < 0 ? 0 : pChordType;
    NoteMode = (StyleN == 2 || StyleN == 3) ? 1 : 0;
}

void MCEventPropertiesLogic::LoadChordsInKey() { KeyChords = ChordsOfKey(MCSong.KeyNote, MCSong.KeyMode, KeyChords); }

std::array<std::string, 7> MCEventPropertiesLogic::NoteMenuCaptions() const {
    std::array<std::string, 7> out;
    for (std::size_t i = 0; i < 7; ++i)
        out[i] = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(KeyChords[i].ChordNote))];
    return out;
}

std::array<std::string, 7> MCEventPropertiesLogic::ChordMenuCaptions() const {
    std::array<std::string, 7> out;
    for (std::size_t i = 0; i < 7; ++i) out[i] = ChordCaption(KeyChords[i].ChordNote, KeyChords[i].ChordType);
    return out;
}

// SelectedNote is a KeyChords row 0..6 when SelectedChordType is -1, otherwise a root 0..11. The
// type returned is 0 either way: row 4 holding root 7 gives {7, 0}.
std::optional<std::pair<std::int32_t, std::int32_t>> MCEventPropertiesLogic::NoteMenuChoice(
    std::int32_t SelectedNote, std::int32_t SelectedChordType) const {
    if (SelectedNote == -1 && SelectedChordType == -1) return std::nullopt;
    if (SelectedChordType == -1) {
        if (SelectedNote < 0 || SelectedNote > 6) return std::nullopt;
        return std::pair{static_cast<std::int32_t>(KeyChords[static_cast<std::size_t>(SelectedNote)].ChordNote), 0};
    }
    if (SelectedNote < 0 || SelectedNote > 11) return std::nullopt;
    return std::pair{SelectedNote, 0};
}

std::optional<std::pair<std::int32_t, std::int32_t>> MCEventPropertiesLogic::ChordMenuChoice(
    std::int32_t SelectedNote, std::int32_t SelectedChordType) const {
    if (SelectedNote == -1 && SelectedChordType == -1) return std::nullopt;
    // An explicit type passes through with its root, so (9, 2) gives {9, 2}; (4, -1) takes root
    // and type from KeyChords[4].
    if (SelectedChordType != -1) {
        if (SelectedNote < 0 || SelectedNote > 11) return std::nullopt;
        return std::pair{SelectedNote, SelectedChordType};
    }
    if (SelectedNote < 0 || SelectedNote > 6) return std::nullopt;
    const KeyChordPair& c = KeyChords[static_cast<std::size_t>(SelectedNote)];
    return std::pair{static_cast<std::int32_t>(c.ChordNote), static_cast<std::int32_t>(c.ChordType)};
}

// Without a block only the fields change. Byte 2 of the block is left as it was.
void MCEventPropertiesLogic::ApplyChord(std::int32_t NewNote, std::int32_t NewType, MCCtrlBlock* Block) {
    Note = NewNote;
    ChordType = NewType;
    if (!Block) return;
    (*Block)[0] = static_cast<std::uint8_t>(NewNote);
    (*Block)[1] = static_cast<std::uint8_t>(NewType);
    (*Block)[3] = 255;
}

std::string MCEventPropertiesLogic::ButtonCaption() const {
    if (Note == -1) return "--";
    // Other styles show the root alone, reduced to a pitch class to index the name table.
    const bool chordPart = StyleN == 1 || StyleN == 4;
    if (chordPart) return ChordCaption(Note, ChordType);
    return NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(Note))];
}

}  // namespace mvr
