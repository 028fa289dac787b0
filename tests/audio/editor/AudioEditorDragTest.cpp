// The mouse on the audio editor's clip views: clicks that select and move the
// song position, drags in time and between takes, the outlines, the edge zones
// and Esc, fed as the window feeds them.

#include "ClipEditTestSupport.h"

namespace mvr::test {
namespace {

class ClipDragTest : public ClipEditTest {};

// A press, a move by (dx, dy) and the release: up to 20 pixels either way it is
// a click; past that a drag, sideways unless the vertical distance is larger.
TEST_F(ClipDragTest, TwentyPixelsAreAClickAndTheLargerDistanceChoosesTheDrag) {
    const struct {
        double dx, dy;
        const char* outcome;  // "click", "time" or "take"
        double start;         // the clip's start afterwards
    } cases[] = {
        {20, 20, "click", 4.0},  {-20, 0, "click", 4.0}, {20.4, 0, "click", 4.0},  // 20.4 is 20 whole pixels
        {21, 0, "time", 5.0},    {0, 21, "take", 4.0},   {-21, -21, "time", 2.0},  // equal distances: in time
        {30, 30, "time", 6.0},   {22, 23, "take", 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        ClearClips();
        const std::int32_t id = AddClip(4.0, 4.0);
        AddClip(12.0, 2.0);
        Reload();
        PlayPos = 0;
        sent.clear();
        const std::int32_t steps = Steps();
        // 14 pixels a beat; the press at x 14 is beat 5.
        Drag(id, 14, 40, {{14 + c.dx, 40 + c.dy}});
        EXPECT_EQ(StartOf(id), c.start);
        const std::string outcome = c.outcome;
        if (outcome == "click") {
            EXPECT_EQ(Steps(), steps);
            EXPECT_EQ(SentWith(Msg_SetPlayPos).size(), 1u);
            // The release point snapped down to its beat.
            EXPECT_EQ(PlayPos, std::floor((56 + std::round(14 + c.dx)) / 14.0));
        } else {
            EXPECT_EQ(Steps(), steps + 1);
            EXPECT_EQ(NewestStep(), outcome == "time" ? "Move Events" : "Change event's take number");
            EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty()) << "no click after a drag";
            EXPECT_EQ(ClipOf(id).Take, 0);
        }
        EXPECT_EQ(Selected(), std::vector<std::int32_t>{id});
        EXPECT_TRUE(Outlines().empty());
        EXPECT_FALSE(ed->Dragging);
        for (std::int32_t n = 0; n < ed->WavViewCount(); ++n) EXPECT_FALSE(ed->WavView(n).MouseMoveReserved);
    }
}

TEST_F(ClipDragTest, ClicksSelectAddAndToggle) {
    const std::int32_t a = AddClip(0, 2), b = AddClip(4, 2), c = AddClip(8, 2);
    Reload();
    const struct {
        std::vector<std::int32_t> before;
        std::int32_t clicked, shift;
        std::vector<std::int32_t> after;
        bool movesSongPos;
    } cases[] = {
        {{a, c}, b, 0, {b}, true},   // plain: the clicked clip alone
        {{b}, b, 0, {b}, true},      // the only selected clip stays selected, the position still moves
        {{a}, b, 1, {a, b}, false},  // Shift adds
        {{a, b}, b, 1, {a, b}, false},
        {{a}, b, 2, {a, b}, false},  // Ctrl toggles
        {{a, b}, a, 2, {b}, false},
        {{a, c}, b, 3, {b}, true},   // Shift and Ctrl together: as plain
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.clicked) + " shift " + std::to_string(k.shift));
        Select(k.before);
        sent.clear();
        const std::int32_t steps = Steps();
        Press(k.clicked, 7, 30, 1, k.shift);
        Release(1, k.shift);
        std::vector<std::int32_t> want = k.after;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Selected(), want);
        EXPECT_EQ(SentWith(Msg_SetPlayPos).size(), k.movesSongPos ? 1u : 0u);
        EXPECT_EQ(Steps(), steps);
        // The clip views show the records' selection.
        for (std::int32_t id : {a, b, c}) {
            const WavViewLogic& v = ed->WavView(ViewOf(id));
            const bool selected = std::find(want.begin(), want.end(), id) != want.end();
            EXPECT_EQ(v.ViewBackColor, selected ? clipcolours::kSelectedBack : clipcolours::kPlainBack) << id;
        }
    }
}

