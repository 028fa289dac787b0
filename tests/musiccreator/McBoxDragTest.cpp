// The arranger's event boxes without a window: selection by click and right
// click, the limits and the end of a drag, its outlines and placeholders; the
// song key change; events copied from another lane. Under the program's
// dispatcher and undo stacks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "ArrangerTestSupport.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/EventBoxDrag.h"
#include "musiccreator/window/EventsFromLane.h"
#include "musiccreator/window/MCCanvasLayout.h"
#include "musiccreator/window/SongKeyChange.h"

namespace mvr::test::mc_box39 {
namespace {

using arranger::EventBoxDrag;
using mc_arr::Spans;

constexpr std::int32_t kPpb = 24;

class BoxDragTest : public mc_arr::ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        AddLaneRecord(3, 1);  // bass, TrackID 1
        AddLaneRecord(1, 2);  // clean guitar, TrackID 2
    }
    // An event of lane TrackID, selected or not.
    static std::int32_t Put(std::int16_t TrackID, float Start, float Length, bool Selected = false) {
        const std::int32_t i = AddEvent(TrackID, Start, Length);
        Ev(i).Selected = Selected ? -1 : 0;
        return i;
    }
    static arranger::DragLimits Limits(std::int32_t Mode) { return arranger::ComputeDragLimits(Mode, kPpb, 1920); }
    std::string NewestStep() const { return UndoModule::UndoCaptionText(); }
    // A drag of event EventI's box by DeltaX pixels: press, one step, release.
    bool Drag(std::int32_t EventI, std::int32_t Mode, std::int32_t DeltaX, bool Align, double Grid = 1.0) {
        arranger::DragView view;
        view.PixelsPerBeat = kPpb;
        view.ScreenWidth = 1920;
        drag.OnCtrlMoveStart(0);
        drag.OnCtrlMoveUpdate(0, EventI, Mode, DeltaX, view);
        return drag.OnCtrlMoveEnd(Mode, DeltaX, kPpb, Align, Grid);
    }

    bool active = false;
    EventBoxDrag drag{active};
};

// ---- Limits ----------------------------------------------------------------------------------

TEST_F(BoxDragTest, MoveLimitsComeFromTheUnselectedNeighboursOfEachLane) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::int16_t, float, float, bool>> events;  // track, start, length, selected
        std::int32_t min, max;
    };
    const std::vector<Case> cases = {
        {"an unselected box before and after", {{1, 0, 2, false}, {1, 5, 2, true}, {1, 10, 4, false}}, -3 * kPpb, 3 * kPpb},
        {"no box before: the earliest selected event stops at 0",
         {{1, 6, 2, true}, {2, 2, 2, true}}, -2 * kPpb, 1920 * kPpb},
        {"the nearest box before any selected event limits all",
         {{1, 0, 1, false}, {1, 3, 1, true}, {2, 1, 1, true}}, -2 * kPpb, 1920 * kPpb},
        {"a selected neighbour is no obstacle", {{1, 0, 2, true}, {1, 2, 2, true}, {1, 6, 2, false}}, 0, 2 * kPpb},
        {"an overlapping box gives no room", {{1, 0, 2, true}, {1, 1, 4, false}}, 0, 0},
        {"another lane is no obstacle", {{1, 4, 2, true}, {2, 6, 2, false}, {2, 0, 4, false}}, -4 * kPpb, 1920 * kPpb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (MCData& e : MCSong.Events) e.Used = 0;
        for (const auto& [track, start, length, selected] : c.events) Put(track, start, length, selected);
        const arranger::DragLimits l = Limits(0);
        EXPECT_EQ(l.MinDelta, c.min);
        EXPECT_EQ(l.MaxDelta, c.max);
    }
}

