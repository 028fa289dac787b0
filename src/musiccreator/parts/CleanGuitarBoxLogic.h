#pragma once
// The clean-guitar part box's logic: the chord the guitar plays, its picking
// pattern (or finger-pick pattern), the picking speed and the Repeat switch,
// kept as the complete chord record of the block that the engine's clean-guitar
// player plays. The chord comes from the chord menu, the pattern from the
// grouped pattern menu. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr {

class CleanGuitarBoxLogic : public PartBoxLogic {
public:
    // Item codes, in hit-test order 1, 3, 4, 5, 2, 15.
    static constexpr std::int32_t kChordButton = 1;
    static constexpr std::int32_t kPatternSelector = 2;
    static constexpr std::int32_t kPlayButton = 3;
    static constexpr std::int32_t kFaster = 4;
    static constexpr std::int32_t kSlower = 5;
    static constexpr std::int32_t kRepeat = 15;
    // The pattern menu's finger-pick group.
    static constexpr std::int32_t kFingerPickGroup = 10;

    // Colours (0xRRGGBB) of the pattern field and the marker's tooltip.
    static constexpr std::uint32_t kFieldColour = 0xE4ECF1;    // RGB(228, 236, 241)
    static constexpr std::uint32_t kChangedColour = 0xFFE0C0;  // RGB(255, 224, 192)
    static constexpr std::uint32_t kHoverColour = 0xFFFFFF;
    static constexpr const char* kChangedTip = "The pattern was changed to fit the selected chord";
    static constexpr const char* kUndoSetup = "change event setup";
    static constexpr const char* kUndoSpeed = "change event speed";

    // RepeatCaptionWidth: the width of the "Repeat" caption in its font, which
    // ends the Repeat switch's hit area.
    explicit CleanGuitarBoxLogic(std::int32_t RepeatCaptionWidth = 37);

    void UpdateView() override;

    // The block's chord type byte (the pattern menu lists its finger-pick patterns).
    std::int32_t ChordType() const { return block_[1]; }
    const std::string& ChordCaption() const { return chordCaption_; }  // also its tooltip
    const std::string& PatternField() const { return patternField_; }
    const std::string& SpeedCaption() const { return speedCaption_; }
    bool RepeatShown() const { return repeatShown_; }
    // The pattern marker: the field's colour at rest and its tooltip (empty: none).
    std::uint32_t MarkerColour() const { return markerColour_; }
    const std::string& PatternTooltip() const { return patternTooltip_; }
    // The field's ground now: white while the selector is hovered, else the marker's.
    std::uint32_t PatternFieldGround() const;

    // The chord menu's answer (its two result variables, -1 for none): an in-key
    // chord (SelectedNote 0..6 with SelectedChordType -1) or a root of a
    // chord-type submenu; reported with an empty caption. A dismissed menu, or an
    // in-key entry past the seventh, changes nothing.
    void ChooseChord(std::int32_t SelectedNote, std::int32_t SelectedChordType);
    void SetChord(std::int32_t Root, std::int32_t ChordType);
    // The pattern menu's answer: ClickedI -1 changes nothing; group 10 is a
    // finger-pick pattern numbered Tag; any other group a picking pattern or
    // "--". Reported with "change event setup".
    void ChoosePattern(std::int32_t ClickedI, const std::string& Caption, std::int32_t Group, std::int32_t Tag);
    // "+" and "-", reported with "change event speed" even at their limits.
    void Faster();
    void Slower();
    // The Repeat switch, reported with "change event setup".
    void ToggleRepeat();

private:
    void RootMoved() override;
    bool FingerPicking() const;
    void Fit(std::int32_t Mode);
    void RefreshMarker();
    // In finger-pick mode, after a chord change: the shown pattern names what
    // the chord now plays, the pattern that fits it or "--" where none does.
    void NamePlayedPattern();
    void SpeedChanged();

    std::string chordCaption_;
    std::string patternField_ = "--";
    std::string speedCaption_;
    bool repeatShown_ = false;
    std::uint32_t markerColour_ = kFieldColour;
    std::string patternTooltip_;
};

}  // namespace mvr
