/*
 * Checks the conversion between design pixels and screen pixels, the rounding helper MulDiv, and
 * two small lists. The scaling tests set the resolution on the recording user interface and then
 * make a new CDPI_Class for it. The list tests fix the order, the counting from one and the
 * comparison without case that callers rely on.
 */
#include <gtest/gtest.h>

#include "base/SmallCollections.h"
#include "platform/numeric/Rounding.h"
#include "support/RecordingUi.h"

using namespace mvr;

// Design sizes are for 96 dots an inch. At 120 the factor is 1.25: 16 gives 20, 1 gives 1.25 and
// so 1, and 2 gives 2.5, which rounds up to 3.
TEST(CDPI, ScalesBetweenDesignPixelsAndTheScreen) {
    test::RecordingUi ui;
    struct Case {
        int dpi;
        int size;
        int scaled;
    } cases[] = {{96, 16, 16}, {120, 16, 20}, {144, 76, 114}, {120, 1, 1}, {120, 2, 3}};
    for (const auto& c : cases) {
        ui.screen = ui::ScreenInfo{c.dpi, c.dpi, 1920, 1080};
        CDPI_Class dpi;
        EXPECT_EQ(dpi.ScaleX(c.size), c.scaled) << c.dpi << " " << c.size;
        EXPECT_EQ(dpi.ScaleY(c.size), c.scaled);
    }
    ui.screen = ui::ScreenInfo{120, 120, 1920, 1080};
    CDPI_Class dpi;
    EXPECT_EQ(dpi.UnScaleX(20), 16);
    // 1920 * 96 / 120 = 1536, and 1080 gives 864 in the same way. The resolution check takes the
    // limits themselves as large enough.
    EXPECT_EQ(dpi.ScaledScreenWidth(), 1536);
    EXPECT_TRUE(dpi.IsResolutionAtLeast(1536, 864));
    EXPECT_FALSE(dpi.IsResolutionAtLeast(1537, 864));
    ui.screen = ui::ScreenInfo{96, 96, 800, 600};
    // A point is 1/72 inch, so 12 * 96 / 72 = 16.
    EXPECT_EQ(CDPI_Class().PointsToPixels(12), 16);
}

TEST(CDPI, WithoutAScreenEverythingIsZeroOrMinusOne) {
    test::RecordingUi ui;  // no screen
    CDPI_Class dpi;
    EXPECT_EQ(dpi.GetDpiX(), 0);
    EXPECT_EQ(dpi.ScaleX(100), 0);
    EXPECT_EQ(dpi.PointsToPixels(12), 0);
    // Scaling multiplies by a resolution of 0 and gives 0, but the way back would divide by it, so
    // it gives -1, as MulDiv does for a zero divisor.
    EXPECT_EQ(dpi.UnScaleY(100), -1);
    EXPECT_EQ(dpi.ScaledScreenHeight(), -1);
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesOverflow) {
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
    // The result 4294967294 does not fit 32 bits and gives -1. In the next line only the product
    // is too large, and the division brings it back into range.
    EXPECT_EQ(MulDiv(2147483647, 2, 1), -1);
    EXPECT_EQ(MulDiv(2147483647, 2, 2), 2147483647);
}

TEST(PCFiles, KeepsInsertionOrderAndOneBasedItems) {
    PCFiles files;
    EXPECT_EQ(files.GetExcellStr(), "");
    auto a = std::make_shared<PCFile>(PCFile{"a.so", "/vst/", {}, 10});
    auto b = std::make_shared<PCFile>(PCFile{"b.so", "/more/", {}, 20});
    EXPECT_EQ(files.Add(a), a);
    files.Add(b);
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Item(1), a);
    EXPECT_EQ(files.Item(2), b);
    // Positions outside 1 to Count give a null pointer.
    EXPECT_EQ(files.Item(0), nullptr);
    EXPECT_EQ(files.Item(3), nullptr);
    const std::string text = files.GetExcellStr();
    // A row is folder, name, a third column and size, parted by tabs and ended by CR LF. The
    // content of the third column is not checked.
    EXPECT_EQ(text.rfind("/vst/\ta.so\t", 0), 0u);
    EXPECT_NE(text.find("\t10\r\n/more/\tb.so\t"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "\t20\r\n");
    files.Clear();
    EXPECT_EQ(files.Count(), 0);
    files.Add(b);
    EXPECT_EQ(files.Item(1), b);
}

TEST(CheckCollection, ContainsWithoutRegardToCase) {
    util_CheckCollection seen;
    seen.AddItem("Synth One");
    EXPECT_TRUE(seen.Contains("SYNTH ONE"));
    // The whole text has to match, not just its beginning.
    EXPECT_FALSE(seen.Contains("Synth"));
    seen.AddItem("synth one");  // no duplicate check: both count
    EXPECT_EQ(seen.Count(), 2);
    for (int i = 0; i < 60; ++i) seen.AddItem("N" + std::to_string(i));
    EXPECT_TRUE(seen.Contains("n59"));
    EXPECT_EQ(seen.Count(), 62);
}
