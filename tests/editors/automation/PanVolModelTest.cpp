// The curve editor's model and drawing, without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editors/automation/PanVolEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"
#include "project/ProjectState.h"

namespace mvr {
namespace {

// Checks the curve editor's model by comparing its drawn item lists, scroll range and read-outs
// with pixel values worked out by hand, mostly at 100 % zoom, where a beat is 14 px. The model
// reads the song length, bar display, marks and play position from program-wide variables, so the
// fixture gives each test a known state and puts the old one back afterwards. Open loads a curve
// into a model and draws it. The tests then change the curve, the channel or those variables, ask
// for a redraw or reload, and pick items out of the lists by kind.
class PanVolModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedEnd_ = SongEndTime;
        savedBars_ = ShowBars;
        savedMarks_ = MarksTable;
        savedPlay_ = PlayPos;
        SongEndTime = 100.0;
        ShowBars = true;
        PlayPos = 0.0;
        // A model lists the marks as soon as it is constructed, so marks left over from another
        // test would already be in its combo box.
        for (MarkRecord& m : MarksTable) m = MarkRecord{};
    }
    // Other tests in the same program share these variables and would otherwise run with this
    // fixture's song length and empty marks table.
    void TearDown() override {
        SongEndTime = savedEnd_;
        ShowBars = savedBars_;
        MarksTable = savedMarks_;
        PlayPos = savedPlay_;
    }
    // An editor of `curve`, 540 pixels wide, opened in the order the dispatcher uses.
    void Open(PanVolEditorModel& m, PanVol_Class& curve, std::int32_t mode) {
        m.pv = &curve;
        m.SetControlColors(mode);
        m.WMode = mode;
        // The points must be loaded before UpdateView, which draws from MapViewPoints and not from
        // the curve itself. Without a reload, later changes to the curve stay invisible.
        m.LoadData_From_Class();
        m.UpdateView();
        m.Update_HScrollBar();
        m.ShowTimeLine(PlayPos);
    }
    // Keeps the list's own order, which is the drawing order. The pointers lead into the list, so
    // they are good only until the next redraw rebuilds it; fetch them again after that.
    static std::vector<const CurveItem*> Of(const CurveItemList& l, CurveItemKind k) {
        std::vector<const CurveItem*> r;
        for (const CurveItem& it : l)
            if (it.Kind == k) r.push_back(&it);
        return r;
    }

private:
    double savedEnd_ = 0, savedPlay_ = 0;
    bool savedBars_ = false;
    std::array<MarkRecord, kMarksSlots> savedMarks_;
};

TEST_F(PanVolModelTest, ZoomTableHasTwelveLevelsAndStartsAtHundredPercent) {
    PanVolEditorModel m;
    ASSERT_EQ(m.ZoomTable.size(), 12u);
    EXPECT_EQ(m.ZoomTable[0].ZoomText, "300 %");
    EXPECT_EQ(m.ZoomTable[11].ZoomText, "40 %");
    // BeatsPerPixel is inverted to give pixels a beat: 300 % of 14 is 42, and 40 % of 14 is 5.6.
    EXPECT_FLOAT_EQ(1.0f / m.ZoomTable[0].BeatsPerPixel, 42.0f);
    EXPECT_FLOAT_EQ(1.0f / m.ZoomTable[11].BeatsPerPixel, 5.6f);
    EXPECT_EQ(std::count_if(m.ZoomTable.begin(), m.ZoomTable.end(), [](auto& z) { return z.IsDefaultZoom; }), 1);
    EXPECT_TRUE(m.ZoomTable[6].IsDefaultZoom);
    // CurZoom is a double that holds a float quotient. The expected value has to be divided as
    // float too, since 1.0 / 14.0 in double differs by more than the comparison allows.
    EXPECT_DOUBLE_EQ(m.CurZoom, static_cast<double>(1.0f / 14.0f));
}

