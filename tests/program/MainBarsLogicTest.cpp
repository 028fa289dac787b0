/*
 * Checks the arithmetic and lookups behind the main window's bars through plain calls, with no
 * window built and no state carried from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "program/MainBarsLogic.h"
#include "program/MsgManager.h"

using namespace mvr;
using namespace mvr::mainbars;

TEST(MainBarsLogic, AmplificationGainsAndTheirLabels) {
    // The expected gains lie on two straight lines meeting at bar 50: 0.5 + bar / 100 below, so 25
    // gives 0.75, and 1 + (bar - 50) / 25 above, so 51 gives 1.04.
    const struct {
        std::int32_t bar;
        double gain;
        const char* label;
    } cases[] = {{0, 0.5, "Vol: 0.5"}, {50, 1.0, "Vol: 1.0"}, {75, 2.0, "Vol: 2.0"},
                 {100, 3.0, "Vol: 3.0"}, {25, 0.75, "Vol: 0.8"}, {51, 1.04, "Vol: 1.0"}};
    for (const auto& c : cases) {
        EXPECT_NEAR(AmplificationGain(c.bar), c.gain, 1e-12) << c.bar;
        EXPECT_EQ(AmplificationLabel(AmplificationGain(c.bar)), c.label) << c.bar;
    }
}

TEST(MainBarsLogic, RecordingSpeedItemsAndTheReleasedBar) {
    const std::int32_t items[] = {20, 30, 50, 70, 80, 100};
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(RecSpeedItem(items[i]), i);
    // Only an exact speed has an item: 60 gives -1, not its nearest neighbour.
    for (std::int32_t v : {0, 5, 19, 21, 60, 99, 101}) EXPECT_EQ(RecSpeedItem(v), -1) << v;
    EXPECT_EQ(RecSpeedAfterRelease(5), 20);
    EXPECT_EQ(RecSpeedAfterRelease(0), 20);
    EXPECT_EQ(RecSpeedAfterRelease(20), 20);
    // A speed without an item is kept; only values under 20 are raised.
    EXPECT_EQ(RecSpeedAfterRelease(60), 60);
}

TEST(MainBarsLogic, RecordOptionsSendTheirMessageWithTheBoxInverted) {
    EXPECT_EQ(RecordOptionMessage(0), Msg_SetMetronome);
    EXPECT_EQ(RecordOptionMessage(1), Msg_SetOverwriteRecord);
    EXPECT_EQ(RecordOptionMessage(2), Msg_SetShowPianoLayout);
    EXPECT_EQ(RecordOptionMessage(3), Msg_SetScrollEditor);
    // Indexes just outside 0 to 3 give 0 instead of a message.
    EXPECT_EQ(RecordOptionMessage(4), 0);
    EXPECT_EQ(RecordOptionMessage(-1), 0);
    EXPECT_EQ(RecordOptionValue(0), 1);  // clear box: switch on
    EXPECT_EQ(RecordOptionValue(1), 0);  // ticked box: switch off
    EXPECT_EQ(RecordOptionValue(2), 1);  // greyed box counts as clear
    EXPECT_EQ(RecordOptionValue(-1), 0);
}

TEST(MainBarsLogic, OnlyStopAndThePositionButtonsActDuringARun) {
    // Comparing with the range also proves that the other thirteen indexes stay inactive.
    for (std::int32_t i = 0; i <= 16; ++i) EXPECT_EQ(ToolbarButtonActsWhileBusy(i), i >= 5 && i <= 8) << i;
}
