// The controls' decisions without a window: gradients, colour splitting, the level
// bar's fill and read-out, the tab list and its layout, the pan slider's positions
// and read-outs, the long scroll bar's mapping and the check box's hit areas.

#include <gtest/gtest.h>

#include <string>

#include "editors/automation/PanVolEditorModel.h"
#include "program/ChannelWizardLogic.h"
#include "ui/controls/ControlsLogic.h"
#include "ui/controls/DrawnLogic.h"

using namespace mvr::controls;

TEST(DrawnLogic, SplitRGBTruncatesTowardZeroAsTheLevelMeterExpects) {
    EXPECT_EQ(SplitRGB(0x00332211), (Rgb{0x11, 0x22, 0x33}));
    // A system colour value splits through truncating divisions, not shifts.
    EXPECT_EQ(SplitRGB(static_cast<std::int32_t>(0x80000008u)), (Rgb{8, 1, 1}));
    EXPECT_EQ(ComposeRGB(0x11, 0x22, 0x33), 0x00332211);
}

TEST(DrawnLogic, GradientStepsInSinglePrecisionWithHalvesToEven) {
    // From (0, 0, 0) to (20, 40, 80) over 20 rows: row i is (i, 2i, 4i).
    const auto rows = GradientSteps({0, 0, 0}, {20, 40, 80}, 20);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[10], (Rgb{10, 20, 40}));
    EXPECT_EQ(rows[20], (Rgb{20, 40, 80}));
    // 0 to 5 in 2 steps: the middle is [2.5] = 2.
    EXPECT_EQ(GradientSteps({0, 0, 0}, {5, 0, 0}, 2)[1].r, 2);
    // Equal ends: every row has that colour; one step: the two ends.
    for (const Rgb& c : GradientSteps({7, 8, 9}, {7, 8, 9}, 13)) EXPECT_EQ(c, (Rgb{7, 8, 9}));
    EXPECT_EQ(GradientSteps({1, 2, 3}, {4, 5, 6}, 1), (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(GradientSteps({0, 0, 0}, {9, 9, 9}, 0).empty());
}

TEST(DrawnLogic, LinePixelsLeaveOutTheEndPoint) {
    EXPECT_EQ(LinePixels(0, 0, 3, 0), (std::vector<Pixel>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(LinePixels(2, 2, 2, 0), (std::vector<Pixel>{{2, 2}, {2, 1}}));
    EXPECT_EQ(LinePixels(0, 0, 2, 2), (std::vector<Pixel>{{0, 0}, {1, 1}}));
    EXPECT_TRUE(LinePixels(5, 5, 5, 5).empty());
}

TEST(DrawnLogic, SquareAndCircleKindsTakeTheLargestCentredSquare) {
    EXPECT_EQ(ShapeBounds(kShapeSquare, {10, 0, 30, 10}), (Rect{20, 0, 10, 10}));
    EXPECT_EQ(ShapeBounds(kShapeCircle, {0, 0, 8, 20}), (Rect{0, 6, 8, 8}));
    EXPECT_EQ(ShapeBounds(kShapeRoundedRectangle, {1, 2, 30, 10}), (Rect{1, 2, 30, 10}));
}

TEST(PushButtonLogic, CaptionPlacesAndClickRules) {
    EXPECT_EQ(button::CaptionTop(17), 2);  // [8.5 - 6] = [2.5] = 2
    EXPECT_EQ(button::CaptionTop(23), 6);  // [5.5] = 6
    EXPECT_EQ(button::CaptionLeftAfterSet(80, 80), -1);
    EXPECT_EQ(button::PicturePlace(true, 40, 20, 16, 16, 5, 6), (button::Point{12, 2}));
    EXPECT_EQ(button::PicturePlace(false, 40, 20, 16, 16, 5, 6), (button::Point{6, 5}));

    struct Case {
        std::int32_t released, pressed;
        bool allowRight;
        double x, y;
        bool clicks;
    };
    const Case cases[] = {
        {1, 1, false, 40, 20, true},    // ends included
        {1, 1, false, 41, 20, false},   // one pixel outside
        {1, 1, false, -1, 5, false},
        {2, 2, false, 5, 5, false},     // right button not allowed
        {2, 2, true, 5, 5, true},
        {4, 4, true, 5, 5, false},      // middle never clicks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(button::ReleaseClicks(c.released, c.pressed, c.allowRight, c.x, c.y, 40, 20), c.clicks)
            << c.released << " at " << c.x << "," << c.y;
    }
    EXPECT_TRUE(button::ButtonPresses(1, false));
    EXPECT_FALSE(button::ButtonPresses(2, false));
    EXPECT_TRUE(button::ButtonPresses(2, true));
}

TEST(LevelBarLogic, FillReadoutAndPointerValues) {
    // W = 100, MaxValue 100, Value 50: n = [98 / 100 x 50 + 1] = 50.
    EXPECT_EQ(hbar::FillCount(100, 100, 50), 50);
    EXPECT_EQ(hbar::FillCount(100, 100, 0), 1);
    EXPECT_EQ(hbar::FillCount(100, 100, 100), 99);
    EXPECT_EQ(hbar::Readout(1, 50, 100), "50%");
    EXPECT_EQ(hbar::Readout(1, 1, 3), "33%");
    EXPECT_EQ(hbar::Readout(2, 1, 3), "1");
    EXPECT_FALSE(hbar::Readout(0, 1, 3).has_value());
    // Values beyond 32 bits when multiplied by 100 still read right.
    EXPECT_EQ(hbar::Readout(1, 2000000000, 2000000000), "100%");

    EXPECT_EQ(hbar::ValueAt(50, 100, 100), 50);  // [49 / 0.98]
    EXPECT_EQ(hbar::ValueAt(1, 100, 100), 0);
    EXPECT_EQ(hbar::ValueAt(-30, 100, 100), 0);
    EXPECT_EQ(hbar::ValueAt(99, 100, 100), 100);
    EXPECT_EQ(hbar::ValueAt(400, 100, 100), 100);

    // W = 12: the reds of columns 0 to 10 run 0, 15, ..., 150; W = 4: 0, 2, 5.
    const auto cols = hbar::Columns({0, 0, 0}, {150, 0, 0}, 12);
    ASSERT_EQ(cols.size(), 11u);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(cols[i].r, 15 * i);
    const auto small = hbar::Columns({0, 0, 0}, {5, 0, 0}, 4);
    ASSERT_EQ(small.size(), 3u);
    EXPECT_EQ(small[1].r, 2);
}

TEST(LevelBarLogic, BarsThatCannotBeDrawnDrawNothingAndReportZero) {
    // A MaxValue of 0 or less, or a bar under 3 pixels, would divide by zero.
    EXPECT_EQ(hbar::FillCount(100, 0, 5), 0);
    EXPECT_EQ(hbar::FillCount(100, -4, 5), 0);
    EXPECT_EQ(hbar::FillCount(2, 100, 50), 0);
    EXPECT_EQ(hbar::ValueAt(50, 100, 0), 0);
    EXPECT_EQ(hbar::ValueAt(1, 2, 100), 0);
    EXPECT_TRUE(hbar::Columns({0, 0, 0}, {9, 9, 9}, 2).empty());
    EXPECT_EQ(hbar::Readout(1, 5, 0), "0%");
    // Values outside 0 .. MaxValue are held at the ends.
    EXPECT_EQ(hbar::ClampValue(-5, 100), 0);
    EXPECT_EQ(hbar::ClampValue(150, 100), 100);
    EXPECT_EQ(hbar::FillCount(100, 100, 150), 99);
    EXPECT_EQ(hbar::FillCount(100, 100, -20), 1);
}

TEST(CheckBoxLogic, ElementsAndThePressedBox) {
    checkbox::Layout l;
    l.captionWidth = 40;
    l.captionHeight = 14;
    EXPECT_EQ(checkbox::HitElement(l, 20, 5), checkbox::Element::Caption);
    EXPECT_EQ(checkbox::HitElement(l, 5, 5), checkbox::Element::Background);  // the box takes no input
    l.checked = true;
    EXPECT_EQ(checkbox::HitElement(l, 5, 5), checkbox::Element::Picture);
    EXPECT_EQ(checkbox::HitElement(l, 70, 5), checkbox::Element::Background);
    // The box's rectangle with both ends inside.
    EXPECT_TRUE(checkbox::PressMovesBox(l, 2, 3));
    EXPECT_TRUE(checkbox::PressMovesBox(l, 15, 16));
    EXPECT_FALSE(checkbox::PressMovesBox(l, 16, 16));
    l.captionPressed = true;
    EXPECT_EQ(checkbox::CaptionRect(l), (Rect{19, 4, 40, 14}));
    EXPECT_EQ(checkbox::ShadowRect(l), (Rect{20, 4, 40, 14}));  // the shadow never moves
}

TEST(TabStripLogic, ParseLayoutAndHits) {
    const auto props = tabs::ParseTabs("-1;Properties;-1; Fx ;-1;Fx (VST);-1;Tools");
    ASSERT_EQ(props.size(), 4u);
    EXPECT_EQ(props[1].caption, " Fx ");  // blanks kept
    EXPECT_EQ(tabs::Layout(tabs::ParseTabs("-1;Tab 1")), (std::vector<tabs::TabBox>{{0, 40}}));
    // A tab of flag 60 then one of flag -1 with two characters: 0 to 60 and 61 to 77.
    const auto boxes = tabs::Layout(tabs::ParseTabs("60;A;-1;Bc"));
    EXPECT_EQ(boxes, (std::vector<tabs::TabBox>{{0, 60}, {61, 16}}));
    EXPECT_EQ(tabs::TabAt(boxes, 60), 0);  // the shared edge belongs to the first tab
    EXPECT_EQ(tabs::TabAt(boxes, 61), 1);
    EXPECT_EQ(tabs::TabAt(boxes, 77), 1);
    EXPECT_EQ(tabs::TabAt(boxes, 80), -1);  // 3 pixels right of the last edge
    // Flags: blanks ignored, no number reads 0, fractions to the even neighbour.
    const auto flags = tabs::ParseTabs(" 2 0 ;a;x;b;20.5;c;-1.5;d");
    EXPECT_EQ(flags[0].flag, 20);
    EXPECT_EQ(flags[1].flag, 0);
    EXPECT_EQ(flags[2].flag, 20);
    EXPECT_EQ(flags[3].flag, -2);
    EXPECT_EQ(tabs::CaptionTop(20), 4);
    const auto rows = tabs::Rows(0x000000, 0x131313, 20);  // 20 rows moving 1 a row
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[19], (Rgb{19, 19, 19}));
}

TEST(TabStripLogic, MalformedListsKeepWholePairsUpTo31) {
    EXPECT_EQ(tabs::ParseTabs("-1;A;-1;B;"), (std::vector<tabs::Tab>{{-1, "A"}, {-1, "B"}}));
    EXPECT_EQ(tabs::ParseTabs("-1;A;40"), (std::vector<tabs::Tab>{{-1, "A"}}));
    EXPECT_TRUE(tabs::ParseTabs("").empty());
    std::string many;
    for (int i = 0; i < 40; ++i) many += "10;T" + std::to_string(i) + ";";
    const auto list = tabs::ParseTabs(many);
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(list.back().caption, "T30");
    // A strip under 2 pixels high has no rows to draw.
    EXPECT_TRUE(tabs::Rows(0, 0xFFFFFF, 1).empty());
}

TEST(PanSliderLogic, PositionsValuesAndReadouts) {
    // W = 110: travel 105, centre mark at 55; SetValue(64) puts the bar at [52.9] = 53, Value 64.
    const std::int32_t travel = pan::Travel(110);
    const double ppu = pan::PixelsPerUnit(travel, 127);
    EXPECT_EQ(travel, 105);
    EXPECT_EQ(pan::CenterMark(110), 55);
    const std::int32_t p = pan::BarPosition(pan::SetValueX(ppu, 64), travel);
    EXPECT_EQ(p, 53);
    EXPECT_EQ(pan::ValueAt(p, ppu), 64);
    EXPECT_EQ(pan::FillBetween(55, 53), (pan::Fill{53, 3}));
    EXPECT_EQ(pan::FillBetween(55, 60), (pan::Fill{55, 5}));
    // A slider narrower than its range returns a neighbouring value: travel 100, SetValue(7) gives 8.
    const double narrow = pan::PixelsPerUnit(100, 127);
    const std::int32_t q = pan::BarPosition(pan::SetValueX(narrow, 7), 100);
    EXPECT_EQ(q, 6);
    EXPECT_EQ(pan::ValueAt(q, narrow), 8);
    EXPECT_EQ(pan::BarPosition(105.4, 105), 105);
    EXPECT_EQ(pan::BarPosition(-0.2, 105), 0);

    const std::pair<int, const char*> readouts[] = {{64, "Center"}, {63, "2% L"},  {65, "2% R"},   {100, "57% R"},
                                                    {0, "100% L"},  {32, "50% L"}, {127, "100% R"}, {96, "51% R"},
                                                    {1, "98% L"},   {56, "12% L"}, {67, "5% R"}};
    for (const auto& [v, text] : readouts) EXPECT_EQ(pan::Readout(v), text) << v;
}

// The wizard read "5% Right" where the properties panel read "4% R" for one pan,
// and the pan map "102% L" at the left end: every window now reads a pan with
// one number, 100 at either end, in its own words.
TEST(PanSliderLogic, EveryWindowReadsAPanWithTheSameNumber) {
    const auto number = [](const std::string& text) { return text == "Center" ? 0 : std::stoi(text); };
    for (std::int32_t v = 0; v <= 127; ++v) {
        SCOPED_TRACE(v);
        const std::string slider = pan::Readout(v), wizard = mvr::WizardPanText(v), map = mvr::ValueReadout(1, v);
        EXPECT_EQ(number(wizard), number(slider));
        EXPECT_EQ(number(map), number(slider));
        const char* side = v < 64 ? "% L" : v > 64 ? "% R" : "Center";
        EXPECT_NE(slider.find(side), std::string::npos);
        EXPECT_NE(map.find(side), std::string::npos);
        EXPECT_NE(wizard.find(v < 64 ? "% Left" : v > 64 ? "% Right" : "Center"), std::string::npos);
    }
    EXPECT_EQ(pan::Readout(0), "100% L");
    EXPECT_EQ(mvr::ValueReadout(1, 0), "100% L");
    EXPECT_EQ(mvr::WizardPanText(127), "100% Right");
}

TEST(PanSliderLogic, NoTravelOrNoRangeReportsZero) {
    EXPECT_EQ(pan::PixelsPerUnit(0, 127), 0.0);
    EXPECT_EQ(pan::PixelsPerUnit(-3, 127), 0.0);
    EXPECT_EQ(pan::PixelsPerUnit(100, 0), 0.0);
    EXPECT_EQ(pan::ValueAt(50, 0.0), 0);
    EXPECT_EQ(pan::BarPosition(30, 0), 0);
}

TEST(LongScrollLogic, ScaleAndRoundTrips) {
    struct Case {
        std::int32_t max, value, position, readBack;
    };
    const Case cases[] = {
        {100, 50, 50, 50},
        {100000, 100000, 32767, 100000},
        {100000, 100, 32, 97},
        {32767, 32767, 32767, 32767},
        {32768, 32768, 32767, 32768},
        {100000, 200000, 32767, 100000},  // above max: max
        {100000, -5, 0, 0},               // below min: min
    };
    for (const Case& c : cases) {
        const std::int32_t pos = longscroll::PositionFor(c.value, c.max, 0);
        EXPECT_EQ(pos, c.position) << c.max << " " << c.value;
        EXPECT_EQ(longscroll::ValueFor(pos, c.max), c.readBack) << c.max << " " << c.value;
    }
    EXPECT_DOUBLE_EQ(longscroll::ScaleFactor(100000), 0.32767);
    EXPECT_DOUBLE_EQ(longscroll::ScaleFactor(32767), 1.0);
    EXPECT_DOUBLE_EQ(longscroll::ScaleFactor(32768), 32767.0 / 32768.0);
    EXPECT_EQ(longscroll::BarMax(100000), 32767);
    EXPECT_EQ(longscroll::BarMax(500), 500);
    // Writing a max of 32767 or less after a larger one: the scale is 1 again.
    EXPECT_EQ(longscroll::ValueFor(32, 500), 32);
}
