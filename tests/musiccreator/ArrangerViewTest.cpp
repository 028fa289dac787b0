// The arranger window's decisions without the window: zoom, the play cursor,
// the ruler's bar numbers, marks and tempo labels, ruler clicks, typed tempos
// and the track panel's rows.

#include <gtest/gtest.h>

#include <cstring>

#include "base/TempoMapReader.h"
#include "musiccreator/window/ArrangerRuler.h"
#include "musiccreator/window/TrackPanelLogic.h"

namespace mvr::test::mc_win {
namespace {

using namespace mvr::arranger;

TEST(ArrangerZoom, TwelveEntriesFrom2000To120WithTheDefault175) {
    const auto table = InitZoomTable();
    EXPECT_EQ(table.front().Caption, "2000 %");
    EXPECT_EQ(table.back().Caption, "120 %");
    EXPECT_EQ(ZoomCount, 11);
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].IsDefault, i == 9) << i;
    struct Case {
        std::size_t Entry;
        double Exact;
        std::int32_t Pixels;
    };
    for (const Case& c : {Case{0, 280, 280}, Case{8, 28, 28}, Case{9, 24.5, 24}, Case{10, 21, 21}, Case{11, 16.8, 17}}) {
        EXPECT_DOUBLE_EQ(table[c.Entry].PixelsPerBeat, c.Exact) << table[c.Entry].Caption;
        EXPECT_EQ(ZoomPixels(table[c.Entry]), c.Pixels) << table[c.Entry].Caption;
    }
}

TEST(ArrangerZoom, TheStartScaleFollowsTheScreen) {
    const auto table = InitZoomTable();
    struct Case {
        double Dpi;
        std::int32_t Pixels;
        const char* Text;
    };
    for (const Case& c : {Case{96, 24, "175 %"}, Case{120, 30, "214%"}, Case{144, 36, "257%"}}) {
        const StartZoom z = StartZoomFor(table, c.Dpi);
        EXPECT_EQ(z.PixelsPerBeat, c.Pixels) << c.Dpi;
        EXPECT_EQ(z.Text, c.Text) << c.Dpi;
    }
}

TEST(ArrangerCursor, StepsInViewAtTheEdgeAndOutside) {
    // 24 pixels a beat, view from beat 8, a viewport 240 pixels wide (beats 8..18).
    const CursorStep mid = PlayPosStep(10.5, 24, 8, 240, true, 100);
    EXPECT_TRUE(mid.InView);
    EXPECT_EQ(mid.X, 60);
    EXPECT_EQ(mid.ScrollTo, -1);
    EXPECT_EQ(mid.LastPlayPos, 10);  // 10.5 to the even neighbour

    const CursorStep edge = PlayPosStep(18.0, 24, 8, 240, true, 100);
    EXPECT_TRUE(edge.InView);
    EXPECT_EQ(edge.X, 240);

    // One pixel further: hidden, and with AutoScroll the view starts at the cursor.
    const CursorStep past = PlayPosStep(18.0 + 1.0 / 24, 24, 8, 240, true, 100);
    EXPECT_FALSE(past.InView);
    EXPECT_EQ(past.ScrollTo, 18);
    EXPECT_EQ(PlayPosStep(18.0 + 1.0 / 24, 24, 8, 240, false, 100).ScrollTo, -1);
    // Before the view too; past the range it stops at the range's end.
    EXPECT_EQ(PlayPosStep(2.0, 24, 8, 240, true, 100).ScrollTo, 2);
    EXPECT_EQ(PlayPosStep(500.0, 24, 8, 240, true, 100).ScrollTo, 100);
    EXPECT_EQ(PlayPosStep(11.5, 24, 8, 240, false, 100).LastPlayPos, 12);
}

TEST(ArrangerCursor, ASegmentOverABoxIsFourPixelsHighElseItSpansItsLane) {
    // Segments above two lanes (tops -4 and 150) and the last one below them.
    const std::vector<std::int32_t> tops = {-4, 150, 274};
    const std::vector<BoxSpan> boxes = {{0, 48, 96}, {154, 200, 50}};
    EXPECT_EQ(CursorSegmentHeight(tops, 0, 60, boxes, 99), 4);
    EXPECT_EQ(CursorSegmentHeight(tops, 0, 144, boxes, 99), 154);  // right of the box: to the next segment
    EXPECT_EQ(CursorSegmentHeight(tops, 1, 60, boxes, 99), 124);
    EXPECT_EQ(CursorSegmentHeight(tops, 1, 249, boxes, 99), 4);
    EXPECT_EQ(CursorSegmentHeight(tops, 2, 60, boxes, 99), 99);
}