// The right button's release opens the clip menu; its moves drag nothing.
TEST_F(ClipDragTest, TheRightButtonOpensTheClipMenuAndDragsNothing) {
    const std::int32_t a = AddClip(0, 2), b = AddClip(4, 2);
    Reload();
    Select({a});
    const std::int32_t steps = Steps();
    Press(b, 7, 30, 2);
    ed->WavView_MouseMove(pressView, 2, 0, 60, 30);
    EXPECT_TRUE(Outlines().empty());
    Release(2);
    EXPECT_EQ(ed->ClipMenuPopups, 1);
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{b});
    EXPECT_EQ(StartOf(b), 4.0);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ClipDragTest, ADraggedUnselectedClipBecomesTheOnlySelectionAndASelectedOneMovesTheSelection) {
    const std::int32_t a = AddClip(0, 2), b = AddClip(4, 2), c = AddClip(8, 2);
    Reload();
    Select({a, b});
    Drag(c, 5, 20, {{5 + 28, 20}});  // two beats
    EXPECT_EQ(Clips(), (std::vector<Clip>{{0, 0, 1}, {4, 0, 1}, {10, 0, 1}}));
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{c});

    Select({a, b});
    Drag(a, 5, 20, {{5 + 30, 20}});
    EXPECT_EQ(StartOf(a), 2.0);
    EXPECT_EQ(StartOf(b), 6.0);
    EXPECT_EQ(StartOf(c), 10.0);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{a, b})) << "the reload keeps the selection";
    // Each selected clip's event moved by the same shift, then the list was re-sorted once.
    ASSERT_EQ(SentWith(Msg_EventStartDone).size(), 2u);
    EXPECT_EQ(SentWith(Msg_SetEventStart).back(),
              Describe(Msg_SetEventStart, {channelID, b, 0.0, 2.0}));
}

// The outlines follow the pointer during a drag: one per visible selected clip,
// with the start of its view in its Tag; the clips move only at the release.
TEST_F(ClipDragTest, OutlinesFollowTheDragAndNeverGoBeforeBeatZero) {
    const std::int32_t a = AddClip(2, 2), b = AddClip(5, 2, 1);
    Reload();
    Select({a, b});
    Press(b, 10, 10);
    MoveTo(40, 10);
    std::vector<const ElementState*> out = Outlines();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->Left, 28 + 30);
    EXPECT_EQ(out[0]->Tag, "28");
    EXPECT_EQ(out[1]->Left, 70 + 30);
    EXPECT_EQ(out[1]->Top, ed->LanePitch());
    EXPECT_EQ(out[1]->Width, 28);
    EXPECT_EQ(StartOf(a), 2.0) << "nothing moves before the release";
    // Far to the left the earliest outline stops at the song's start, the other keeps its distance.
    MoveTo(-200, 10);
    out = Outlines();
    EXPECT_EQ(out[0]->Left, 0);
    EXPECT_EQ(out[1]->Left, 42);
    Release();
    EXPECT_EQ(StartOf(a), 0.0);
    EXPECT_EQ(StartOf(b), 3.0);
    EXPECT_TRUE(Outlines().empty());
}

// The shift is snapped down to the grid, not the clips: 2.7 beats move a clip
// at 1.5 by 2, -0.3 by -1; a scroll of the view during the drag counts.
TEST_F(ClipDragTest, TheShiftIsSnappedDownAndAScrollDuringTheDragCounts) {
    const struct {
        double releaseDx;
        bool snap;
        std::int32_t scrolled;
        double start;
    } cases[] = {
        {27, true, 0, 3.5},  {-3, true, 0, 0.5}, {27, false, 0, 4.2},
        {-3, false, 0, 1.2}, {27, true, 2, 5.5}, {-40, true, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.releaseDx) + (c.snap ? " snapped" : "") + " scrolled " +
                     std::to_string(c.scrolled));
        ClearClips();
        ed->ViewStartBeat = 0;
        ed->PixelsPerBeat = 10;  // -0.3 and 2.7 beats are whole pixels
        ed->SnapToGrid = c.snap;
        const std::int32_t id = AddClip(1.5, 4);
        Reload();
        Press(id, 30, 30);
        MoveTo(30 + (c.releaseDx > 0 ? 25 : -25), 30);  // past the threshold first
        ed->ViewStartBeat += c.scrolled;                 // the scroll timer's step; the pressed view stays
        MoveTo(30 + c.releaseDx, 30);
        Release();
        EXPECT_NEAR(StartOf(id), c.start, 1e-9);
    }
}

