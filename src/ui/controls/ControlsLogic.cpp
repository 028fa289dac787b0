/*
 * Computes the layout, hit tests and value conversions of six drawn controls, with no window, no
 * stored state and no side effects. Callers pass sizes, settings and pointer positions in whole or
 * fractional pixels and get back rectangles, colours, texts or values. Several functions come in
 * pairs that must stay inverse to each other: fill and pointer value for the level bar, bar
 * position and value for the pan slider and the long scroll bar. Sizes too small or ranges that
 * are empty are caught before any division by them.
 */
#include "ui/controls/ControlsLogic.h"

#include <algorithm>
#include <cmath>

#include "base/PanText.h"
#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr::controls {

// ---- push button --------------------------------------------------------------------------------
namespace button {

std::int32_t CaptionTop(std::int32_t H) { return Nearest(H / 2.0 - 6); }

std::int32_t CaptionLeftAfterSet(std::int32_t W, std::int32_t boxWidth) { return Nearest(W / 2.0 - boxWidth / 2.0 - 1); }

// A picture larger than the control gets a negative offset and is cropped evenly: width 20 with a
// 32-pixel picture gives x = 10 - 16 = -6.
Point PicturePlace(bool centerImage, std::int32_t W, std::int32_t H, std::int32_t picW, std::int32_t picH,
                   std::int32_t imageTop, std::int32_t imageLeft) {
    if (!centerImage) return {imageLeft, imageTop};
    return {Nearest(W / 2.0 - picW / 2.0), Nearest(H / 2.0 - picH / 2.0)};
}

bool ButtonPresses(std::int32_t button, bool allowRightClick) {
    return button == kLeftButton || (button == kRightButton && allowRightClick);
}

bool ReleaseClicks(std::int32_t released, std::int32_t pressed, bool allowRightClick, double X, double Y,
                   std::int32_t W, std::int32_t H) {
    // The second test looks at the remembered press, not at the button that came up; the first
    // looks only at the release.
    const bool which = (released == kRightButton && allowRightClick) || pressed == kLeftButton;
    return which && WithinInclusive(X, 0, W) && WithinInclusive(Y, 0, H);
}

}  // namespace button

// ---- gradient level bar -------------------------------------------------------------------------
namespace hbar {

std::vector<Rgb> Columns(const Rgb& left, const Rgb& right, std::int32_t W) {
    if (W < 3) return {};
    return GradientSteps(left, right, W - 2);
}

std::int32_t ClampValue(std::int32_t value, std::int32_t maxValue) {
    return std::clamp(value, 0, std::max(maxValue, 0));
}

// The extra 1 keeps one column showing at value 0. With W = 102 and a maximum of 100, s is 100, so
// value 50 shows 51 columns and value 100 shows 101, the full gradient from column 0 to s.
std::int32_t FillCount(std::int32_t W, std::int32_t maxValue, std::int32_t value) {
    if (W < 3 || maxValue <= 0) return 0;
    const double s = W - 2;
    return Nearest(s / maxValue * ClampValue(value, maxValue) + 1);
}

// Mode 2 prints the value unclamped, while mode 1 clamps it first, so the percentage stays within
// 0 to 100. The product is taken in 64 bits because value x 100 can exceed 32. The quotient is
// cut, not rounded: 2 of 3 reads 66%.
std::optional<std::string> Readout(std::int32_t viewValue, std::int32_t value, std::int32_t maxValue) {
    if (viewValue == 2) return std::to_string(value);
    if (viewValue != 1) return std::nullopt;
    if (maxValue <= 0) return std::string("0%");
    const std::int64_t product = static_cast<std::int64_t>(ClampValue(value, maxValue)) * 100;
    const double q = static_cast<double>(product) / maxValue;
    return std::to_string(static_cast<std::int64_t>(std::trunc(q))) + "%";
}

// Undoes FillCount, including its extra column: with W = 102 and a maximum of 100, x = 51 gives
// (51 - 1) / 1 = 50. Holding x within 1 to W - 1 keeps the result within 0 to the maximum when the
// pointer is dragged outside.
std::int32_t ValueAt(double X, std::int32_t W, std::int32_t maxValue) {
    if (W < 3 || maxValue <= 0) return 0;
    std::int32_t x = Nearest(X);
    if (x <= 0) x = 1;
    if (x > W - 1) x = W - 1;
    const double s = W - 2;
    return Nearest((x - 1) / (s / maxValue));
}

}  // namespace hbar

