// The arranger's song arrays: the new song, adding events, the lookups, the
// free-start test, selecting a lane's events in the selected bars, inserting
// and removing bars (with their message targets and undo steps), fitting the
// bars to the song and the arrangement's length.

#include "ArrangerTestSupport.h"

#include <limits>

#include "model/UndoModule.h"

namespace mvr::test::mc_arr {
namespace {

using namespace arranger;

// Runs the arranger's functions on the one global song, MCSong, then checks its arrays, what the
// window recorded (redraws, scroll range) and the undo stacks. Lanes are added before events,
// because AddEvent names a lane by its TrackID; it returns a slot number in MCSong.Events, and Ev
// turns that slot into the record. Slot numbers stay valid when the array grows, while references
// into it may not. Times are in beats with four beats to a bar, and the 16-bit flags are -1 for
// set and 0 for clear. Table tests that add events reset the song for each case, so no case sees
// the events of the one before.
constexpr std::int32_t kFirstID = std::numeric_limits<std::int32_t>::min();

TEST_F(ArrangerTest, ANewSongIsEmptyWithElevenBarsInC) {
    // The key, a lane, an event and a chord are set first, so the zeros checked below prove a
    // reset and not just values the fixture already had.
    MCSong.KeyNote = 5;
    MCSong.KeyMode = 1;
    AddLaneRecord(0, 0);
    AddEvent(0, 80.0f, 4.0f);
    SetChord(3, 2, 1);
    window.redraws = 0;

    ResetMusicCreatorSong();

    EXPECT_EQ(UsedEvents(), 0);
    EXPECT_EQ(MCSong.Events.size(), 101u);
    EXPECT_EQ(MCSong.Channels.size(), 6u);
    for (const MCChannelData& c : MCSong.Channels) EXPECT_EQ(c.Used, 0);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 10);
    for (std::int32_t b = 0; b <= 10; ++b) EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].HasChord, 0) << b;
    EXPECT_EQ(MCSong.KeyNote, 0);
    EXPECT_EQ(MCSong.KeyMode, 0);
    // IDs start at the lowest 32-bit integer and count upwards, so a new song also restarts the
    // numbering.
    EXPECT_EQ(MCSong.IDCounter, kFirstID);
    // The window resets its boxes before the fit and shows the song after it.
    EXPECT_EQ(window.newSongSteps, (std::vector<std::string>{"reset boxes", "show"}));
    EXPECT_GE(window.redraws, 2);  // the fit's forced redraw and the new song's
    EXPECT_EQ(window.scrollMax, 15);  // 4 x 10 - 600 / 24
    EXPECT_TRUE(window.scrollEnabled);
}

TEST_F(ArrangerTest, AnEventTakesTheFirstFreeSlotAndTheArrayGrowsBy41) {
    AddLaneRecord(1, 0);
    for (int i = 0; i < 101; ++i) ASSERT_EQ(AddEvent(0, 0.0f, 1.0f), i);
    // The counter holds the ID the next event will get: after 101 events it stands at kFirstID +
    // 101, and the event in slot 101 receives exactly that value below.
    EXPECT_EQ(MCSong.IDCounter, kFirstID + 101);

    const std::int32_t next = AddEvent(0, 2.0f, 1.0f);
    EXPECT_EQ(next, 101);
    // 101 + 41 = 142. The event itself takes slot 101, and slots 102 to 141 must come up free, or
    // later additions would pass over them.
    ASSERT_EQ(MCSong.Events.size(), 142u);
    for (std::size_t i = 102; i < 142; ++i) EXPECT_EQ(MCSong.Events[i].Used, 0) << i;
    EXPECT_EQ(Ev(next).ID, kFirstID + 101);

    // A freed slot is taken again before the array grows.
    Ev(7).Used = 0;
    EXPECT_EQ(AddEvent(0, 3.0f, 1.0f), 7);
    EXPECT_EQ(MCSong.Events.size(), 142u);
}

