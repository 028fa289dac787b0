// The arranger's clipboard: copying runs of bars and selected events, and the
// collision rules of pasting.

#include "ArrangerTestSupport.h"

namespace mvr::test::mc_arr {
namespace {

using namespace arranger;

// Copies one selected event of lane 0 from beat 0 with this length.
void CopyOneEvent(float Length) {
    const std::int32_t e = arranger::AddMCEvent(arranger::FindChannelByTrackID(0), 0.0f, Length);
    MCSong.Events[static_cast<std::size_t>(e)].Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    MCSong.Events[static_cast<std::size_t>(e)].Used = 0;
}

// A copy of length 4 pasted at bar 2 (beat 8) beside an event of the lane.
TEST_F(ArrangerTest, PastingAnEventMakesRoomOrIsDropped) {
    struct Case {
        float start, length;  // the event already there
        Spans after;          // the lane's events after the paste
    };
    for (const Case& c : {
             Case{6.0f, 2.2f, {{6.0f, 2.0f}, {8.0f, 4.0f}}},  // reaches 0.2 beat in: shortened, pasted
             Case{6.0f, 2.5f, {{6.0f, 2.5f}}},                // 0.5 beat: the copy is dropped
             Case{6.0f, 2.25f, {{6.0f, 2.0f}, {8.0f, 4.0f}}},
             Case{7.0f, 6.0f, {{7.0f, 6.0f}}},                // the copy lies inside it
             Case{9.0f, 1.0f, {{9.0f, 1.0f}}},                // the copy covers its start
             Case{8.0f, 1.0f, {{8.0f, 1.0f}}},                // both start at beat 8
             Case{12.0f, 2.0f, {{12.0f, 2.0f}, {8.0f, 4.0f}}},  // starts where the copy ends
             Case{4.0f, 4.0f, {{4.0f, 4.0f}, {8.0f, 4.0f}}},    // ends where the copy starts
         }) {
        ResetMusicCreatorSong();
        AddLaneRecord(0, 0);
        CopyOneEvent(4.0f);
        AddEvent(0, c.start, c.length);
        PasteEvents(2);
        EXPECT_EQ(LaneEvents(0), c.after) << c.start << "+" << c.length;
    }
}

TEST_F(ArrangerTest, CopiedEventsAreKeptRelativeToTheirFirstBar) {
    AddLaneRecord(2, 0);
    AddLaneRecord(3, 1);
    const std::int32_t a = AddEvent(0, 9.0f, 2.0f);
    const std::int32_t b = AddEvent(1, 14.0f, 1.0f);
    AddEvent(1, 30.0f, 1.0f);  // not selected
    Ev(a).Selected = -1;
    Ev(b).Selected = -1;
    Ev(a).CtrlData.fill(0x33);
    Ev(a).IsTemplate = -1;
    ASSERT_TRUE(CopySelectedEvents());
    const ArrangerClipboardData& clip = ArrangerClipboard();
    EXPECT_EQ(clip.ClipboardKind, ClipboardKind_Events);
    ASSERT_EQ(clip.ClipboardLastEvent, 1);
    EXPECT_EQ(clip.ClipboardEvents[0].StartTime, 1.0f);  // beat 9 from beat 8
    EXPECT_EQ(clip.ClipboardEvents[1].StartTime, 6.0f);

    const std::int32_t idBefore = MCSong.IDCounter;
    EXPECT_EQ(PasteEvents(5), 2);
    const std::int32_t pasted = FindEventByID(idBefore);
    ASSERT_GE(pasted, 0);
    EXPECT_EQ(Ev(pasted).StartTime, 21.0f);
    EXPECT_EQ(Ev(pasted).TrackID, 0);
    EXPECT_EQ(Ev(pasted).CtrlData, Ev(a).CtrlData);
    EXPECT_EQ(Ev(pasted).IsTemplate, 0);
    EXPECT_EQ(Ev(pasted).Selected, -1);  // the copies keep their selection
    EXPECT_EQ(Ev(FindEventByID(idBefore + 1)).StartTime, 26.0f);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 18);  // fitted to the song's end at 31
}

TEST_F(ArrangerTest, APastedStartNeverFallsBelowBeatZero) {
    AddLaneRecord(0, 0);
    const std::int32_t e = AddEvent(0, 7.6f, 1.0f);
    Ev(e).Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    EXPECT_NEAR(ArrangerClipboard().ClipboardEvents[0].StartTime, -0.4f, 1e-5);  // relative to bar 2
    Ev(e).Used = 0;
    EXPECT_EQ(PasteEvents(0), 1);
    EXPECT_EQ(LaneEvents(0), (Spans{{0.0f, 1.0f}}));
}

TEST_F(ArrangerTest, CopyingBarsNeedsOneRunAndKeepsTheClipboardOtherwise) {
    AddLaneRecord(0, 0);
    AddEvent(0, 4.0f, 4.0f);
    AddEvent(0, 8.5f, 1.0f);
    AddEvent(0, 12.0f, 1.0f);  // after the run
    SetChord(1, 7, 1);
    SelectBars({1, 2});
    ASSERT_TRUE(CopySelectedBars());
    const ArrangerClipboardData before = ArrangerClipboard();
    EXPECT_EQ(before.ClipboardKind, ClipboardKind_Bars);
    EXPECT_EQ(before.ClipboardLastBar, 1);
    EXPECT_EQ(before.ClipboardBars[0].ChordNote, 7);
    ASSERT_EQ(before.ClipboardLastEvent, 1);
    EXPECT_EQ(before.ClipboardEvents[0].StartTime, 0.0f);
    EXPECT_EQ(before.ClipboardEvents[1].StartTime, 4.5f);

    // A gap in the selection, no selection, no selected event: the clipboard stays.
    Bars_ClearSelection();
    SelectBars({1, 3});
    EXPECT_FALSE(CopySelectedBars());
    Bars_ClearSelection();
    EXPECT_FALSE(CopySelectedBars());
    EXPECT_FALSE(CopySelectedEvents());
    EXPECT_EQ(ArrangerClipboard().ClipboardKind, ClipboardKind_Bars);
    EXPECT_EQ(ArrangerClipboard().ClipboardEvents.size(), 2u);
    EXPECT_EQ(ArrangerClipboard().ClipboardBars.size(), 2u);

    // It lives on through a new song.
    ResetMusicCreatorSong();
    EXPECT_EQ(ArrangerClipboard().ClipboardKind, ClipboardKind_Bars);
}

TEST_F(ArrangerTest, ARunReachingTheLastBarInUseIsCopiedToIt) {
    AddLaneRecord(0, 0);
    AddEvent(0, 40.5f, 1.0f);
    MCSong.pvUbound_BarsData = 10;
    SetChord(10, 4, 0);
    SelectBars({9, 10, 11, 12});  // bars past the last in use do not count
    ASSERT_TRUE(CopySelectedBars());
    EXPECT_EQ(ArrangerClipboard().ClipboardLastBar, 1);
    EXPECT_EQ(ArrangerClipboard().ClipboardBars[1].ChordNote, 4);
    ASSERT_EQ(ArrangerClipboard().ClipboardLastEvent, 0);
    EXPECT_EQ(ArrangerClipboard().ClipboardEvents[0].StartTime, 4.5f);
}

TEST_F(ArrangerTest, PastingBarsInsertsThemWithTheirChordsAndEvents) {
    AddLaneRecord(0, 0);
    AddLaneRecord(3, 1);
    AddEvent(0, 0.0f, 4.0f);
    AddEvent(1, 2.0f, 1.0f);
    AddEvent(1, 16.0f, 4.0f);  // moves when bars are inserted before it
    SetChord(0, 9, 1);
    SetChord(1, 2, 0);
    SelectBars({0, 1});
    ASSERT_TRUE(CopySelectedBars());
    Bars_ClearSelection();

    EXPECT_FALSE(PasteEvents(-1));
    ASSERT_TRUE(PasteBars(4));
    EXPECT_EQ(LaneEvents(0), (Spans{{0.0f, 4.0f}, {16.0f, 4.0f}}));
    EXPECT_EQ(LaneEvents(1), (Spans{{2.0f, 1.0f}, {24.0f, 4.0f}, {18.0f, 1.0f}}));
    EXPECT_EQ(MCSong.Bars[4].ChordNote, 9);
    EXPECT_EQ(MCSong.Bars[5].ChordNote, 2);
    EXPECT_EQ(MCSong.Bars[6].HasChord, 0);

    // Not while the clipboard holds events, nor at a bar outside the song.
    EXPECT_FALSE(PasteBars(-1));
    EXPECT_FALSE(PasteBars(MCSong.pvUbound_BarsData + 1));
    Ev(0).Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    EXPECT_FALSE(PasteBars(0));
}

TEST_F(ArrangerTest, CopiesOfADeletedLaneAreDropped) {
    AddLaneRecord(0, 0);
    const std::int32_t bass = AddLaneRecord(3, 1);
    Ev(AddEvent(0, 0.0f, 4.0f)).Selected = -1;
    Ev(AddEvent(1, 0.0f, 4.0f)).Selected = -1;
    ASSERT_TRUE(CopySelectedEvents());
    MCSong.Channels[static_cast<std::size_t>(bass)].Used = 0;
    EXPECT_EQ(PasteEvents(3), 1);
    EXPECT_EQ(LaneEvents(0), (Spans{{0.0f, 4.0f}, {12.0f, 4.0f}}));
    EXPECT_EQ(LaneEvents(1), (Spans{{0.0f, 4.0f}}));
}

}  // namespace
}  // namespace mvr::test::mc_arr