TEST_F(BoxDragTest, AResizeStopsAtTheNextBoxOfTheLaneAndNeverGoesBelowHalfABeat) {
    const std::int32_t a = Put(1, 0, 2, true);
    const std::int32_t b = Put(1, 3, 1, true);  // selected, still in a's way
    Put(2, 2.5f, 1, false);
    const arranger::DragLimits l = Limits(1);
    EXPECT_EQ(l.MaxDelta, 1 * kPpb);
    EXPECT_EQ(l.MinDelta, -kPpb / 2);  // the shortest, b, down to half a beat
    // Far right: a stops at b's start and b, selected too, grows as much.
    EXPECT_TRUE(Drag(a, 1, 50 * kPpb, false));
    EXPECT_FLOAT_EQ(Ev(a).Length, 3.0f);
    EXPECT_FLOAT_EQ(Ev(b).Length, 2.0f);
    // Far left: the shorter, b, keeps half a beat.
    EXPECT_TRUE(Drag(a, 1, -50 * kPpb, false));
    EXPECT_FLOAT_EQ(Ev(a).Length, 1.5f);
    EXPECT_FLOAT_EQ(Ev(b).Length, 0.5f);
    // An event shorter than half a beat ends at half a beat, snapped to 0 or not.
    Ev(a).Selected = 0;
    for (bool align : {false, true}) {
        Ev(b).Length = 0.4f;
        EXPECT_TRUE(Drag(b, 1, -100, align, 1.0));
        EXPECT_FLOAT_EQ(Ev(b).Length, 0.5f) << align;
    }
}

// ---- Drags -----------------------------------------------------------------------------------

TEST_F(BoxDragTest, ADragEndingAtOffsetZeroRecordsItsStepAndSnaps) {
    const std::int32_t e = Put(1, 1.3f, 2.2f, true);
    EXPECT_TRUE(Drag(e, 0, 0, true, 0.5));
    EXPECT_FLOAT_EQ(Ev(e).StartTime, 1.5f);
    EXPECT_EQ(NewestStep(), "Undo move events");
    EXPECT_TRUE(Drag(e, 1, 0, true, 1.0));
    EXPECT_FLOAT_EQ(Ev(e).Length, 2.0f);
    EXPECT_EQ(NewestStep(), "Undo resize events");
    EXPECT_EQ(UndoSteps(), 2);
    // Without the grid the offset is taken as it is.
    EXPECT_TRUE(Drag(e, 0, 6, false));
    EXPECT_FLOAT_EQ(Ev(e).StartTime, 1.75f);
}

TEST_F(BoxDragTest, EventsWithoutAnObstacleMayPassZeroDuringTheDragAndEndAtZero) {
    Put(1, 0, 1, false);
    const std::int32_t limited = Put(1, 3, 1, true);  // 2 beats of room
    const std::int32_t free = Put(2, 1, 1, true);     // nothing before it
    EXPECT_TRUE(Drag(limited, 0, -10 * kPpb, false));
    EXPECT_FLOAT_EQ(Ev(limited).StartTime, 1.0f);
    EXPECT_FLOAT_EQ(Ev(free).StartTime, 0.0f);
}

TEST_F(BoxDragTest, SnappingAfterTheClampMayMakeBoxesOverlap) {
    const std::int32_t e = Put(1, 0, 2, true);
    const std::int32_t o = Put(1, 2.4f, 2, false);
    EXPECT_TRUE(Drag(e, 0, 5 * kPpb, true, 0.5));  // clamped to 10 px, 0.42 beat, snapped to 0.5
    EXPECT_FLOAT_EQ(Ev(e).StartTime, 0.5f);
    EXPECT_GT(Ev(e).StartTime + Ev(e).Length, Ev(o).StartTime);
}

TEST_F(BoxDragTest, APressWithoutADragRecordsNothing) {
    const std::int32_t e = Put(1, 2, 2, true);
    drag.OnCtrlMoveStart(0);
    EXPECT_FALSE(drag.OnCtrlMoveEnd(0, 48, kPpb, true, 1.0));
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_FLOAT_EQ(Ev(e).StartTime, 2.0f);
}

