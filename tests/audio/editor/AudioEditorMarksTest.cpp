// The audio editor's play cursor, recording-area markers, marks box, marks and
// the band of the played take while its channel records.

#include "LanesFixture.h"

namespace mvr::test {
namespace {

class MarksTest : public LanesTest {
protected:
    // The cursor's offset from the left edge of the clip in that view, or kNoCursorX where the
    // clip draws no cursor.
    std::int32_t CursorX(std::int32_t View) { return ed.WavView(View).CursorX; }
};

TEST_F(MarksTest, WithoutAutoScrollTheCursorIsPlacedOrHiddenAndTheViewStays) {
    AddClip(1.0, 1000);   // view 0: pixels 14 .. 42
    AddClip(10.0, 1000);  // view 1: pixels 140 .. 168
    Reload();
    PlayPos = 2.0;
    // The argument switches auto-scroll; with false the view stays where it is. Beat 2 is pixel
    // 28, and the clip begins at 14, so the clip gets 14 as its own offset.
    ed.UpdatePlayCursor(false);
    const ElementState& cursor = El(AudioElement::PlayCursor);
    EXPECT_TRUE(cursor.Visible);
    EXPECT_EQ(cursor.Left, 28);
    EXPECT_EQ(cursor.Height, AudioEditorLayout::kPicture4Height);
    EXPECT_EQ(cursor.BorderColour, ColourRGB(0, 0, 255));
    EXPECT_EQ(CursorX(0), 14);
    EXPECT_EQ(CursorX(1), kNoCursorX);

    PlayPos = 1.0;  // on the clip's first pixel: the clip draws no cursor
    ed.UpdatePlayCursor(false);
    EXPECT_TRUE(El(AudioElement::PlayCursor).Visible);
    EXPECT_EQ(CursorX(0), kNoCursorX);

    PlayPos = 50.0;
    ed.UpdatePlayCursor(false);
    EXPECT_FALSE(El(AudioElement::PlayCursor).Visible);
    EXPECT_EQ(ed.ViewStartBeat, 0);
    EXPECT_EQ(CursorX(0), kNoCursorX);

    // A full redraw places the cursor again.
    PlayPos = 10.5;
    ed.UpdateView();
    EXPECT_EQ(El(AudioElement::PlayCursor).Left, 147);
    EXPECT_EQ(CursorX(1), 7);
}

TEST_F(MarksTest, WithAutoScrollThePageTurnsWithin32PixelsOfTheRightEdge) {
    ResizeToLaneWidth(100);
    // A resize only restarts the timer, so it is fired by hand to redraw at the new width.
    ed.UpdateViewTimer_Timer();
    AddClip(10.0, 1000);
    Reload();
    ASSERT_GE(ed.HScroll1.Max, 10);

    PlayPos = 4.5;  // 63 pixels: inside 100 - 32
    ed.UpdatePlayCursor(true);
    EXPECT_EQ(ed.ViewStartBeat, 0);
    EXPECT_EQ(El(AudioElement::PlayCursor).Left, 63);

    // 147 is past the limit of 68, so the page turns to the whole beat the cursor is in, beat 10.
    // The half beat left over puts the cursor at 7, which is also its offset in the clip that
    // starts on that beat.
    PlayPos = 10.5;  // 147 pixels
    ed.UpdatePlayCursor(true);
    EXPECT_EQ(ed.ViewStartBeat, 10);
    EXPECT_EQ(ed.HScroll1.Value, 10);
    EXPECT_TRUE(El(AudioElement::PlayCursor).Visible);
    EXPECT_EQ(El(AudioElement::PlayCursor).Left, 7);
    EXPECT_EQ(ed.WavView(0).Left, 0);
    EXPECT_EQ(CursorX(0), 7);
}

TEST_F(MarksTest, APositionPastTheScrollRangeHidesTheCursor) {
    ResizeToLaneWidth(100);
    SongEndTime = 20.0;
    ed.UpdateHScrollBar();
    // Seven whole beats of 14 pixels fit into 100, and the view may start no later than where the
    // last seven begin.
    ASSERT_EQ(ed.HScroll1.Max, 20 - 7);

    PlayPos = 13.2;  // the last page still turns
    ed.UpdatePlayCursor(true);
    EXPECT_EQ(ed.ViewStartBeat, 13);
    EXPECT_EQ(El(AudioElement::PlayCursor).Left, 3);

    PlayPos = 15.0;
    ed.UpdatePlayCursor(true);
    EXPECT_EQ(ed.ViewStartBeat, 13);
    EXPECT_EQ(El(AudioElement::PlayCursor).Left, 28);  // 15 fits without the margin...
    EXPECT_TRUE(El(AudioElement::PlayCursor).Visible);
    // Seen from beat 13, beat 18 is pixel 70, past 68 though still inside the 100. The page would
    // have to start at 18, so the cursor is hidden and the view kept.
    PlayPos = 18.0;  // ...18 does not, and beat 18 is past the range
    ed.UpdatePlayCursor(true);
    EXPECT_EQ(ed.ViewStartBeat, 13);
    EXPECT_FALSE(El(AudioElement::PlayCursor).Visible);
}

TEST_F(MarksTest, RecordingMarkersShowWhereTheyAreInViewAndHideWhenUnset) {
    ed.UpdateRecMarkers();
    EXPECT_FALSE(El(AudioElement::RecStartTimeShape).Visible);
    EXPECT_FALSE(El(AudioElement::RecEndTimeShape).Visible);

    RecStartPos = 2.0;
    RecEndPos = 50.0;
    ed.UpdateRecMarkers();
    const ElementState& start = El(AudioElement::RecStartTimeShape);
    EXPECT_TRUE(start.Visible);
    EXPECT_EQ(start.Left, 28);
    EXPECT_EQ(start.Width, 4);
    EXPECT_EQ(start.BorderColour, ColourRGB(0, 64, 0));
    EXPECT_EQ(start.FillColour, ColourRGB(0, 192, 0));
    EXPECT_FALSE(El(AudioElement::RecEndTimeShape).Visible);

    ed.HScroll1_Change(20);  // scrolling places them again
    EXPECT_FALSE(El(AudioElement::RecStartTimeShape).Visible);
    const ElementState& end = El(AudioElement::RecEndTimeShape);
    EXPECT_TRUE(end.Visible);
    EXPECT_EQ(end.Left, 420);
    EXPECT_EQ(end.BorderColour, ColourRGB(0, 0, 192));
    EXPECT_EQ(end.FillColour, ColourRGB(128, 128, 255));

    // -1 is the unset position; the scroll that follows is what makes the editor read it.
    RecStartPos = RecEndPos = -1.0;
    ed.HScroll1_Change(0);
    EXPECT_FALSE(El(AudioElement::RecStartTimeShape).Visible);
    EXPECT_FALSE(El(AudioElement::RecEndTimeShape).Visible);
}

TEST_F(MarksTest, TheScrollBarComesBackAfterPlaybackOnlyWithARange) {
    ed.play_HScrollEnabled(false);
    EXPECT_FALSE(ed.HScroll1.Enabled);
    ed.play_HScrollEnabled(true);
    EXPECT_TRUE(ed.HScroll1.Enabled);

    SongEndTime = 20.0;
    ed.UpdateHScrollBar();
    // Asking for the bar back is not enough: twenty beats fit in the view, so there is no range
    // and it stays off.
    ed.play_HScrollEnabled(true);
    EXPECT_FALSE(ed.HScroll1.Enabled);
}

TEST_F(MarksTest, TheMarksBoxListsMarksByStart) {
    // The fields are used (-1) or free (0), start, end with -1 for a point, name and colour.
    MarksTable[0] = MarkRecord{-1, 10.0, -1.0, "B", 0};
    MarksTable[1] = MarkRecord{-1, 5.0, 8.0, "A", 0};
    MarksTable[2] = MarkRecord{-1, 5.0, -1.0, "C", 0};
    MarksTable[3] = MarkRecord{0, 1.0, -1.0, "unused", 0};
    ed.MarksText = "Verse";
    ed.LoadMarks();
    using Item = std::pair<std::string, std::int32_t>;
    // Each item pairs the name with its row in MarksTable. Equal starts keep table order, so A
    // comes before C, and the free row is left out though it starts first.
    EXPECT_EQ(ed.MarksItems, (std::vector<Item>{{"A", 1}, {"C", 2}, {"B", 0}}));
    EXPECT_EQ(ed.MarksText, "Marks");
    EXPECT_EQ(VisibleOf(AudioElement::MarkAreaLabel).size(), 3u);  // and drawn
}

TEST_F(MarksTest, MarksAreDrawnForTheViewWithLabelsKeptInsideTheirAreas) {
    const std::uint32_t blue = ColourRGB(20, 100, 255);
    MarksTable[0] = MarkRecord{-1, 5.0, -1.0, "Left", 0};                     // point left of the view
    MarksTable[1] = MarkRecord{-1, 8.0, 10.5, "Intro", static_cast<std::int32_t>(blue)};  // 7 pixels in view
    MarksTable[2] = MarkRecord{-1, 0.0, 20.0, "Long", 0};                     // 140 pixels in view
    MarksTable[3] = MarkRecord{-1, 12.0, -1.0, "Cue", 0};
    MarksTable[4] = MarkRecord{-1, 95.0, 110.0, "Later", 0};
    MarksTable[5] = MarkRecord{0, 11.0, -1.0, "free", 0};
    ed.LoadMarks();
    ed.HScroll1_Change(10);

    EXPECT_EQ(CaptionsOf(AudioElement::MarkAreaLabel), (std::vector<std::string>{"Intro", "Long", "Cue"}));
    const ElementState& over = El(AudioElement::MarkAreaShape, 0);
    // (8 - 10) * 14 is -28 and 2.5 beats are 35 pixels, so the area is not cut at the view's edge;
    // its visible part ends at 7.
    EXPECT_EQ(over.Left, -28);
    EXPECT_EQ(over.Width, 35);
    EXPECT_EQ(over.Top, -1);
    EXPECT_EQ(over.Height, 363 + 2);
    EXPECT_EQ(over.FillColour, blue);
    EXPECT_EQ(over.BorderColour, ColourRGB(0, 70, 225));
    const ElementState& flag = El(AudioElement::MarkAreaShape2, 0);
    EXPECT_EQ(flag.Width, 35);
    EXPECT_EQ(flag.Height, 15);
    EXPECT_EQ(flag.BorderColour, ColourRGB(0, 70, 225));
    const ElementState& intro = El(AudioElement::MarkAreaLabel, 0);
    // The tag is the mark's row in the table, not the number of the element.
    EXPECT_EQ(intro.Tag, "1");
    EXPECT_EQ(intro.Left + intro.Width, 7 - 2);  // ends 2 pixels before the area's visible end
    // "Long" begins 140 pixels left of the view, so its label is held 2 pixels inside the view's
    // edge.
    EXPECT_EQ(El(AudioElement::MarkAreaLabel, 1).Left, 2);
    EXPECT_LT(over.ZOrder, flag.ZOrder);
    EXPECT_LT(flag.ZOrder, intro.ZOrder);

    // A point mark: a one-pixel line over the lanes, a flag as wide as its name + 4.
    EXPECT_EQ(El(AudioElement::MarkAreaShape, 2).Width, 1);
    EXPECT_EQ(El(AudioElement::MarkAreaShape2, 2).Width, El(AudioElement::MarkAreaLabel, 2).Width + 4);
    EXPECT_EQ(El(AudioElement::MarkAreaLabel, 2).Left, 28 + 2);

    ed.HScroll1_Change(60);
    EXPECT_EQ(CaptionsOf(AudioElement::MarkAreaLabel), (std::vector<std::string>{"Later"}));
    // The first elements are reused for the one mark in view, and those left over are hidden.
    EXPECT_EQ(VisibleOf(AudioElement::MarkAreaShape), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(VisibleOf(AudioElement::MarkAreaShape2), (std::vector<std::int32_t>{0}));
}

TEST_F(MarksTest, AMarksBorderIsThirtyDarkerInEachColour) {
    EXPECT_EQ(AudioEditorModel::MarkBorderColour(ColourRGB(20, 100, 255)), ColourRGB(0, 70, 225));
    // Each colour stops at 0 by itself: 30 and 0 give 0, 31 gives 1.
    EXPECT_EQ(AudioEditorModel::MarkBorderColour(ColourRGB(30, 31, 0)), ColourRGB(0, 1, 0));
}

TEST_F(MarksTest, ThePlayedTakesBandKeepsItsOwnColourWhileTheChannelRecords) {
    const std::uint32_t own = El(AudioElement::SelTakeShape).FillColour;
    ASSERT_EQ(own, ColourRGB(172, 198, 181));
    ed.SelTakeShape_SetRecordingColour(kRecordingTakeColour);
    // The second call must not save the recording colour as the band's own, or the restore below
    // would bring back the wrong one.
    ed.SelTakeShape_SetRecordingColour(kRecordingTakeColour);
    // A full redraw while recording must keep the recording colour.
    ed.UpdateView();
    EXPECT_EQ(El(AudioElement::SelTakeShape).FillColour, static_cast<std::uint32_t>(kRecordingTakeColour));
    ed.SelTakeShape_RestoreColour();
    EXPECT_EQ(El(AudioElement::SelTakeShape).FillColour, own);
}

}  // namespace
}  // namespace mvr::test
