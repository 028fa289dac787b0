/*
 * Edits the clean guitar's chord, pattern, speed and repeat in the block and keeps the shown
 * captions in step. It works in two modes: finger-picking looks up a numbered pattern for the
 * chord, while ordinary picking builds a voicing and then fits a pattern to it. PickPatternBase
 * keeps the pattern the user picked and PickPattern the one in use, and the marker shows when they
 * differ. Edits are written to the block before they are reported.
 */
#include "musiccreator/parts/CleanGuitarBoxLogic.h"

#include <algorithm>

#include "input/FingerpickCatalogue.h"
#include "musiccreator/parts/CleanGuitarVoicing.h"

namespace mvr {

using namespace cleanguitar;

namespace {
constexpr std::int32_t kRepeatLeft = 12;
constexpr std::int32_t kRepeatCaptionLeft = 32;
}  // namespace

// The Repeat area runs from its left edge to the end of its caption: with the default width of 37
// it is 32 + 37 - 12 = 57 wide.
CleanGuitarBoxLogic::CleanGuitarBoxLogic(std::int32_t RepeatCaptionWidth)
    : PartBoxLogic({{kChordButton, 7, 4, 41, 17},
                    {kPlayButton, 8, 100, 25, 17},
                    {kFaster, 45, 64, 17, 14},
                    {kSlower, 65, 64, 17, 14},
                    {kPatternSelector, 8, 24, 74, 17},
                    {kRepeat, kRepeatLeft, 82, kRepeatCaptionLeft + RepeatCaptionWidth - kRepeatLeft, 14}},
                   46) {}

bool CleanGuitarBoxLogic::FingerPicking() const { return ConstMCCtrlBlock(block_.data()).Int16(kFingerpick) == -1; }

std::uint32_t CleanGuitarBoxLogic::PatternFieldGround() const {
    return HoverItem() == kPatternSelector ? kHoverColour : markerColour_;
}

void CleanGuitarBoxLogic::RefreshMarker() {
    const ConstMCCtrlBlock b(block_.data());
    const bool changed = b.PickPattern() != b.PickPatternBase();
    patternTooltip_ = changed ? kChangedTip : "";
    markerColour_ = changed ? kChangedColour : kFieldColour;
}

// The root and chord type bytes must already hold the new chord, because the lookup reads them.
// PickPatternBase is left alone, so a pattern that had to change lights the marker.
void CleanGuitarBoxLogic::NamePlayedPattern() {
    MCCtrlBlock b(block_.data());
    const std::optional<FittedFingerpick> played =
        FitFingerpickPattern(b.Int16(kFingerpickNumber), b.Byte(kRoot), b.Byte(kChordType));
    b.SetPickPattern(played ? played->Name : std::string(kNoPattern));
    patternField_ = b.PickPattern();
    RefreshMarker();
}

void CleanGuitarBoxLogic::Fit(std::int32_t Mode) {
    FitPickingPattern(MCCtrlBlock(block_.data()), Mode, patternField_);
    RefreshMarker();
}

void CleanGuitarBoxLogic::UpdateView() {
    MCCtrlBlock b(block_.data());
    chordCaption_ = PartChordName(b.ChordNote(), b.ChordType());
    patternField_ = b.PickPattern();
    speedCaption_ = PickSpeedCaption(b.SpeedExp());
    // The namespace is spelled out because plain kRepeat here would be the class's item code, 15,
    // and not the block offset.
    repeatShown_ = b.Byte(cleanguitar::kRepeat) == 1;
    if (b.Initialised() == 0) {
        patternField_ = kNoPattern;
        b.SetSpeedExp(1);
        speedCaption_ = PickSpeedCaption(1);
        b.SetPickPattern(kNoPattern);
        b.SetPickPatternBase(kNoPattern);
        b.SetInt16(kFingerpick, 0);
        // The voicing comes before Fit, which works on the block's chord as it then stands.
        BuildGuitarVoicing(b);
        Fit(0);
        b.SetInitialised(255);
        Report("");
    }
    if (b.Recompute() == 255) {
        if (FingerPicking()) {
            b.SetByte(kRoot, b.ChordNote());
            b.SetByte(kChordType, b.ChordType());
            NamePlayedPattern();
        } else {
            // The block goes back to the pattern the user picked before fitting, so a substitute
            // made for an earlier chord is not carried along.
            b.SetPickPattern(b.PickPatternBase());
            BuildGuitarVoicing(b);
            Fit(-1);
        }
        b.SetRecompute(0);
        Report("");
    }
    RefreshMarker();
    EndUpdateView();
}

void CleanGuitarBoxLogic::RootMoved() { BuildGuitarVoicing(MCCtrlBlock(block_.data())); }

// With type -1 the note is a place in the key's chord list, so 4 with -1 picks the fifth in-key
// chord. Otherwise it is a root from 0 to 11, and the type must fit in the block's byte.
void CleanGuitarBoxLogic::ChooseChord(std::int32_t SelectedNote, std::int32_t SelectedChordType) {
    if (SelectedChordType == -1) {
        if (SelectedNote < 0 || SelectedNote > 6) return;  // dismissed, or no such in-key entry
        LoadChordsInKey();
        const auto& chord = InKeyChords()[static_cast<std::size_t>(SelectedNote)];
        SetChord(chord.first, chord.second);
        return;
    }
    if (SelectedNote < 0 || SelectedNote > 11 || SelectedChordType < 0 || SelectedChordType > 255) return;
    SetChord(SelectedNote, SelectedChordType);
}

void CleanGuitarBoxLogic::SetChord(std::int32_t Root, std::int32_t ChordType) {
    MCCtrlBlock b(block_.data());
    b.SetChordType(static_cast<std::uint8_t>(ChordType));
    b.SetChordNote(static_cast<std::uint8_t>(Root));
    if (FingerPicking()) {
        b.SetByte(kRoot, b.ChordNote());
        b.SetByte(kChordType, b.ChordType());
        NamePlayedPattern();
    } else {
        BuildGuitarVoicing(b);
        Fit(-1);
    }
    // The captions are refreshed first, so they already show the new chord when this report goes
    // out.
    UpdateView();
    Report("");
}

void CleanGuitarBoxLogic::ChoosePattern(std::int32_t ClickedI, const std::string& Caption, std::int32_t Group,
                                        std::int32_t Tag) {
    if (ClickedI == -1) return;
    MCCtrlBlock b(block_.data());
    patternField_ = Caption;
    b.SetPickPattern(Caption);
    // Both names are set alike, which clears the marker unless the fit below changes the pattern.
    b.SetPickPatternBase(Caption);
    if (Group == kFingerPickGroup) {
        b.SetInt16(kFingerpick, -1);
        // The clamp stops a large Tag from wrapping when narrowed: 40000 is stored as 32767, not
        // as -25536.
        b.SetInt16(kFingerpickNumber, static_cast<std::int16_t>(std::clamp<std::int32_t>(Tag, -32768, 32767)));
        RefreshMarker();
    } else {
        // SetChord builds no voicing in finger-pick mode, so one is built for the current chord
        // before a picking pattern is fitted.
        if (FingerPicking()) {
            b.SetInt16(kFingerpick, 0);
            BuildGuitarVoicing(b);
        }
        Fit(-1);
    }
    Changed();
    Report(kUndoSetup);
}

void CleanGuitarBoxLogic::Faster() {
    MCCtrlBlock b(block_.data());
    const std::int32_t n = ShownSpeedExp(b.SpeedExp());
    b.SetSpeedExp(static_cast<std::uint8_t>(std::min(n + 1, kMaxSpeedExp)));
    SpeedChanged();
}

// The step is done in 32 bits, so going down from 0 gives -1 and is held at 0; in a byte it would
// wrap to 255.
void CleanGuitarBoxLogic::Slower() {
    MCCtrlBlock b(block_.data());
    const std::int32_t n = ShownSpeedExp(b.SpeedExp());
    b.SetSpeedExp(static_cast<std::uint8_t>(std::max(n - 1, 0)));
    SpeedChanged();
}

void CleanGuitarBoxLogic::SpeedChanged() {
    speedCaption_ = PickSpeedCaption(MCCtrlBlock(block_.data()).SpeedExp());
    // Finger-pick patterns are looked up by number and chord alone, so a new speed does not refit
    // them.
    if (!FingerPicking()) Fit(-1);
    Changed();
    Report(kUndoSpeed);
}

void CleanGuitarBoxLogic::ToggleRepeat() {
    // The switch flips what is shown, not the byte: a stored value other than 1 shows as off, and
    // the first toggle writes 1.
    repeatShown_ = !repeatShown_;
    MCCtrlBlock(block_.data()).SetByte(cleanguitar::kRepeat, repeatShown_ ? 1 : 0);
    Changed();
    Report(kUndoSetup);
}

}  // namespace mvr
