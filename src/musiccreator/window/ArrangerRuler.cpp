/*
 * Does the arithmetic behind the arranger's time scale and returns values for the window to apply.
 * The zoom functions yield whole pixels per beat, and the cursor, bar number, mark and click
 * functions take that scale together with the first visible beat to go between beats and x. Mark
 * functions pass slot numbers around, so PreviousMarkIndex feeds PreviousMarkCaption directly.
 * Typed text is reduced to a tempo within 30..250 or a trimmed name. No state is held between
 * calls.
 */
#include "musiccreator/window/ArrangerRuler.h"

#include <algorithm>
#include <cmath>

#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "transport/SongListsLogic.h"

namespace mvr::arranger {

namespace {

// The scales are parsed from these texts, so each must stay a number followed by exactly two
// characters. The order counts too: kDefaultZoomEntry is an index into it.
constexpr const char* kZoomCaptions[12] = {"2000 %", "1500 %", "1000 %", "850 %", "700 %", "500 %",
                                           "300 %",  "250 %",  "200 %",  "175 %", "150 %", "120 %"};

std::int32_t Nearest(double x) { return ClampToLong(RoundHalfEven(x)); }

std::int32_t ClampTempo(std::int32_t bpm) { return std::clamp(bpm, 30, 250); }

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::array<ZoomLevel, 12> InitZoomTable() {
    std::array<ZoomLevel, 12> table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string caption = kZoomCaptions[i];
        // The caption without its last two characters (" %") is the percentage.
        table[i].Caption = caption;
        // "175 %" gives 1.75 x 14 = 24.5, kept as a fraction here; ZoomPixels later makes it 24.
        table[i].PixelsPerBeat = std::stod(caption.substr(0, caption.size() - 2)) / 100.0 * 14.0;
        table[i].IsDefault = static_cast<std::int32_t>(i) == kDefaultZoomEntry;
    }
    return table;
}

std::int32_t ZoomPixels(const ZoomLevel& Level) { return Nearest(Level.PixelsPerBeat); }

StartZoom StartZoomFor(const std::array<ZoomLevel, 12>& Table, double DpiX) {
    const ZoomLevel& level = Table[kDefaultZoomEntry];
    StartZoom z{ZoomPixels(level), level.Caption};
    if (DpiX != 96.0 && DpiX > 0.0) {
        // Scales the already rounded default, not the table's fraction: at 120 dpi 24 x 1.25 = 30,
        // and 30 / 14 is cut to "214%". A DpiX of 0 or less leaves the default entry as it is.
        z.PixelsPerBeat = Nearest(DpiX / 96.0 * z.PixelsPerBeat);
        z.Text = std::to_string(static_cast<std::int32_t>(std::trunc(z.PixelsPerBeat / 14.0 * 100.0))) + "%";
    }
    return z;
}

// Compares the cursor with the view in canvas pixels, both edges included. At time 10.5, 24 pixels
// a beat and first beat 8, x is 252 and the view starts at 192, so the cursor stands at 60. A
// cursor left of the view scrolls it back just as one to the right scrolls it on.
CursorStep PlayPosStep(double CurTime, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat,
                       std::int32_t ViewportWidth, bool AutoScroll, std::int32_t ScrollMax) {
    CursorStep s;
    const float t = static_cast<float>(CurTime);
    const std::int32_t x = Nearest(static_cast<double>(t) * PixelsPerBeat);
    const std::int32_t offset = ViewStartBeat * PixelsPerBeat;
    if (offset <= x && x <= offset + ViewportWidth) {
        s.InView = true;
        s.X = x - offset;
    } else if (AutoScroll) {
        const std::int32_t beat = Nearest(static_cast<double>(t));
        // The limit is applied before the floor of 0, so a negative ScrollMax still gives beat 0.
        s.ScrollTo = std::max(0, beat > ScrollMax ? ScrollMax : beat);
    }
    s.LastPlayPos = Nearest(CurTime);
    return s;
}

std::int32_t CursorSegmentHeight(const std::vector<std::int32_t>& SegmentTops, std::size_t Index, std::int32_t X,
                               const std::vector<BoxSpan>& Boxes, std::int32_t LastHeight) {
    // Adding to Index rather than subtracting from the size keeps the test right for an empty
    // list, where size() - 1 would wrap.
    if (Index + 1 >= SegmentTops.size()) return LastHeight;
    const std::int32_t top = SegmentTops[Index];
    for (const BoxSpan& b : Boxes)
        if (b.Top == top + 4 && b.Left <= X && X < b.Left + b.Width) return 4;
    return SegmentTops[Index + 1] - top;
}

std::vector<BarNumberPlace> RuleBarPlaces(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat,
                                          std::int32_t Width, std::int32_t LastBarIndex) {
    std::vector<BarNumberPlace> out;
    if (PixelsPerBeat <= 0) return out;
    // The first line may lie left of the strip: from beat 6 at 24 pixels a beat, bar index 1
    // starts at -48 with caption "2", and the next at 48.
    std::int32_t x = -(ViewStartBeat % 4) * PixelsPerBeat;
    std::int32_t bar = ViewStartBeat / 4;
    while (x < Width && bar <= LastBarIndex) {
        out.push_back({x, bar, std::to_string(bar + 1)});
        ++bar;
        x += 4 * PixelsPerBeat;
    }
    return out;
}

std::int32_t MarkX(double Beat, std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat) {
    // The difference is taken before rounding, so only one rounding error can enter the position.
    return Nearest(PixelsPerBeat * Beat - static_cast<double>(ViewStartBeat) * PixelsPerBeat);
}

std::uint32_t MarkBorderColour(std::uint32_t Colour) {
    // The test comes before the subtraction because unsigned values would wrap below 0. 0xFF0A80
    // becomes 0xE10062: red 128 to 98, green 10 to 0, blue 255 to 225.
    const auto less = [](std::uint32_t c) { return c >= 30 ? c - 30 : 0u; };
    const std::uint32_t r = less(Colour & 0xFF), g = less((Colour >> 8) & 0xFF), b = less((Colour >> 16) & 0xFF);
    return r | (g << 8) | (b << 16);
}

// Returns slots, not list positions, so an entry chosen in the list must go through this order to
// reach its mark. Slots are collected in ascending order, which the stable sort keeps for equal
// starts.
std::vector<std::int32_t> MarksComboOrder(const std::array<MarkRecord, kMarksSlots>& Marks) {
    std::vector<std::int32_t> order;
    for (std::int32_t i = 0; i < kMarksSlots; ++i)
        if (Marks[static_cast<std::size_t>(i)].InUse != 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return Marks[static_cast<std::size_t>(a)].StartPos < Marks[static_cast<std::size_t>(b)].StartPos;
    });
    return order;
}

