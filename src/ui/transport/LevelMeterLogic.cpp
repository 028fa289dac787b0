/*
 * Turns a level into the coloured bars of a meter. Resize turns the inside's size into a bar count
 * and a bottom edge, and Bars and BarColour work from those two, so it has to run again whenever
 * the size changes.
 */
#include "ui/transport/LevelMeterLogic.h"

#include <algorithm>

#include "ui/controls/DrawnLogic.h"

namespace mvr {

void LevelMeterLogic::Resize(std::int32_t InsideWidth, std::int32_t InsideHeight) {
    barCount_ = controls::Nearest(static_cast<double>(InsideWidth) / kBarPitch);
    barBottom_ = InsideHeight - 2;
}

std::int32_t LevelMeterLogic::BarColour(std::int32_t Index) const {
    const controls::Rgb from = controls::SplitRGB(kStartColour);
    const controls::Rgb to = controls::SplitRGB(kEndColour);
    // No bars means no colour step to divide by.
    if (barCount_ <= 0) return kStartColour;
    const auto part = [&](std::int32_t a, std::int32_t b) {
        const double step = static_cast<double>(b - a) / barCount_;
        return std::clamp(controls::Nearest(a + Index * step), 0, 255);
    };
    return controls::ComposeRGB(part(from.r, to.r), part(from.g, to.g), part(from.b, to.b));
}

std::vector<LevelBar> LevelMeterLogic::Bars(std::int32_t Curvalue) const {
    std::vector<LevelBar> bars;
    if (MaxValue <= 0) return bars;
    const std::int32_t value = std::clamp(Curvalue, 0, MaxValue);
    // The loop includes n: with 10 bars and MaxValue 100, a value of 50 gives bars 0 to 5, and 0
    // still gives bar 0.
    const std::int32_t n = controls::Nearest(static_cast<double>(value) / MaxValue * barCount_);
    for (std::int32_t i = 0; i <= n; ++i)
        bars.push_back(LevelBar{kBarPitch * i, 2, kBarPitch * i + 2, barBottom_, BarColour(i)});
    return bars;
}

}  // namespace mvr