// A vertical drag reaches from the lowest selected clip on take 0 up to one lane
// past the highest take in use, and never pushes a clip past take 20.
TEST_F(ClipDragTest, TheTakeRangeOfAPress) {
    const struct {
        const char* what;
        std::vector<std::int16_t> takes;  // the first clips are selected, the last one not
        std::size_t selected;             // how many of them
        std::int32_t pressed;
        std::int32_t min, max;
    } cases[] = {
        {"takes 2, 3, 5 selected, 6 in use", {2, 3, 5, 6}, 3, 0, -2, 5},
        {"an unselected clip on take 3", {3, 6}, 0, 0, -3, 4},
        {"a selection spanning 0 to 15 with 19 in use", {0, 15, 19}, 2, 1, 0, 5},
        {"one clip on take 0", {0}, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearClips();
        std::vector<std::int32_t> ids;
        for (std::size_t i = 0; i < c.takes.size(); ++i)
            ids.push_back(AddClip(4.0 * static_cast<double>(i), 2, c.takes[i]));
        Reload();
        Select(std::vector<std::int32_t>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(c.selected)));
        Press(ids[static_cast<std::size_t>(c.pressed)], 5, 5);
        EXPECT_EQ(ed->TakeOffsetMin, c.min);
        EXPECT_EQ(ed->TakeOffsetMax, c.max);
        Release();
    }
}

TEST_F(ClipDragTest, AVerticalDragMovesTheSelectionWithinItsTakeRange) {
    const std::int32_t a = AddClip(0, 2, 2), b = AddClip(4, 2, 3), c = AddClip(8, 2, 5), d = AddClip(12, 2, 6);
    Reload();
    const std::int32_t P = ed->LanePitch();
    const struct {
        std::int32_t lanes;  // the pointer's move in lanes
        std::vector<std::int16_t> takes;
    } cases[] = {
        {3, {5, 6, 8}},
        {10, {7, 8, 10}},  // the outlines stay at +5
        {-1, {1, 2, 4}},
        {-7, {0, 1, 3}},   // and at -2
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lanes);
        const std::vector<std::int32_t> ids = {a, b, c};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            AudioClipData clip = ClipOf(ids[i]);
            clip.Take = static_cast<std::int16_t>(std::vector<int>{2, 3, 5}[i]);
            CC().Set_Event_Properties(ids[i], &clip);
        }
        Reload();
        Select({a, b, c});
        Press(a, 5, 50);
        for (std::int32_t l = 1; l <= std::abs(k.lanes); ++l) MoveTo(5, 50 + (k.lanes > 0 ? l : -l) * P);
        const std::vector<const ElementState*> out = Outlines();
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0]->Top, k.takes[0] * P);
        EXPECT_EQ(out[2]->Top, k.takes[2] * P);
        sent.clear();
        Release();
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ClipOf(ids[i]).Take, k.takes[i]) << i;
        EXPECT_EQ(ClipOf(d).Take, 6);
        EXPECT_EQ(NewestStep(), "Change event's take number");
        EXPECT_EQ(SentWith(Msg_SetEventProperties).size(), 3u);
        EXPECT_EQ(SentWith(Msg_EventPropertiesDone),
                  std::vector<std::string>{Describe(Msg_EventPropertiesDone, {channelID})});
        // The clips' times stay.
        EXPECT_EQ(StartOf(c), 8.0);
    }
}

TEST_F(ClipDragTest, AVerticalDragBackToItsLaneStillRecordsItsStep) {
    const std::int32_t id = AddClip(2, 2, 1);
    Reload();
    const double P = ed->LanePitch();
    const std::int32_t steps = Steps();
    Drag(id, 5, 50, {{5, 50 + P}, {5, 50 + 2 * P}, {5, 60}});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "Change event's take number");
    EXPECT_EQ(ClipOf(id).Take, 1);
    EXPECT_EQ(SentWith(Msg_SetEventProperties).size(), 1u);
}

