/*
 * Keeps the box's own copy of a block in step with what the user picks: chord, pattern, speed and
 * Repeat. An action writes the chosen value, then rebuilds what depends on it; where both are
 * needed, the voicing comes before the pattern fit, because the fit reads the voicing's note
 * count. While a finger-pick pattern is on, a chosen chord only updates the root and type in the
 * chord record. The song key kept here turns in-key menu entries into chords and gives the
 * distance a key change moves the chord.
 */
#include "musiccreator/parts/CleanGuitarPartLogic.h"

#include <algorithm>

#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "input/StyleKeys.h"
#include "musiccreator/parts/CleanGuitarVoicing.h"

namespace mvr {

using namespace cleanguitar;

std::string PartChordName(std::uint8_t ChordNote, std::uint8_t ChordType) {
    // An empty first entry means the name table has not been filled yet, so it is filled on first
    // use.
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    std::string name = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(ChordNote))];
    if (IsChordTypeInTable(ChordType)) name += ChordTypeTable[ChordType].Symbol;
    return name;
}

void CleanGuitarPartLogic::LoadData(const std::uint8_t* Source) { std::copy_n(Source, mcblock::kBytes, data_.begin()); }

bool CleanGuitarPartLogic::FingerPicking() const { return ConstMCCtrlBlock(data_.data()).Int16(kFingerpick) == -1; }

void CleanGuitarPartLogic::Fit(std::int32_t Mode) {
    // Mode 0 parses PatternField as it stands; Mode -1 starts from the block's base pattern and
    // overwrites PatternField. Either way the marker is compared afresh afterwards.
    FitPickingPattern(Block(), Mode, PatternField);
    RefreshPatternMarker(0);
}

void CleanGuitarPartLogic::RefreshPatternMarker(std::int32_t Mode) {
    const ConstMCCtrlBlock b(data_.data());
    const bool changed = b.PickPattern() != b.PickPatternBase();
    PatternTooltip = changed ? kPatternChangedTip : "";
    PatternMarkerColor = changed ? kPatternChangedColor : kPatternFieldColor;
    if (Mode == -1) patternHovered_ = false;
    // A hovered field keeps its hover colour; a new marker colour waits in PatternMarkerColor
    // until the hover ends with Mode -1.
    if (!patternHovered_) fieldGround_ = PatternMarkerColor;
}

void CleanGuitarPartLogic::HoverPattern(bool On) {
    if (!On) {
        RefreshPatternMarker(-1);
        return;
    }
    patternHovered_ = true;
    fieldGround_ = kFieldHoverColor;
}

void CleanGuitarPartLogic::UpdateView() {
    MCCtrlBlock b = Block();
    ChordCaption = PartChordName(b.ChordNote(), b.ChordType());
    PatternField = b.PickPattern();
    SpeedCaption = PickSpeedCaption(b.SpeedExp());
    RepeatShown = b.Byte(kRepeat) == 1;
    if (b.Initialised() == 0) {
        // PatternField must hold "--" before Fit(0), which parses that field and so writes step
        // count 0 and picking delay -1.
        PatternField = kNoPattern;
        b.SetSpeedExp(1);
        SpeedCaption = PickSpeedCaption(1);
        b.SetPickPattern(kNoPattern);
        b.SetPickPatternBase(kNoPattern);
        b.SetInt16(kFingerpick, 0);
        BuildGuitarVoicing(b);
        Fit(0);
        b.SetInitialised(255);
        Report("");
    }
    if (b.Recompute() == 255) {
        if (FingerPicking()) {
            b.SetByte(kRoot, b.ChordNote());
            b.SetByte(kChordType, b.ChordType());
        } else {
            b.SetPickPattern(b.PickPatternBase());
            BuildGuitarVoicing(b);
            Fit(-1);
        }
        // Cleared before the report, so the listener gets a block that no longer asks for a
        // recompute.
        b.SetRecompute(0);
        Report("");
    }
    RefreshPatternMarker(0);
}

void CleanGuitarPartLogic::SetKey(std::int32_t Root, std::int32_t Mode) {
    keyRoot_ = Get_PitchClass(Root);
    keyMode_ = Mode != 0 ? 1 : 0;
}

void CleanGuitarPartLogic::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    MCCtrlBlock b = Block();
    const std::int32_t oldRef = SongKeyMajorRoot(keyRoot_, keyMode_);
    const std::int32_t newRef = SongKeyMajorRoot(Root, Mode);
    // The chord moves by the distance between the two reference roots: with references 0 and 7,
    // chord note 9 becomes 16, pitch class 4. The old reference has to be taken before SetKey
    // overwrites the key.
    b.SetChordNote(static_cast<std::uint8_t>(Get_PitchClass(newRef + b.ChordNote() - oldRef)));
    SetKey(Root, Mode);
    BuildGuitarVoicing(b);
    Report("");
}

