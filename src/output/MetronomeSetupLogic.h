#pragma once
// What the metronome dialog decides, without its window: its three rows (tempo,
// click note, click volume), each a text box and a scroll bar whose value plus
// the row's offset is the row's value; how a typed text moves a scroll bar; the
// values "Set" takes; and the test click's note, velocity and interval.

#include <array>
#include <cstdint>
#include <string>

namespace mvr {

struct MetronomeRow {
    std::int32_t Tag;        // offset added to the scroll value
    std::int32_t Max;        // scroll range 0..Max
    std::int32_t LargeStep;
};
// 0 tempo (0..250), 1 note (27 + 0..60), 2 volume (0..100).
inline constexpr std::array<MetronomeRow, 3> kMetronomeRows = {{{0, 250, 20}, {27, 60, 10}, {0, 100, 10}}};
// "Set" raises a tempo scroll value below this to it.
inline constexpr std::int32_t kMetronomeMinTempo = 20;

// The click's velocity of a volume in percent: volume x 1.27, nearest (halves to even).
std::int32_t MetronomeVelocity(std::int32_t Volume);
// The test's interval in ms: 60000 / max(tempo, 1), nearest.
std::int32_t MetronomeIntervalMs(std::int32_t Tempo);

class MetronomeSetupLogic {
public:
    std::array<std::int32_t, 3> Scroll{};  // the scroll bars' values

    // Opening: the rows' texts (as the text boxes receive them).
    static std::array<std::string, 3> OpeningTexts(std::int32_t Tempo, std::int32_t Note, std::int32_t Volume);
    // A text typed into row i: moves the scroll bar as the text says. Returns the
    // text the box must show instead, or empty to keep what was typed (a value
    // above the range becomes the range's top; one below the offset leaves the
    // scroll bar where it was).
    std::string TextChanged(int Row, const std::string& Text);
    // The text a scroll bar writes into its box.
    std::string ScrollText(int Row) const;
    // The values of the rows now (tempo, note, volume).
    std::int32_t Value(int Row) const;
    // "Set": raises the tempo to at least 20 on its scroll bar.
    void PrepareSet();
};

}  // namespace mvr