TEST_F(ClipDragTest, EscEndsADragWithoutMovingAndTheFollowingClickActs) {
    const std::int32_t a = AddClip(2, 2), b = AddClip(6, 2);
    Reload();
    Select({a, b});
    const std::int32_t steps = Steps();
    Press(a, 5, 20);
    MoveTo(-30, 20);  // the left edge zone
    EXPECT_TRUE(ed->ScrollTimerOn);
    ASSERT_EQ(Outlines().size(), 2u);
    ed->Form_KeyPress(27);
    EXPECT_FALSE(ed->ScrollTimerOn);
    EXPECT_FALSE(ed->Dragging);
    EXPECT_TRUE(Outlines().empty());
    MoveTo(60, 20);  // no new drag
    EXPECT_TRUE(Outlines().empty());
    sent.clear();
    Release();
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(StartOf(a), 2.0);
    EXPECT_EQ(StartOf(b), 6.0);
    // The click acts: the clicked clip alone, the song position moved.
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{a});
    EXPECT_EQ(SentWith(Msg_SetPlayPos).size(), 1u);
}

TEST_F(ClipDragTest, TheFourEdgeZonesStartTheScrollTimer) {
    const std::int32_t id = AddClip(10, 4);
    Reload();
    const WavViewLogic& v = ed->WavView(ViewOf(id));
    const std::int32_t W = ed->Layout.InnerWidth(), H = ed->Layout.InnerHeight();
    // Points in the viewport, as positions in the view.
    const auto in = [&](double px, double py) { return std::array<double, 2>{px - v.Left, py - v.Top}; };
    const struct {
        const char* what;
        double px, py;
        std::int32_t zone;
    } cases[] = {
        {"left", 10, 100, 0},       {"right", W - 10.0, 100, 1}, {"bottom", 200, H - 10.0, 2},
        {"top", 200, 10, 3},        {"corner: left wins", 5, 5, 0}, {"corner: right wins", W - 5.0, H - 5.0, 1},
        {"inside", 11, H - 11.0, -1}, {"inside", W - 11.0, 11, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Press(id, 20, 50);
        MoveTo(20, 50 + 25);  // the drag starts inside
        ed->scrollTimerStarts = 0;
        const auto p = in(c.px, c.py);
        MoveTo(p[0], p[1]);
        EXPECT_EQ(ed->AutoScrollDir, c.zone);
        EXPECT_EQ(ed->ScrollTimerOn, c.zone != -1);
        EXPECT_EQ(ed->scrollTimerStarts, c.zone != -1 ? 1 : 0);
        // Moving within the same zone does not restart the timer.
        MoveTo(p[0] + 0.3, p[1] + 0.3);
        EXPECT_EQ(ed->scrollTimerStarts, c.zone != -1 ? 1 : 0);
        ed->Form_KeyPress(27);
        Release();
        EXPECT_FALSE(ed->ScrollTimerOn);
    }
}

TEST_F(ClipDragTest, EventDeletedHidesTheClipsViewAndIgnoresAnUnknownID) {
    const std::int32_t a = AddClip(0, 2), b = AddClip(4, 2);
    Reload();
    const std::vector<ClipViewRecord> before = ed->ClipViews;
    const std::int32_t viewA = ViewOf(a), viewB = ViewOf(b);
    ed->EventDeleted(b + a + 100);
    ASSERT_EQ(ed->ClipViews.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ed->ClipViews[i].Used, before[i].Used) << i;
    EXPECT_TRUE(ed->WavView(viewA).Visible);
    EXPECT_TRUE(ed->WavView(viewB).Visible);

    const std::int32_t recB = RecOf(b);
    SendMsg(Msg_DeleteEvent, channelID, b);
    EXPECT_EQ(ed->ClipViews[static_cast<std::size_t>(recB)].Used, 0);
    EXPECT_FALSE(ed->WavView(viewB).Visible);
    EXPECT_TRUE(ed->WavView(viewA).Visible);
    EXPECT_EQ(RecOf(a), 0);
}

// A move, undone and redone, through the program's own stacks.
TEST_F(ClipDragTest, AMoveIsOneUndoStep) {
    const std::int32_t a = AddClip(2, 2), b = AddClip(6, 2, 1);
    Reload();
    Select({a, b});
    Drag(a, 5, 20, {{5 + 42, 20}});
    EXPECT_EQ(Clips(), (std::vector<Clip>{{5, 0, 1}, {9, 1, 1}}));
    UndoModule::Undo();
    EXPECT_EQ(Clips(), (std::vector<Clip>{{2, 0, 1}, {6, 1, 1}}));
    UndoModule::Redo();
    EXPECT_EQ(Clips(), (std::vector<Clip>{{5, 0, 1}, {9, 1, 1}}));
}

}  // namespace
}  // namespace mvr::test
