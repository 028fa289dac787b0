/*
 * Turns a view start, a scale and a strip width into plain lists of what to draw, without touching
 * a control. GridLines gets its subdivision from GridLinesPerBeat and walks right in fractions of
 * a beat, while ChordBarLabels walks in whole bars of four beats and takes its text from
 * BarChordCaption. Nothing is kept between calls, so the results follow from the arguments alone.
 * A scale below 1 gives an empty result in both.
 */
#include "musiccreator/window/ArrangerGrid.h"

#include <algorithm>
#include <cmath>

#include "input/NotesStuff.h"
#include "musiccreator/window/BeatPixels.h"

namespace mvr::arranger {

namespace {
constexpr std::int32_t kLargestGridScale = 14;
constexpr std::uint8_t kNoRoot = 255;
}  // namespace

// Counting starts at -1, so the first halving adds no lines. At 100 the scale goes 50, 25, 12 and
// k ends at 2, which gives 4 lines; at 14 or less k stays -1 and is raised to 0 for one line.
std::int32_t GridLinesPerBeat(std::int32_t PixelsPerBeat) {
    double h = PixelsPerBeat;
    std::int32_t k = -1;
    while (h > kLargestGridScale) {
        h = std::nearbyint(h / 2.0);
        ++k;
    }
    return std::int32_t{1} << std::max(k, 0);
}

std::vector<GridLine> GridLines(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat, std::int32_t StripWidth) {
    std::vector<GridLine> lines;
    if (PixelsPerBeat < 1) return lines;
    const std::int32_t n = GridLinesPerBeat(PixelsPerBeat);
    // n is a power of two, so the step and its sums are exact in binary and the fractions can be
    // compared with ==.
    const double step = 1.0 / n;
    // Fractions of a beat drawn strong: the beats at 2 and 4 lines, also the
    // half beats at 8; none at 1 or at 16 and more.
    const auto strong = [n](double fraction) {
        if (n == 2 || n == 4) return fraction == 0.0;
        if (n == 8) return fraction == 0.0 || fraction == 0.5;
        return false;
    };
    double b = ViewStartBeat;
    std::int32_t previousX = 0;
    // Testing the previous line lets one line land on or past the right edge: at 25 pixels a beat
    // and a width of 100 the last line is at 100.
    while (previousX < StripWidth) {
        const std::optional<std::int32_t> x = BeatToX(b, ViewStartBeat, PixelsPerBeat);
        if (!x) break;
        const double whole = std::floor(b);
        const double fraction = b - whole;
        GridLine line{*x, kLightLineColour};
        if (fraction == 0.0 && std::fmod(whole, 4.0) == 0.0)
            line.Colour = kBarLineColour;
        else if (strong(fraction))
            line.Colour = kStrongLineColour;
        lines.push_back(line);
        previousX = *x;
        b += step;
    }
    return lines;
}

std::string BarChordCaption(const BarsData& Bar) {
    if (Bar.ChordNote == kNoRoot || Bar.HasChord == 0) return "--";
    return PartChordName(Bar.ChordNote, Bar.ChordType);
}

ChordBarPlan ChordBarLabels(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat, std::int32_t StripWidth,
                            const std::vector<BarsData>& Bars, std::int32_t LastBar, std::int32_t DraggedLabelI,
                            std::int32_t ButtonWidth) {
    ChordBarPlan plan;
    if (PixelsPerBeat < 1 || ViewStartBeat < 0) return plan;
    const std::optional<std::int32_t> width = BeatsToPixels(4.0, PixelsPerBeat);
    const std::optional<std::int32_t> firstX = BeatsToPixels(-(ViewStartBeat % 4), PixelsPerBeat);
    if (!width || !firstX) return plan;
    // With no bars this is -1, so the loop places no label.
    const std::int32_t last = std::min<std::int64_t>(LastBar, static_cast<std::int64_t>(Bars.size()) - 1);
    std::int64_t x = *firstX;
    std::int32_t i = ViewStartBeat / 4;
    std::int32_t j = 0;
    while (StripWidth > x && i <= last) {
        // Only the label index moves on here; x and the bar stay for the next label. With label 1
        // dragged, three bars take labels 0, 2 and 3, and HideFrom becomes 4.
        if (j == DraggedLabelI) {
            ++j;
            continue;
        }
        const BarsData& bar = Bars[static_cast<std::size_t>(i)];
        ChordLabelPlace p;
        p.LabelI = j;
        p.Bar = i;
        p.Left = static_cast<std::int32_t>(x);
        p.Width = *width;
        p.ButtonLeft = p.Left + p.Width - ButtonWidth;
        p.Caption = BarChordCaption(bar);
        p.Back = bar.Selected != 0 ? kSelectedChordLabelColour : kChordLabelColour;
        p.PointSize = p.Width >= kLargeChordTextWidth ? 12 : 10;
        p.ButtonShown = p.Width >= kChordButtonMinWidth;
        plan.Labels.push_back(std::move(p));
        x += *width;
        ++i;
        ++j;
    }
    plan.HideFrom = j;
    return plan;
}

}  // namespace mvr::arranger
