// What the marks and tempo windows decide, and the transport's position
// buttons and time display, without windows.

#include <gtest/gtest.h>

#include <cmath>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "transport/SongListsLogic.h"
#include "transport/TransportCommands.h"

using namespace mvr;

namespace {

std::array<MarkRecord, kMarksSlots> Marks(std::initializer_list<std::pair<int, double>> slotsAndStarts) {
    std::array<MarkRecord, kMarksSlots> marks{};
    for (const auto& [slot, start] : slotsAndStarts) marks[static_cast<std::size_t>(slot)] = {-1, start, -1.0, "m", 0};
    return marks;
}

TEST(MarksList, RowsGoByStartAndEqualStartsBySlot) {
    // Added in the order 8, 0, 4: listed 0, 4, 8.
    EXPECT_EQ(MarksListOrder(Marks({{0, 8.0}, {1, 0.0}, {2, 4.0}})), (std::vector<std::int32_t>{1, 2, 0}));
    // Two at one start: the lower slot first; free slots are skipped.
    EXPECT_EQ(MarksListOrder(Marks({{5, 2.0}, {3, 2.0}, {7, 1.0}})), (std::vector<std::int32_t>{7, 3, 5}));
    // A mark far beyond any song is listed too, last.
    EXPECT_EQ(MarksListOrder(Marks({{0, 3.0e8}, {1, 1.0}})), (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(MarksListOrder(Marks({})).empty());
}

TEST(MarksList, TheScrollBarIsOnOnlyForTenPixelsOrMoreOfHiddenRows) {
    // A panel 180 pixels high: eight rows (224) need 44 pixels of scrolling,
    // six (168) none.
    EXPECT_EQ(ListScrollRange(8, 180).Max, 44);
    EXPECT_TRUE(ListScrollRange(8, 180).Enabled);
    EXPECT_FALSE(ListScrollRange(6, 180).Enabled);
    // 9 pixels hidden stay without a bar, 10 get one.
    EXPECT_FALSE(ListScrollRange(1, 19).Enabled);
    EXPECT_TRUE(ListScrollRange(1, 18).Enabled);
    EXPECT_EQ(ListScrollRange(1, 18).Max, 10);
    EXPECT_FALSE(ListScrollRange(0, 168).Enabled);
}

TEST(MarksList, PlayStartsATenthOfABeatEarlierButNotBeforeTheSong) {
    EXPECT_DOUBLE_EQ(MarkPlayFrom(8.0), 7.9);
    EXPECT_DOUBLE_EQ(MarkPlayFrom(0.05), 0.0);
    EXPECT_DOUBLE_EQ(MarkPlayFrom(0.0), 0.0);
}

TEST(TempoList, PlusAndMinusStepByFiveWithinThirtyAndTwoHundredFifty) {
    struct Case {
        std::int32_t bpm, delta;
        std::optional<std::int32_t> sent;
    };
    for (const Case& c : {Case{248, 5, 250}, Case{250, 5, std::nullopt}, Case{100, 5, 105}, Case{33, -5, 30},
                          Case{30, -5, std::nullopt}, Case{100, -5, 95}, Case{300, 5, 250}}) {
        EXPECT_EQ(TempoStep(c.bpm, c.delta), c.sent) << c.bpm << " " << c.delta;
    }
}

// Every tempo box of the song takes a whole tempo within 30..250 and refuses the rest.
TEST(TempoList, ATypedTempoIsDigitsWithin30To250AndAnythingElseIsRefused) {
    EXPECT_EQ(TempoFromText(" 120 "), 120);
    EXPECT_EQ(TempoFromText("30"), 30);
    EXPECT_EQ(TempoFromText("250"), 250);
    for (const char* text : {"", "   ", "300", "29", "120.5", "90bpm", "8mll0", "-40", ".5e3", "fast"})
        EXPECT_EQ(TempoFromText(text), std::nullopt) << '"' << text << '"';
}

struct TempoPosition : ::testing::Test {
    void SetUp() override {
        map.AddTempoChange(17.5, 100);
        map.AddTempoChange(32.0, 120);
        std::int32_t bpm = 0;
        double beat = 0;
        map.GetTempoChange(0, first, beat, bpm);
        map.GetTempoChange(1, second, beat, bpm);
    }
    TempoChangeClass map;
    std::int32_t first = 0, second = 0;
};

TEST_F(TempoPosition, BarsAndBeatsOrPlainBeatsOnAFreeBeat) {
    EXPECT_EQ(TempoChangePosition(map, "9:2", first), 33.0);
    EXPECT_EQ(TempoChangePosition(map, "12", first), 12.0);  // no colon: beats
    EXPECT_EQ(TempoChangePosition(map, "1:1", first), 0.0);
    // The moved change's own beat is free for it.
    EXPECT_EQ(TempoChangePosition(map, "5:2.5", first), 17.5);
}

TEST_F(TempoPosition, InvalidNegativeOrTakenPositionsAreRefused) {
    for (const char* text : {"9:5", "9:0.5", "1:2:3", "-2:1", "-3"})
        EXPECT_EQ(TempoChangePosition(map, text, first), std::nullopt) << text;
    // Another change's beat, for a move and for a new change alike.
    EXPECT_EQ(TempoChangePosition(map, "9:1", first), std::nullopt);
    EXPECT_EQ(TempoChangePosition(map, "5:2.5", Const_NoValue), std::nullopt);
    EXPECT_EQ(TempoChangePosition(map, "32", Const_NoValue), std::nullopt);
    // A beat the list would never show.
    EXPECT_EQ(TempoChangePosition(map, "99000000", first), std::nullopt);
    EXPECT_EQ(TempoChangePosition(map, "98999999", first), 98999999.0);
}

TEST(TransportPositions, TheFourButtonsMoveByWholeBeatsWithinTheSong) {
    struct Case {
        std::int32_t index;
        double from, length;
        std::optional<double> to;
    };
    for (const Case& c : {Case{0, 12.3, 40, 0.0}, Case{1, 5.5, 40, 0.0}, Case{1, 12.7, 40, 4.0},
                          Case{2, 3.5, 10, 10.0}, Case{2, 1.2, 10, 9.0}, Case{2, 3.5, 10.4, 10.0},
                          Case{2, 5.0, 12.6, 13.0}, Case{3, 2.0, 10.4, 10.4}, Case{4, 2.0, 10, std::nullopt},
                          Case{-1, 2.0, 10, std::nullopt}}) {
        EXPECT_EQ(PositionButtonTarget(c.index, c.from, c.length), c.to)
            << c.index << " from " << c.from << " length " << c.length;
    }
}

TEST(TransportPositions, TheTimeDisplayShowsBarsAndBeatsThenMinutesSecondsAndTenths) {
    TempoMap.Clear();
    const std::int32_t bpm = SongBPM;
    SongBPM = 120;
    EXPECT_EQ(TimeDisplayText(0.0), "1:1.0/ 0: 0: 0");
    // Beat 17.5 at 120 BPM: bar 5, beat 2.5, 8.75 seconds.
    EXPECT_EQ(TimeDisplayText(17.5), "5:2.5/ 0: 8: 7");
    EXPECT_EQ(TimeDisplayText(130.0), "33:3.0/ 1: 5: 0");
    SongBPM = bpm;
}

}  // namespace