TEST_F(ArrangerTest, ANewEventStartsFromItsLanesTemplateBlock) {
    AddLaneRecord(3, 4);
    AddLaneRecord(3, 5);
    const std::int32_t other = AddEvent(5, 0.0f, 4.0f);
    Ev(other).CtrlData.fill(0x55);
    // Both lanes have the same style, so this template would be picked if the search went by style
    // and not by TrackID. The lane without a template gets a block of zeros.
    Ev(other).IsTemplate = -1;  // a template of another lane
    const std::int32_t plain = AddEvent(4, 0.0f, 4.0f);
    EXPECT_EQ(Ev(plain).CtrlData, (std::array<std::uint8_t, 201>{}));

    Ev(plain).CtrlData.fill(0x21);
    // The last byte differs from the rest, so a copy that stops one byte short is noticed.
    Ev(plain).CtrlData[200] = 0x7F;
    Ev(plain).IsTemplate = -1;
    const std::int32_t copy = AddEvent(4, 4.0f, 4.0f);
    EXPECT_EQ(Ev(copy).CtrlData, Ev(plain).CtrlData);  // all 201 bytes
    // Only the control block is inherited. The copy is not a template itself, so the lane keeps a
    // single one.
    EXPECT_EQ(Ev(copy).IsTemplate, 0);
    EXPECT_EQ(Ev(copy).TrackID, 4);
    EXPECT_EQ(Ev(copy).Selected, 0);

    // A start below 0 is taken as 0; a lane index outside the array adds nothing.
    EXPECT_EQ(Ev(AddEvent(4, -0.5f, 1.0f)).StartTime, 0.0f);
    const std::int32_t used = UsedEvents();
    // AddMCEvent takes the index of the lane's record, unlike AddEvent, which takes its TrackID.
    // The first index past the array is refused just like -1.
    EXPECT_EQ(AddMCEvent(-1, 0.0f, 1.0f), -1);
    EXPECT_EQ(AddMCEvent(static_cast<std::int32_t>(MCSong.Channels.size()), 0.0f, 1.0f), -1);
    EXPECT_EQ(UsedEvents(), used);
}

TEST_F(ArrangerTest, LookupsFindOnlyRecordsInUse) {
    AddLaneRecord(0, 3);
    const std::int32_t freed = AddLaneRecord(1, 7);
    MCSong.Channels[static_cast<std::size_t>(freed)].Used = 0;
    const std::int32_t lane7 = AddLaneRecord(2, 7);
    EXPECT_EQ(FindChannelByTrackID(7), lane7);  // the freed record with TrackID 7 comes first
    EXPECT_EQ(FindChannelByTrackID(9), -1);

    const std::int32_t a = AddEvent(3, 0.0f, 4.0f);
    const std::int32_t b = AddEvent(3, 4.0f, 4.0f);
    // The ID is read before the slot is freed, so the searches below use an ID that was once
    // valid.
    const std::int32_t idA = Ev(a).ID;
    Ev(a).Used = 0;
    EXPECT_EQ(FindEventByID(idA), -1);
    EXPECT_EQ(FindEventByID(Ev(b).ID), b);
    EXPECT_EQ(UsedEventAt(a), nullptr);
    EXPECT_EQ(UsedEventAt(b), &Ev(b));
    EXPECT_EQ(UsedEventAt(-1), nullptr);
    EXPECT_EQ(UsedEventAt(static_cast<std::int32_t>(MCSong.Events.size())), nullptr);

    // Selection is asked by event ID, so a box whose event is gone or unknown (nullopt) counts as
    // not selected.
    Ev(b).Selected = -1;
    EXPECT_TRUE(Box_IsEventSelected(Ev(b).ID));
    EXPECT_FALSE(Box_IsEventSelected(idA));
    EXPECT_FALSE(Box_IsEventSelected(std::nullopt));
}

