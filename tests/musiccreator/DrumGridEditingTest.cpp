// Editing the drum grid without its window: the editing logic over the grid's
// model, with the hover clock driven by the test and the menu, the volume
// dialog, Playnote and the pointer answered by a recording stand-in.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "musiccreator/drums/DrumGridEditing.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "musiccreator/engine/DrumsEdClipFile.h"
#include "support/TempDir.h"

namespace mvr::test::drumgridediting {
namespace {

constexpr std::int32_t L = kDrumButtonLeft;
constexpr std::int32_t R = kDrumButtonRight;
constexpr std::int32_t Shift = kDrumShiftMask;
constexpr std::int32_t Ctrl = kDrumCtrlMask;
constexpr std::int32_t Alt = kDrumAltMask;

// The edit logic reaches its surroundings through this interface. Questions are answered from
// fields a test sets beforehand, and commands are appended to lists or OR-ed into a mask. Nothing
// here calls back into the editing logic, so whatever follows a dialog has to be driven by the
// test.
struct Recorder : DrumGridEditingSeams {
    DrumPoint pointer{0, 0};
    // Nonzero and different in x and y, so forgetting the offset between control and screen
    // coordinates, or swapping its parts, changes the hover results.
    DrumPoint origin{100, 200};
    // By default a menu is dismissed without a choice, so a test that only counts menus leaves the
    // volumes alone.
    std::int32_t menuAnswer = kDrumNoMenuItem;
    std::vector<std::int32_t> menus;  // the checked item of each menu shown
    struct Dialog {
        DrumPoint at;
        bool grey;
        std::int32_t value;
    };
    std::vector<Dialog> dialogs;
    std::vector<std::pair<std::int32_t, std::int32_t>> notes;
    // Bits pile up over calls and are never cleared here. A test that wants to know what one step
    // repaints must zero this first, or start with a fresh recorder.
    std::int32_t redrawn = 0;

    DrumPoint PointerScreenPos() override { return pointer; }
    DrumPoint ControlScreenOrigin() override { return origin; }
    std::int32_t ShowVolumeMenu(std::int32_t CheckedItem) override {
        menus.push_back(CheckedItem);
        return menuAnswer;
    }
    void ShowVolumeDialog(DrumPoint ScreenTopLeft, bool Grey, std::int32_t Value) override {
        // Returns at once, as a modeless dialog would. The user's answer arrives later, when the
        // test calls frmSetVolObj_Closed.
        dialogs.push_back({ScreenTopLeft, Grey, Value});
    }
    void Playnote(std::int32_t OptionalGroup, std::int32_t RowMinus1) override {
        notes.emplace_back(OptionalGroup, RowMinus1);
    }
    void Redraw(std::int32_t What) override { redrawn |= What; }
};

// Rows of the 323 x 142 grid lie at y 30.3, 50.6, 70.9, 91.1, 111.4, 131.7;
// row 3's hover band is y 61..81.
constexpr std::int32_t kRow3Y = 70;

// Each test gets a fresh empty grid with slots numbered from 1. Table tests build their own grid,
// recorder and logic for each case instead, so that selection, hover and operation state cannot
// leak from one case into the next.
class Editing : public ::testing::Test {
protected:
    // Takes the row before the group, whereas AddNewEvent takes the group before the row. Returns
    // the slot, which the tests use as the hit's identity from then on.
    std::int32_t Add(std::int32_t X, std::int32_t Row, std::int32_t Group = 0, std::int32_t Volume = 80) {
        const std::int32_t s = grid.AddNewEvent(X, Group, Row);
        grid.SetEventVolume(s, static_cast<std::uint8_t>(Volume));
        return s;
    }
    // Press, release and the click that follows, inside the box.
    void Click(std::int32_t Slot, std::int32_t Button, std::int32_t Mods = 0) {
        // ClickHit receives neither button nor modifiers, so the click's meaning has to come from
        // the press and release before it. Calling it alone, or in another order, would not
        // reproduce a real click.
        ed.MouseDownHit(Slot, Button, Mods, 5, 5);
        ed.MouseUpHit(Slot, Button, Mods, 5, 5);
        ed.ClickHit(Slot);
    }
    // A left drag of the pressed box by Dx pixels, released and clicked.
    void TimeDrag(std::int32_t Slot, std::int32_t Dx) {
        ed.MouseDownHit(Slot, L, 0, 5, 5);
        ed.MouseMoveHit(Slot, L, 0, 5 + Dx, 5);
        ed.MouseUpHit(Slot, L, 0, 5 + Dx, 5);
        ed.ClickHit(Slot);
    }
    // Slots count from 1 up to and including TotalEvents, hence the loop's bounds.
    std::set<std::int32_t> Selected() const {
        std::set<std::int32_t> s;
        for (std::int32_t i = 1; i <= grid.TotalEvents; ++i)
            if (grid.IsSelected(i)) s.insert(i);
        return s;
    }
    // Button 0 means that nothing is held, which separates hovering from drawing a rectangle,
    // since both arrive through the same call.
    void Hover(std::int32_t X, std::int32_t Y) { ed.MouseMoveBackground(0, 0, X, Y); }