TEST_F(BoxDragTest, TheFirstStepSelectsTheDraggedEventAloneAndSetsUpTheShapes) {
    window.pixelsPerBeat = kPpb;
    MCCanvasLayout layout;
    layout.View_UpdateTrackLayout();
    const std::int32_t dragged = Put(1, 4, 2, false);
    const std::int32_t other = Put(2, 0, 4, true);
    const std::int32_t shown = Put(1, 0, 2, false);
    const std::int32_t far = Put(1, 400, 2, false);
    arranger::DragView view;
    view.PixelsPerBeat = kPpb;
    view.ViewStartBeat = 2;
    view.VisibleWidth = 300;
    view.ScreenWidth = 1920;
    view.Layout = &layout;
    view.Boxes = [&] {
        return std::vector<arranger::DragBoxFact>{{Ev(dragged).ID, true}, {Ev(shown).ID, true}, {Ev(far).ID, false}};
    };
    drag.OnCtrlMoveStart(0);
    EventBoxDrag::Step step = drag.OnCtrlMoveUpdate(0, dragged, 0, 30, view);
    EXPECT_TRUE(active);
    EXPECT_TRUE(step.SetUp);
    EXPECT_TRUE(step.SelectionChanged);
    EXPECT_EQ(Ev(other).Selected, 0);
    EXPECT_EQ(Ev(dragged).Selected, -1);
    ASSERT_EQ(drag.Outlines().size(), 1u);
    const arranger::DragShape o = drag.Outlines()[0];
    EXPECT_EQ(o.Left, 2 * kPpb);
    EXPECT_EQ(o.Width, 2 * kPpb);
    EXPECT_EQ(o.Top, layout.TrackTop[1]);
    EXPECT_EQ(o.Height, layout.GetTrackHeight(3));
    EXPECT_EQ(o.Tag, o.Left);
    // The other shown box (unselected) gets a placeholder; a hidden one none.
    ASSERT_EQ(drag.Placeholders().size(), 1u);
    EXPECT_EQ(drag.Placeholders()[0].Left, -2 * kPpb);
    // Right room 394 beats (the box at 400), left room 2 (after the box at 0..2): 30 px passes.
    ASSERT_TRUE(step.Delta);
    EXPECT_EQ(*step.Delta, 30);
    EXPECT_EQ(drag.Displaced(o, 30).Left, o.Left + 30);
    // The same clamped offset again moves nothing; past the left limit it stops there.
    EXPECT_FALSE(drag.OnCtrlMoveUpdate(0, dragged, 0, 30, view).Delta);
    EXPECT_EQ(drag.OnCtrlMoveUpdate(0, dragged, 0, -500, view).Delta, std::optional<std::int32_t>(-2 * kPpb));
    // A step from another box arms the drag for that box and is ignored.
    step = drag.OnCtrlMoveUpdate(1, shown, 0, 30, view);
    EXPECT_TRUE(step.Rearmed);
    EXPECT_FALSE(active);
    EXPECT_EQ(drag.BoxDrag_BoxI, 1);
}

TEST_F(BoxDragTest, PositionsThatAreNoNumberGiveNoShapeAndStayAsTheyAre) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::int32_t a = Put(1, 0, 2, true);
    const std::int32_t b = Put(1, 4, 2, true);
    Ev(b).StartTime = nan;
    const std::int32_t c = Put(2, 4, 2, true);
    Ev(c).Length = inf;
    Put(2, 1, 1, false);
    Ev(Put(1, 8, 1, false)).StartTime = -inf;
    for (std::int32_t mode : {0, 1}) {
        const arranger::DragLimits l = Limits(mode);
        EXPECT_GE(l.MaxDelta, 0) << mode;
        EXPECT_GT(l.MinDelta, -(1 << 30)) << mode;
    }
    MCCanvasLayout layout;
    layout.View_UpdateTrackLayout();
    arranger::DragView view;
    view.PixelsPerBeat = kPpb;
    view.VisibleWidth = 400;
    view.ScreenWidth = 1920;
    view.Layout = &layout;
    drag.OnCtrlMoveStart(0);
    drag.OnCtrlMoveUpdate(0, a, 0, 12, view);
    EXPECT_EQ(drag.Outlines().size(), 1u);  // a's only
    EXPECT_TRUE(drag.OnCtrlMoveEnd(0, 12, kPpb, true, 1.0));
    EXPECT_TRUE(std::isnan(Ev(b).StartTime));
    EXPECT_TRUE(std::isinf(Ev(c).Length));
    EXPECT_FLOAT_EQ(Ev(c).StartTime, 4.0f);
}

// ---- Selection -------------------------------------------------------------------------------