TEST_F(ArrangerTest, ABoxIsFoundByItsEventAndVisibility) {
    // Boxes: 0 shows 5 hidden, 1 cannot tell its event, 2 shows 5 and cannot
    // tell its visibility, 3 shows 6 visible, 4 throws.
    const std::vector<BoxFacts> boxes = {{5, false}, {std::nullopt, true}, {5, std::nullopt}, {6, true}};
    const auto box = [&](std::int32_t i) -> BoxFacts {
        if (i == 4) throw std::runtime_error("released");
        return boxes[static_cast<std::size_t>(i)];
    };
    // Box 0 is passed over because it is hidden and box 1 because its event is unknown. Box 2
    // matches although its visibility is unknown: only a definite "hidden" rules a box out.
    EXPECT_EQ(FindBoxByEventID(5, 4, box), 2);
    EXPECT_EQ(FindBoxByEventID(6, 4, box), 3);
    // This search goes through to box 4, whose exception must count as no match and must not reach
    // the caller.
    EXPECT_EQ(FindBoxByEventID(7, 4, box), -1);
    EXPECT_EQ(FindBoxByEventID(6, 2, box), -1);  // box 3 is past the last in use
}

TEST_F(ArrangerTest, OnlyLanesWithAKnownStyleAndTrackIDAreDrawn) {
    struct Case {
        std::int16_t used;
        std::uint8_t style;
        std::int16_t track;
        bool drawn;
    };
    // The accepted ranges are styles 0 to 4 and TrackIDs 0 to 100. The cases take both ends of
    // each range and the nearest values outside, and a free record fails even when its other
    // fields are good.
    for (const Case& c : {Case{-1, 0, 0, true}, Case{-1, 4, 100, true}, Case{0, 1, 1, false}, Case{-1, 5, 1, false},
                          Case{-1, 255, 1, false}, Case{-1, 1, 101, false}, Case{-1, 1, -1, false}}) {
        MCChannelData lane;
        lane.Used = c.used;
        lane.Style = c.style;
        lane.TrackID = c.track;
        EXPECT_EQ(LaneIsDrawn(lane), c.drawn) << int(c.style) << " " << c.track;
    }
}

TEST_F(ArrangerTest, ALaneCanStartWhereEarlierEventsReachAtMostAThirdOfABeat) {
    struct Case {
        float start, length;
        bool answer;
        float lengthAfterTrim;
    };
    // The question is asked for beat 4. An event of 0 + 4.25 reaches a quarter beat past it, so
    // the answer is yes and trimming cuts it to 4.0; 0 + 4.5 reaches half a beat past, so the
    // answer is no and the length stays. An event that starts at beat 4 itself does not block and
    // is not cut.
    for (const Case& c : {Case{0.0f, 4.25f, true, 4.0f}, Case{0.0f, 4.5f, false, 4.5f}, Case{4.0f, 4.0f, true, 4.0f},
                          Case{0.0f, 4.0f, true, 4.0f}, Case{3.5f, 0.75f, true, 0.5f}}) {
        ResetMusicCreatorSong();
        AddLaneRecord(1, 2);
        AddLaneRecord(1, 3);
        const std::int32_t e = AddEvent(2, c.start, c.length);
        const std::int32_t other = AddEvent(3, 0.0f, 8.0f);  // another lane never counts
        // The call without trimming comes first and must leave the length alone, or the trimming
        // call after it would no longer meet the overlap.
        EXPECT_EQ(Track_CanStartAt(4.0f, 2, false), c.answer) << c.start << "+" << c.length;
        EXPECT_EQ(Ev(e).Length, c.length);
        EXPECT_EQ(Track_CanStartAt(4.0f, 2, true), c.answer);
        EXPECT_EQ(Ev(e).Length, c.lengthAfterTrim) << c.start << "+" << c.length;
        EXPECT_EQ(Ev(other).Length, 8.0f);
    }
}