    DrumGridModel grid;
    Recorder seams;
    // Works on the fixture's own grid and recorder, so a test can change the pointer or the menu
    // answer midway and have it seen. It must stay declared after both, because members are built
    // in declaration order.
    DrumGridEditing ed{grid, seams};
};

// ------------------------------------------------------------------ keys ---

TEST_F(Editing, DigitsAndSpaceAddHitsAtTheStepUnderThePointerOnlyForGroupsBelowFive) {
    // Runs each key twice, first with no row hovered and then over row 3. The first press has to
    // leave the grid empty, which shows that the row comes from the hover and not from a default.
    struct Case {
        std::int32_t key, mods, group;  // group -1: nothing added
    };
    const Case cases[] = {
        {kDrumKeySpace, 0, 0}, {kDrumKey0, 0, 0}, {kDrumKey0 + 1, 0, 1}, {kDrumKey0 + 2, 0, 2},
        {kDrumKey0 + 3, 0, 3}, {kDrumKey0 + 4, 0, 4}, {kDrumKey0 + 2, Shift, -1}, {kDrumKey0 + 1, Ctrl, -1},
        {kDrumKey0 + 5, 0, -1}, {kDrumKey0 + 9, 0, -1}, {kDrumKeySpace, Shift, -1},
        // Alt alone is not a modifier the digits count: the plain digit.
        {kDrumKey0 + 2, Alt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << c.mods);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        e.KeyDown(c.key, c.mods);  // no hover row yet: nothing
        EXPECT_EQ(g.TotalEvents, 0);
        e.MouseMoveBackground(0, 0, 45, kRow3Y);
        ASSERT_EQ(e.HoverRow(), 3);
        e.KeyDown(c.key, c.mods);
        if (c.group < 0) {
            EXPECT_EQ(g.TotalEvents, 0);
            continue;
        }
        ASSERT_EQ(g.TotalEvents, 1);
        // The pointer's x of 45 lies between the steps at 38 and 57, which are 19 px apart, and
        // the hit lands on 38. The fields read time, group, row and volume, so a new hit starts at
        // volume 80.
        EXPECT_EQ(g.Hit(1), (DrumHit{38, static_cast<std::uint8_t>(c.group), 3, 80}));
        EXPECT_EQ(g.Box(1).Left, 38.0f);
        EXPECT_EQ(g.Box(1).Caption, DrumHitCaption(c.group));
        e.KeyDown(c.key, c.mods);  // a second hit on the same place is added all the same
        EXPECT_EQ(g.TotalEvents, 2);
    }
}

// Covers both ends of the range, where the group stays put: 5 plus one remains 5, and 0 minus one
// remains 0. The caption is checked along with the group because it is stored in the box and has
// to be refreshed.
TEST_F(Editing, KeypadPlusAndMinusStepTheHoveredHitsGroupWithinZeroToFive) {
    struct Case {
        std::int32_t group, key, expected;
    };
    const Case cases[] = {
        {5, kDrumKeyPadPlus, 5},  {4, kDrumKeyPadPlus, 5}, {0, kDrumKeyPadPlus, 1}, {1, kDrumKeyPadMinus, 0},
        {0, kDrumKeyPadMinus, 0}, {3, kDrumKeyPadMinus, 2},
        {2, 187, 2},  // the main keyboard's "=+" key is not the keypad's +
        {2, 189, 2},  // nor its "-"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " key " << c.key);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        const std::int32_t s = g.AddNewEvent(38, c.group, 2);
        e.KeyDown(c.key, 0);  // not hovered: nothing
        EXPECT_EQ(g.Hit(s).OptionalGroup, c.group);
        // Moving over the box without a button makes it the hovered hit, which is what the keypad
        // keys act on. The hit is never selected here.
        e.MouseMoveHit(s, 0, 0, 3, 3);
        ASSERT_EQ(e.HoverHit(), s);
        e.KeyDown(c.key, 0);
        EXPECT_EQ(g.Hit(s).OptionalGroup, c.expected);
        EXPECT_EQ(g.Box(s).Caption, DrumHitCaption(c.expected));
    }
}

// The steps build on each other through one clip file and one grid, so slot numbers later in the
// test depend on the pastes and deletions before them.
TEST_F(Editing, DeleteCopyCutAndPasteFromTheKeys) {
    TempDir dir;
    // Copy and paste go through this file, so it must be open before the first key. It starts out
    // empty, which is why the first paste adds nothing.
    ASSERT_TRUE(OpenDrumsEdClipFile(dir / "drumsedclip.dat"));
    const std::int32_t a = Add(57, 2, 1, 100);
    const std::int32_t b = Add(95, 4, 0, 30);
    const std::int32_t c = Add(152, 6);
    grid.SelectEvent(a);
    grid.SelectEvent(b);
    // Had this copied, the paste on the next line would raise the count from 3 to 5.
    ed.KeyDown(kDrumKeyC, Shift);  // not exactly Ctrl: no copy
    ed.KeyDown(kDrumKeyV, Ctrl);
    EXPECT_EQ(grid.TotalEvents, 3);

    ed.KeyDown(kDrumKeyC, Ctrl);
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{a, b}));  // copying leaves the grid
    ed.KeyDown(kDrumKeyV, Ctrl);
    ASSERT_EQ(grid.TotalEvents, 5);
    // A paste moves the selection onto the new hits, so the Delete further down removes these two
    // and spares the originals.
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{4, 5}));
    // The paste shifts the hits so that the earliest starts at 0: times 57 and 95 become 0 and 38,
    // keeping their distance. Rows and groups survive, but the volumes 100 and 30 do not, and both
    // copies get 80.
    EXPECT_EQ(grid.Hit(4), (DrumHit{0, 1, 2, 80}));
    EXPECT_EQ(grid.Hit(5), (DrumHit{38, 0, 4, 80}));
    EXPECT_EQ(grid.Box(5).Left, 38.0f);

    ed.KeyDown(kDrumKeyDelete, 0);
    EXPECT_FALSE(grid.IsUsed(4) || grid.IsUsed(5));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(grid.IsUsed(a) && grid.IsUsed(b) && grid.IsUsed(c));

    grid.SelectEvent(c);
    ed.KeyDown(kDrumKeyX, Ctrl);  // cut: copied, then deleted
    EXPECT_FALSE(grid.IsUsed(c));
    EXPECT_FALSE(grid.Box(c).Visible);
    // RowColors counts from 0 and rows from 1, so row 6 has colour 5. Deleting a selected hit also
    // puts its box back to the row's colour.
    EXPECT_EQ(grid.Box(c).BackColor, RowColors[5]);
    ed.KeyDown(kDrumKeyV, Ctrl);
    // Slots 3, 4 and 5 are all free by now and the paste takes 3, the lowest. The time goes from
    // 152 to 0 because a lone hit is its own earliest.
    EXPECT_EQ(grid.Hit(c), (DrumHit{0, 0, 6, 80}));  // the freed slot is reused
    CloseDrumsEdClipFile();
}