TEST_F(BoxDragTest, ClicksSelectAloneToggleOrAddTheLanesEventsInTheSelectedRun) {
    const std::int32_t a = Put(1, 0, 4, true);
    const std::int32_t b = Put(1, 4, 4, false);
    const std::int32_t c = Put(1, 8, 4, false);
    const std::int32_t g = Put(2, 16, 4, false);
    SelectBars({1, 2});
    // Shift: the lane's events in the run 1..2, the clicked one; the bars are cleared.
    arranger::ClickResult r = EventBoxDrag::OnCtrlClicked(g, 1);
    EXPECT_TRUE(r.Changed);
    EXPECT_FALSE(r.BarsCleared);  // no event of g's lane lay in the run
    r = EventBoxDrag::OnCtrlClicked(b, 1);
    EXPECT_TRUE(r.BarsCleared);
    EXPECT_EQ(Ev(a).Selected + Ev(b).Selected + Ev(c).Selected + Ev(g).Selected, -4);
    EXPECT_EQ(MCSong.Bars[1].Selected, 0);
    // Shift without one run of bars: only the clicked event is added.
    Ev(b).Selected = Ev(c).Selected = Ev(g).Selected = 0;
    SelectBars({1, 3});
    r = EventBoxDrag::OnCtrlClicked(b, 1);
    EXPECT_FALSE(r.BarsCleared);
    EXPECT_EQ(Ev(b).Selected, -1);
    EXPECT_EQ(Ev(c).Selected, 0);
    EXPECT_EQ(MCSong.Bars[3].Selected, -1);
    // Ctrl toggles the one event and clears the bars; a plain click selects it alone.
    EventBoxDrag::OnCtrlClicked(a, 2);
    EXPECT_EQ(Ev(a).Selected, 0);
    EXPECT_EQ(MCSong.Bars[3].Selected, 0);
    EventBoxDrag::OnCtrlClicked(c, 0);
    EXPECT_EQ(Ev(b).Selected, 0);
    EXPECT_EQ(Ev(c).Selected, -1);
    // Alt does nothing.
    EXPECT_FALSE(EventBoxDrag::OnCtrlClicked(a, 4).Changed);
    EXPECT_EQ(Ev(a).Selected, 0);
}

TEST_F(BoxDragTest, ARightClickKeepsASelectionItBelongsToAndOtherwiseSelectsAlone) {
    const std::int32_t a = Put(1, 0, 4, true);
    const std::int32_t b = Put(1, 4, 4, true);
    const std::int32_t c = Put(2, 0, 4, false);
    SelectBars({5});
    EXPECT_FALSE(drag.OnCtrlRightClicked(b));
    EXPECT_EQ(drag.CtrlMenuEventI, b);
    EXPECT_EQ(Ev(a).Selected, -1);
    EXPECT_TRUE(drag.OnCtrlRightClicked(c));
    EXPECT_EQ(drag.CtrlMenuEventI, c);
    EXPECT_EQ(Ev(a).Selected + Ev(b).Selected, 0);
    EXPECT_EQ(Ev(c).Selected, -1);
    EXPECT_EQ(MCSong.Bars[5].Selected, -1);  // the bars are never touched
}

// ---- Song key --------------------------------------------------------------------------------

class SongKeyTest : public BoxDragTest {
protected:
    void SetUp() override {
        BoxDragTest::SetUp();
        InitNoteNames();
    }
    void TearDown() override {
        MenuChecks.KeyboardTuning_MatchSongKey = false;
        KeyboardTuning = 0;
        BoxDragTest::TearDown();
    }
    // A key change whose part boxes are noted, not run.
    bool Change(std::int32_t Key, std::int32_t Mode, bool SettingKeyCombos = false) {
        arranger::SongKeyChangeSteps steps;
        steps.LockDrawing = [this](bool on) { calls.push_back(on ? "lock" : "unlock"); };
        steps.PassEvent = [this](std::int32_t i, std::int32_t style, std::int32_t k0, std::int32_t m0, std::int32_t k1,
                                 std::int32_t m1) {
            if (i == failAt) throw std::runtime_error("box gone");
            calls.push_back("pass " + std::to_string(i) + " style " + std::to_string(style) + " " + std::to_string(k0) +
                            "/" + std::to_string(m0) + " to " + std::to_string(k1) + "/" + std::to_string(m1));
        };
        steps.TransposeAll = [this](std::int32_t shift) { calls.push_back("transpose " + std::to_string(shift)); };
        steps.Update_View = [this] { calls.push_back("redraw"); };
        return arranger::UpdateSongKey(Key, Mode, SettingKeyCombos, steps);
    }
    std::vector<std::string> calls;
    std::int32_t failAt = -1;
};