TEST(ArrangerRuler, BarNumbersFromTheBarAtTheLeftEdge) {
    const auto bars = RuleBarPlaces(6, 24, 417, 100);
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars[0].X, -48);
    EXPECT_EQ(bars[0].Caption, "2");
    EXPECT_EQ(bars[0].BarIndex, 1);
    EXPECT_EQ(bars[1].X, 48);
    EXPECT_EQ(bars[1].Caption, "3");
    EXPECT_LT(bars.back().X, 417);
    // The array's last bar ends the numbers even when room is left.
    EXPECT_EQ(RuleBarPlaces(0, 24, 417, 2).size(), 3u);
    EXPECT_TRUE(RuleBarPlaces(0, 24, 417, -1).empty());
}

TEST(ArrangerRuler, ClicksRoundHalfUpAndTheLeftButtonTakesTheBarStart) {
    struct Case {
        std::int32_t X, ViewStart;
        std::int32_t Beat;
        double PlayPos;
    };
    // 7.6 rounds to 8 (bar 2 starts there); 7.4 to 7 (bar 1 starts at 4); 7.5 goes up.
    for (const Case& c : {Case{182, 0, 8, 8.0}, Case{178, 0, 7, 4.0}, Case{180, 0, 8, 8.0}, Case{60, 8, 11, 8.0},
                          Case{0, 0, 0, 0.0}}) {
        EXPECT_EQ(RulerClickBeat(c.X, 24, c.ViewStart), c.Beat) << c.X;
        EXPECT_DOUBLE_EQ(RulerPlayPos(c.X, 24, c.ViewStart), c.PlayPos) << c.X;
    }
}

std::array<MarkRecord, kMarksSlots> Marks(std::initializer_list<MarkRecord> list, std::int32_t first = 0) {
    std::array<MarkRecord, kMarksSlots> marks{};
    std::size_t i = static_cast<std::size_t>(first);
    for (const MarkRecord& m : list) marks[i++] = m;
    return marks;
}

TEST(ArrangerMarks, PlacesBordersAndWhatIsInView) {
    // View from beat 8 at 24 pixels, 240 wide (beats 8..18).
    const auto marks = Marks({
        {-1, 4.0, 12.0, "Intro", 0xC86414},   // area reaching in from the left: RGB(20, 100, 200)
        {-1, 9.5, -1.0, "Verse", 0x0A0A0A},   // a point mark in view
        {-1, 4.0, -1.0, "Gone", 0xFFFFFF},    // a point mark before the view
        {0, 10.0, -1.0, "Free", 0xFFFFFF},    // a free slot
        {-1, 20.0, 30.0, "Later", 0xFFFFFF},  // an area after the view
    });
    const auto places = MarkPlaces(marks, 8, 24, 240, [](const std::string& s) { return 7 * static_cast<int>(s.size()); });
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].Slot, 0);
    EXPECT_EQ(places[0].ShapeLeft, -96);
    EXPECT_EQ(places[0].LabelLeft, 0);
    EXPECT_EQ(places[0].ShapeWidth, 8 * 24 + 4);
    EXPECT_EQ(places[0].BorderColour, 0xAA4600u);  // RGB(0, 70, 170)
    EXPECT_EQ(places[1].Slot, 1);
    EXPECT_EQ(places[1].ShapeLeft, 36);
    EXPECT_EQ(places[1].LabelLeft, 38);
    EXPECT_EQ(places[1].ShapeWidth, 7 * 5 + 4);
    EXPECT_EQ(places[1].BorderColour, 0u);
}

TEST(ArrangerMarks, TheListByStartAndThePreviousMark) {
    const auto marks = Marks({{-1, 8.0, -1.0, "B", 0}, {-1, 2.0, -1.0, "A", 0}, {0, 1.0, -1.0, "free", 0},
                              {-1, 8.0, 16.0, "B2", 0}});
    EXPECT_EQ(MarksComboOrder(marks), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(PreviousMarkIndex(marks, 10.0), 0);  // equal starts: the lower slot
    EXPECT_EQ(PreviousMarkIndex(marks, 8.0), 1);   // a mark at the beat itself is not before it
    EXPECT_EQ(PreviousMarkIndex(marks, 2.0), -1);
    EXPECT_EQ(PreviousMarkCaption(marks, 1), "Set end of previous mark: A");
    EXPECT_EQ(PreviousMarkCaption(marks, -1), "Set end of previous mark: --");
}

TEST(ArrangerTempo, TheTempoStepsAndTheRulerMenusAnswerAreHeldWithin30And250) {
    // "+" and "-" step from the box's tempo, or from the song's when the box holds none.
    EXPECT_EQ(TempoStepValue("248", 120, 0), 250);
    EXPECT_EQ(TempoStepValue("250", 120, 0), 250);
    EXPECT_EQ(TempoStepValue("30", 120, 1), 30);
    EXPECT_EQ(TempoStepValue("100", 120, 1), 96);
    EXPECT_EQ(TempoStepValue("", 120, 1), 116);
    EXPECT_EQ(TempoStepValue("300", 120, 0), 124);
    // The ruler menu: 300 -> 250, 10 -> 30, blanks -> 30; empty or cancelled: nothing.
    EXPECT_EQ(RulerTempoAnswer(std::string("300")), 250);
    EXPECT_EQ(RulerTempoAnswer(std::string("10")), 30);
    EXPECT_EQ(RulerTempoAnswer(std::string("   ")), 30);
    EXPECT_EQ(RulerTempoAnswer(std::string("")), std::nullopt);
    EXPECT_EQ(RulerTempoAnswer(std::nullopt), std::nullopt);
    EXPECT_EQ(RulerMarkAnswer(std::string("  Verse ")), "Verse");
    EXPECT_EQ(RulerMarkAnswer(std::string("   ")), std::nullopt);
    EXPECT_EQ(RulerMarkAnswer(std::nullopt), std::nullopt);
}

TEST(ArrangerTempo, LabelsOnlyForTheChangesInView) {
    FixedTempoMap map(120);
    map.Add(4, 100);
    map.Add(12, 140);
    map.Add(40, 90);
    const auto labels = TempoLabelPlaces(map, 2, 24, 240);  // beats 2..12, 12 itself excluded
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].X, 48);
    EXPECT_EQ(labels[0].Caption, "BPM: 100");
    EXPECT_EQ(TempoLabelPlaces(map, 4, 24, 240).size(), 2u);
}