TEST_F(ArrangerTest, SelectBarsEventsSelectsTheLanesEventsInTheSelectedRun) {
    struct Case {
        std::vector<std::int32_t> bars;
        std::vector<float> selectedStarts;
    };
    const std::vector<float> starts = {4.0f, 7.9f, 8.0f, 12.5f, 15.99f, 16.0f, 40.0f};
    // Bars 2 and 3 cover beats 8 up to but not including 16, and only an event's start counts:
    // 15.99 is in and 16.0 is out, while 7.9 stays out although it sounds until 8.4. Bars 1 and 3
    // leave a gap, so nothing is selected. Bar 10 begins at beat 40.
    for (const Case& c : {Case{{2, 3}, {8.0f, 12.5f, 15.99f}}, Case{{1, 3}, {}}, Case{{10}, {40.0f}}, Case{{}, {}}}) {
        ResetMusicCreatorSong();
        AddLaneRecord(0, 0);
        AddLaneRecord(1, 1);
        for (float s : starts) AddEvent(0, s, 0.5f);
        const std::int32_t otherLane = AddEvent(1, 8.0f, 4.0f);
        MCSong.pvUbound_BarsData = 10;  // bar 10 is the last in use
        for (std::int32_t b : c.bars) SelectBars({b});

        const bool any = SelectTrackEventsInSelectedBars(0);

        std::vector<float> selected;
        for (const MCData& d : MCSong.Events)
            if (d.Used != 0 && d.TrackID == 0 && d.Selected == -1) selected.push_back(d.StartTime);
        EXPECT_EQ(selected, c.selectedStarts);
        EXPECT_EQ(any, !c.selectedStarts.empty());
        EXPECT_EQ(Ev(otherLane).Selected, 0);
        // Bars are unselected once some event was selected; otherwise kept.
        for (std::int32_t b : c.bars) EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].Selected, any ? 0 : -1);
    }
}

TEST_F(ArrangerTest, TheSelectedRunAndItsContiguity) {
    struct Case {
        std::vector<std::int32_t> bars;
        bool contiguous;
        std::int32_t first, last;
    };
    // A run ends at the first unselected bar, so bars 2 and 4 give the run 2 to 2 and are not
    // contiguous. Bars after the last one in use are ignored: 10 and 11 give 10 to 10, and bar 50
    // alone counts as no selection, which is contiguous with -1 for both ends.
    for (const Case& c : {Case{{}, true, -1, -1}, Case{{4}, true, 4, 4}, Case{{2, 3, 4}, true, 2, 4},
                          Case{{2, 4}, false, 2, 2}, Case{{9, 10}, true, 9, 10}, Case{{10, 11}, true, 10, 10},
                          Case{{50}, true, -1, -1}}) {
        Bars_ClearSelection();
        for (std::int32_t b : c.bars) SelectBars({b});
        EXPECT_EQ(Bars_IsSelectionContiguous(), c.contiguous) << c.bars.size();
        const BarRun run = SelectedBarRun();
        EXPECT_EQ(run.First, c.first);
        EXPECT_EQ(run.Last, c.last);
    }
    SelectBars({3});
    Bars_ClearSelection();
    for (const BarsData& b : MCSong.Bars) EXPECT_EQ(b.Selected, 0);
}

TEST_F(ArrangerTest, RemovingBarsFreesMovesAndCutsTheirEvents) {
    AddLaneRecord(0, 0);
    AddLaneRecord(3, 1);
    // Removing two bars from bar 2 takes out beats 8 to 16. Events that start in that range are
    // freed, even one that ends after it, as the event at 15.99 does.
    const std::int32_t inside8 = AddEvent(0, 8.0f, 2.0f);
    const std::int32_t inside15 = AddEvent(0, 15.99f, 1.0f);
    const std::int32_t at16 = AddEvent(0, 16.0f, 4.0f);
    const std::int32_t from6 = AddEvent(1, 6.0f, 4.0f);
    const std::int32_t from7 = AddEvent(1, 7.5f, 2.0f);
    const std::int32_t before = AddEvent(0, 0.0f, 8.0f);  // ends where the removal starts
    // Each bar gets its own number as chord note, so the order after the move shows where every
    // bar came from.
    for (std::int32_t b = 0; b < 8; ++b) SetChord(b, static_cast<std::uint8_t>(b), 0);
    const std::int32_t lastBar = MCSong.pvUbound_BarsData;

    ASSERT_TRUE(Bars_Remove(2, 2));

    EXPECT_EQ(Ev(inside8).Used, 0);
    EXPECT_EQ(Ev(inside15).Used, 0);
    EXPECT_EQ(Ev(at16).Used, -1);
    // 16 - 8 removed beats = 8.
    EXPECT_EQ(Ev(at16).StartTime, 8.0f);
    // The event ran from 6 to 10 and is cut at beat 8, where the removal begins, which leaves 2
    // beats.
    EXPECT_EQ(Ev(from6).Length, 2.0f);
    EXPECT_EQ(Ev(from7).Used, 0);  // half a beat would remain
    EXPECT_EQ(Ev(before).Length, 8.0f);
    // The bars after the removed ones move down; the array's last two are free.
    const std::vector<std::uint8_t> roots = {0, 1, 4, 5, 6, 7};
    for (std::size_t b = 0; b < roots.size(); ++b) EXPECT_EQ(MCSong.Bars[b].ChordNote, roots[b]) << b;
    EXPECT_EQ(MCSong.Bars[6].HasChord, 0);
    EXPECT_EQ(MCSong.Bars[MCSong.Bars.size() - 1].HasChord, 0);
    // A removal does not lower the last bar in use, even though the song now ends earlier.
    EXPECT_EQ(MCSong.pvUbound_BarsData, lastBar);
}