std::array<std::string, 7> CleanGuitarPartLogic::InKeyCaptions() const {
    std::array<std::string, 7> out;
    const auto chords = ChordsInKey(keyRoot_, keyMode_);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = PartChordName(static_cast<std::uint8_t>(chords[i].first), static_cast<std::uint8_t>(chords[i].second));
    return out;
}

void CleanGuitarPartLogic::ChordMenuClosed(std::int32_t SelectedNote, std::int32_t SelectedChordType) {
    if (SelectedNote == -1 && SelectedChordType == -1) return;
    // With no chord type, SelectedNote is an index into the seven chords of the key, not a pitch:
    // 2 picks the third chord. With a type it is the root itself, 0 to 11.
    if (SelectedChordType == -1) {
        if (SelectedNote < 0 || SelectedNote > 6) return;  // only the seven in-key entries
        const auto chord = ChordsInKey(keyRoot_, keyMode_)[static_cast<std::size_t>(SelectedNote)];
        SetChord(chord.first, chord.second);
        return;
    }
    if (SelectedNote < 0 || SelectedNote > 11 || SelectedChordType < 0 || SelectedChordType > 255) return;
    SetChord(SelectedNote, SelectedChordType);
}

void CleanGuitarPartLogic::SetChord(std::int32_t Root, std::int32_t ChordType) {
    MCCtrlBlock b = Block();
    b.SetChordType(static_cast<std::uint8_t>(ChordType));
    b.SetChordNote(static_cast<std::uint8_t>(Root));
    if (FingerPicking()) {
        b.SetByte(kRoot, b.ChordNote());
        b.SetByte(kChordType, b.ChordType());
    } else {
        BuildGuitarVoicing(b);
        Fit(-1);
    }
    // This refreshes the captions before the report below, and reports on its own if the block
    // still awaits defaults or a recompute.
    UpdateView();
    Report("");
}

void CleanGuitarPartLogic::PatternMenuClosed(std::int32_t ClickedI, const std::string& Caption, std::int32_t Group,
                                             std::int32_t Tag) {
    if (ClickedI == -1) return;
    MCCtrlBlock b = Block();
    PatternField = Caption;
    b.SetPickPattern(Caption);
    // The base keeps the pattern as chosen, while Fit(-1) may shorten the other text; later fits
    // start from the base again.
    b.SetPickPatternBase(Caption);
    if (Group == kFingerPickGroup) {
        b.SetInt16(kFingerpick, -1);
        b.SetInt16(kFingerpickNumber, static_cast<std::int16_t>(std::clamp<std::int32_t>(Tag, -32768, 32767)));
        RefreshPatternMarker(0);
    } else {
        if (FingerPicking()) {
            b.SetInt16(kFingerpick, 0);
            // While finger-picking, SetChord leaves the stored notes alone, so they may belong to
            // an earlier chord and must be rebuilt before the fit.
            BuildGuitarVoicing(b);
        }
        Fit(-1);
    }
    Report(kUndoSetup);
}

void CleanGuitarPartLogic::Faster() {
    MCCtrlBlock b = Block();
    const std::int32_t n = ShownSpeedExp(b.SpeedExp());
    b.SetSpeedExp(static_cast<std::uint8_t>(n >= kMaxSpeedExp ? kMaxSpeedExp : n + 1));
    SpeedChanged();
}

void CleanGuitarPartLogic::Slower() {
    MCCtrlBlock b = Block();
    // Starting from the capped value makes one step visible at once: a stored 9 counts as 4 and
    // becomes 3.
    const std::int32_t n = ShownSpeedExp(b.SpeedExp());
    b.SetSpeedExp(static_cast<std::uint8_t>(n == 0 ? 0 : n - 1));
    SpeedChanged();
}

void CleanGuitarPartLogic::SpeedChanged() {
    SpeedCaption = PickSpeedCaption(Block().SpeedExp());
    // The picking delay encodes the speed, so the fit has to run again to rewrite it.
    if (!FingerPicking()) Fit(-1);
    Report(kUndoSpeed);
}

void CleanGuitarPartLogic::ToggleRepeat() {
    // The flip starts from the shown state, which UpdateView takes from the block; only a byte of
    // 1 counts as on.
    RepeatShown = !RepeatShown;
    Block().SetByte(kRepeat, RepeatShown ? 1 : 0);
    Report(kUndoSetup);
}

}  // namespace mvr
