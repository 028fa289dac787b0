#pragma once
// What the arranger draws behind its part boxes and on its chord ruler, without
// the controls: the vertical grid lines of the canvas (how many per beat at a
// scale, which are bar lines and which strong) and the chord labels of the ruler
// strip with their "..." buttons (bar, place, caption, colour, text size). Beat B
// lies at x = (B - ViewStartBeat) x PixelsPerBeat. Colours are 0xBBGGRR.

#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

inline constexpr std::uint32_t kBarLineColour = 0x808080;
inline constexpr std::uint32_t kStrongLineColour = 0xC0C0C0;
inline constexpr std::uint32_t kLightLineColour = 0xE0E0E0;
inline constexpr std::uint32_t kChordLabelColour = 0xDFD2D0;  // RGB(208, 210, 223)
inline constexpr std::uint32_t kSelectedChordLabelColour = 0xFFFFFF;
// Labels this wide or wider write 12-point text, narrower ones 10-point.
inline constexpr std::int32_t kLargeChordTextWidth = 64;
// Labels this wide or wider show their "..." button.
inline constexpr std::int32_t kChordButtonMinWidth = 56;

// Grid lines per beat at a scale: the scale halved (to the nearest pixel,
// halves to even) until it is 14 or less; one line per halving after the first.
std::int32_t GridLinesPerBeat(std::int32_t PixelsPerBeat);

struct GridLine {
    std::int32_t X = 0;
    std::uint32_t Colour = kLightLineColour;
};
// The lines of a canvas under a ruler strip StripWidth pixels wide, from the
// first visible beat on: each line is drawn while the one before it (x 0 for
// the first) lies left of the strip's right edge. Bar lines are dark; with two
// or four lines per beat the beats, with eight the beats and half beats, are
// strong; the others light. No line at a scale below 1.
std::vector<GridLine> GridLines(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat, std::int32_t StripWidth);

// A bar's chord as its label shows it: the root's note name in the current
// notation (by pitch class, so any stored byte names a note) and the chord
// type's symbol (none for a type the table does not hold): "Am", "C", "G7";
// "--" when the bar has no chord or its root is 255.
std::string BarChordCaption(const BarsData& Bar);

// One chord label with its "..." button, at label index LabelI.
struct ChordLabelPlace {
    std::int32_t LabelI = 0;
    std::int32_t Bar = 0;
    std::int32_t Left = 0;
    std::int32_t Width = 0;
    std::int32_t ButtonLeft = 0;  // the button's right edge on the label's
    std::string Caption;
    std::uint32_t Back = kChordLabelColour;
    std::int32_t PointSize = 10;
    bool ButtonShown = false;
};
struct ChordBarPlan {
    std::vector<ChordLabelPlace> Labels;
    // Labels from this index on are hidden; so is the dragged one below it.
    std::int32_t HideFrom = 0;
};
// The labels of the bars from the first visible one to the last in use (and in
// the array) whose left lies inside the strip. The label pressed for a bar drag
// (DraggedLabelI, -1 none) keeps its place hidden: the bars go on in the next
// labels. ButtonWidth: the "..." button's width.
ChordBarPlan ChordBarLabels(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat, std::int32_t StripWidth,
                            const std::vector<BarsData>& Bars, std::int32_t LastBar, std::int32_t DraggedLabelI,
                            std::int32_t ButtonWidth);

}  // namespace mvr::arranger