TEST_F(ArrangerTest, InsertingBarsMovesLaterEventsAndFreesTheNewBars) {
    AddLaneRecord(0, 0);
    const std::int32_t at12 = AddEvent(0, 12.0f, 4.0f);
    const std::int32_t from10 = AddEvent(0, 10.0f, 4.0f);
    for (std::int32_t b = 0; b < 6; ++b) SetChord(b, static_cast<std::uint8_t>(b + 1), 0);
    const std::int32_t lastBar = MCSong.pvUbound_BarsData;
    // A value the scroll range cannot have, so the check at the end proves that the insertion
    // updated it.
    window.scrollMax = -1;

    ASSERT_TRUE(Bars_InsertFree(3, 2));

    // Two bars are 8 beats, so 12 becomes 20. The event that starts at 10 and sounds across the
    // insertion point at beat 12 is neither moved, split nor lengthened, because only the start
    // decides.
    EXPECT_EQ(Ev(at12).StartTime, 20.0f);
    EXPECT_EQ(Ev(from10).StartTime, 10.0f);
    EXPECT_EQ(Ev(from10).Length, 4.0f);
    EXPECT_EQ(MCSong.pvUbound_BarsData, lastBar + 2);
    const std::vector<std::int16_t> hasChord = {-1, -1, -1, 0, 0, -1, -1, -1};
    // Only HasChord tells whether a bar has a chord. ChordNote may hold a leftover value, so code
    // must not read it without testing the flag first.
    const std::vector<std::uint8_t> roots = {1, 2, 3, 4, 5, 4, 5, 6};  // the new bars keep the old bytes
    for (std::size_t b = 0; b < hasChord.size(); ++b) {
        EXPECT_EQ(MCSong.Bars[b].HasChord, hasChord[b]) << b;
        EXPECT_EQ(MCSong.Bars[b].ChordNote, roots[b]) << b;
    }
    EXPECT_EQ(window.scrollMax, 4 * (lastBar + 2) - 25);
}

TEST_F(ArrangerTest, InsertingPastTheArrayGrowsItByHundreds) {
    // The last bar in use is put close to the end of the 101-bar array, so ten more bars (95 + 10
    // = 105) no longer fit and the array grows by 100 to 201. The old bar 95 must arrive at 105
    // with its chord.
    MCSong.pvUbound_BarsData = 95;
    SetChord(95, 9, 0);
    ASSERT_TRUE(Bars_InsertFree(95, 10));
    EXPECT_EQ(MCSong.Bars.size(), 201u);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 105);
    EXPECT_EQ(MCSong.Bars[105].ChordNote, 9);
    EXPECT_EQ(MCSong.Bars[105].HasChord, -1);
    for (std::size_t b = 95; b < 105; ++b) EXPECT_EQ(MCSong.Bars[b].HasChord, 0) << b;
}

