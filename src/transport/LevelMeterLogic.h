#pragma once
// The recording level window's bar without its window: the number of bars its
// picture holds, which of them a level lights and their colours, a straight
// gradient from green at the first bar to orange at the last.

#include <cstdint>
#include <vector>

namespace mvr {

struct LevelBar {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a filled rectangle, right and bottom edges outside
    std::int32_t Colour = 0;                      // 0x00BBGGRR
};

class LevelMeterLogic {
public:
    static constexpr std::int32_t kStartColour = 0x0000C000;  // green
    static constexpr std::int32_t kEndColour = 0x000060FF;    // orange
    static constexpr std::int32_t kBackColour = 0x00404040;   // dark grey
    static constexpr std::int32_t kBarPitch = 3;              // pixels from one bar to the next

    // The value that fills the bar: 100 at load.
    std::int32_t MaxValue = 100;

    // The bar picture's inside size: a bar every 3 pixels, from 2 pixels below
    // the top to 2 above the bottom.
    void Resize(std::int32_t InsideWidth, std::int32_t InsideHeight);
    std::int32_t BarCount() const { return barCount_; }
    std::int32_t BarBottom() const { return barBottom_; }

    // The bars a value lights (it is first limited to 0..MaxValue): at least the
    // first one, and one more per step of MaxValue / BarCount.
    std::vector<LevelBar> Bars(std::int32_t Curvalue) const;
    // The colour of bar i.
    std::int32_t BarColour(std::int32_t Index) const;

private:
    std::int32_t barCount_ = 0;
    std::int32_t barBottom_ = 0;
};

}  // namespace mvr
