/*
 * Turns the metronome dialog's typed texts and scroll positions into each other and computes click
 * velocity and beat length. Each row's scroll position is an offset from that row's Tag, so a
 * value is always Tag plus Scroll.
 */
#include "output/MetronomeSetupLogic.h"

#include <cmath>
#include <cstdlib>

namespace mvr {

std::int32_t MetronomeVelocity(std::int32_t Volume) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(Volume) * 1.27));
}

// Tempos below 1 count as 1, which avoids dividing by zero and caps the result at 60000 ms; tempo
// 120 gives 500.
std::int32_t MetronomeIntervalMs(std::int32_t Tempo) {
    return static_cast<std::int32_t>(std::nearbyint(60000.0 / static_cast<double>(Tempo < 1 ? 1 : Tempo)));
}

std::array<std::string, 3> MetronomeSetupLogic::OpeningTexts(std::int32_t Tempo, std::int32_t Note,
                                                              std::int32_t Volume) {
    return {std::to_string(Tempo), std::to_string(Note), std::to_string(Volume)};
}

std::string MetronomeSetupLogic::TextChanged(int Row, const std::string& Text) {
    if (Row < 0 || Row > 2) return {};
    const MetronomeRow& r = kMetronomeRows[static_cast<std::size_t>(Row)];
    // The text's number, blanks around it allowed, to the nearest integer; no
    // number reads as 0.
    double number = 0.0;
    const auto a = Text.find_first_not_of(" \t");
    if (a != std::string::npos) {
        char* end = nullptr;
        const std::string t = Text.substr(a);
        const double d = std::strtod(t.c_str(), &end);
        // Trailing characters are ignored, so "120x" reads as 120, while "inf" and "nan" count as
        // 0.
        if (end != t.c_str() && std::isfinite(d)) number = d;
    }
    const double v = std::nearbyint(number);
    // The comparison is made in double, so huge numbers never reach the integer cast. A number
    // below Tag leaves the scroll position unchanged.
    if (v > r.Tag + r.Max) {
        Scroll[static_cast<std::size_t>(Row)] = r.Max;
        return std::to_string(r.Tag + r.Max);
    }
    if (v >= r.Tag) Scroll[static_cast<std::size_t>(Row)] = static_cast<std::int32_t>(v) - r.Tag;
    return {};
}

std::string MetronomeSetupLogic::ScrollText(int Row) const { return std::to_string(Value(Row)); }

std::int32_t MetronomeSetupLogic::Value(int Row) const {
    if (Row < 0 || Row > 2) return 0;
    return kMetronomeRows[static_cast<std::size_t>(Row)].Tag + Scroll[static_cast<std::size_t>(Row)];
}

void MetronomeSetupLogic::PrepareSet() {
    if (Scroll[0] < kMetronomeMinTempo) Scroll[0] = kMetronomeMinTempo;
}

}  // namespace mvr