// Ranges outside the song change nothing, and a removal stops at the array's end.
TEST_F(ArrangerTest, BarOperationsOutsideTheSongChangeNothing) {
    AddLaneRecord(0, 0);
    AddEvent(0, 4.0f, 4.0f);
    SetChord(1, 3, 0);
    ASSERT_EQ(MCSong.pvUbound_BarsData, 12);
    // Comparing the whole snapshot catches a change in any stored field of the key, bars, events
    // or lanes, not only in those a test would think of.
    const std::string song = MCSnapshotBytes();
    struct Case {
        std::int32_t start, count;
    };
    // Bar 12 is the last in use, so 13 is the first start outside. The last case starts inside the
    // song but would push the last bar beyond kMaxLastBar.
    for (const Case& c : {Case{-1, 1}, Case{0, -1}, Case{0, 0}, Case{13, 1}, Case{2000, 1}, Case{0, kMaxLastBar}}) {
        EXPECT_FALSE(Bars_InsertFree(c.start, c.count)) << c.start << "," << c.count;
        EXPECT_EQ(MCSnapshotBytes(), song);
    }
    for (const Case& c : {Case{-1, 1}, Case{0, -1}, Case{0, 0}, Case{13, 1}, Case{2000, 1}}) {
        EXPECT_FALSE(Bars_Remove(c.start, c.count)) << c.start << "," << c.count;
        EXPECT_EQ(MCSnapshotBytes(), song);
    }
    // Through the messages: no undo step either.
    SendMsg(Msg_InsertBars, 13, 1);
    SendMsg(Msg_DeleteBars, -3, 1);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(MCSnapshotBytes(), song);

    // A count that is too large is not refused but stops at the end of the array: everything from
    // bar 1 on goes, including the event at beat 4, and the array keeps its size.
    ASSERT_TRUE(Bars_Remove(1, 1000000));
    EXPECT_EQ(MCSong.Bars.size(), 101u);
    EXPECT_EQ(UsedEvents(), 0);
    EXPECT_EQ(MCSong.Bars[0].HasChord, 0);
    EXPECT_EQ(MCSong.Bars[1].HasChord, 0);
}

TEST_F(ArrangerTest, TheBarMessagesRecordTheirStepAndClearTheSelection) {
    AddLaneRecord(0, 0);
    AddEvent(0, 12.0f, 4.0f);
    SelectBars({5});
    // The snapshot is taken with bar 5 selected. Undo therefore brings the selection back as well,
    // and each case starts from the same song.
    const std::string song = MCSnapshotBytes();
    struct Case {
        std::int32_t code, count;
        const char* caption;
    };
    // The caption depends on the count: one bar has a wording of its own, more than one uses the
    // plural.
    for (const Case& c : {Case{Msg_InsertBars, 1, "add free bar"}, Case{Msg_InsertBars, 3, "add bars"},
                          Case{Msg_DeleteBars, 1, "delete bar"}, Case{Msg_DeleteBars, 2, "delete bars"}}) {
        window.redraws = 0;
        SendMsg(c.code, 2, c.count);
        EXPECT_EQ(UndoModule::UndoCaptionText(), std::string("Undo ") + c.caption);
        EXPECT_EQ(MCSong.Bars[5].Selected, 0);
        EXPECT_GE(window.redraws, 1);
        UndoModule::Undo();
        EXPECT_EQ(MCSnapshotBytes(), song) << c.caption;
    }
    SendMsg(Msg_InsertBars, 2, 2);
    // 12 + 2 x 4 = 20, and deleting one bar before the event takes it back to 16.
    EXPECT_EQ(Ev(0).StartTime, 20.0f);
    SendMsg(Msg_DeleteBars, 0, 1);
    EXPECT_EQ(Ev(0).StartTime, 16.0f);
}

TEST_F(ArrangerTest, TheBarsInUseFollowTheSongLength) {
    struct Case {
        float end;
        std::int32_t lastBar;
    };
    // The last bar is the song's end in whole bars plus 10 spare ones: 37 / 4 = 9.25 gives 9 + 10
    // = 19, 42 / 4 = 10.5 counts as 10 and gives 20, and an empty song keeps 10. At 400 beats the
    // result is 110, so the array has to grow beyond its 101 bars.
    for (const Case& c : {Case{37.0f, 19}, Case{42.0f, 20}, Case{0.0f, 10}, Case{400.0f, 110}}) {
        ResetMusicCreatorSong();
        AddLaneRecord(0, 0);
        if (c.end > 0.0f) AddEvent(0, 0.0f, c.end);
        MCSong.pvUbound_BarsData = 3;  // as a load leaves it before the refresh
        window.redraws = 0;
        LoadFile_UpdateView();
        EXPECT_EQ(MCSong.pvUbound_BarsData, c.lastBar) << c.end;
        EXPECT_GE(MCSong.Bars.size(), static_cast<std::size_t>(c.lastBar) + 1);
        EXPECT_GE(window.redraws, 1);
    }
    // Unchanged: a redraw only when forced.
    window.redraws = 0;
    FitBarsToSong(false);
    EXPECT_EQ(window.redraws, 0);
    FitBarsToSong(true);
    EXPECT_EQ(window.redraws, 1);
}