MCChannelData Lane(std::uint8_t order, std::uint8_t style, const char* name, std::uint8_t instance = 0,
                   std::int16_t track = 0) {
    MCChannelData c;
    c.Used = -1;
    c.DisplayOrder = order;
    c.Style = style;
    c.InstanceN = instance;
    c.TrackID = track;
    c.StyleName.fill(' ');
    std::memcpy(c.StyleName.data(), name, std::strlen(name));
    return c;
}

TEST(ArrangerTrackPanel, RowsByDisplayOrderStackedByLaneHeight) {
    std::vector<MCChannelData> lanes = {Lane(2, 3, "Bass Guitar", 0, 1), Lane(0, 0, "Drums", 0, 2),
                                        Lane(1, 2, "Distorted Guitar", 1, 3), MCChannelData{}};
    const TrackPanelPlan plan = PlanTrackRows(lanes, LaneHeightAt96);
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].ChannelI, 1);
    EXPECT_EQ(plan.Rows[1].ChannelI, 2);
    EXPECT_EQ(plan.Rows[2].ChannelI, 0);
    EXPECT_EQ(plan.Rows[1].Top, 154);
    EXPECT_EQ(plan.Rows[2].Top, 278);
    EXPECT_EQ(plan.TotalHeight, 402);
    EXPECT_EQ(plan.Rows[1].Name, "Distorted Guitar 2");
    EXPECT_EQ(plan.Rows[0].Name, "Drums");
    EXPECT_EQ(TrackRowName(Lane(0, 4, "Piano", 2)), "Piano 3");

    const std::vector<CursorSegment> segments = CursorSegments(plan, 1000);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[1].Top, 150);
    EXPECT_EQ(segments[3].Top, 398);
    EXPECT_EQ(segments[3].Height, 602);
}

TEST(ArrangerTrackPanel, EqualDisplayOrdersKeepRecordOrderAndASharedTrackIDShowsOnce) {
    // A damaged project: two lanes of one display order, and a lane repeating another's TrackID.
    std::vector<MCChannelData> lanes = {Lane(1, 3, "Bass Guitar", 0, 5), Lane(1, 0, "Drums", 0, 6),
                                        Lane(0, 4, "Piano", 0, 5), Lane(0, 1, "Clean Guitar", 0, 7)};
    const TrackPanelPlan plan = PlanTrackRows(lanes, LaneHeightAt96);
    std::vector<std::int32_t> shown;
    for (const TrackRowPlan& row : plan.Rows) shown.push_back(row.ChannelI);
    EXPECT_EQ(shown, (std::vector<std::int32_t>{3, 0, 1}));
}

TEST(ArrangerTrackPanel, DamagedLanesGetNoRowAndAnEmptyPanelOneSegment) {
    std::vector<MCChannelData> lanes = {Lane(0, 7, "Odd"), Lane(1, 1, "Clean Guitar", 0, 101), Lane(2, 4, "Piano", 0, 100)};
    const TrackPanelPlan plan = PlanTrackRows(lanes, LaneHeightAt96);
    ASSERT_EQ(plan.Rows.size(), 1u);
    EXPECT_EQ(plan.Rows[0].ChannelI, 2);

    const TrackPanelPlan empty = PlanTrackRows({}, LaneHeightAt96);
    const std::vector<CursorSegment> segments = CursorSegments(empty, 385);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].Top, -4);
    EXPECT_EQ(segments[0].Height, 389);
    EXPECT_FALSE(PlanVerticalScroll(0, 381).Enabled);
    EXPECT_FALSE(PlanVerticalScroll(381, 381).Enabled);
    const VerticalScroll v = PlanVerticalScroll(402, 381);
    EXPECT_TRUE(v.Enabled);
    EXPECT_EQ(v.Max, 21);
}

}  // namespace
}  // namespace mvr::test::mc_win
