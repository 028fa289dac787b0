// The rubber band's selection rule without a window: corners in either order,
// the label's top edge alone deciding vertically, markers without a row caught
// by any band reaching into the first 40 rows, the four modes, and a release
// near the press that changes the flags without a redraw.

#include "EditTestSupport.h"

namespace mvr::test {
namespace {

class EventsBandTest : public EditTest {
protected:
    std::vector<std::int32_t> Selected(const TestEditor& ed) const {
        std::vector<std::int32_t> ids;
        ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected != 0) ids.push_back(r.EventID);
        });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(EventsBandTest, TheBandSelectsByTimeOverlapAndTheLabelsTopEdge) {
    TestEditor& ed = NewEditor();
    const std::int32_t row2 = AddNoteEvent(4.0, 125);        // top 36, x 56..70
    AddNoteEvent(4.0, 126);                                  // top 18: above every band below
    const std::int32_t longNote = AddNoteEvent(1.0, 125, 20.0);  // covers the whole band's time
    const std::int32_t late = AddNoteEvent(9.0, 125);        // x 126..140
    const std::int32_t patch = AddPatchEvent(100.0, 3);      // 500 beats, no row
    Reload(ed);
    struct Case {
        const char* what;
        std::int32_t x1, y1, x2, y2;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"drawn up and left", 100, 50, 40, 20, {row2, longNote}},
        {"drawn down and right", 40, 20, 100, 50, {row2, longNote}},
        {"a label whose top lies 1 px above the band", 40, 37, 100, 50, {}},
        {"the top edge on the band's edge", 40, 36, 100, 36, {row2, longNote}},
        {"only the end inside", 130, 0, 150, 40, {longNote, late}},
        {"a patch change: any band up to 720 px", 1400, 720, 1500, 2300, {patch}},
        {"a patch change: not below 720 px", 1400, 721, 1500, 2300, {}},
        {"a patch change: not past its 500 beats", 8500, 0, 8600, 700, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ed.ClearSelection();
        ed.SelectEventsInRect(c.x1, c.y1, c.x2, c.y2, 0);
        std::vector<std::int32_t> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Selected(ed), expected);
    }
}

TEST_F(EventsBandTest, TheModesAddInvertOrReplaceAndAReleaseNearThePressDoesNotRedraw) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(4.0, 125), b = AddNoteEvent(4.0, 100), c = AddNoteEvent(30.0, 125);
    const std::int32_t patch = AddPatchEvent(0.0, 2);
    Reload(ed);
    // The band holds a only; b and c lie outside it.
    const auto Band = [&](std::int32_t mode, std::initializer_list<std::int32_t> before) {
        Select(ed, before);
        ed.SelectEventsInRect(40, 30, 100, 40, mode);
        return Selected(ed);
    };
    using Ids = std::vector<std::int32_t>;
    const auto Sorted = [](Ids v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(Band(0, {b, c}), Sorted({a, patch}));
    EXPECT_EQ(Band(1, {b}), Sorted({a, b, patch}));
    EXPECT_EQ(Band(2, {a, b}), Sorted({b, patch}));
    EXPECT_EQ(Band(2, {b}), Sorted({a, b, patch}));

    // A press and a release 4 px apart: the flags change, nothing is redrawn,
    // and the release counts as a click. A plain click keeps only the patch
    // change whose span covers the clicked time.
    Select(ed, {a, b, c});
    ed.ScrollX = 14;
    const int redraws = ed.redraws;
    ed.Picture1_MouseDown(1, 0, 300, 500);
    ed.Picture1_MouseUp(1, 0, 304, 496);
    EXPECT_EQ(ed.redraws, redraws);
    EXPECT_EQ(ed.AreaClick, -1);
    EXPECT_EQ(Selected(ed), Ids{patch});
    EXPECT_EQ(ed.AreaUpX, 304);
    EXPECT_FALSE(ed.selMoveTimer.Enabled);
    // 5 px: a band, redrawn once.
    Select(ed, {b});
    ed.Picture1_MouseDown(1, 0, 300, 500);
    ed.Picture1_MouseUp(1, 2, 305, 500);  // Ctrl: the patch change is inverted
    EXPECT_EQ(ed.redraws, redraws + 1);
    EXPECT_EQ(ed.AreaClick, 0);
    EXPECT_EQ(Selected(ed), Sorted({b, patch}));
    // Without a press on the area the release selects nothing.
    Select(ed, {b});
    ed.Picture1_MouseUp(1, 0, 10, 10);
    EXPECT_EQ(Selected(ed), Ids{b});
}

TEST_F(EventsBandTest, ABandHeldAtTheEdgeScrollsOnItsTimerAndKeepsItsStartOnTheSong) {
    TestEditor& ed = NewEditor();
    const std::int32_t far = AddNoteEvent(50.0, 115);  // x 700, past the first view; top 216
    Reload(ed);
    ed.HScroll1.Enabled = true;
    ed.HScroll1.Max = 100000;
    const std::int32_t edge = ed.NoteAreaWidth() - 5;
    ed.Picture1_MouseDown(1, 0, 300, 200);
    ed.Picture1_MouseMove(1, 0, edge, 230);
    EXPECT_EQ(ed.ScrollX, 50);
    EXPECT_TRUE(ed.selMoveTimer.Enabled);
    ASSERT_TRUE(ed.selShape.Visible);
    EXPECT_EQ(ed.selShape.X, 250);  // the press's song pixel 300, seen 50 px further on
    EXPECT_EQ(ed.selShape.W, edge - 250);
    const auto band = std::count_if(ed.Items[DrawnPane::NoteArea].begin(), ed.Items[DrawnPane::NoteArea].end(),
                                    [](const DrawnItem& d) { return d.Kind == DrawnKind::SelShape; });
    EXPECT_EQ(band, 1);
    ed.now += 199;
    ed.RunDueTimers();
    EXPECT_EQ(ed.ScrollX, 50);
    ed.now += 2;
    ed.RunDueTimers();
    EXPECT_EQ(ed.ScrollX, 100);
    ed.Picture1_MouseUp(1, 0, edge, 230);
    EXPECT_FALSE(ed.selMoveTimer.Enabled);
    EXPECT_FALSE(ed.selShape.Visible);
    EXPECT_EQ(Selected(ed), std::vector<std::int32_t>{far});
}

}  // namespace
}  // namespace mvr::test
