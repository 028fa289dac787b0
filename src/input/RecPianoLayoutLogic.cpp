/*
 * Counts how often each note has been shown and turns the counts into key colours and staff
 * figures. ShowNote and HideNote change three arrays together: the count by note number, the
 * coloured flag by note minus 24, and the figure by the place StaffPlace works out. KeyColour,
 * FigureAt and ShowCount only read that state.
 */
#include "input/RecPianoLayoutLogic.h"

#include <algorithm>
#include <string>

#include "base/NoteNames.h"
#include "platform/text/Encoding.h"

namespace mvr {

// RGB (128,128,255), (160,160,255), (192,192,255), (224,224,255), (255,255,255).
const std::array<std::uint32_t, 5> RecPianoLayoutLogic::kKeyColours = {0x00FF8080, 0x00FFA0A0, 0x00FFC0C0,
                                                                      0x00FFE0E0, 0x00FFFFFF};

bool RecPianoLayoutLogic::IsBlackKey(std::int32_t Note) {
    switch (Get_PitchClass(Note)) {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

std::int32_t RecPianoLayoutLogic::StaffPlace(std::int32_t Note, Figure& Kind) {
    // Cleared first, so that each return of -1 leaves no figure behind.
    Kind = Figure::None;
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    const std::string name = NoteName(Note, false);
    if (name.size() < 2) return -1;
    static constexpr char kLetters[] = "CDEFGAB";
    const char letter = text::ToUpper(name.substr(0, 1))[0];
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < 7; ++i)
        if (kLetters[i] == letter) index = i;
    const char last = name.back();
    if (index < 0 || last < '0' || last > '9') return -1;
    // The lowest place, G2, gives 4 + 14 - 18 = 0 and the highest, F5, gives 3 + 35 - 18 = 20. An
    // accidental does not move the place, so a note and its sharp share one and the figure shown
    // last wins.
    const std::int32_t place = index + 7 * (last - '0') - 18;
    if (place < 0 || place >= kStaffPlaces) return -1;
    Kind = name[1] == '#' ? Figure::Sharp : name[1] == 'b' ? Figure::Flat : Figure::Whole;
    return place;
}

void RecPianoLayoutLogic::ShowNote(std::int32_t NoteN) {
    if (NoteN < kLowestNote || NoteN > kHighestShownNote) return;
    ++counts_[static_cast<std::size_t>(NoteN)];
    coloured_[static_cast<std::size_t>(NoteN - kLowestNote)] = true;
    Figure kind = Figure::None;
    const std::int32_t place = StaffPlace(NoteN, kind);
    if (place >= 0) figures_[static_cast<std::size_t>(place)] = kind;
}

void RecPianoLayoutLogic::HideNote(std::int32_t NoteN) {
    if (NoteN < kLowestNote || NoteN > kHighestShownNote) return;
    std::int32_t& count = counts_[static_cast<std::size_t>(NoteN)];
    // Held at 0, so that a surplus hide cannot swallow the next show.
    count = std::max(0, count - 1);
    coloured_[static_cast<std::size_t>(NoteN - kLowestNote)] = count > 0;
    // The place's figure goes, even while the note (or another on its place) sounds.
    Figure kind = Figure::None;
    const std::int32_t place = StaffPlace(NoteN, kind);
    if (place >= 0) figures_[static_cast<std::size_t>(place)] = Figure::None;
}

std::int32_t RecPianoLayoutLogic::ShowCount(std::int32_t NoteN) const {
    return NoteN >= 0 && NoteN < kCounters ? counts_[static_cast<std::size_t>(NoteN)] : 0;
}

std::uint32_t RecPianoLayoutLogic::KeyColour(std::int32_t NoteN) const {
    const bool black = IsBlackKey(NoteN);
    // The range test must stand before the flag is read, as it keeps the index within the 72 keys.
    if (NoteN < kLowestNote || NoteN > kHighestShownNote || !coloured_[static_cast<std::size_t>(NoteN - kLowestNote)])
        return black ? kBlackKey : kWhiteKey;
    const std::int32_t count = counts_[static_cast<std::size_t>(NoteN)];
    // A count of 1 takes entry 0; a count of 7 gives 6, held to entry 4.
    return kKeyColours[static_cast<std::size_t>(std::clamp(count - 1, 0, kMaxColourIndex))];
}

RecPianoLayoutLogic::Figure RecPianoLayoutLogic::FigureAt(std::int32_t Place) const {
    return Place >= 0 && Place < kStaffPlaces ? figures_[static_cast<std::size_t>(Place)] : Figure::None;
}

void RecPianoLayoutLogic::RedrawNormal() {
    // With the counts kept, a note shown three times loses its colour here, but its next HideNote
    // leaves 2 and colours the key again.
    coloured_.fill(false);
    figures_.fill(Figure::None);
}

}  // namespace mvr