TEST_F(PanVolModelTest, ScrollRange) {
    struct Case {
        double end;
        std::int32_t width;
        bool enabled;
        std::int32_t max;
    };
    // 100 % = 14 px a beat.
    const Case cases[] = {
        {100.0, 540, true, 1400 - 540},
        {2.0, 50, true, 70 - 100},   // shorter than 5 beats: 5 beats (70 px) on a 100 px area: disabled
        {2.0, 0, false, 0},
        {(540 + 10) / 14.0, 540, false, 0},  // 10 px more than the area: disabled
        {(540 + 11) / 14.0, 540, true, 11},
    };
    // Scrolling starts only when the song is more than 10 px wider than the area: 550 px on 540
    // stays disabled, 551 px gives a range of 11. The first row gives 1400 - 540 = 860.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        SongEndTime = c.end;
        PanVolEditorModel m;
        // Lies beyond every range in the table, so Resize has to pull it back: to the maximum when
        // scrolling is enabled, to 0 when it is not.
        m.ScrollX = 5000;
        m.Resize(c.width);
        if (c.width == 50) {
            EXPECT_EQ(m.AreaWidth, 100);  // at least 100 wide
            EXPECT_FALSE(m.HScrollEnabled);
            continue;
        }
        EXPECT_EQ(m.HScrollEnabled, c.enabled);
        if (c.enabled) {
            EXPECT_EQ(m.HScrollMax, c.max);
            EXPECT_EQ(m.ScrollX, c.max);
        } else {
            EXPECT_EQ(m.ScrollX, 0);
        }
    }
    // A song shorter than 5 beats scrolls as 5 beats: at 300 % 5 beats are 210 px.
    SongEndTime = 2.0;
    PanVolEditorModel m;
    m.Resize(100);
    // The argument is a row of ZoomTable, here 300 %. The click must also renew the scroll range:
    // 5 beats fitted into 100 px at 70 px, but now take 210, which leaves 110 to scroll.
    m.ZoomClick(0);
    EXPECT_TRUE(m.HScrollEnabled);
    EXPECT_EQ(m.HScrollMax, 110);
}

TEST_F(PanVolModelTest, TwoFixedPointsDrawTwoHandlesOneSegmentAndThePanelAfterTheEnd) {
    SongEndTime = 20.0;  // 280 px at 100 %
    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 0);
    // A curve without added points still has its two fixed ones. This is the highest index, not
    // the number of points.
    EXPECT_EQ(m.LastPointIndex, 1);
    const auto handles = Of(m.AreaItems, CurveItemKind::Handle);
    const auto segments = Of(m.AreaItems, CurveItemKind::Segment);
    ASSERT_EQ(handles.size(), 2u);
    ASSERT_EQ(segments.size(), 1u);
    // The area has 128 rows with value 127 at the top, so a row is 127 minus the value.
    const std::int32_t y = 127 - m.MapViewPoints[0].Value;
    // The last point is drawn at the song's end, 20 beats * 14 = 280. A handle is 9 px wide, so
    // starting 4 px earlier centres it on its point.
    EXPECT_EQ(handles[1]->X, 280 - 4);
    EXPECT_EQ(handles[0]->X, -4);
    EXPECT_EQ(handles[0]->Y, y - 4);
    EXPECT_EQ(handles[0]->W, 9);
    EXPECT_EQ(segments[0]->X, 0);
    EXPECT_EQ(segments[0]->X2, 280);
    EXPECT_EQ(segments[0]->LineWidth, 2);
    const auto panel = Of(m.AreaItems, CurveItemKind::EndPanel);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0]->X, 284);
    EXPECT_EQ(panel[0]->Colour, (Rgb{128, 128, 144}));
    // The panel lies above everything; handles above segments.
    EXPECT_EQ(m.AreaItems.back().Kind, CurveItemKind::EndPanel);
    EXPECT_LT(std::find_if(m.AreaItems.begin(), m.AreaItems.end(), [](auto& i) { return i.Kind == CurveItemKind::Segment; }),
              std::find_if(m.AreaItems.begin(), m.AreaItems.end(), [](auto& i) { return i.Kind == CurveItemKind::Handle; }));
    // A song that runs past the right edge hides the panel.
    SongEndTime = 100.0;
    m.UpdateView();
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::EndPanel).empty());
}