// ----------------------------------------------------------------- hover ---

TEST_F(Editing, HoverRowAndHitFollowThePointerOnTheirFiftyMillisecondTimers) {
    // Sets the clock before anything is hovered, so that the 50 ms periods are counted from 1000
    // and fall at 1050 and 1100.
    ed.ClockTick(1000);
    Hover(45, 61);  // the band's top: row 2's band ends there too, and row 2 comes first
    EXPECT_EQ(ed.HoverRow(), 2);
    // Cleared so that the mask below holds just what this one move from row 2 to row 3 asked for.
    seams.redrawn = 0;
    Hover(45, kRow3Y);
    EXPECT_EQ(ed.HoverRow(), 3);
    EXPECT_EQ(seams.redrawn, kDrumRedrawHoverRow);  // the control repaints only what it is told
    EXPECT_EQ(grid.RowLineColor(3, ed.HoverRow()), kDrumHoverRowColor);
    EXPECT_EQ(grid.RowLineWidth(3, ed.HoverRow()), 2);
    EXPECT_EQ(grid.RowLineColor(2, ed.HoverRow()), grid.StringColor());
    EXPECT_TRUE(ed.HoverRowTimerRunning());

    // Row 3's band on the screen: x 100..423, y 261..281.
    seams.pointer = {100 + 323, 200 + 81};
    ed.ClockTick(1050);
    EXPECT_EQ(ed.HoverRow(), 3);
    seams.pointer = {100 + 100, 200 + 82};
    // Leaving is noticed by polling the pointer on a tick, not by an event. At 1099 the period
    // begun at 1050 is one millisecond short, so the row stays lit until 1100.
    ed.ClockTick(1099);  // the pointer left, but the timer has not ticked yet
    EXPECT_EQ(ed.HoverRow(), 3);
    seams.redrawn = 0;
    ed.ClockTick(1100);
    EXPECT_EQ(ed.HoverRow(), 0);
    EXPECT_EQ(seams.redrawn, kDrumRedrawHoverRow);
    // The timer stops itself once the row is dropped, so nothing polls while nothing is hovered.
    EXPECT_FALSE(ed.HoverRowTimerRunning());
    EXPECT_EQ(grid.RowLineColor(3, ed.HoverRow()), grid.StringColor());

    const std::int32_t a = Add(38, 3);
    const std::int32_t b = Add(95, 3);
    ed.MouseMoveHit(a, 0, 0, 2, 2);
    EXPECT_EQ(ed.HoverHit(), a);
    EXPECT_EQ(ed.CaptionColor(a), kDrumHoverCaptionColor);
    // Moving straight onto another box hands the highlight over at once, without waiting for a
    // tick to clear the old one.
    ed.MouseMoveHit(b, 0, 0, 2, 2);
    EXPECT_EQ(ed.HoverHit(), b);
    EXPECT_EQ(ed.CaptionColor(a), kDrumCaptionColor);
    EXPECT_EQ(ed.CaptionColor(b), kDrumHoverCaptionColor);
    ed.MouseMoveHit(a, L, 0, 2, 2);  // with a button held the hover stays
    EXPECT_EQ(ed.HoverHit(), b);
    // Box b: left 95, top 63.4 -> on the screen x 195..215, y 263..277.
    seams.pointer = {195 + 20, 263 + 14};
    ed.ClockTick(1150);
    EXPECT_EQ(ed.HoverHit(), b);
    seams.pointer = {195 + 21, 263};
    seams.redrawn = 0;
    ed.ClockTick(1200);
    EXPECT_EQ(seams.redrawn, kDrumRedrawHoverCaption);
    EXPECT_EQ(ed.HoverHit(), 0);
    // With both the row and the hit dropped, neither hover timer may keep running.
    EXPECT_FALSE(ed.TimersRunning());
    EXPECT_EQ(ed.CaptionColor(b), kDrumCaptionColor);
}

