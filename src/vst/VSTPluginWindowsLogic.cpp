/*
 * Works out window boxes by pure arithmetic, handling each axis separately. Both public functions
 * use one helper to keep a span within its room.
 */
#include "vst/VSTPluginWindowsLogic.h"

#include <algorithm>

namespace mvr {
namespace {

// A position on one axis that keeps a span of `size` inside [low, low + room), or at `low` when it cannot.
std::int32_t Inside(std::int32_t at, std::int32_t size, std::int32_t low, std::int32_t room) {
    // Also keeps the clamp valid, as its upper bound would otherwise fall below low. With size 300
    // in room 1000 from 0, a position of 900 becomes 700.
    if (size >= room) return low;
    return std::clamp(at, low, low + room - size);
}

}  // namespace

PixelBox GrowMainWindowFor(const PixelBox& Main, std::int32_t AreaWidth, std::int32_t AreaHeight,
                           std::int32_t NeedWidth, std::int32_t NeedHeight, const PixelBox& Screen) {
    PixelBox grown = Main;
    // The outer max keeps a window already wider than the screen from shrinking. Width 800, area
    // 600, need 900 and screen 1000 give min(1100, 1000) = 1000.
    grown.Width = std::max(Main.Width, std::min(Main.Width + std::max(0, NeedWidth - AreaWidth), Screen.Width));
    grown.Height = std::max(Main.Height, std::min(Main.Height + std::max(0, NeedHeight - AreaHeight), Screen.Height));
    // Without growth the box is not moved either, even if it lies partly off the screen.
    if (grown == Main) return Main;
    grown.Left = Inside(Main.Left, grown.Width, Screen.Left, Screen.Width);
    grown.Top = Inside(Main.Top, grown.Height, Screen.Top, Screen.Height);
    return grown;
}

PixelBox PlaceWholeInside(const PixelBox& Window, std::int32_t AreaWidth, std::int32_t AreaHeight) {
    PixelBox placed = Window;
    placed.Left = Inside(Window.Left, Window.Width, 0, AreaWidth);
    placed.Top = Inside(Window.Top, Window.Height, 0, AreaHeight);
    return placed;
}

}  // namespace mvr