TEST_F(PanVolModelTest, OnlyPointsAroundTheViewGetHandles) {
    PanVol_Class curve;
    // Puts a point on each beat from 1 to 99; the fixed points stand at both ends of the song.
    for (int b = 1; b < 100; ++b) curve.Add_Point(b, b);
    PanVolEditorModel m;
    Open(m, curve, 0);
    m.HScroll_Change(14 * 50 + 7);  // beats 50.5 .. 50.5 + 540/14
    // Must stop the test here, because front() and back() on an empty list are undefined.
    ASSERT_FALSE(m.HandlePoints.empty());
    // From the point before the left edge to the first one after the right edge.
    EXPECT_DOUBLE_EQ(m.MapViewPoints[static_cast<std::size_t>(m.HandlePoints.front())].TimePos, 50.0);
    // The right edge is at (707 + 540) / 14 = 89.07 beats, so the first point beyond it is at 90.
    // The outer points are needed so that the segments reach both edges of the view.
    EXPECT_DOUBLE_EQ(m.MapViewPoints[static_cast<std::size_t>(m.HandlePoints.back())].TimePos, 90.0);
    EXPECT_EQ(Of(m.AreaItems, CurveItemKind::Segment).size(), m.HandlePoints.size() - 1);
}

TEST_F(PanVolModelTest, ColoursByMode) {
    PanVol_Class curve;
    PanVolEditorModel pan, vol;
    Open(pan, curve, 1);
    Open(vol, curve, 0);
    EXPECT_EQ(pan.AreaBackground, (Rgb{172, 198, 181}));
    EXPECT_EQ(Of(pan.AreaItems, CurveItemKind::Segment)[0]->Colour, (Rgb{0, 128, 128}));
    ASSERT_EQ(Of(pan.AreaItems, CurveItemKind::CentreLine).size(), 1u);
    // Items are painted in list order, so the first one lies behind the others.
    EXPECT_EQ(pan.AreaItems.front().Kind, CurveItemKind::CentreLine);  // at the back
    EXPECT_EQ(pan.AreaItems.front().Y, 64);
    EXPECT_EQ(pan.CurveWord, " pan ");
    EXPECT_EQ(Of(pan.AreaItems, CurveItemKind::Caption)[0]->Caption, "Right");
    EXPECT_EQ(Of(pan.AreaItems, CurveItemKind::Caption)[1]->Caption, "Left");
    EXPECT_EQ(vol.AreaBackground, (Rgb{208, 210, 223}));
    EXPECT_EQ(Of(vol.AreaItems, CurveItemKind::Segment)[0]->Colour, (Rgb{99, 105, 114}));
    EXPECT_TRUE(Of(vol.AreaItems, CurveItemKind::CentreLine).empty());
    EXPECT_EQ(Of(vol.AreaItems, CurveItemKind::Caption)[0]->Caption, "Max");
    vol.SetControlColors(7);  // no such mode: nothing changes
    EXPECT_EQ(vol.AreaBackground, (Rgb{208, 210, 223}));
}

TEST_F(PanVolModelTest, ReadOuts) {
    // Volume counts value 1 as 0 %, which puts value 0 at -1%. Pan is measured from 64: value 1 is
    // 63 of 64 steps to the left, 98 %, while 127, only 63 steps to the right, still reads 100 %.
    const struct {
        std::int32_t mode, value;
        const char* text;
    } cases[] = {{0, 0, "-1%"}, {0, 1, "0%"}, {0, 127, "100%"}, {1, 0, "100% L"},
                 {1, 1, "98% L"}, {1, 64, "Center"}, {1, 127, "100% R"}};
    for (const auto& c : cases) EXPECT_EQ(ValueReadout(c.mode, c.value), c.text) << c.mode << " " << c.value;

    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 1);
    m.UpdateCursorReadout(100, 200);  // below the area: row 127, value 0
    EXPECT_EQ(m.ValueReadoutText, "100% L");
    EXPECT_FALSE(m.ValueReadoutBold);
    // Over the first point's handle its value shows in bold.
    const std::int32_t y = 127 - m.MapViewPoints[0].Value;
    // The pointer is 3 rows below the point but inside its 9 px handle. The row itself stands for
    // a value 3 lower, so the next checks show that the handle's point takes precedence.
    m.UpdateCursorReadout(2, y + 3);
    EXPECT_TRUE(m.ValueReadoutBold);
    EXPECT_EQ(m.ValueReadoutText, ValueReadout(1, m.MapViewPoints[0].Value));
    EXPECT_FALSE(m.PositionReadout.empty());
}