// ------------------------------------------------------------- rectangle ---

TEST_F(Editing, RectangleSelectsOrTogglesBoxesWithACornerInsideByModifier) {
    struct Case {
        const char* name;
        std::int32_t mods;
        DrumRect drawn;  // press at its left-top, release at its right-bottom
        std::set<std::int32_t> before, after;
    };
    // Boxes: 1 at (38, 63.4), 2 at (95, 63.4), 3 at (152, 103.9); 21 x 15.
    const DrumRect both{30, 55, 100, 70};
    // A rectangle wholly inside a box holds none of its corners, so it misses the box and, being
    // plain, still drops the old selection. In the bounds case box 1 ends at x 38 + 21 = 59,
    // exactly the rectangle's left edge. Ctrl flips 1 off and 2 on and leaves 3 as it was.
    const Case cases[] = {
        {"inside one box, no corner", 0, {40, 65, 50, 70}, {3}, {}},
        {"plain replaces", 0, both, {3}, {1, 2}},
        {"bounds count: box 1's right-bottom corner", 0, {59, 78, 70, 90}, {}, {1}},
        {"Shift adds", Shift, both, {3}, {1, 2, 3}},
        {"Ctrl toggles", Ctrl, both, {1, 3}, {2, 3}},
        {"Alt selects nothing", Alt, both, {3}, {3}},
        {"Shift+Ctrl selects nothing", Shift | Ctrl, both, {3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        g.AddNewEvent(38, 0, 3);
        g.AddNewEvent(95, 0, 3);
        g.AddNewEvent(152, 0, 5);
        for (std::int32_t s : c.before) g.SelectEvent(s);
        // Lights a row first, so the check below can show that drawing takes the highlight away.
        e.MouseMoveBackground(0, 0, 200, kRow3Y);
        ASSERT_EQ(e.HoverRow(), 3);
        e.MouseDownBackground(L, c.mods, c.drawn.Left, c.drawn.Top);
        // State 1 is a rectangle. It begins at the press, before any move has made it visible.
        EXPECT_EQ(e.EditState(), 1);
        e.MouseMoveBackground(L, c.mods, c.drawn.Right, c.drawn.Bottom);
        EXPECT_TRUE(e.SelectionRectVisible());
        EXPECT_EQ(e.HoverRow(), 0);  // the rectangle takes the highlight off the row
        const DrumRect shown = e.SelectionRect();
        EXPECT_EQ(shown.Left, c.drawn.Left);
        EXPECT_EQ(shown.Bottom, c.drawn.Bottom);
        e.MouseUpBackground(L, c.mods, c.drawn.Right, c.drawn.Bottom);
        EXPECT_FALSE(e.SelectionRectVisible());
        EXPECT_EQ(e.EditState(), 0);
        std::set<std::int32_t> got;
        for (std::int32_t s = 1; s <= 3; ++s)
            if (g.IsSelected(s)) got.insert(s);
        EXPECT_EQ(got, c.after);
    }
}

TEST_F(Editing, RectangleDrawnRightToLeftAndAReleaseWithoutMoveClearsTheSelection) {
    const std::int32_t a = Add(38, 3);
    const std::int32_t b = Add(152, 5);
    // Pressed at the bottom right and dragged up and left. The corners have to be put in order
    // before the test for boxes inside, or the span from 70 to 30 would hold nothing.
    ed.MouseDownBackground(L, 0, 70, 90);
    ed.MouseMoveBackground(L, 0, 30, 55);
    EXPECT_EQ(ed.SelectionRect().Left, 30);
    EXPECT_EQ(ed.SelectionRect().Right, 70);
    ed.MouseUpBackground(L, 0, 30, 55);
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{a}));

    grid.SelectEvent(b);
    // Without a move the release clears even with Shift held, although a Shift rectangle would
    // keep what was selected.
    ed.MouseDownBackground(L, Shift, 10, 10);
    ed.MouseUpBackground(L, Shift, 10, 10);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(grid.Box(b).BackColor, RowColors[4]);

    ed.MouseDownBackground(R, 0, 10, 10);  // only the left button draws a rectangle
    EXPECT_EQ(ed.EditState(), 0);
}

// ------------------------------------------------------------- time drag ---

