/*
 * Keeps the selection, colour and enabled state of each piano key, changes them on clicks, preset
 * notes and the variable-octave switch, and turns the selection into a note array on Ok. Select
 * and Unselect change flag, colour and tag together. A disabled key is never selected, and the
 * other methods rely on that. Mode must be set before Click and Ok, which both read it.
 */
#include "input/PianoLayoutLogic.h"

#include <algorithm>

namespace mvr {

bool PianoLayoutLogic::IsWhiteKey(std::int32_t Key) {
    static constexpr bool kWhiteOfPitch[12] = {true, false, true, false, true, true,
                                               false, true, false, true, false, true};
    // Key 0 is a C. Negative keys are refused first, since their remainder could not index the
    // table.
    return Key >= 0 && kWhiteOfPitch[Key % 12];
}

std::uint32_t PianoLayoutLogic::NormalColour(std::int32_t Key) { return IsWhiteKey(Key) ? kWhite : kBlack; }

std::size_t PianoLayoutLogic::Index(std::int32_t Key) {
    // Out-of-range keys fall on the nearest end key (80 reads key 71), so callers that must ignore
    // them check the range themselves.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(Key, 0, kKeys - 1));
}

PianoLayoutLogic::PianoLayoutLogic() {
    for (std::int32_t k = 0; k < kKeys; ++k) keys_[Index(k)].Colour = NormalColour(k);
}

void PianoLayoutLogic::Select(std::int32_t Key) {
    PianoLayoutLogic::Key& k = keys_[Index(Key)];
    if (k.Selected) return;
    k.Tag = std::to_string(k.Colour);
    k.Colour = kSelected;
    k.Selected = true;
}

void PianoLayoutLogic::Unselect(std::int32_t Key) {
    PianoLayoutLogic::Key& k = keys_[Index(Key)];
    if (!k.Selected) return;
    k.Colour = NormalColour(Key);
    k.Tag.clear();
    k.Selected = false;
}

void PianoLayoutLogic::SetChord(std::int32_t Count, const std::uint8_t* Notes) {
    // Adds to the present selection without clearing it.
    for (std::int32_t i = 0; i < std::clamp(Count, 0, kMaxChosen); ++i) {
        const std::int32_t key = Notes[i] - kLowestNote;
        if (key >= 0 && key < kKeys && keys_[Index(key)].Enabled) Select(key);
    }
}

void PianoLayoutLogic::GetChord(ChordArray& Chord) const { Chord = chosen_; }

void PianoLayoutLogic::Click(std::int32_t Key) {
    if (Key < 0 || Key >= kKeys || !keys_[Index(Key)].Enabled) return;
    if (Mode != kChordMode) {
        // Clearing every key first means a second click on the selected key selects it again
        // instead of leaving none.
        for (std::int32_t k = 0; k < kKeys; ++k) Unselect(k);
    }
    if (keys_[Index(Key)].Selected)
        Unselect(Key);
    else
        Select(Key);
}

void PianoLayoutLogic::SetVariableOctave(bool On) {
    variableOctave_ = On;
    for (std::int32_t k = 0; k < kKeys; ++k) {
        Key& key = keys_[Index(k)];
        if (On && !InVariableRange(k)) {
            // Unselect comes first because it restores the normal colour, which would otherwise
            // overwrite the off-range one.
            Unselect(k);
            key.Colour = kOffRange;
            key.Enabled = false;
        } else if (!On) {
            key.Enabled = true;
            // A selected key keeps its highlight.
            if (!key.Selected) key.Colour = NormalColour(k);
        }
    }
}

std::string PianoLayoutLogic::Header(std::int32_t Octave) const {
    if (!variableOctave_) return std::to_string(Octave + 1);
    // Octaves 2 to 4 are keys 24 to 59, the same span as InVariableRange; octave 3 reads "+1".
    if (Octave >= 2 && Octave <= 4) return "+" + std::to_string(Octave - 2);
    return {};
}

bool PianoLayoutLogic::FrameShown(std::int32_t Octave) const {
    return !variableOctave_ || (Octave >= 2 && Octave <= 4);
}

std::vector<std::int32_t> PianoLayoutLogic::SelectedNotes() const {
    std::vector<std::int32_t> notes;
    for (std::int32_t k = 0; k < kKeys; ++k)
        if (keys_[Index(k)].Selected) notes.push_back(NoteOfKey(k));
    return notes;
}

PianoLayoutLogic::OkResult PianoLayoutLogic::Ok() {
    ChordArray chosen{};
    std::int32_t count = 0;
    for (std::int32_t k = 0; k < kKeys; ++k) {
        if (!keys_[Index(k)].Selected) continue;
        // Tested before storing, as a seventh note would not fit the array.
        if (count == kMaxChosen) return OkResult::TooManyNotes;
        chosen[static_cast<std::size_t>(++count)] = static_cast<std::uint8_t>(NoteOfKey(k));
    }
    if (Mode != kChordMode && count == 0) return OkResult::NoNote;
    if (Mode == kChordMode && count < 2) return OkResult::FewerThanTwo;
    // Keys 24, 28 and 31 give 3, 48, 52, 55 and zeros. A refused Ok returns earlier, leaving
    // chosen_ and ExitValue unchanged.
    chosen[0] = static_cast<std::uint8_t>(count);
    chosen_ = chosen;
    ExitValue = 1;
    return OkResult::Done;
}

}  // namespace mvr