TEST_F(PanVolModelTest, BarLinesFollowViewBars) {
    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 0);
    // The rule is 540 - 260 = 280 px wide: beats 0..20, bars at 0, 4, .., 20.
    auto bars = Of(m.AreaItems, CurveItemKind::BarLine);
    ASSERT_EQ(bars.size(), 6u);
    // The second bar starts at beat 4, and 4 * 14 = 56. Its number on the rule stands 8 px further
    // right, at 64.
    EXPECT_EQ(bars[1]->X, 56);
    auto numbers = Of(m.RuleItems, CurveItemKind::RuleNumber);
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers[1]->Caption, "2");
    EXPECT_EQ(numbers[1]->X, 64);
    EXPECT_EQ(Of(m.RuleItems, CurveItemKind::RuleTick)[1]->Y, 12);
    // The setting is read at the next redraw and governs the rule as well as the lines in the
    // area.
    ShowBars = false;
    m.UpdateView();
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::BarLine).empty());
    EXPECT_TRUE(m.RuleItems.empty());
}

TEST_F(PanVolModelTest, MarksListedByStartTiesInTableOrder) {
    auto mark = [](std::size_t slot, double start, const char* name) {
        MarksTable[slot].InUse = -1;
        MarksTable[slot].StartPos = start;
        MarksTable[slot].Name = name;
    };
    mark(0, 30.0, "c");
    mark(3, 10.0, "a");
    mark(5, 30.0, "d");
    mark(7, 20.0, "b");
    // Constructed only after the marks are set, because the combo box is filled without a call to
    // Open.
    PanVolEditorModel m;
    EXPECT_EQ(m.MarksComboItems, (std::vector<std::string>{"a", "b", "c", "d"}));
    // Gives the table slot for each row of the combo box. Slots 0 and 5 both start at 30 and keep
    // their slot order.
    EXPECT_EQ(m.MarksComboMap, (std::vector<std::int32_t>{3, 7, 0, 5}));
    EXPECT_EQ(m.MarksComboText, "Marks");
    // A mark brings its start to the left edge.
    PanVol_Class curve;
    Open(m, curve, 0);
    // Takes a row of the combo box, not a slot: row 1 is slot 7 at beat 20, and 20 * 14 = 280.
    // Both targets lie below the scroll maximum of 860, so neither is cut short.
    m.MarksClick(1);
    EXPECT_EQ(m.ScrollX, 280);
    m.MarksClick(3);
    EXPECT_EQ(m.ScrollX, 420);
}

TEST_F(PanVolModelTest, NotesBehindOnlyWithShowCCAndHiddenOnceTheChannelIsGone) {
    ChannelClass cc;
    const NoteData a{60, 100, 2.0}, b{72, 100, 1.0}, late{50, 100, 1.0};
    cc.AddNewEvent(EventType_Note, 1.0, &a, false);
    cc.AddNewEvent(EventType_Note, 4.0, &b, false);
    cc.AddNewEvent(EventType_Note, 90.0, &late, false);  // right of the view
    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 0);
    // Setting the channel draws nothing by itself; the note lines are rebuilt by UpdateEventsView,
    // and only while ShowCC is on.
    m.CC = &cc;
    m.UpdateEventsView();
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::NoteLine).empty());
    m.ShowCC = true;
    m.UpdateEventsView();
    auto notes = Of(m.AreaItems, CurveItemKind::NoteLine);
    ASSERT_EQ(notes.size(), 2u);
    // The note starts at beat 1 and lasts 2 beats, so its line runs from 14 to 42 px, on the row
    // of its pitch.
    EXPECT_EQ(notes[0]->X, 14);
    EXPECT_EQ(notes[0]->X2, 42);
    EXPECT_EQ(notes[0]->Y, 127 - 60);
    EXPECT_EQ(notes[1]->Y, 127 - 72);
    // The channel deleted: the model takes its list away; its lines go.
    m.CC = nullptr;
    m.UpdateEventsView();
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::NoteLine).empty());
    // Scrolling redraws too and must not bring back lines kept from the deleted channel.
    m.HScroll_Change(10);
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::NoteLine).empty());
}

