#include "transport/LevelMeterLogic.h"

#include <algorithm>

#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

// Pixel counts and colour parts from fractions go to the nearest integer, halves to even.
std::int32_t Nearest(double v) { return ClampToLong(RoundHalfEven(v)); }

// Part Shift (0 red, 8 green, 16 blue) of a colour value 0x00BBGGRR.
std::int32_t ColourPart(std::int32_t Colour, int Shift) { return (Colour >> Shift) & 255; }

}  // namespace

void LevelMeterLogic::Resize(std::int32_t InsideWidth, std::int32_t InsideHeight) {
    barCount_ = Nearest(static_cast<double>(InsideWidth) / kBarPitch);
    barBottom_ = InsideHeight - 2;
}

std::int32_t LevelMeterLogic::BarColour(std::int32_t Index) const {
    if (barCount_ <= 0) return kStartColour;
    std::int32_t colour = 0;
    for (const int shift : {0, 8, 16}) {
        const std::int32_t a = ColourPart(kStartColour, shift);
        const double step = static_cast<double>(ColourPart(kEndColour, shift) - a) / barCount_;
        colour |= std::clamp(Nearest(a + Index * step), 0, 255) << shift;
    }
    return colour;
}

std::vector<LevelBar> LevelMeterLogic::Bars(std::int32_t Curvalue) const {
    std::vector<LevelBar> bars;
    if (MaxValue <= 0) return bars;
    const std::int32_t value = std::clamp(Curvalue, 0, MaxValue);
    const std::int32_t n = Nearest(static_cast<double>(value) / MaxValue * barCount_);
    for (std::int32_t i = 0; i <= n; ++i)
        bars.push_back(LevelBar{kBarPitch * i, 2, kBarPitch * i + 2, barBottom_, BarColour(i)});
    return bars;
}

}  // namespace mvr
