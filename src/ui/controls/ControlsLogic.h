#pragma once
// The decisions of the push button, level bar, check box, tab strip, pan slider
// and long-range scroll bar, as plain functions tested without a window.
// W and H are a control's client width and height in whole pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/DrawnLogic.h"

namespace mvr::controls {

// ---- push button (wbButton) ---------------------------------------------------------------------
namespace button {

// Top of the 13-pixel caption box: [H/2 - 6].
std::int32_t CaptionTop(std::int32_t H);
// Left of the caption box after a run-time caption change: [W/2 - w/2 - 1], w the box's width.
std::int32_t CaptionLeftAfterSet(std::int32_t W, std::int32_t boxWidth);
// Top-left of the picture: centred (H/2 - h/2, W/2 - w/2) or at ImageTOP, ImageLEFT.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};
Point PicturePlace(bool centerImage, std::int32_t W, std::int32_t H, std::int32_t picW, std::int32_t picH,
                   std::int32_t imageTop, std::int32_t imageLeft);
// Whether a press or release of `button` (1, 2, 4) lights or restores the face.
bool ButtonPresses(std::int32_t button, bool allowRightClick);
// Whether a release raises Click: (right released and right allowed, or the remembered
// press was left) and 0 <= X <= W and 0 <= Y <= H.
bool ReleaseClicks(std::int32_t released, std::int32_t pressed, bool allowRightClick, double X, double Y,
                   std::int32_t W, std::int32_t H);

}  // namespace button

// ---- gradient level bar (CoolHBar) --------------------------------------------------------------
namespace hbar {

// The gradient's columns 0 to s (s = W - 2) from the left colour to the right colour;
// empty for a bar under 3 pixels wide.
std::vector<Rgb> Columns(const Rgb& left, const Rgb& right, std::int32_t W);
// A value limited to 0 .. MaxValue (0 when MaxValue <= 0).
std::int32_t ClampValue(std::int32_t value, std::int32_t maxValue);
// n, the number of columns shown: [s / MaxValue x Value + 1]; 0 when nothing can be drawn.
std::int32_t FillCount(std::int32_t W, std::int32_t maxValue, std::int32_t value);
// The read-out text: "33%" for ViewValue 1, "1" for 2; nullopt for 0 (the text is left as it was).
std::optional<std::string> Readout(std::int32_t viewValue, std::int32_t value, std::int32_t maxValue);
// The value for a pointer X pixels from the left edge; 0 when nothing can be drawn.
std::int32_t ValueAt(double X, std::int32_t W, std::int32_t maxValue);

}  // namespace hbar

// ---- drawn check box (CoolCheckBut) -------------------------------------------------------------
namespace checkbox {

enum class Element { Background, Caption, Picture };
struct Layout {
    bool checked = false;
    bool boxPressed = false;
    bool captionPressed = false;
    bool picturePressed = false;
    std::int32_t captionWidth = 0;
    std::int32_t captionHeight = 0;
};
Rect BoxRect(const Layout& l);      // 13 x 13 at (2, 3), pressed (3, 4)
Rect PictureRect(const Layout& l);  // 16 x 16 at (0, -1), pressed (1, 0)
Rect CaptionRect(const Layout& l);  // text size at (18, 3), pressed (19, 4)
Rect ShadowRect(const Layout& l);   // text size at (20, 4)
// The element that takes a pointer event at x, y: the caption, the check picture while
// checked, else the background (the box itself takes no input).
Element HitElement(const Layout& l, std::int32_t x, std::int32_t y);
// A left press on the background moves the box when it lies within the box (ends included).
bool PressMovesBox(const Layout& l, std::int32_t x, std::int32_t y);

}  // namespace checkbox

// ---- tab strip (CoolTab) ------------------------------------------------------------------------
namespace tabs {

inline constexpr std::int32_t kMaxTabs = 31;
struct Tab {
    std::int32_t flag = 0;
    std::string caption;
    bool operator==(const Tab&) const = default;
};
// Splits "flag;caption;flag;caption..." into pairs: a part that does not begin with a
// number reads 0; an unpaired last part is ignored; at most 31 pairs are kept.
std::vector<Tab> ParseTabs(const std::string& tabs);
struct TabBox {
    std::int32_t left = 0;
    std::int32_t width = 0;
    bool operator==(const TabBox&) const = default;
};
// Left edge and width of each tab: 8 pixels a character for flag -1, else the flag;
// each tab starts one pixel right of the previous tab's right edge.
std::vector<TabBox> Layout(const std::vector<Tab>& tabs);
// The first tab whose box holds x (ends included), or -1.
std::int32_t TabAt(const std::vector<TabBox>& boxes, std::int32_t x);
std::int32_t CaptionTop(std::int32_t H);
// Rows 0 to H - 1 of a gradient; empty for a strip under 2 pixels high.
std::vector<Rgb> Rows(std::int32_t top, std::int32_t bottom, std::int32_t H);

}  // namespace tabs

// ---- centre-marked slider (NHScrollbar) ---------------------------------------------------------
namespace pan {

inline constexpr std::int32_t kBarWidth = 5;
std::int32_t Travel(std::int32_t W);
// Travel / MaxValue; 0 when either is 0 or less (nothing to move along).
double PixelsPerUnit(std::int32_t travel, std::int32_t maxValue);
// The bar's left position for a pointer x: held within 0 .. travel.
std::int32_t BarPosition(double x, std::int32_t travel);
// Value = [p / pixels per unit]; 0 without travel or range.
std::int32_t ValueAt(std::int32_t p, double pixelsPerUnit);
// The pointer x that SetValue moves to: pixels per unit x v in single precision.
double SetValueX(double pixelsPerUnit, std::int32_t v);
std::int32_t CenterMark(std::int32_t W);
// The new-layout fill from the centre mark c to the bar p.
struct Fill {
    std::int32_t left = 0;
    std::int32_t width = 0;
    bool operator==(const Fill&) const = default;
};
Fill FillBetween(std::int32_t c, std::int32_t p);
// "Center", "57% R", "2% L", over the 0 to 127 pan range (the pan's one percentage).
std::string Readout(std::int32_t v);
// Where the read-out is centred on a control W pixels wide with its centre mark
// at c and the bar's left at p: beside the bar, the fill and the mark, a pixel
// clear of them, in the wider of the stretches left and right of them (the left
// one when both are as wide), so that none of them is ever hidden by the text.
struct Stretch {
    std::int32_t left = 0;
    std::int32_t width = 0;
    bool operator==(const Stretch&) const = default;
};
Stretch ReadoutStretch(std::int32_t W, std::int32_t c, std::int32_t p);

}  // namespace pan

// ---- long-range scroll bar (LongScrollbar) ------------------------------------------------------
namespace longscroll {

inline constexpr std::int32_t kBarTop = 32767;
// Bar positions per unit of Value: 1 up to 32767, 32767 / max above it.
double ScaleFactor(std::int32_t max);
std::int32_t BarMax(std::int32_t max);
// The bar position for a Value (clamped to max, then to the bar's min).
std::int32_t PositionFor(std::int32_t value, std::int32_t max, std::int32_t barMin);
// The Value a bar position stands for.
std::int32_t ValueFor(std::int32_t position, std::int32_t max);

}  // namespace longscroll

}  // namespace mvr::controls
