/*
 * Turns a pan position into a percentage and a text with its side, PanText taking its number from
 * PanPercent.
 */
#include "base/PanText.h"

#include <algorithm>

#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {
constexpr std::int32_t kCentre = 64;
constexpr std::int32_t kRightmost = 127;
}  // namespace

std::int32_t PanPercent(std::int32_t Pan) {
    Pan = std::clamp(Pan, 0, kRightmost);
    // Pan 56 gives 8 * 100 / 64 = 12.5, which rounds to 12.
    if (Pan < kCentre) return static_cast<std::int32_t>(RoundHalfEven((kCentre - Pan) * 100.0 / kCentre));
    // Pan 96 gives 32 * 100 / 63 = 50.8, so 51.
    return static_cast<std::int32_t>(RoundHalfEven((Pan - kCentre) * 100.0 / (kRightmost - kCentre)));
}

std::string PanText(std::int32_t Pan, std::string_view Left, std::string_view Right) {
    if (Pan == kCentre) return "Center";
    std::string text = std::to_string(PanPercent(Pan));
    text += Pan < kCentre ? Left : Right;
    return text;
}

}  // namespace mvr