TEST_F(SongKeyTest, TheShiftIsTheDifferenceOfTheRelativeMajorRoots) {
    struct Case {
        std::int32_t k0, m0, k1, m1, shift;
    };
    for (const Case& c : {Case{0, 0, 9, 1, 0}, Case{0, 0, 0, 1, 3}, Case{11, 0, 0, 0, -11}, Case{9, 1, 2, 0, 2},
                          Case{4, 1, 0, 0, -7}})
        EXPECT_EQ(arranger::SongKeyShift(c.k0, c.m0, c.k1, c.m1), c.shift) << c.k0 << c.m0 << c.k1 << c.m1;
}

TEST_F(SongKeyTest, AChangeMovesTheChordRulerPassesEveryPartAndTransposesInOneStep) {
    SetChord(0, 9, 1);  // A minor
    SetChord(1, 0, 0);
    MCSong.Bars[2].ChordNote = 5;  // no chord: kept
    const std::int32_t bass = Put(1, 0, 4);
    const std::int32_t offScreen = Put(2, 900, 4);
    MCSong.Events[static_cast<std::size_t>(Put(1, 8, 4))].TrackID = 55;  // no lane: not passed
    ASSERT_TRUE(Change(0, 1));  // C major to C minor: +3
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 0);
    EXPECT_EQ(MCSong.Bars[0].ChordType, 1);
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 3);
    EXPECT_EQ(MCSong.Bars[2].ChordNote, 5);
    EXPECT_EQ(MCSong.KeyNote, 0);
    EXPECT_EQ(MCSong.KeyMode, 1);
    const std::vector<std::string> expected = {"lock",
                                               "pass " + std::to_string(bass) + " style 3 0/0 to 0/1",
                                               "pass " + std::to_string(offScreen) + " style 1 0/0 to 0/1",
                                               "transpose 3", "redraw", "unlock"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(NewestStep(), "Undo change song key");
    EXPECT_TRUE(views.Has("main.SetSongKeyText(C Minor)"));
    // B major to C major: -11, roots folded.
    MCSong.KeyNote = 11;
    MCSong.KeyMode = 0;
    calls.clear();
    ASSERT_TRUE(Change(0, 0));
    EXPECT_EQ(calls[3], "transpose -11");
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 4);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 1);
}

TEST_F(SongKeyTest, BetweenRelativeKeysNothingMovesButTheStepAndTheLabelAreThere) {
    SetChord(0, 7, 0);
    ASSERT_TRUE(Change(9, 1));
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 7);
    EXPECT_EQ(calls[1], "transpose 0");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(views.Has("main.SetSongKeyText(A Minor)"));
}

TEST_F(SongKeyTest, TheKeyboardFollowsOnlyWithMatchSongKeyAndTheKeyBoxesMoveNothing) {
    SetChord(0, 2, 0);
    KeyboardTuning = 5;
    // Shown by the window: nothing moves, no step; the keyboard only with "Match song key".
    EXPECT_FALSE(Change(0, 1, true));
    EXPECT_EQ(KeyboardTuning, 5);
    MenuChecks.KeyboardTuning_MatchSongKey = true;
    EXPECT_FALSE(Change(0, 1, true));
    EXPECT_EQ(KeyboardTuning, 3);  // C minor: E flat
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 2);
    EXPECT_EQ(MCSong.KeyMode, 0);
    // A change by the user moves it to the new key.
    ASSERT_TRUE(Change(2, 0));
    EXPECT_EQ(KeyboardTuning, 2);
    MenuChecks.KeyboardTuning_MatchSongKey = false;
    ASSERT_TRUE(Change(7, 0));
    EXPECT_EQ(KeyboardTuning, 2);
    // Keys outside their range change nothing.
    EXPECT_FALSE(Change(12, 0));
    EXPECT_FALSE(Change(3, 2));
    EXPECT_EQ(MCSong.KeyNote, 7);
}

TEST_F(SongKeyTest, AFailingPartStopsThePassButTheRestOfTheChangeGoesOn) {
    SetChord(0, 0, 0);
    Put(1, 0, 4);
    failAt = Put(1, 4, 4);
    Put(1, 8, 4);
    ASSERT_TRUE(Change(2, 0));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("pass", 0) == 0; }), 1);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 2);
    EXPECT_EQ(calls.back(), "unlock");
    EXPECT_EQ(MCSong.KeyNote, 2);
}

// ---- Events from another lane ----------------------------------------------------------------