// ---- drawn check box ----------------------------------------------------------------------------
namespace checkbox {

Rect BoxRect(const Layout& l) { return l.boxPressed ? Rect{3, 4, 13, 13} : Rect{2, 3, 13, 13}; }
Rect PictureRect(const Layout& l) { return l.picturePressed ? Rect{1, 0, 16, 16} : Rect{0, -1, 16, 16}; }
Rect CaptionRect(const Layout& l) {
    return l.captionPressed ? Rect{19, 4, l.captionWidth, l.captionHeight} : Rect{18, 3, l.captionWidth, l.captionHeight};
}
Rect ShadowRect(const Layout& l) { return Rect{20, 4, l.captionWidth, l.captionHeight}; }

namespace {
// Right and bottom edges are excluded here, unlike in PressMovesBox: a 16-pixel picture at x = 0
// holds 0 to 15.
bool Inside(const Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
}  // namespace

Element HitElement(const Layout& l, std::int32_t x, std::int32_t y) {
    if (Inside(CaptionRect(l), x, y)) return Element::Caption;
    // While unchecked there is no picture to hit, so the same spot falls through to the
    // background, where PressMovesBox decides whether the box moves.
    if (l.checked && Inside(PictureRect(l), x, y)) return Element::Picture;
    return Element::Background;
}

bool PressMovesBox(const Layout& l, std::int32_t x, std::int32_t y) {
    const Rect b = BoxRect(l);
    return WithinInclusive(x, b.x, 13) && WithinInclusive(y, b.y, 13);
}

}  // namespace checkbox

// ---- tab strip ----------------------------------------------------------------------------------
namespace tabs {

// Each step takes two parts, so "60;File;-1;Edit" gives {60, File} and {-1, Edit}. The test on i +
// 1 is what drops an unpaired last part.
std::vector<Tab> ParseTabs(const std::string& list) {
    const std::vector<std::string> parts = SplitText(list, ';');
    std::vector<Tab> out;
    for (std::size_t i = 0; i + 1 < parts.size() && out.size() < static_cast<std::size_t>(kMaxTabs); i += 2) {
        // The flag is read with its blanks ignored; what does not begin with a number reads 0.
        std::string digits;
        for (char c : parts[i]) {
            if (c != ' ' && c != '\t') digits += c;
        }
        out.push_back({ClampToLong(RoundHalfEven(LeadingNumber(digits))), parts[i + 1]});
    }
    return out;
}

// For flags 60 and -1 with captions File and Edit, the boxes are {0, 60} and {61, 32}, and a third
// tab would start at 94. The running edge is kept in 64 bits so that large flags cannot overflow
// the sum; each result is limited when stored.
std::vector<TabBox> Layout(const std::vector<Tab>& list) {
    std::vector<TabBox> out;
    std::int64_t x = 0;
    for (const Tab& t : list) {
        std::int64_t w = t.flag;
        if (t.flag == -1) {
            std::int64_t chars = 0;
            for (unsigned char c : t.caption) {
                // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so skipping
                // them counts an accented letter once.
                if ((c & 0xC0) != 0x80) ++chars;  // characters, not bytes
            }
            w = 8 * chars;
        }
        out.push_back({ClampToLong(static_cast<double>(x)), ClampToLong(static_cast<double>(w))});
        x += w + 1;
    }
    return out;
}

// Both ends count, which fits the one-pixel step in Layout: after a tab {0, 60}, x = 60 is still
// the first tab and x = 61 the next.
std::int32_t TabAt(const std::vector<TabBox>& boxes, std::int32_t x) {
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (WithinInclusive(x, boxes[k].left, boxes[k].width)) return static_cast<std::int32_t>(k);
    }
    return -1;
}

std::int32_t CaptionTop(std::int32_t H) { return Nearest(H / 2.0 - 6); }

std::vector<Rgb> Rows(std::int32_t top, std::int32_t bottom, std::int32_t H) {
    if (H < 2) return {};
    return GradientSteps(SplitRGB(top), SplitRGB(bottom), H - 1);
}

}  // namespace tabs