TEST_F(Editing, TimeDragKeepsTheSelectionInsideAndSnapsToTheAlignLines) {
    struct Case {
        const char* name;
        std::int32_t align;
        std::vector<std::int32_t> lefts;  // all selected; the first is grabbed
        std::int32_t dx;
        std::vector<std::int32_t> expected;
    };
    // The right limit is the width 323 less the box's 21, so 302. Align 1 has a line every 19 px
    // and align 4 every 76: 38 + 26 = 64 is 7 from 57 and snaps, while 38 + 48 = 86 is 10 from 76
    // and stays. In the last case the grabbed hit at 25 could snap to 19, but that would push the
    // other from 0 to -6, so no snap is made.
    const Case cases[] = {
        {"free", 0, {38}, 7, {45}},
        {"past x 0 stops at 0", 0, {95, 38}, -100, {57, 0}},
        {"the right edge keeps the box inside", 0, {38}, 400, {302}},
        {"1/16: 7 px right of a line snaps onto it", 1, {38}, 26, {57}},
        {"1/16: 7 px left of a line snaps onto it", 1, {38}, 31, {76}},
        {"1/4: 10 px right of a line does not snap", 4, {38}, 48, {86}},
        {"1/4: 7 px right of a line snaps", 4, {38}, 45, {76}},
        {"dropped on a line stays", 4, {38}, 38, {76}},
        {"the end marker is no target", 4, {38}, 258, {296}},
        {"the snap keeps the leftmost hit at 0", 1, {30, 5}, -5, {25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        g.AlignMode = c.align;
        std::vector<std::int32_t> slots;
        for (std::int32_t x : c.lefts) {
            slots.push_back(g.AddNewEvent(x, 0, 3));
            g.SelectEvent(slots.back());
        }
        e.MouseDownHit(slots[0], L, 0, 5, 5);
        // State 2 is a time drag, entered by the press itself.
        ASSERT_EQ(e.EditState(), 2);
        // Positions are relative to the pressed box, which stays where it was during the drag, so
        // 5 + dx is the distance from the press point and does not need correcting as the outlines
        // move.
        e.MouseMoveHit(slots[0], L, 0, 5 + c.dx, 6);
        // During the move just the outlines are repainted. The box bit joins the mask at the
        // release, when the hits really change.
        EXPECT_EQ(r.redrawn, kDrumRedrawOutlines);
        ASSERT_EQ(e.Outlines().size(), slots.size());
        EXPECT_EQ(e.Outlines()[0].Left, static_cast<float>(c.expected[0]));
        EXPECT_EQ(g.Box(slots[0]).Left, static_cast<float>(c.lefts[0]));  // boxes wait for the release
        e.MouseUpHit(slots[0], L, 0, 5 + c.dx, 6);
        EXPECT_EQ(r.redrawn, kDrumRedrawOutlines | kDrumRedrawBoxes);
        e.ClickHit(slots[0]);  // the release ended a drag: the click does nothing
        EXPECT_TRUE(e.Outlines().empty());
        EXPECT_EQ(e.EditState(), 0);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(g.Box(slots[i]).Left, static_cast<float>(c.expected[i]));
            EXPECT_EQ(g.Hit(slots[i]).Time, c.expected[i]);
            EXPECT_EQ(g.Hit(slots[i]).Row, 3);
            // If the click after a drag counted as a plain click, it would leave only the grabbed
            // hit selected, and the cases with two hits would fail here.
            EXPECT_TRUE(g.IsSelected(slots[i]));
        }
    }
}

// Each press is paired with a release so that no press point carries over into the next attempt.
TEST_F(Editing, OnlyASelectedHitPressedWithoutModifiersStartsADrag) {
    const std::int32_t a = Add(38, 3);
    ed.MouseDownHit(a, L, 0, 5, 5);  // not selected
    EXPECT_EQ(ed.EditState(), 0);
    ed.MouseUpHit(a, L, 0, 5, 5);
    grid.SelectEvent(a);
    ed.MouseDownHit(a, L, Shift, 5, 5);
    EXPECT_EQ(ed.EditState(), 0);
    ed.MouseUpHit(a, L, Shift, 5, 5);
    ed.MouseDownHit(a, R, 0, 5, 5);
    // State 3 is a row drag. The right button starts one on a selected hit just as the left starts
    // a time drag.
    EXPECT_EQ(ed.EditState(), 3);
    ed.MouseUpHit(a, R, 0, 5, 5);
    ed.ClickHit(a);  // a right release without a move is a click
    // The left presses above were never followed by a click, so the single note comes from the
    // right click.
    EXPECT_EQ(seams.notes.size(), 1u);
}

// -------------------------------------------------------------- row drag ---

TEST_F(Editing, RowDragMovesAtMostWithinTheRowsAndRecolours) {
    struct Case {
        const char* name;
        std::int32_t y;  // the pointer's y within the grabbed box at the second move
        std::int32_t rowsMoved;
    };
    // The grabbed hit is on row 2 (box top 43.1) and the selection spans rows 2 to 5.
    const Case cases[] = {
        {"far down: one row", 300, 1},
        {"far up: one row", -300, -1},
        {"to row 3's band", 70 - 43 + 1, 1},  // y 71 in the grid
        {"just above row 3's band", 59 - 43, 0},
        {"sideways only", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        const std::int32_t a = g.AddNewEvent(38, 0, 2);
        const std::int32_t b = g.AddNewEvent(95, 1, 5);
        const std::int32_t other = g.AddNewEvent(152, 0, 1);
        g.SelectEvent(a);
        g.SelectEvent(b);
        // Read before the drag, because the release moves the box and the expected position is
        // counted from where it began.
        const float topA = g.Box(a).Top;
        const float spacing = g.RowY(2) - g.RowY(1);
        e.MouseDownHit(a, R, 0, 5, 5);
        ASSERT_EQ(e.EditState(), 3);
        e.MouseMoveHit(a, R, 0, 5, 5);
        e.MouseMoveHit(a, R, 0, 20, c.y);
        ASSERT_EQ(e.Outlines().size(), 2u);
        EXPECT_FLOAT_EQ(e.Outlines()[0].Top, topA + static_cast<float>(c.rowsMoved) * spacing);
        e.MouseUpHit(a, R, 0, 20, c.y);
        e.ClickHit(a);
        EXPECT_TRUE(r.notes.empty());  // the drag's release is no click
        EXPECT_EQ(g.Hit(a).Row, 2 + c.rowsMoved);
        EXPECT_EQ(g.Hit(b).Row, 5 + c.rowsMoved);
        EXPECT_EQ(g.Hit(other).Row, 1);
        EXPECT_FLOAT_EQ(g.Box(a).Top, topA + static_cast<float>(c.rowsMoved) * spacing);
        // While a hit is selected its box shows the selection colour and the row's colour waits in
        // SavedColor. A row change has to update the saved one, or unselecting would bring back
        // the old row's colour. Row 2 + moved has index 1 + moved.
        EXPECT_EQ(g.Selection(a).SavedColor, RowColors[static_cast<std::size_t>(1 + c.rowsMoved)]);
        EXPECT_EQ(g.Selection(b).SavedColor, RowColors[static_cast<std::size_t>(4 + c.rowsMoved)]);
        EXPECT_EQ(g.Box(a).BackColor, kDrumSelectedBoxColor);
        // The pointer also went 15 px sideways, which a row drag ignores.
        EXPECT_EQ(g.Hit(a).Time, 38);
        g.ClearSelection();
        EXPECT_EQ(g.Box(b).BackColor, RowColors[static_cast<std::size_t>(4 + c.rowsMoved)]);
    }
}

// ----------------------------------------------------------------- clicks ---

TEST_F(Editing, ClickTableSelectsTogglesPlaysAndOpensTheMenu) {
    struct Case {
        const char* name;
        std::int32_t button, mods;
        bool clickedSelected;
        std::set<std::int32_t> after;  // slot 1 is clicked, slot 2 was selected
        bool played, menu;
    };
    const Case cases[] = {
        {"left replaces", L, 0, false, {1}, false, false},
        {"left Alt replaces", L, Alt, false, {1}, false, false},
        {"left Shift adds", L, Shift, false, {1, 2}, false, false},
        {"left Ctrl selects", L, Ctrl, false, {1, 2}, false, false},
        {"left Ctrl unselects", L, Ctrl, true, {2}, false, false},
        {"right plays", R, 0, false, {2}, true, false},
        {"right Shift plays", R, Shift, true, {1, 2}, true, false},
        {"Ctrl+right on an unselected hit: no menu", R, Ctrl, false, {2}, false, false},
        {"Ctrl+right on a selected hit: the menu", R, Ctrl, true, {1, 2}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        g.AddNewEvent(38, 3, 4);
        g.AddNewEvent(95, 0, 2);
        g.SelectEvent(2);
        if (c.clickedSelected) g.SelectEvent(1);
        e.MouseDownHit(1, c.button, c.mods, 5, 5);
        e.MouseUpHit(1, c.button, c.mods, 5, 5);
        e.ClickHit(1);
        std::set<std::int32_t> got;
        for (std::int32_t s = 1; s <= 2; ++s)
            if (g.IsSelected(s)) got.insert(s);
        EXPECT_EQ(got, c.after);
        std::vector<std::pair<std::int32_t, std::int32_t>> played;
        // Playnote takes the row counted from 0, so row 4 is passed as 3, next to group 3.
        if (c.played) played.emplace_back(3, 3);  // group 3, row 4
        EXPECT_EQ(r.notes, played);
        EXPECT_EQ(r.menus.size(), c.menu ? 1u : 0u);
    }
}

// ---------------------------------------------------------- volume menu ---

TEST_F(Editing, VolumeMenuTicksTheCommonVolumeAndSetsThePickedOne) {
    struct Case {
        std::vector<std::int32_t> volumes;
        std::int32_t checked, answer, after;  // after -1: unchanged
    };
    // Item n stands for volume 100 - 10n, so answer 5 gives 50 and a common volume of 80 ticks
    // item 2. Nothing is ticked (-1) when the volumes differ, or when the common one matches no
    // item, as with 85 and 10.
    const Case cases[] = {
        {{80, 80}, 2, 5, 50}, {{10, 10}, -1, 8, 20},          {{100}, 0, 0, 100},
        {{20}, 8, kDrumNoMenuItem, -1}, {{85}, -1, 1, 90}, {{80, 100}, -1, 3, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first volume " << c.volumes[0] << " answer " << c.answer);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        r.menuAnswer = c.answer;
        std::int32_t x = 0;
        for (std::int32_t v : c.volumes) {
            const std::int32_t s = g.AddNewEvent(x += 19, 0, 1);
            g.SetEventVolume(s, static_cast<std::uint8_t>(v));
            g.SelectEvent(s);
        }
        // Left out of the selection with a volume no case uses, to show that the choice reaches
        // selected hits only.
        const std::int32_t unselected = g.AddNewEvent(200, 0, 1);
        g.SetEventVolume(unselected, 33);
        e.MouseDownHit(1, R, Ctrl, 5, 5);
        e.MouseUpHit(1, R, Ctrl, 5, 5);
        e.ClickHit(1);
        ASSERT_EQ(r.menus, (std::vector<std::int32_t>{c.checked}));
        // Slots are handed out from 1 in a new grid, so the hit made from volume i sits in slot i
        // + 1.
        for (std::size_t i = 0; i < c.volumes.size(); ++i)
            EXPECT_EQ(g.Hit(static_cast<std::int32_t>(i) + 1).Volume, c.after < 0 ? c.volumes[i] : c.after);
        EXPECT_EQ(g.Hit(unselected).Volume, 33);
        EXPECT_TRUE(r.dialogs.empty());
    }
}

TEST_F(Editing, VolumeDialogIsShownAtThePointerAndItsSetAppliesToTheSelectionThen) {
    const std::int32_t a = Add(38, 1, 0, 80);
    const std::int32_t b = Add(95, 2, 0, 60);
    const std::int32_t c = Add(152, 3, 0, 40);
    grid.SelectEvent(a);
    grid.SelectEvent(b);
    seams.menuAnswer = kDrumVolumeDialogItem;
    seams.pointer = {640, 480};
    // Hit a is selected, as the menu requires. The recorder answers with the dialog item, so the
    // click goes on from the menu to the dialog.
    Click(a, R, Ctrl);
    ASSERT_EQ(seams.dialogs.size(), 1u);
    EXPECT_EQ(seams.dialogs[0].at.X, 640);
    EXPECT_EQ(seams.dialogs[0].at.Y, 480);
    EXPECT_TRUE(seams.dialogs[0].grey);  // mixed volumes
    EXPECT_EQ(grid.Hit(a).Volume, 80);   // shown without waiting: nothing changes yet

    // The first argument says how the dialog was closed. With 2 the volume of 10 is ignored, and
    // with 1, further down, the volume is applied.
    ed.frmSetVolObj_Closed(2, 10);  // Cancel
    EXPECT_EQ(grid.Hit(a).Volume, 80);
    EXPECT_EQ(grid.Hit(b).Volume, 60);

    grid.UnselectEvent(a);  // the selection changes while the dialog is open
    grid.SelectEvent(c);
    // The selection is read when the dialog closes, not when it opens. So c, added meanwhile, gets
    // 65, and a, dropped meanwhile, keeps 80.
    ed.frmSetVolObj_Closed(1, 65);
    EXPECT_EQ(grid.Hit(a).Volume, 80);
    EXPECT_EQ(grid.Hit(b).Volume, 65);
    EXPECT_EQ(grid.Hit(c).Volume, 65);

    Click(b, R, Ctrl);  // common volume 65: the dialog starts at it
    ASSERT_EQ(seams.dialogs.size(), 2u);
    EXPECT_FALSE(seams.dialogs[1].grey);
    EXPECT_EQ(seams.dialogs[1].value, 65);
    // No item was ticked either time: first because 80 and 60 differ, then because 65 is common
    // but lies between two items.
    EXPECT_EQ(seams.menus, (std::vector<std::int32_t>{-1, -1}));
}

// ------------------------------------------------------------ Esc, press ---

TEST_F(Editing, EscAndASecondPressCancelTheRunningOperation) {
    struct Case {
        const char* name;
        bool rowDrag, byEsc;
    };
    const Case cases[] = {
        {"time drag, Esc", false, true},
        {"time drag, second press", false, false},
        {"row drag, Esc", true, true},
        {"row drag, second press", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrumGridModel g;
        Recorder r;
        DrumGridEditing e{g, r};
        const std::int32_t a = g.AddNewEvent(38, 0, 3);
        g.SelectEvent(a);
        const std::int32_t button = c.rowDrag ? R : L;
        e.MouseDownHit(a, button, 0, 5, 5);
        e.MouseMoveHit(a, button, 0, 5, 5);
        // Goes 35 px in both directions, enough for either drag to have an effect if it were not
        // cancelled: the time would change, and y 63.4 + 40 lies well below row 3's band.
        e.MouseMoveHit(a, button, 0, 40, 40);
        ASSERT_FALSE(e.Outlines().empty());
        if (c.byEsc)
            e.KeyPress(kDrumCharEsc);
        else
            e.MouseDownHit(a, c.rowDrag ? L : R, 0, 40, 40);
        EXPECT_EQ(e.EditState(), 0);
        EXPECT_TRUE(e.Outlines().empty());
        EXPECT_FALSE(e.HasPressPoint());
        // The user still lets go of the first button after cancelling, so this release arrives
        // with no operation running and has to change nothing.
        e.MouseUpHit(a, button, 0, 40, 40);
        EXPECT_EQ(g.Hit(a).Time, 38);
        EXPECT_EQ(g.Hit(a).Row, 3);
        EXPECT_EQ(g.Box(a).Left, 38.0f);
    }

    const std::int32_t a = Add(38, 3);
    ed.MouseDownBackground(L, 0, 30, 55);
    ed.MouseMoveBackground(L, 0, 70, 90);
    ASSERT_TRUE(ed.SelectionRectVisible());
    ed.KeyPress(kDrumCharEsc);
    EXPECT_FALSE(ed.SelectionRectVisible());
    EXPECT_EQ(ed.EditState(), 0);
    ed.MouseUpBackground(L, 0, 70, 90);
    // The rectangle from 30, 55 to 70, 90 holds box a's corners, so a completed one would have
    // selected it.
    EXPECT_FALSE(grid.IsSelected(a));

    ed.MouseDownBackground(L, 0, 30, 55);
    ed.MouseMoveBackground(L, 0, 70, 90);
    ed.MouseDownBackground(R, 0, 70, 90);  // the second press only cancels
    EXPECT_EQ(ed.EditState(), 0);
    EXPECT_FALSE(ed.SelectionRectVisible());
    ed.MouseUpBackground(L, 0, 70, 90);
    EXPECT_FALSE(grid.IsSelected(a));

    ed.MouseDownBackground(L, 0, 30, 55);  // keys wait while an operation runs
    Hover(45, kRow3Y);
    ed.KeyDown(kDrumKeySpace, 0);
    // The one hit is a, added above. Space over row 3 would otherwise have made a second.
    EXPECT_EQ(grid.TotalEvents, 1);
}

// ---------------------------------------------------------------- locked ---

TEST_F(Editing, LockedRefusesBoxPressesTheMenuAndKeysButHoversSelectsAndDrawsRectangles) {
    TempDir dir;
    ASSERT_TRUE(OpenDrumsEdClipFile(dir / "drumsedclip.dat"));
    const std::int32_t a = Add(38, 3);
    const std::int32_t b = Add(95, 3);
    grid.SelectEvent(a);
    // Copied before locking, so the clip file holds a hit. Without it the later Ctrl+V would add
    // nothing even in an unlocked grid and would prove nothing.
    ed.KeyDown(kDrumKeyC, Ctrl);
    grid.ControlLocked = true;

    ed.MouseDownHit(a, L, 0, 5, 5);  // no drag
    EXPECT_EQ(ed.EditState(), 0);
    EXPECT_FALSE(ed.HasPressPoint());
    ed.MouseMoveHit(a, L, 0, 40, 5);
    ed.MouseUpHit(a, L, 0, 40, 5);
    EXPECT_TRUE(ed.Outlines().empty());
    EXPECT_EQ(grid.Hit(a).Time, 38);

    // Item 0 would set volume 100, so the volume staying at 80 confirms that the menu had no
    // effect.
    seams.menuAnswer = 0;
    Click(a, R, Ctrl);
    EXPECT_TRUE(seams.menus.empty());
    EXPECT_EQ(grid.Hit(a).Volume, 80);

    Hover(45, kRow3Y);
    EXPECT_EQ(ed.HoverRow(), 3);
    // Row 3, hit b and the selected hit a now give each key below something to act on, so the
    // unchanged grid is due to the lock alone.
    ed.MouseMoveHit(b, 0, 0, 2, 2);
    EXPECT_EQ(ed.HoverHit(), b);
    for (std::int32_t key : {kDrumKeySpace, kDrumKey0 + 1, kDrumKeyPadPlus, kDrumKeyDelete})
        ed.KeyDown(key, 0);
    ed.KeyDown(kDrumKeyV, Ctrl);
    ed.KeyDown(kDrumKeyX, Ctrl);
    EXPECT_EQ(grid.TotalEvents, 2);
    EXPECT_TRUE(grid.IsUsed(a));
    EXPECT_EQ(grid.Hit(b).OptionalGroup, 0);

    Click(b, L, 0);  // clicks select
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{b}));
    Click(a, L, Shift);
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{a, b}));
    Click(a, R, 0);  // a plain right click still plays
    EXPECT_EQ(seams.notes.size(), 1u);

    ed.MouseDownBackground(L, 0, 30, 55);  // rectangles select
    ed.MouseMoveBackground(L, 0, 70, 90);
    ed.MouseUpBackground(L, 0, 70, 90);
    // Box b begins at x 95, beyond the rectangle's right edge of 70, so the plain rectangle drops
    // it and keeps a.
    EXPECT_EQ(Selected(), (std::set<std::int32_t>{a}));
    CloseDrumsEdClipFile();
}

}  // namespace
}  // namespace mvr::test::drumgridediting
