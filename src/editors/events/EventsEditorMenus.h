#pragma once
// What the events editor's context menus and its Music Creator event dialog
// compute, apart from any window: the record the QChord dialog opens on for
// several QChords, the chord the Music Creator dialog opens on, the readings of
// the bars and tempo input boxes, the Volume dialog's place on the screen, the
// chords of the song key, and the Music Creator event a confirmed dialog gives.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/EventRecords.h"

namespace mvr {

// A Music Creator part's 200-byte settings block, as the part boxes keep it.
inline constexpr std::size_t kMCSettingsBlockBytes = 200;
using MCCtrlBlock = std::array<std::uint8_t, kMCSettingsBlockBytes>;

// The record the QChord dialog opens on for the selected QChords, in selection
// order (at least one): the first one's, with each field that differs between
// two neighbours reset (chord type major, root C, piano voicing, no repeat, no
// arpeggio delay, volume 100, octave 3; differing custom notes make the chord
// major) and the name rebuilt from the root and type when two names differ.
QChordData MergeQChords(const std::vector<QChordData>& Selected);

// The chord the Music Creator event dialog opens on for the selected events'
// (root, type) pairs, in selection order: a common root or -1, a common type or
// -1 (differing types make the root -1 too). -2 for both with none.
std::pair<std::int32_t, std::int32_t> MergeMCChords(const std::vector<std::pair<std::int32_t, std::int32_t>>& Chords);

// "Insert multiple free bars...": the number of bars to insert (1..20), nullopt
// for anything else (an empty or cancelled answer, a text with no number, 0, 21).
std::optional<std::int32_t> ReadBarsCount(const std::optional<std::string>& Answer);

// "Add new tempo change": the tempo to add, the number rounded and held within
// 30..250; nullopt for a cancelled or empty answer and for one with no number.
std::optional<std::int32_t> ReadNewTempoBPM(const std::optional<std::string>& Answer);

// Where the Volume dialog (Width x Height) opens for a pointer at (X, Y) on a
// screen of ScreenW x ScreenH pixels: at the pointer, kept on the screen.
std::pair<std::int32_t, std::int32_t> VolumeDialogPlace(std::int32_t X, std::int32_t Y, std::int32_t Width,
                                                        std::int32_t Height, std::int32_t ScreenW,
                                                        std::int32_t ScreenH);

// The seven chords of a key (root 0..11, mode 0 major, 1 minor): (root, type)
// of each degree. Any other mode keeps Previous's roots and makes every chord major.
struct KeyChordPair {
    std::uint8_t ChordNote = 0;
    std::uint8_t ChordType = 0;
};
std::array<KeyChordPair, 7> ChordsOfKey(std::int32_t KeyNote, std::int32_t KeyMode,
                                        const std::array<KeyChordPair, 7>& Previous = {});

// A selected Music Creator event after its dialog was confirmed: its chord
// becomes (Note, ChordType) unless Note is -1; its settings block becomes the
// dialog's block (with the event's chord in its first two bytes), or stays as it
// was when the dialog showed no part box (Block nullptr).
MCEventData RebuildMCEvent(const MCEventData& Event, std::int32_t Note, std::int32_t ChordType,
                           const MCCtrlBlock* Block);

}  // namespace mvr