class EventsFromLaneTest : public BoxDragTest {
protected:
    static constexpr std::size_t kMark = 40;  // a byte of the bass template's settings
    std::int32_t Copy(std::int32_t SelI, std::int32_t Target, std::int32_t Mode) {
        return arranger::AddEventsFromLane(SelI, Target, Mode);
    }
};

TEST_F(EventsFromLaneTest, ADrumLaneGivesAnEmptyBassLaneOneEventPerBarWithItsChordAndTheTemplate) {
    const std::int32_t drums = AddLaneRecord(0, 3);  // the third lane in use
    const std::int32_t bassLane = arranger::FindChannelByTrackID(1);
    for (std::uint8_t k = 0; k < 3; ++k) {
        MCData& d = Ev(Put(3, 4.0f * k, 4));
        d.CtrlData[mcblock::kChordNote] = static_cast<std::uint8_t>(k + 7);
        d.CtrlData[mcblock::kChordType] = 1;
    }
    MCData& tpl = Ev(Put(1, 20, 4));
    tpl.IsTemplate = -1;
    tpl.CtrlData[kMark] = 77;
    ASSERT_EQ(drums, 2);
    EXPECT_EQ(Copy(2, bassLane, arranger::kAddEventsAllBars), 3);
    EXPECT_EQ(NewestStep(), "Undo add events from channel");
    std::vector<float> starts;
    for (const MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.TrackID != 1 || d.IsTemplate != 0) continue;
        starts.push_back(d.StartTime);
        EXPECT_FLOAT_EQ(d.Length, 4.0f);
        EXPECT_EQ(d.CtrlData[mcblock::kChordNote], static_cast<std::uint8_t>(d.StartTime / 4 + 7));
        EXPECT_EQ(d.CtrlData[mcblock::kChordType], 1);
        EXPECT_EQ(d.CtrlData[mcblock::kRecompute], 255);
        EXPECT_EQ(d.CtrlData[kMark], 77);
    }
    EXPECT_EQ(starts, (std::vector<float>{0, 4, 8}));
}

TEST_F(EventsFromLaneTest, OnlySelectedBarsInModeThreeAndTheTargetsEventsDecideStartAndLength) {
    // Source: the bass lane (first in use); target: the guitar lane.
    const std::int32_t guitar = arranger::FindChannelByTrackID(2);
    Put(1, 0.2f, 1);   // 0.2 after the target's start: busy
    Put(1, 3.8f, 1);   // 0.2 before its end: copied, the target shortened
    Put(1, 8, 4);      // the target's next event 2 beats on: 2 beats long
    Put(1, 16, 4);     // bar 4, not selected
    const std::int32_t target = Put(2, 0, 4);
    Put(2, 10, 4);
    // Mode 3 with no bar selected: nothing, but the step.
    EXPECT_EQ(Copy(0, guitar, arranger::kAddEventsSelectedBars), 0);
    EXPECT_EQ(UndoSteps(), 1);
    SelectBars({0, 1, 2});
    EXPECT_EQ(Copy(0, guitar, arranger::kAddEventsSelectedBars), 2);
    EXPECT_FLOAT_EQ(Ev(target).Length, 3.8f);
    EXPECT_EQ(LaneEvents(2), (Spans{{0, 3.8f}, {10, 4}, {3.8f, 1}, {8, 2}}));
    // A copy shorter than half a beat is not made.
    Put(1, 40, 4);
    Put(2, 40.4f, 2);
    arranger::Bars_ClearSelection();
    SelectBars({10});
    EXPECT_EQ(Copy(0, guitar, arranger::kAddEventsSelectedBars), 0);
    EXPECT_EQ(LaneEvents(2).size(), 5u);
}

TEST_F(EventsFromLaneTest, AListIndexPastTheLanesTakesLaneZeroAndCancelDoesNothing) {
    const std::int32_t guitar = arranger::FindChannelByTrackID(2);
    Put(1, 4, 4);
    EXPECT_EQ(Copy(arranger::kListCancelled, guitar, 2), -1);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(Copy(7, guitar, 2), 1);
    EXPECT_EQ(LaneEvents(2), (Spans{{4, 4}}));
    EXPECT_EQ(Copy(0, 9, 2), -1);  // no such target lane
}

}  // namespace
}  // namespace mvr::test::mc_box39
