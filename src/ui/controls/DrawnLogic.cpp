/*
 * Does the arithmetic behind the drawn controls: splitting and joining colours, gradients, line
 * pixels and shape bounds. The functions keep no state; GradientSteps rounds its running values
 * through Nearest.
 */
#include "ui/controls/DrawnLogic.h"

#include <algorithm>
#include <cstdlib>

#include "platform/numeric/Rounding.h"

namespace mvr::controls {

std::int32_t Nearest(double v) { return ClampToLong(RoundHalfEven(v)); }

void SplitRGB(std::int32_t colour, std::int32_t& red, std::int32_t& green, std::int32_t& blue) {
    red = colour & 255;
    // Division and shifting differ for negative values: 0x80000005 splits into 5, 1, 1, where
    // shifts would give 5, 0, 0.
    green = (colour / 256) & 255;
    blue = (colour / 65536) & 255;
}

Rgb SplitRGB(std::int32_t colour) {
    Rgb c;
    SplitRGB(colour, c.r, c.g, c.b);
    return c;
}

std::int32_t ComposeRGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Parts wrap rather than clamp: 300 becomes 44 and -1 becomes 255, so callers must limit them
    // first.
    return (red & 255) | ((green & 255) << 8) | ((blue & 255) << 16);
}

std::vector<Rgb> GradientSteps(const Rgb& from, const Rgb& to, std::int32_t steps) {
    std::vector<Rgb> out;
    if (steps <= 0) return out;
    out.reserve(static_cast<std::size_t>(steps) + 1);
    // From 0 to 10 in 4 steps a part moves by 2.5, giving 0, 2, 5, 8, 10.
    const float dr = static_cast<float>(static_cast<double>(to.r - from.r) / steps);
    const float dg = static_cast<float>(static_cast<double>(to.g - from.g) / steps);
    const float db = static_cast<float>(static_cast<double>(to.b - from.b) / steps);
    float r = static_cast<float>(from.r), g = static_cast<float>(from.g), b = static_cast<float>(from.b);
    for (std::int32_t i = 0; i <= steps; ++i) {
        out.push_back({Nearest(r), Nearest(g), Nearest(b)});
        // Adding step by step carries single-precision error along; multiplying by i instead could
        // round some entries differently.
        r += dr;
        g += dg;
        b += db;
    }
    return out;
}

std::vector<Pixel> LinePixels(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // Bresenham's walk along the major axis; the last point is left out.
    std::vector<Pixel> out;
    // Widened to 64 bits because the difference of two 32-bit coordinates can overflow.
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = std::abs(static_cast<std::int64_t>(y2) - y1);
    const std::int32_t sx = x1 < x2 ? 1 : -1;
    const std::int32_t sy = y1 < y2 ? 1 : -1;
    const std::int64_t steps = std::max(dx, dy);
    // Lines longer than any surface are cut to what a surface can hold.
    const std::int64_t limit = std::min<std::int64_t>(steps, 1 << 16);
    out.reserve(static_cast<std::size_t>(limit));
    std::int64_t err = dx - dy;
    std::int64_t x = x1, y = y1;
    // From (0, 0) to (3, 1) this yields (0, 0), (1, 0), (2, 1); equal end points yield nothing.
    for (std::int64_t i = 0; i < limit; ++i) {
        out.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        const std::int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    return out;
}

Rect ShapeBounds(std::int32_t kind, const Rect& element) {
    if (kind != kShapeSquare && kind != kShapeCircle && kind != kShapeRoundedSquare) return element;
    const std::int32_t side = std::min(element.width, element.height);
    // A circle in a 30 x 21 element at 0, 0 gets side 21 and starts at x = 9 / 2 = 4.
    return {element.x + (element.width - side) / 2, element.y + (element.height - side) / 2, side, side};
}

}  // namespace mvr::controls