// Scrolled far into a long channel: the notes in view and a long note from the
// song's start are drawn, the ones that ended before the view are not, and an
// event added afterwards shows at the next redraw.
TEST_F(PanVolModelTest, NotesBehindAFarScrolledViewFollowTheChannel) {
    SongEndTime = 300.0;
    ChannelClass cc;
    const NoteData shortNote{60, 100, 0.5}, longNote{40, 100, 150.0}, added{70, 100, 1.0};
    cc.AddNewEvent(EventType_Note, 0.0, &longNote, false);
    for (int b = 0; b < 200; ++b) cc.AddNewEvent(EventType_Note, b, &shortNote, false);
    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 0);
    m.CC = &cc;
    m.ShowCC = true;
    // Rounded rather than truncated: CurZoom comes from a float, so the quotient can fall just
    // below 1400 and would lose a pixel.
    const std::int32_t scroll = static_cast<std::int32_t>(std::lround(100.0 / m.CurZoom));
    m.HScroll_Change(scroll);
    ASSERT_EQ(m.ScrollX, scroll);
    // Each kind of note in this test has its own pitch and therefore its own row, so the row alone
    // tells them apart.
    const auto count = [&](std::int32_t y) {
        const auto lines = Of(m.AreaItems, CurveItemKind::NoteLine);
        return std::count_if(lines.begin(), lines.end(), [y](const CurveItem* it) { return it->Y == y; });
    };
    const double right = (m.ScrollX + m.AreaWidth) * m.CurZoom;
    // The right edge is at (1400 + 540) / 14 = 138.57 beats, so the notes on beats 100 to 138 are
    // in view, 39 in all. The one on beat 99 ends at 99.5, before the view.
    const auto inView = static_cast<std::ptrdiff_t>(std::floor(right)) - 100 + 1;  // beats 100 .. right
    EXPECT_EQ(count(127 - 40), 1);
    EXPECT_EQ(count(127 - 60), inView);
    cc.AddNewEvent(EventType_Note, 120.0, &added, false);
    m.UpdateEventsView();
    EXPECT_EQ(count(127 - 70), 1);
    EXPECT_EQ(count(127 - 60), inView);
}

TEST_F(PanVolModelTest, PlayLineShownInsideTheView) {
    PanVol_Class curve;
    PanVolEditorModel m;
    Open(m, curve, 0);
    m.ShowTimeLine(10.0);
    ASSERT_TRUE(m.PlayLineVisible);
    EXPECT_EQ(m.PlayLineX, 140);
    m.HScroll_Change(100);
    // Beat 5 is at 70 px, left of the view that now starts at 100 px, so the line is hidden and
    // leaves the item list.
    m.ShowTimeLine(5.0);
    EXPECT_FALSE(m.PlayLineVisible);
    EXPECT_TRUE(Of(m.AreaItems, CurveItemKind::PlayLine).empty());
}

TEST_F(PanVolModelTest, ReloadKeepsTheSelectionByPointID) {
    PanVol_Class curve;
    curve.Add_Point(10.0, 20);
    curve.Add_Point(20.0, 30);
    PanVolEditorModel m;
    Open(m, curve, 0);
    // Points are remembered by ID because their indexes shift when the curve changes.
    const std::int32_t a = m.MapViewPoints[1].ID, b = m.MapViewPoints[2].ID;
    for (MapViewPoint& p : m.MapViewPoints)
        if (p.ID == a || p.ID == b) p.Selected = true;
    // The 15.0 is added to the point's position, which takes it from 10 to 25.
    curve.Set_Point_TimePos(a, 0.0, 15.0);  // now after b
    curve.Delete_Point(b, -1);
    curve.Add_Point(5.0, 1);
    m.LoadData_From_Class();
    ASSERT_EQ(m.LastPointIndex, 3);
    // The new point at beat 5 now has index 1, which was selected before, and a has moved to index
    // 2. A selection carried over by index would mark the new point as well.
    for (std::int32_t i = 0; i <= m.LastPointIndex; ++i)
        EXPECT_EQ(m.MapViewPoints[static_cast<std::size_t>(i)].Selected, m.MapViewPoints[static_cast<std::size_t>(i)].ID == a);
    EXPECT_DOUBLE_EQ(m.MapViewPoints[2].TimePos, 25.0);
    EXPECT_DOUBLE_EQ(m.MapViewPoints[3].TimePos, -1.0);  // the last point keeps its sentinel
}

}  // namespace
}  // namespace mvr
