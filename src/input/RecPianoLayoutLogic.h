#pragma once
// What the recording keyboard display shows, without the window: how many times
// each note of its six-octave piano (MIDI 24..95) sounds and the colour its key
// takes, and where a sounding note stands on the staff (21 places from G2 to F5)
// with which figure. The window draws this state and forwards its calls here.

#include <array>
#include <cstdint>

namespace mvr {

class RecPianoLayoutLogic {
public:
    static constexpr std::int32_t kLowestNote = 24;
    static constexpr std::int32_t kKeyBoxes = 72;
    static constexpr std::int32_t kHighestShownNote = kLowestNote + kKeyBoxes - 1;  // 95
    static constexpr std::int32_t kCounters = 101;                                // notes 0..100
    static constexpr std::int32_t kStaffPlaces = 21;
    static constexpr std::int32_t kMaxColourIndex = 4;
    // The colours of a key struck 1, 2, 3, 4 and 5 or more times at once (0x00BBGGRR).
    static const std::array<std::uint32_t, 5> kKeyColours;
    static constexpr std::uint32_t kWhiteKey = 0x00FFFFFF;
    static constexpr std::uint32_t kBlackKey = 0x00404040;

    enum class Figure { None, Whole, Sharp, Flat };

    // Whether box i (note 24 + i) is a black key.
    static bool IsBlackKey(std::int32_t Note);
    // The staff place (0..20) of a note in the current notation and its figure;
    // -1 when the note has no place.
    static std::int32_t StaffPlace(std::int32_t Note, Figure& Kind);

    void ShowNote(std::int32_t NoteN);
    void HideNote(std::int32_t NoteN);

    std::int32_t ShowCount(std::int32_t NoteN) const;
    // The colour key NoteN is drawn in now: its own colour when nothing sounds on it.
    std::uint32_t KeyColour(std::int32_t NoteN) const;
    // The figure shown at a staff place (None: hidden).
    Figure FigureAt(std::int32_t Place) const;

    // Every key in its own colour again, as loading the window draws it; the
    // counters stay.
    void RedrawNormal();

private:
    std::array<std::int32_t, kCounters> counts_{};
    std::array<bool, kKeyBoxes> coloured_{};
    std::array<Figure, kStaffPlaces> figures_{};
};

}  // namespace mvr
