#pragma once
// Where the plug-in windows go, decided without a window: a plug-in's window
// lies whole inside the main window's frame, and the main window grows, as far
// as the screen that holds it allows, when its frame is too small for it.
// Boxes are in pixels: a window inside the frame in the frame's coordinates,
// the main window and the screen in the desktop's.

#include <cstdint>

namespace mvr {

struct PixelBox {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    bool operator==(const PixelBox&) const = default;
};

// The main window's new outer box so that its frame (now AreaWidth x AreaHeight)
// holds a window of NeedWidth x NeedHeight: it grows by what the frame lacks,
// no larger than the screen's free area, and moves no further than it must to
// stay whole on that screen. The box as it is when the frame holds the window.
PixelBox GrowMainWindowFor(const PixelBox& Main, std::int32_t AreaWidth, std::int32_t AreaHeight,
                           std::int32_t NeedWidth, std::int32_t NeedHeight, const PixelBox& Screen);

// The window's place inside a frame of AreaWidth x AreaHeight: where it is when
// it lies whole there; else pulled back just inside, and at 0 on a side where it
// is larger than the frame (its title bar and its top left stay in view).
PixelBox PlaceWholeInside(const PixelBox& Window, std::int32_t AreaWidth, std::int32_t AreaHeight);

}  // namespace mvr