// ---- centre-marked slider -----------------------------------------------------------------------
namespace pan {

std::int32_t Travel(std::int32_t W) { return W - kBarWidth; }

double PixelsPerUnit(std::int32_t travel, std::int32_t maxValue) {
    if (travel <= 0 || maxValue <= 0) return 0.0;
    return static_cast<double>(travel) / maxValue;
}

// Limits are applied before rounding, so a pointer far outside never reaches the conversion to a
// whole number.
std::int32_t BarPosition(double x, std::int32_t travel) {
    if (travel <= 0) return 0;
    if (x > travel) return travel;
    if (x < 0) return 0;
    return Nearest(x);
}

// Reverses SetValueX: at 2 pixels per unit, value 64 moves the bar to 128, and 128 / 2 reads back
// 64.
std::int32_t ValueAt(std::int32_t p, double pixelsPerUnit) {
    if (pixelsPerUnit <= 0) return 0;
    return Nearest(p / pixelsPerUnit);
}

double SetValueX(double pixelsPerUnit, std::int32_t v) { return static_cast<float>(pixelsPerUnit * v); }

std::int32_t CenterMark(std::int32_t W) { return Nearest(W / 2.0); }

// To the right, the fill stops just before the bar: c = 66, p = 100 covers 66 to 99. To the left,
// it runs from the bar's left edge through the mark, hence the extra 1: p = 30 gives width 37,
// covering 30 to 66.
Fill FillBetween(std::int32_t c, std::int32_t p) {
    if (c <= p) return {c, p - c};
    return {p, c - p + 1};
}

std::string Readout(std::int32_t v) { return PanText(v, "% L", "% R"); }

// With W = 132, c = 66 and p = 100 the occupied span is 66 to 104, leaving 0 to 64 on the left and
// 106 to 131 on the right, so the left stretch of 65 wins over 26. Widths stop at 0 when the span
// reaches an edge.
Stretch ReadoutStretch(std::int32_t W, std::int32_t c, std::int32_t p) {
    const std::int32_t first = std::min(c, p);
    const std::int32_t last = std::max(c, p + kBarWidth - 1);
    const Stretch left{0, std::max(0, first - 1)};
    const Stretch right{last + 2, std::max(0, W - last - 2)};
    return right.width > left.width ? right : left;
}

}  // namespace pan

// ---- long-range scroll bar ----------------------------------------------------------------------
namespace longscroll {
namespace {
// C++ division cuts toward zero, so a negative inexact quotient must go down one more: -7 / 2
// gives -3 and becomes -4.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

double ScaleFactor(std::int32_t max) { return max > kBarTop ? static_cast<double>(kBarTop) / max : 1.0; }

std::int32_t BarMax(std::int32_t max) { return max > kBarTop ? kBarTop : max; }

// The scaled products are taken exactly (V x 32767 / max as whole numbers), which is the
// floor of V x ScaleFactor without the double's last-bit error, so Value max reads back max.
std::int32_t PositionFor(std::int32_t value, std::int32_t max, std::int32_t barMin) {
    std::int64_t v = value;
    if (v > max) v = max;
    if (v < barMin) v = barMin;
    std::int64_t position = max > kBarTop ? FloorDiv(v * kBarTop, max) : v;
    if (position > kBarTop) position = kBarTop;
    return static_cast<std::int32_t>(position);
}

// The product is taken in 64 bits because position x max can exceed 32. Position 32767 returns
// exactly max; in between, several values can share a position, so with max 65534 value 3 maps to
// 1 and reads back 2.
std::int32_t ValueFor(std::int32_t position, std::int32_t max) {
    if (max <= kBarTop) return position;
    return static_cast<std::int32_t>(FloorDiv(static_cast<std::int64_t>(position) * max, kBarTop));
}

}  // namespace longscroll

}  // namespace mvr::controls
