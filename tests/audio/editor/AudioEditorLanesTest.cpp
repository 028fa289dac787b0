// The lanes of the audio editor: takes, clip placement, the zoom boxes, the
// grid snap, the clip-view list, the scroll bars, the marks box and the resize.

#include "LanesFixture.h"

namespace mvr::test {
namespace {

// There is one lane more than the last used take needs, and two when there is no clip: a clip on
// take index 2 gives four.
TEST_F(LanesTest, AnEmptyChannelShowsTwoLanesAndAClipOnTheThirdTakeShowsFour) {
    EXPECT_EQ(CaptionsOf(AudioElement::TakeLabel), (std::vector<std::string>{"Take 1", "Take 2"}));
    // A lane is 100 pixels high plus its two separator lines, so lanes start 102 pixels apart.
    // Lane 1 runs from 102 to 201 and its lines lie at 202 and 203.
    EXPECT_EQ(El(AudioElement::TakeLabel, 1).Top, 102);
    EXPECT_EQ(El(AudioElement::TakeLine1, 1).Top, 202);
    EXPECT_EQ(El(AudioElement::TakeLine2, 1).Top, 203);
    EXPECT_EQ(El(AudioElement::TakeLine2, 1).Width, ed.Layout.Picture4Width);
    EXPECT_FALSE(ed.VScroll1.Enabled);  // 204 pixels of lanes in 363

    const std::int32_t id = AddClip(1.0, 1000, 2);
    Reload();
    EXPECT_EQ(CaptionsOf(AudioElement::TakeLabel), (std::vector<std::string>{"Take 1", "Take 2", "Take 3", "Take 4"}));
    EXPECT_EQ(VisibleOf(AudioElement::TakeLine1), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // Shown holds the record, the left, the top and the width. Beat 1 at 14 pixels gives 14, take
    // 2 at 102 gives 204, and 1000 ms are two beats, so 28.
    EXPECT_EQ(ShownViews(), (std::vector<Shown>{{0, 14, 204, 28}}));
    EXPECT_TRUE(ed.VScroll1.Enabled);
    EXPECT_EQ(ed.VScroll1.Max, 4 * 102 - 363);

    // Scrolled down, then the lanes shrink back: the surface returns to the top.
    ed.VScroll1_Change(30);
    EXPECT_EQ(ed.Picture4Top, -30);
    cc.DeleteEvent(id, cc.GetEvent_I(id));
    Reload();
    EXPECT_EQ(CaptionsOf(AudioElement::TakeLabel), (std::vector<std::string>{"Take 1", "Take 2"}));
    EXPECT_EQ(VisibleOf(AudioElement::TakeLine2), (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(ShownViews().empty());
    EXPECT_FALSE(ed.VScroll1.Enabled);
    EXPECT_EQ(ed.Picture4Top, 0);
}

TEST_F(LanesTest, TheBandOfThePlayedTakeLiesBehindTheGridAndFollowsTheVerticalZoom) {
    ChannelTable[kSlot].Take = 1;
    ed.ViewGrid = true;
    ed.Combo2_Click(11);  // "50 %": lanes 52 pixels apart
    const ElementState& band = El(AudioElement::SelTakeShape);
    EXPECT_TRUE(band.Visible);
    EXPECT_EQ(band.Top, 52);
    EXPECT_EQ(band.Height, 52);
    EXPECT_EQ(band.Width, ed.Layout.Picture4Width + 2);
    EXPECT_EQ(band.FillColour, ColourRGB(172, 198, 181));
    EXPECT_LT(band.ZOrder, El(AudioElement::BarLine, 0).ZOrder);
    EXPECT_LT(band.ZOrder, El(AudioElement::BeatLine, 0).ZOrder);
    EXPECT_EQ(El(AudioElement::TakeLabel, 1).Top, 52);
}

TEST_F(LanesTest, WithoutItsChannelTheEditorDrawsRulersButNoLanes) {
    LanesEditor fresh;
    fresh.Form_Load();  // loaded before its creator gives it a channel
    EXPECT_EQ(fresh.ElementCount(AudioElement::TakeLabel), 0);
    EXPECT_GT(fresh.ElementCount(AudioElement::Line4), 0);
    EXPECT_EQ(fresh.WavViewCount(), 0);
}

TEST_F(LanesTest, TheThirteenZoomEntriesSetPixelsPerBeatAndLaneHeight) {
    struct Case {
        const char* caption;
        double pixels;
        std::int32_t lane;
    };
    // Pixels per beat are 14 times the percentage, rounded to whole pixels: 90 % gives 12.6 and
    // becomes 13, 175 % gives 24.5 and becomes 24. The lane height is the percentage itself.
    const Case cases[] = {{"400 %", 56, 400}, {"300 %", 42, 300}, {"250 %", 35, 250}, {"200 %", 28, 200},
                          {"175 %", 24, 175}, {"150 %", 21, 150}, {"120 %", 17, 120}, {"100 %", 14, 100},
                          {"90 %", 13, 90},   {"80 %", 11, 80},   {"70 %", 10, 70},   {"50 %", 7, 50},
                          {"40 %", 6, 40}};
    // Start and length are both two beats and the clip is on take 1, so its left and width are
    // equal and its top is one lane pitch.
    AddClip(2.0, 1000, 1);
    Reload();
    EXPECT_EQ(ed.HZoomIndex, 7);  // "100 %" chosen at load
    EXPECT_EQ(ed.VZoomIndex, 7);
    for (std::int32_t i = 0; i < 13; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ed.ZoomList[static_cast<std::size_t>(i)].Caption, c.caption);
        ed.Combo1_Click(i);
        ed.Combo2_Click(i);
        EXPECT_EQ(ed.PixelsPerBeat, c.pixels);
        EXPECT_EQ(ed.LaneHeight, c.lane);
        // The clip follows both zooms at once.
        const WavViewLogic& v = ed.WavView(0);
        EXPECT_EQ(v.Left, 2 * c.pixels);
        EXPECT_EQ(v.Width, 2 * c.pixels);
        EXPECT_EQ(v.Top, c.lane + 2);
        EXPECT_EQ(v.Height, c.lane);
    }
}

// With the view starting at beat 4, a clip's left is (start - 4) * 14. Beat 43.3 gives 550.2 and
// is still inside the 551 pixels, beat 43.4 gives 551.6 and is not. A clip whose end falls exactly
// on the first beat still counts as reaching into the view.
TEST_F(LanesTest, ClipsReachingIntoTheViewAreDrawnAndOnlyThey) {
    const std::int32_t before = AddClip(2.0, 2000);      // beats 2..6
    const std::int32_t touching = AddClip(0.0, 2000);    // ends exactly at 4
    const std::int32_t ended = AddClip(0.0, 1900);       // ends at 3.8
    const std::int32_t atEdge = AddClip(43.3, 500, 1);   // the view ends at 4 + 551 / 14 = 43.36
    const std::int32_t beyond = AddClip(43.4, 500, 1);
    Reload();
    ed.HScroll1_Change(4);
    ASSERT_EQ(ed.ViewStartBeat, 4);
    std::vector<Shown> expected = {{RecordOf(touching), -56, 0, 56},
                                   {RecordOf(before), -28, 0, 56},
                                   {RecordOf(atEdge), 550, 102, 14}};
    // Views are filled in record order, and two clips share start 0, so the expected list is
    // sorted by the records found and assumes no order of its own.
    std::sort(expected.begin(), expected.end(), [](const Shown& a, const Shown& b) { return a.Record < b.Record; });
    EXPECT_EQ(ShownViews(), expected);
    EXPECT_GE(RecordOf(ended), 0);  // listed, not shown
    EXPECT_GE(RecordOf(beyond), 0);
    EXPECT_EQ(ed.ViewsShown, 3);

    // The clip view is told its clip and the view: start, place, zoom, width and first beat.
    const WavViewLogic& v = ed.WavView(1);
    EXPECT_EQ(ed.RecordOfView(1), expected[1].Record);
    EXPECT_EQ(v.BeatPos, ed.ClipViews[static_cast<std::size_t>(expected[1].Record)].StartTime);
    EXPECT_EQ(v.PosX, expected[1].Left);
    EXPECT_EQ(v.CurZoom, 14);
    EXPECT_EQ(v.ContainerWidth, 551);
    EXPECT_EQ(v.CurBeatPos, 4);
    EXPECT_EQ(v.wLengthMS, ed.ClipViews[static_cast<std::size_t>(expected[1].Record)].LengthMS);
    EXPECT_EQ(v.FadeInEndMS, -1);
}

TEST_F(LanesTest, SelectedClipsAreDrawnSelectedAndFadesReachTheirViews) {
    AudioClipData clip;
    clip.LengthMS = 4000;
    clip.FadeInEndMS = 1000;
    clip.FadeOutStartMS = 3000;
    clip.FileN = 2;
    cc.AddNewEvent(EventType_AudioClip, 1.0, &clip);
    AddClip(10.0, 1000);
    Reload();
    // Selected is a record field with -1 for true; the views take their colour from it at the
    // UpdateView that follows.
    ed.ClipViews[0].Selected = -1;
    ed.UpdateView();
    EXPECT_EQ(ed.WavView(0).ViewBackColor, clipcolours::kSelectedBack);
    EXPECT_EQ(ed.WavView(1).ViewBackColor, clipcolours::kPlainBack);
    EXPECT_EQ(ed.WavView(0).FadeInEndMS, 1000);
    EXPECT_EQ(ed.WavView(0).FadeOutStartMS, 3000);
    EXPECT_EQ(ed.WavView(0).FadeInEndX, 28);  // 1000 ms are 2 beats
}

TEST_F(LanesTest, AViewReservedByADragIsHiddenAndSkipped) {
    AddClip(0.0, 500);
    AddClip(2.0, 500);
    AddClip(4.0, 500);
    Reload();
    // This reference is read again after a fourth view has been added, so adding a view must leave
    // the existing ones where they are in memory.
    WavViewLogic& reserved = ed.WavView(1);
    const std::int32_t left = reserved.Left;
    reserved.MouseMoveReserved = true;
    ed.HScroll1_Change(1);
    EXPECT_FALSE(reserved.Visible);
    EXPECT_EQ(reserved.Left, left);  // kept under the mouse
    EXPECT_EQ(reserved.Tag, "1");
    // Record 1 is still drawn: the reserved view 1 is passed over, so records 1 and 2 move on to
    // views 2 and 3.
    EXPECT_EQ(ShownViews(), (std::vector<Shown>{{0, -14, 0, 14}, {1, 14, 0, 14}, {2, 42, 0, 14}}));
    EXPECT_EQ(ed.WavViewCount(), 4);
    EXPECT_EQ(ed.RecordOfView(3), 2);

    reserved.MouseMoveReserved = false;
    ed.UpdateView();
    EXPECT_EQ(ShownViews(), (std::vector<Shown>{{0, -14, 0, 14}, {1, 14, 0, 14}, {2, 42, 0, 14}}));
    EXPECT_FALSE(ed.WavView(3).Visible);
}

TEST_F(LanesTest, TheListGrowsBy51AndClipsInLaterRecordsAreShown) {
    ASSERT_EQ(ed.ClipViews.size(), 51u);  // a reload makes 0..50
    // Room for records 0 to 100, so the 102nd clip is the first without a free one and the list
    // grows once, from 101 to 152.
    ed.ClipViews.assign(101, ClipViewRecord{});
    for (std::int32_t k = 0; k < 102; ++k) {
        const std::int32_t id = AddClip(k * 0.25, 100);
        // Added one at a time, since a reload would rebuild the list and undo the size set above.
        ed.AddEvent_From_ChannelClass(0, cc.GetEvent_I(id), true, false);
    }
    EXPECT_EQ(ed.ClipViews.size(), 152u);
    EXPECT_EQ(ed.ClipViews[101].Used, -1);
    EXPECT_EQ(ed.ClipViews[102].Used, 0);
    ed.UpdateView();
    EXPECT_EQ(ed.ViewsShown, 102);
    EXPECT_EQ(ed.RecordOfView(101), 101);
}

TEST_F(LanesTest, AReloadKeepsAMovedClipSelectedAndDropsADeletedOne) {
    const std::int32_t a = AddClip(1.0, 500);
    const std::int32_t b = AddClip(3.0, 500);
    const std::int32_t c = AddClip(5.0, 500);
    Reload();
    // Selection has to survive by clip id: after the move a's record is a different one, so a kept
    // index would select the wrong clip.
    for (const std::int32_t id : {a, b}) ed.ClipViews[static_cast<std::size_t>(RecordOf(id))].Selected = -1;
    // a moves behind c; b is deleted.
    ASSERT_TRUE(cc.Set_Event_StartTime(a, 8.0, Const_NoValue));
    cc.ReSort_StartTime();
    // The index is looked up after the sort, because sorting may have moved b.
    cc.DeleteEvent(b, cc.GetEvent_I(b));
    Reload(true);
    std::int32_t total = 0;
    ed.GetTotalSelected(total);
    // Clip a is selected at this point and the total still reads 0, so this value is not a plain
    // count of the selected records.
    EXPECT_EQ(total, 0);
    ASSERT_GE(RecordOf(a), 0);
    EXPECT_TRUE(ed.RecordSelected(RecordOf(a)));
    EXPECT_FALSE(ed.RecordSelected(RecordOf(c)));
    EXPECT_EQ(RecordOf(b), -1);
    const std::vector<Shown> shown = ShownViews();
    ASSERT_EQ(shown.size(), 2u);
    for (std::int32_t n = 0; n < 2; ++n)
        EXPECT_EQ(ed.WavView(n).ViewBackColor, ed.RecordSelected(ed.RecordOfView(n)) ? clipcolours::kSelectedBack
                                                                                       : clipcolours::kPlainBack);
}

TEST_F(LanesTest, TheGridSnapFloorsToTheBeat) {
    struct Case {
        bool snap;
        double in, out;
    };
    // The negative case tells a floor from a truncation: -0.3 goes to -1, where cutting off the
    // fraction would give 0.
    for (const Case c : {Case{true, 7.9, 7.0}, Case{true, 8.0, 8.0}, Case{false, 7.9, 7.9}, Case{true, -0.3, -1.0}}) {
        ed.SnapToGrid = c.snap;
        EXPECT_EQ(ed.SnapTimePos(c.in), c.out) << c.in << (c.snap ? " snapped" : " free");
    }
}

TEST_F(LanesTest, AShortSongTurnsTheScrollBarOffAndBringsTheViewBack) {
    ed.HScroll1_Change(10);
    EXPECT_TRUE(ed.HScroll1.Enabled);
    EXPECT_EQ(ed.HScroll1.Tag, "1");
    EXPECT_EQ(ed.HScroll1.Max, 200 - 39);  // Int(551 / 14) beats fill the view

    MarksTable[0] = MarkRecord{-1, 30.0, -1.0, "Verse", 0};
    ed.LoadMarks();
    // Twenty beats fit into the 39 in view, so nothing is left to scroll and the view, which stood
    // at beat 10, must return to 0.
    SongEndTime = 20.0;
    ed.UpdateHScrollBar();
    EXPECT_FALSE(ed.HScroll1.Enabled);
    EXPECT_EQ(ed.HScroll1.Tag, "0");
    EXPECT_EQ(ed.HScroll1.Value, 0);
    EXPECT_EQ(ed.ViewStartBeat, 0);
    EXPECT_EQ(El(AudioElement::Label2, 0).Caption, "1");  // redrawn from beat 0

    const int redraws = ed.redraws;
    // The mark is at beat 30, but without a scroll range the choice neither moves the view nor
    // causes a redraw.
    ed.Combo3_Click(0);
    EXPECT_EQ(ed.ViewStartBeat, 0);
    EXPECT_EQ(ed.redraws, redraws);
}

TEST_F(LanesTest, AMarkChoiceScrollsToItsNearestBeatWithinTheRange) {
    MarksTable[0] = MarkRecord{-1, 1000.0, -1.0, "End", 0};
    MarksTable[1] = MarkRecord{-1, 12.5, 20.0, "Verse", 0};
    MarksTable[2] = MarkRecord{-1, 13.5, -1.0, "Bridge", 0};
    ed.LoadMarks();
    ed.Combo3_Click(0);  // "Verse"
    // A half goes to the even beat: 12.5 becomes 12 and, below, 13.5 becomes 14.
    EXPECT_EQ(ed.ViewStartBeat, 12);
    EXPECT_EQ(ed.HScroll1.Value, 12);
    ed.Combo3_Click(1);  // "Bridge"
    EXPECT_EQ(ed.ViewStartBeat, 14);
    ed.Combo3_Click(2);  // "End": as far as the range goes
    EXPECT_EQ(ed.ViewStartBeat, ed.HScroll1.Max);
    ed.Combo3_Click(-1);
    ed.Combo3_Click(3);
    EXPECT_EQ(ed.ViewStartBeat, ed.HScroll1.Max);
}

TEST_F(LanesTest, TheScrollTimerStepsTowardsItsEdgeAndStopsAtTheEnds) {
    AddClip(0.0, 500, 6);  // eight lanes: 816 pixels in 363
    Reload();
    ASSERT_EQ(ed.VScroll1.Max, 816 - 363);
    struct Case {
        std::int32_t dir, h0, v0, h1, v1;
    };
    const std::int32_t hMax = ed.HScroll1.Max;
    // Each row is direction, start and result. 0 and 1 step one beat left and right, 2 and 3 step
    // 100 pixels down and up, and -1 does nothing. Steps are cut at the ends: down from 400 stops
    // at 453, not 500, and up from 50 stops at 0.
    const Case cases[] = {{0, 5, 0, 4, 0},          {0, 0, 0, 0, 0},       {1, 5, 0, 6, 0},
                          {1, hMax, 0, hMax, 0},    {2, 0, 100, 0, 200},   {2, 0, 400, 0, 453},
                          {3, 0, 150, 0, 50},       {3, 0, 50, 0, 0},      {-1, 5, 50, 5, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.dir << " from " << c.h0 << ", " << c.v0);
        ed.HScroll1_Change(c.h0);
        ed.VScroll1_Change(c.v0);
        ed.AutoScrollDir = c.dir;
        ed.ScrollTimer_Timer();
        EXPECT_EQ(ed.HScroll1.Value, c.h1);
        EXPECT_EQ(ed.ViewStartBeat, c.h1);
        EXPECT_EQ(ed.VScroll1.Value, c.v1);
        EXPECT_EQ(ed.Picture4Top, -c.v1);
    }
    // A scroll bar that is off does not move.
    ed.HScroll1_Change(5);
    // The range is still there, so it is the switched-off bar alone that keeps the timer from
    // stepping.
    ed.play_HScrollEnabled(false);
    ed.AutoScrollDir = 1;
    ed.ScrollTimer_Timer();
    EXPECT_EQ(ed.ViewStartBeat, 5);
}

TEST_F(LanesTest, AResizeLaysOutTheControlsAndRedrawsOnceOnTheTimer) {
    const AudioEditorLayout before = ed.Layout;
    const int redraws = ed.redraws;
    // A width or height below 100 is ignored: the layout keeps its values and the timer is not
    // started.
    ed.Form_Resize(99, 600);
    ed.Form_Resize(800, 99);
    EXPECT_EQ(ed.Layout.Picture1Width, before.Picture1Width);
    EXPECT_EQ(ed.Layout.ClientHeight, before.ClientHeight);
    EXPECT_FALSE(ed.UpdateViewTimerOn);

    for (std::int32_t w = 700; w <= 800; w += 25) ed.Form_Resize(w, 600);
    EXPECT_EQ(ed.redraws, redraws);  // the resizes only restart the timer
    EXPECT_TRUE(ed.UpdateViewTimerOn);
    const AudioEditorLayout& l = ed.Layout;
    EXPECT_EQ(l.Line1X2, 800);
    // Positions follow from the client size: the scroll bars begin 18 pixels from the far edges
    // (600 - 18 and 800 - 18), and the lane surface is 22 pixels narrower than the window.
    EXPECT_EQ(l.HScroll1Top, 582);
    EXPECT_EQ(l.Picture1Height, 528);
    EXPECT_EQ(l.VScroll1Height, 528);
    EXPECT_EQ(l.VScroll1Left, 782);
    EXPECT_EQ(l.Picture1Width, 780);
    EXPECT_EQ(l.HScroll1Width, 780);
    EXPECT_EQ(l.Picture2Width, 778);
    EXPECT_EQ(l.Picture3Width, 778);
    EXPECT_EQ(l.Picture4Width, 778);
    EXPECT_EQ(l.Picture5Width, 778);
    EXPECT_EQ(l.Picture5Top, 526 - 15 + 1);
    EXPECT_EQ(ed.HScroll1.Max, 200 - 55);  // the range follows at once: Int(778 / 14)

    // The five resizes end in one redraw, and the timer switches itself off.
    ed.UpdateViewTimer_Timer();
    EXPECT_EQ(ed.redraws, redraws + 1);
    EXPECT_FALSE(ed.UpdateViewTimerOn);
    EXPECT_EQ(El(AudioElement::SelTakeShape).Width, 780);
}

}  // namespace
}  // namespace mvr::test
