#pragma once
// The piano part box's logic: one chord struck as a block for the length of
// the event. It shows the chord's name and its octave (1..6), takes a chord from
// the in-key chord menu or the chord-type submenus and an octave from a list
// menu, and voices the chord into the block's chord record: root position,
// close voicing, root first, no picking. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr {

class PianoBoxLogic : public PartBoxLogic {
public:
    // Item codes, in hit-test order 1, 3, 2.
    static constexpr std::int32_t kChordButton = 1;
    static constexpr std::int32_t kOctaveSelector = 2;
    static constexpr std::int32_t kPlayButton = 3;

    PianoBoxLogic();

    void UpdateView() override;
    // The chord caption (also its tooltip) and the octave field.
    const std::string& ChordCaption() const { return chordCaption_; }
    const std::string& OctaveField() const { return octaveField_; }

    // The chord menu's answer (its two result variables, -1 for none): an
    // in-key chord (SelectedNote 0..6, SelectedChordType -1) or a root of a
    // chord-type submenu. Sets the chord, voices it and reports it with an
    // empty caption; a dismissed menu changes nothing. The menu's in-key
    // captions are InKeyChordNames() after LoadChordsInKey().
    void ChooseChord(std::int32_t SelectedNote, std::int32_t SelectedChordType);
    // The octave menu: "1" .. "6"; a choice (0..5) voices the chord there and
    // reports it with "change event octave"; -1 changes nothing.
    static std::vector<std::string> OctaveMenuCaptions();
    void ChooseOctave(std::int32_t Index);

private:
    void RootMoved() override;
    void PickingOff();
    void Voice();

    std::int32_t octaveIndex_ = -1;  // the octave shown minus 1
    std::string chordCaption_;
    std::string octaveField_;
};

}  // namespace mvr
