#pragma once
// What the clean-guitar part box decides: the chord, pattern, speed and Repeat
// it shows, the defaults and recompute of a block, and its actions (chord menu,
// pattern menu, faster, slower, Repeat), on the box's own copy of the block.
// Every change of the block is reported through DataChanged with its undo
// caption (empty: no undo step).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

// Colours are 0xRRGGBB.
inline constexpr std::uint32_t kPatternFieldColor = 0xE4ECF1;    // RGB(228, 236, 241)
inline constexpr std::uint32_t kPatternChangedColor = 0xFFE0C0;  // RGB(255, 224, 192)
inline constexpr std::uint32_t kFieldHoverColor = 0xFFFFFF;
inline constexpr const char* kPatternChangedTip = "The pattern was changed to fit the selected chord";
inline constexpr const char* kUndoSetup = "change event setup";
inline constexpr const char* kUndoSpeed = "change event speed";
inline constexpr std::int32_t kFingerPickGroup = 10;

// Item codes of the box.
enum CleanGuitarItem : std::int32_t {
    kCleanChordButton = 1,
    kCleanPatternSelector = 2,
    kCleanPlayButton = 3,
    kCleanFaster = 4,
    kCleanSlower = 5,
    kCleanRepeat = 15,
};

// The chord name of a block's root and type: the root's pitch class in the
// current notation, then the type's symbol (none for a type outside the table).
std::string PartChordName(std::uint8_t ChordNote, std::uint8_t ChordType);

class CleanGuitarPartLogic {
public:
    std::function<void(const std::string& UndoCaption)> DataChanged;

    std::array<std::uint8_t, mcblock::kBytes>& Data() { return data_; }
    const std::array<std::uint8_t, mcblock::kBytes>& Data() const { return data_; }
    MCCtrlBlock Block() { return MCCtrlBlock(data_.data()); }
    void LoadData(const std::uint8_t* Source);

    // What the box shows.
    std::string ChordCaption;   // also the chord button's tooltip
    std::string PatternField;   // the pattern selector's text
    std::string SpeedCaption;
    bool RepeatShown = false;
    std::uint32_t PatternMarkerColor = kPatternFieldColor;
    std::string PatternTooltip;

    // The block shown; defaults filled (initialised byte 0) and derived fields
    // recomputed (recompute byte 255), each reported with an empty caption.
    void UpdateView();

    // The song key (root 0..11, mode 0 major / 1 minor).
    void SetKey(std::int32_t Root, std::int32_t Mode);
    // Moves the chord with the key, rebuilds the voicing and reports it.
    void KeyChanged(std::int32_t Root, std::int32_t Mode);
    std::int32_t KeyRoot() const { return keyRoot_; }
    std::int32_t KeyMode() const { return keyMode_; }

    // The chord menu's seven in-key captions, and its results (-1: none).
    std::array<std::string, 7> InKeyCaptions() const;
    void ChordMenuClosed(std::int32_t SelectedNote, std::int32_t SelectedChordType);
    void SetChord(std::int32_t Root, std::int32_t ChordType);
    // The pattern menu's results (ClickedI -1: nothing chosen).
    void PatternMenuClosed(std::int32_t ClickedI, const std::string& Caption, std::int32_t Group, std::int32_t Tag);
    void Faster();
    void Slower();
    void ToggleRepeat();

    // The marker's look: Mode -1 when the hover clears, 0 otherwise (a hovered
    // field then stays white).
    void RefreshPatternMarker(std::int32_t Mode);
    // The pattern selector hovered (its field white) or left (the marker's colour).
    void HoverPattern(bool On);
    // The colour the pattern field is painted in now.
    std::uint32_t PatternFieldGround() const { return fieldGround_; }

private:
    bool FingerPicking() const;
    void Fit(std::int32_t Mode);
    void SpeedChanged();
    void Report(const std::string& Caption) {
        if (DataChanged) DataChanged(Caption);
    }

    std::array<std::uint8_t, mcblock::kBytes> data_{};
    std::int32_t keyRoot_ = 0;
    std::int32_t keyMode_ = 0;
    std::uint32_t fieldGround_ = kPatternFieldColor;
    bool patternHovered_ = false;
};

}  // namespace mvr
