#pragma once
// What the drawn controls share and decide without a window: colour values
// (0x00BBGGRR, or 0x800000nn for system colour nn), the two-colour gradient
// every control draws row by row or column by column, rounding and edge tests.

#include <cstdint>
#include <vector>

namespace mvr::controls {

struct Rgb {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// Pixel positions and values from fractions go to the nearest integer, halves to even.
std::int32_t Nearest(double v);

// Red, green and blue of a colour value as the toolbar and the level meter split it:
// red = c AND 255, green = (c \ 256) AND 255, blue = (c \ 65536) AND 255, the divisions
// truncated toward zero (so a system colour value splits into odd parts, as it did).
void SplitRGB(std::int32_t colour, std::int32_t& red, std::int32_t& green, std::int32_t& blue);
Rgb SplitRGB(std::int32_t colour);
std::int32_t ComposeRGB(std::int32_t red, std::int32_t green, std::int32_t blue);
inline std::int32_t ComposeRGB(const Rgb& c) { return ComposeRGB(c.r, c.g, c.b); }

// The system colours the controls' defaults name.
inline constexpr std::int32_t kSysWindow = static_cast<std::int32_t>(0x80000005u);      // window background
inline constexpr std::int32_t kSysWindowText = static_cast<std::int32_t>(0x80000008u);  // window text
inline constexpr std::int32_t kSysButtonFace = static_cast<std::int32_t>(0x8000000Fu);  // button face
inline constexpr std::int32_t kSysButtonText = static_cast<std::int32_t>(0x80000012u);  // button text
inline constexpr std::int32_t kSysGrayText = static_cast<std::int32_t>(0x80000011u);    // grey (disabled) text

inline bool IsSystemColor(std::uint32_t colour) { return (colour & 0x80000000u) != 0; }
inline std::int32_t SystemColorIndex(std::uint32_t colour) { return static_cast<std::int32_t>(colour & 0xFFu); }
// The colour value as a signed 32-bit number, as the designs store it.
inline std::int32_t ColorValue(std::uint32_t colour) { return static_cast<std::int32_t>(colour); }

// The steps + 1 colours of a gradient from `from` to `to`: each part moves by
// (to - from) / steps, divided in double precision and kept in single precision,
// on a single-precision running value that starts at `from`; entry i is the running
// value after i steps, each part taken to the nearest integer. Empty when steps <= 0,
// where the division has no meaning and nothing is drawn.
std::vector<Rgb> GradientSteps(const Rgb& from, const Rgb& to, std::int32_t steps);

// left <= x <= left + width, both ends inside (the controls' edge rule).
inline bool WithinInclusive(double v, double start, double length) { return v >= start && v <= start + length; }

// Mouse-button codes the controls report: 1 left, 2 right, 4 middle.
inline constexpr std::int32_t kLeftButton = 1;
inline constexpr std::int32_t kRightButton = 2;
inline constexpr std::int32_t kMiddleButton = 4;

// Shape kinds of the drawn outlines.
enum ShapeKind : std::int32_t {
    kShapeRectangle = 0,
    kShapeSquare = 1,
    kShapeOval = 2,
    kShapeCircle = 3,
    kShapeRoundedRectangle = 4,
    kShapeRoundedSquare = 5,
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

struct Pixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Pixel&) const = default;
};
// The pixels of a one-pixel line from (x1, y1) towards (x2, y2), the end point
// excluded, as the platform's line calls draw them.
std::vector<Pixel> LinePixels(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The rectangle a shape kind draws in its element's rectangle: the square and
// circle kinds take the largest square that fits, centred in it.
Rect ShapeBounds(std::int32_t kind, const Rect& element);

}  // namespace mvr::controls
