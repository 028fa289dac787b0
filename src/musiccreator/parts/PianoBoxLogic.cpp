/*
 * Keeps one chord voiced in the block's chord record and shows its name and octave. A new chord,
 * octave or moved root goes through Voice, which rewrites the record from the block's chord note
 * and type and from octaveIndex_. UpdateView reads octaveIndex_ back from the record, so a choice
 * has to be voiced before the view is updated.
 */
#include "musiccreator/parts/PianoBoxLogic.h"

#include <string>

#include "input/NotesStuff.h"
#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

namespace {

// The chord record's fields inside the block (the record starts at byte 4).
constexpr std::size_t kNoteCount = mcblock::kChord + 0;
constexpr std::size_t kChordOctave = mcblock::kChord + 21;
constexpr std::size_t kRecordRoot = mcblock::kChord + 32;
constexpr std::size_t kRecordType = mcblock::kChord + 33;
constexpr std::size_t kNotes = mcblock::kChord + 34;  // 6 bytes
constexpr std::size_t kMaxNotes = 6;
constexpr std::size_t kStepCount = mcblock::kChord + 46;
constexpr std::size_t kStepTime = mcblock::kChord + 58;

constexpr std::int32_t kDefaultOctaveIndex = 3;  // octave 4

}  // namespace

PianoBoxLogic::PianoBoxLogic()
    : PartBoxLogic({{kChordButton, 7, 4, 41, 17}, {kPlayButton, 4, 72, 25, 17}, {kOctaveSelector, 16, 48, 38, 17}},
                   46) {}

void PianoBoxLogic::PickingOff() {
    MCCtrlBlock b(block_.data());
    b.SetInt16(kStepTime, -1);
    b.SetByte(kStepCount, 0);
}

void PianoBoxLogic::Voice() {
    MCCtrlBlock b(block_.data());
    // An octave byte of 0 (never voiced), or one beyond the six octaves that a
    // damaged block may hold, voices at octave 4.
    std::int32_t c = octaveIndex_;
    if (c < 0 || c > 5) c = kDefaultOctaveIndex;
    b.SetByte(kRecordRoot, b.ChordNote());
    b.SetByte(kRecordType, b.ChordType());
    b.SetByte(kChordOctave, static_cast<std::uint8_t>(c + 1));
    // A root is named through its pitch class; a chord type without a place in
    // the table has no intervals: a one-note chord.
    const std::int32_t base = Get_PitchClass(b.ChordNote()) + 12 * (c + 1) + 12;
    // Each hex digit is a distance in semitones above base. Root 0 at octave index 3 gives base 0
    // + 48 + 12 = 60, and digits "47" would give the notes 60, 64 and 67.
    const std::string digits = PartChordIntervals(b.ChordType());
    std::size_t count = 1;
    b.SetByte(kNotes, static_cast<std::uint8_t>(base));
    // count includes the root, so at most five digits are used and the writes stay within the
    // record's six note bytes.
    for (std::size_t i = 0; i < digits.size() && count < kMaxNotes; ++i, ++count)
        b.SetByte(kNotes + count, static_cast<std::uint8_t>(base + HexDigitValue(digits.substr(i, 1))));
    b.SetByte(kNoteCount, static_cast<std::uint8_t>(count));
}

void PianoBoxLogic::UpdateView() {
    MCCtrlBlock b(block_.data());
    chordCaption_ = PartChordName(b.ChordNote(), b.ChordType());
    octaveField_ = std::to_string(b.Byte(kChordOctave));
    octaveIndex_ = b.Byte(kChordOctave) - 1;
    if (b.Initialised() == 0) {
        octaveIndex_ = kDefaultOctaveIndex;
        PickingOff();
        Voice();
        // Read again because the field was filled above from the octave byte that Voice has just
        // replaced.
        octaveField_ = std::to_string(b.Byte(kChordOctave));
        b.SetInitialised(255);
        Report("");
    }
    if (b.Recompute() == 255) {
        PickingOff();
        Voice();
        b.SetRecompute(0);
        Report("");
    }
    EndUpdateView();
}

void PianoBoxLogic::RootMoved() {
    // Taken from the block again, because LoadData may have replaced it since the last UpdateView.
    octaveIndex_ = block_[kChordOctave] - 1;
    Voice();
}

void PianoBoxLogic::ChooseChord(std::int32_t SelectedNote, std::int32_t SelectedChordType) {
    std::int32_t root = -1;
    std::int32_t type = -1;
    if (SelectedChordType == -1) {
        if (SelectedNote < 0 || SelectedNote > 6) return;
        root = InKeyChords()[static_cast<std::size_t>(SelectedNote)].first;
        type = InKeyChords()[static_cast<std::size_t>(SelectedNote)].second;
    } else {
        // Checked before anything is written, so a refused answer leaves the block as it was.
        if (SelectedNote < 0 || SelectedNote > 11 || !IsChordTypeInTable(SelectedChordType)) return;
        root = SelectedNote;
        type = SelectedChordType;
    }
    MCCtrlBlock b(block_.data());
    b.SetChordType(static_cast<std::uint8_t>(type));
    b.SetChordNote(static_cast<std::uint8_t>(root));
    PickingOff();
    Voice();
    UpdateView();
    Report("");
}

std::vector<std::string> PianoBoxLogic::OctaveMenuCaptions() { return {"1", "2", "3", "4", "5", "6"}; }

void PianoBoxLogic::ChooseOctave(std::int32_t Index) {
    if (Index < 0 || Index > 5) return;
    // UpdateView reloads this from the record, so the choice would be lost without Voice in
    // between: index 4 is stored as 5 and shown as "5".
    octaveIndex_ = Index;
    Voice();
    UpdateView();
    Report("change event octave");
}

}  // namespace mvr