std::int32_t RulerClickBeat(std::int32_t X, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat) {
    if (PixelsPerBeat <= 0) return ViewStartBeat;
    return RoundHalfUp(static_cast<double>(X) / PixelsPerBeat + ViewStartBeat);
}

// The beat is rounded before its bar is found, so a click just short of a bar line selects the bar
// after it: x 90 at 24 pixels a beat is 3.75, beat 4, position 4.0.
double RulerPlayPos(std::int32_t X, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat) {
    const std::int32_t beat = RulerClickBeat(X, PixelsPerBeat, ViewStartBeat);
    // The start of the bar that holds the beat (bars before 0 start at 0's left).
    const std::int32_t bar = beat >= 0 ? beat / 4 : -((-beat + 3) / 4);
    return static_cast<double>(bar) * 4.0;
}

std::int32_t PreviousMarkIndex(const std::array<MarkRecord, kMarksSlots>& Marks, double Beat) {
    std::int32_t found = -1;
    double best = 268435455.0;
    for (std::int32_t i = 0; i < kMarksSlots; ++i) {
        const MarkRecord& m = Marks[static_cast<std::size_t>(i)];
        if (m.InUse == 0 || !(m.StartPos < Beat)) continue;
        const double diff = Beat - m.StartPos;
        // The strict comparison keeps the lower slot when two starts are equal. A mark at least
        // the initial distance away is never chosen.
        if (diff < best) {
            best = diff;
            found = i;
        }
    }
    return found;
}

std::string PreviousMarkCaption(const std::array<MarkRecord, kMarksSlots>& Marks, std::int32_t MarkIndex) {
    if (MarkIndex < 0 || MarkIndex >= kMarksSlots) return "Set end of previous mark: --";
    return "Set end of previous mark: " + Marks[static_cast<std::size_t>(MarkIndex)].Name;
}

std::int32_t TempoStepValue(const std::string& Text, std::int32_t SongBpm, std::int32_t Index) {
    // Text without a tempo falls back to the song's. The clamp after the step turns 248 + 4 into
    // 250 and 32 - 4 into 30.
    std::int32_t t = TempoFromText(Text).value_or(ClampTempo(SongBpm));
    if (Index == 0) t += 4;
    else if (Index == 1) t -= 4;
    return ClampTempo(t);
}

std::optional<std::int32_t> RulerTempoAnswer(const std::optional<std::string>& Answer) {
    // Tested before trimming, so an answer of blanks alone is not a cancel: it reads as 0 and
    // becomes 30. RulerMarkAnswer tests after trimming and drops such an answer.
    if (!Answer || Answer->empty()) return std::nullopt;
    return ClampTempo(ClampToLong(RoundHalfEven(LeadingNumber(Trimmed(*Answer)))));
}

std::optional<std::string> RulerMarkAnswer(const std::optional<std::string>& Answer) {
    if (!Answer) return std::nullopt;
    std::string name = Trimmed(*Answer);
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace mvr::arranger