TEST_F(ArrangerTest, TheScrollRangeFollowsTheLastBarAndTheRuler) {
    struct Case {
        std::int32_t lastBar, width, pixelsPerBeat, max;
        bool enabled;
    };
    // The range is 4 beats per bar less the beats the ruler shows, and not below 0. For 30 bars,
    // 612 / 24 = 25.5 leaves 94.5 and gives 94, while 606 / 24 = 25.25 leaves 94.75 and gives 95,
    // so the result is rounded and not cut off. At 0 the scroll bar is disabled.
    for (const Case& c : {Case{10, 600, 24, 15, true}, Case{10, 960, 24, 0, false}, Case{10, 2000, 24, 0, false},
                          Case{30, 612, 24, 94, true}, Case{30, 606, 24, 95, true}}) {
        MCSong.pvUbound_BarsData = c.lastBar;
        window.rulerWidth = c.width;
        window.pixelsPerBeat = c.pixelsPerBeat;
        EXPECT_EQ(UpdateHScrollRange(), c.max) << c.width;
        EXPECT_EQ(window.scrollMax, c.max);
        EXPECT_EQ(window.scrollEnabled, c.enabled);
    }
}

TEST_F(ArrangerTest, TheArrangementsLengthIsItsLastEndRoundedHalfToEven) {
    EXPECT_EQ(GetMCData_BeatsLength(), 0);
    AddLaneRecord(0, 0);
    // This event ends at 8 + 3.5 = 11.5, which rounds to the even 12.
    const std::int32_t e = AddEvent(0, 8.0f, 3.5f);
    EXPECT_EQ(GetMCData_BeatsLength(), 12);
    Ev(e).Length = 2.5f;  // 10.5 goes to the even 10
    EXPECT_EQ(GetMCData_BeatsLength(), 10);
    AddEvent(0, 1.0f, 2.0f);
    // Once the longer event is freed it no longer counts, and the end of the other one, 1 + 2 = 3,
    // is the length.
    Ev(e).Used = 0;
    EXPECT_EQ(GetMCData_BeatsLength(), 3);
    // The song length the channel manager works out includes it.
    UpdateSongLength();
    EXPECT_EQ(SongLength, 3.0);
}

TEST_F(ArrangerTest, ClearingTemplatesAndSelectionTouchesOnlyWhatItNames) {
    AddLaneRecord(0, 0);
    AddLaneRecord(1, 1);
    const std::int32_t a = AddEvent(0, 0.0f, 4.0f);
    const std::int32_t b = AddEvent(1, 0.0f, 4.0f);
    Ev(a).IsTemplate = -1;
    Ev(b).IsTemplate = -1;
    ClearTrackTemplates(0);
    EXPECT_EQ(Ev(a).IsTemplate, 0);
    EXPECT_EQ(Ev(b).IsTemplate, -1);

    Ev(a).Selected = -1;
    Ev(b).Selected = -1;
    // A freed slot can still carry its old Selected flag, so clearing the selection must test Used
    // before it reports an ID.
    const std::int32_t freed = AddEvent(1, 8.0f, 1.0f);
    Ev(freed).Selected = -1;
    Ev(freed).Used = 0;
    // The IDs of the events that were selected come back in array order.
    EXPECT_EQ(Events_ClearSelection(), (std::vector<std::int32_t>{Ev(a).ID, Ev(b).ID}));
    EXPECT_EQ(Ev(a).Selected, 0);
    EXPECT_EQ(Ev(b).Selected, 0);
}

}  // namespace
}  // namespace mvr::test::mc_arr
