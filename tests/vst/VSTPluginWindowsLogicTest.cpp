// Where the plug-in windows go: whole inside the main window's frame, the main
// window grown for them as far as its screen allows.

#include <gtest/gtest.h>

#include "vst/VSTPluginWindowsLogic.h"

namespace mvr::test {
namespace {

// Feeds boxes of left, top, width and height to two pure calculations and compares the resulting
// boxes. The first enlarges the main window when its plug-in area is too small, and the second
// then fits a plug-in window into that area; neither needs a real window.
const PixelBox kScreen{0, 0, 1280, 1024};

// The growth is the need minus the area, added to the outer size: 600 - 450 = 150 makes 780 into
// 930. From top 200 that would end at 1130, 106 below the screen, so the top becomes 94. Sizes
// stop at the screen's own.
TEST(VSTPluginWindowsLogic, TheMainWindowGrowsByWhatItsFrameLacksWithinItsScreen) {
    const struct {
        const char* what;
        PixelBox main;
        int areaWidth, areaHeight, needWidth, needHeight;
        PixelBox screen;
        PixelBox expected;
    } cases[] = {
        {"the frame holds it already", {100, 50, 1024, 780}, 1000, 450, 400, 300, kScreen, {100, 50, 1024, 780}},
        {"taller than the frame: grows down", {100, 50, 1024, 780}, 1000, 450, 300, 600, kScreen, {100, 50, 1024, 930}},
        {"grown past the screen's bottom: moves up just enough", {100, 200, 1024, 780}, 1000, 450, 300, 600, kScreen,
         {100, 94, 1024, 930}},
        {"wider and taller", {0, 0, 1024, 780}, 1000, 450, 1100, 500, kScreen, {0, 0, 1124, 830}},
        {"larger than the screen can give: the whole screen", {300, 300, 1024, 780}, 1000, 450, 2000, 3000, kScreen,
         {0, 0, 1280, 1024}},
        {"on a second screen", {1400, 100, 1024, 780}, 1000, 450, 1200, 450, PixelBox{1280, 0, 1920, 1080},
         {1400, 100, 1224, 780}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GrowMainWindowFor(c.main, c.areaWidth, c.areaHeight, c.needWidth, c.needHeight, c.screen), c.expected)
            << c.what;
    }
}

// The frame is 1000 by 450. A window at top 380 with height 200 would end at 580, so it moves to
// 450 - 200 = 250. When it cannot fit, its top left corner wins over its far edge.
TEST(VSTPluginWindowsLogic, AWindowIsPulledWholeInsideItsFrame) {
    const struct {
        const char* what;
        PixelBox window;
        PixelBox expected;
    } cases[] = {
        {"whole already: stays", {40, 30, 300, 200}, {40, 30, 300, 200}},
        {"past the bottom: moved up", {40, 380, 300, 200}, {40, 250, 300, 200}},
        {"past the right and above the top", {900, -20, 300, 200}, {700, 0, 300, 200}},
        {"taller than the frame: its top at the frame's top", {40, 100, 300, 600}, {40, 0, 300, 600}},
        {"larger both ways: the top left corner", {500, 300, 1200, 600}, {0, 0, 1200, 600}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceWholeInside(c.window, 1000, 450), c.expected) << c.what;
}

}  // namespace
}  // namespace mvr::test
