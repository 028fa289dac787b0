// The image toolbar's slots, elements and hover logic, and what the button page
// does to the slots, without a window.

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/CTB_PropPageLogic.h"
#include "ui/controls/CoolToolBarModel.h"

using namespace mvr::controls;
using Kind = CoolToolBarModel::Kind;

namespace {

// Captions measure 6 pixels a character and 15 high.
CoolToolBarModel MakeModel() {
    CoolToolBarModel m;
    m.SetTextMeasure([](const std::string& t) {
        return CoolToolBarModel::Size{static_cast<std::int32_t>(6 * t.size()), 15};
    });
    return m;
}

std::size_t StackPos(const CoolToolBarModel& m, Kind k, std::int32_t i) {
    const auto& s = m.Stack();
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), CoolToolBarModel::ElementId{k, i}) - s.begin());
}

}  // namespace

TEST(ToolBarModel, SlotsKeepTheirDataWhenDeleted) {
    CoolToolBarModel m = MakeModel();
    EXPECT_EQ(CoolToolBarModel::Const_Max_Buttons, 16);
    m.SetPictureSize(2, {16, 16});
    m.AddButton(2, 10, 3, 22, 20, "Play", 1);
    EXPECT_TRUE(m.ButtonIsUsed(2));
    EXPECT_TRUE(m.CaptionAt(2).visible);
    m.DeleteButton(2);
    EXPECT_FALSE(m.ButtonIsUsed(2));
    EXPECT_FALSE(m.Outline(2).visible);
    EXPECT_EQ(m.PictureSize(2).width, 0);  // the picture goes with the button
    std::int32_t x, y, w, h, special;
    std::string caption;
    m.GetButtonData(2, x, y, w, h, caption, special);
    EXPECT_EQ(std::tie(x, y, w, h, caption, special), std::make_tuple(10, 3, 22, 20, std::string("Play"), 1));

    // A caption text once shown stays shown with a new caption, also with Special 0.
    m.AddButton(4, 0, 0, 30, 20, "1", 1);
    m.AddButton(4, 0, 0, 30, 20, "2", 0);
    EXPECT_TRUE(m.CaptionAt(4).visible);
    EXPECT_EQ(m.Slot(4).Caption, "2");

    EXPECT_THROW(m.AddButton(17, 0, 0, 1, 1, "", 0), ToolBarIndexError);
    EXPECT_THROW(m.ButtonIsUsed(-1), ToolBarIndexError);
    EXPECT_THROW(m.ShowSelectedShape(-2, 0, 0), ToolBarIndexError);
    // Positions beyond 16 bits are held at the edge.
    m.AddButton(5, 70000, -70000, 1, 1, "", 0);
    EXPECT_EQ(m.Slot(5).X, 32767);
    EXPECT_EQ(m.Slot(5).Y, -32768);
}

// A caption is measured only once it shows (a bar of picture buttons loads no
// caption font), and stands centred, two pixels on while its button is pressed,
// whether it was placed before the press or during it.
TEST(ToolBarModel, OnlyShownCaptionsAreMeasuredAndAPressedOneStandsTwoPixelsOn) {
    CoolToolBarModel m;
    int measured = 0;
    m.SetTextMeasure([&measured](const std::string& t) {
        ++measured;
        return CoolToolBarModel::Size{static_cast<std::int32_t>(6 * t.size()), 15};
    });
    m.AddButton(0, 0, 0, 20, 20, "Tip only", 0);
    m.AddButton(1, 40, 4, 25, 21, "Abc", 1);
    (void)m.CaptionAt(0);
    EXPECT_EQ(measured, 0);
    m.HoverAt(45, 10);
    m.Press();
    EXPECT_EQ(m.CaptionAt(1).x, 40 + 12 - 9 + 2);
    EXPECT_EQ(m.CaptionAt(1).y, 4 + 10 - 7 + 2);
    EXPECT_EQ(measured, 1);
    ASSERT_TRUE(m.Release(1, 45, 10).has_value());
    EXPECT_EQ(m.CaptionAt(1).x, 40 + 12 - 9);
    m.HoverAt(45, 10);
    m.Press();
    EXPECT_EQ(m.CaptionAt(1).y, 4 + 10 - 7 + 2);
}

TEST(ToolBarModel, PictureAndCaptionAreCentredAndStackedUnderTheOutline) {
    CoolToolBarModel m = MakeModel();
    m.SetPictureSize(0, {12, 14});
    m.AddButton(0, 10, 4, 25, 21, "Abc", 1);  // width 25 halves to 12, height 21 to 10
    EXPECT_EQ(m.PictureAt(0).x, 10 + 12 - 6);
    EXPECT_EQ(m.PictureAt(0).y, 4 + 10 - 7);
    EXPECT_EQ(m.CaptionAt(0).x, 10 + 12 - 9);
    EXPECT_LT(StackPos(m, Kind::Picture, 0), StackPos(m, Kind::Outline, 0));
    EXPECT_LT(StackPos(m, Kind::Outline, 0), StackPos(m, Kind::Caption, 0));
}

TEST(ToolBarModel, BackgroundRowsAndFaceBorder) {
    CoolToolBarModel m = MakeModel();
    m.BackColor1 = ComposeRGB(10, 20, 30);
    m.BackColor2 = ComposeRGB(50, 60, 70);
    // One pixel high: row 0 has BackColor1, the line just below it BackColor2.
    EXPECT_EQ(m.BackgroundRows(1), (std::vector<Rgb>{{10, 20, 30}, {50, 60, 70}}));
    EXPECT_TRUE(m.BackgroundRows(0).empty());  // nothing to divide by: nothing drawn
    EXPECT_EQ(CoolToolBarModel::FaceBorderColor(ComposeRGB(240, 240, 240)), ComposeRGB(220, 220, 220));
    // A part below 20 stops at 0 instead of borrowing from its neighbour.
    EXPECT_EQ(CoolToolBarModel::FaceBorderColor(ComposeRGB(5, 100, 19)), ComposeRGB(0, 80, 0));
}

TEST(ToolBarModel, HitTestEdgesOverlapsAndTinyButtons) {
    CoolToolBarModel m = MakeModel();
    m.AddButton(0, 10, 2, 20, 20, "a", 0);
    m.AddButton(1, 25, 2, 20, 20, "b", 0);  // overlaps button 0 from x = 25 to 30
    m.AddButton(2, 60, 2, 3, 20, "c", 0);   // 3 pixels wide
    m.AddButton(3, 80, 2, 0, 0, "d", 0);    // used, of zero size
    EXPECT_EQ(m.HitTest(30, 22), 0);  // the right and bottom edges are inside
    EXPECT_EQ(m.HitTest(31, 10), 1);
    EXPECT_EQ(m.HitTest(27, 10), 0);  // the lower index wins
    m.HoverAt(61, 10);
    EXPECT_EQ(m.HoverIndex(), -1);  // too narrow to highlight
    m.HoverAt(80, 2);
    EXPECT_EQ(m.HoverIndex(), -1);
    EXPECT_TRUE(m.ButtonIsUsed(3));
}

TEST(ToolBarModel, HoverPressAndReleaseRules) {
    CoolToolBarModel m = MakeModel();
    m.AddButton(0, 10, 2, 20, 20, "a", 0);
    m.AddButton(1, 40, 2, 20, 20, "b", 0);
    m.HoverAt(15, 10);
    EXPECT_EQ(m.HoverIndex(), 0);
    EXPECT_TRUE(m.OverShape().visible);
    EXPECT_TRUE(m.FaceShape(0).visible);
    EXPECT_EQ(m.FaceShape(0).rect, (Rect{12, 4, 18, 18}));
    EXPECT_EQ(m.ShadowShape(0).rect, (Rect{12, 4, 20, 20}));
    m.HoverAt(45, 10);  // straight onto the next button
    EXPECT_EQ(m.HoverIndex(), 1);
    EXPECT_EQ(m.OverShape().rect, (Rect{40, 2, 20, 20}));

    // Press: the mark fills and shifts 2 right and down, the outline hides; moves are ignored.
    m.Press();
    EXPECT_TRUE(m.Pressed());
    EXPECT_TRUE(m.OverShape().filled);
    EXPECT_EQ(m.OverShape().rect.x, 42);
    EXPECT_FALSE(m.Outline(1).visible);
    m.HoverAt(15, 10);
    EXPECT_EQ(m.HoverIndex(), 1);
    // Released 2 pixels beyond the right and bottom edges: still a click, with the button's code.
    EXPECT_EQ(m.Release(2, 62, 24), std::optional<std::int32_t>(1));
    EXPECT_EQ(m.ButtonClicked_MouseButton, 2);
    EXPECT_FALSE(m.OverShape().filled);
    EXPECT_TRUE(m.Outline(1).visible);
    EXPECT_EQ(m.HoverIndex(), 1);

    // Pressed, then released outside: no click, the highlight ends.
    m.Press();
    EXPECT_FALSE(m.Release(1, 63, 10).has_value());
    EXPECT_EQ(m.HoverIndex(), -1);
    EXPECT_FALSE(m.OverShape().visible);
    EXPECT_FALSE(m.FaceShape(0).visible);
    // Nothing highlighted: press and release do nothing.
    m.Press();
    EXPECT_FALSE(m.Pressed());
    EXPECT_FALSE(m.Release(1, 15, 10).has_value());

    // Leaving the toolbar ends a highlight, except while the button is held down.
    m.HoverAt(15, 10);
    m.Press();
    m.PointerLeft();
    EXPECT_EQ(m.HoverIndex(), 0);
    EXPECT_EQ(m.Release(1, 15, 10), std::optional<std::int32_t>(0));
    EXPECT_EQ(m.ButtonClicked_MouseButton, 1);
    m.PointerLeft();
    EXPECT_EQ(m.HoverIndex(), -1);
}

// A disabled button takes no pointer: no highlight, no click, also when it
// goes off under the pointer or while held; enabled again, or deleted and
// added anew, it clicks.
TEST(ToolBarModel, ADisabledButtonNeitherHighlightsNorClicks) {
    CoolToolBarModel m = MakeModel();
    m.AddButton(0, 10, 2, 20, 20, "a", 0);
    m.AddButton(1, 40, 2, 20, 20, "b", 0);
    EXPECT_TRUE(m.ButtonEnabled(1));
    m.SetButtonEnabled(1, false);
    EXPECT_FALSE(m.ButtonEnabled(1));
    m.HoverAt(15, 10);
    m.HoverAt(45, 10);  // from an enabled button onto the disabled one
    EXPECT_EQ(m.HoverIndex(), -1);
    EXPECT_FALSE(m.OverShape().visible);
    m.Press();
    EXPECT_FALSE(m.Release(1, 45, 10).has_value());

    m.SetButtonEnabled(1, true);
    m.HoverAt(45, 10);
    EXPECT_EQ(m.HoverIndex(), 1);
    m.SetButtonEnabled(1, false);  // off under the pointer
    EXPECT_EQ(m.HoverIndex(), -1);
    m.SetButtonEnabled(1, true);
    m.HoverAt(45, 10);
    m.Press();
    m.SetButtonEnabled(1, false);  // off while held
    EXPECT_FALSE(m.Release(1, 45, 10).has_value());
    EXPECT_TRUE(m.Outline(1).visible);

    m.DeleteButton(1);
    m.AddButton(1, 40, 2, 20, 20, "b", 0);
    m.HoverAt(45, 10);
    m.Press();
    EXPECT_EQ(m.Release(1, 45, 10), std::optional<std::int32_t>(1));
    EXPECT_THROW(m.SetButtonEnabled(17, false), ToolBarIndexError);
}

TEST(ToolBarModel, HighlightedStyleKeepsCaptionsInFrontOfFaces) {
    CoolToolBarModel m = MakeModel();
    m.HighlightedStyle = true;
    m.SetOverShapeShadowColor(ComposeRGB(200, 210, 220));
    m.AddButton(0, 0, 0, 30, 20, "1", 1);
    m.AddButton(3, 40, 0, 30, 20, "2", 1);
    m.CreateShadows();
    for (std::int32_t i : {0, 3}) {
        EXPECT_TRUE(m.FaceShape(i).visible);
        EXPECT_TRUE(m.ShadowShape(i).visible);
        EXPECT_EQ(m.FaceShape(i).fill, ComposeRGB(200, 210, 220));
        EXPECT_EQ(m.FaceShape(i).border, ComposeRGB(180, 190, 200));
        EXPECT_LT(StackPos(m, Kind::Face, i), StackPos(m, Kind::Caption, i));
        EXPECT_LT(StackPos(m, Kind::Face, i), StackPos(m, Kind::Outline, i));
    }
    EXPECT_FALSE(m.FaceShape(1).visible);  // free slots get no raised look
    m.HoverAt(5, 5);
    m.HoverAt(200, 5);  // the highlight ends, the raised look stays
    EXPECT_TRUE(m.FaceShape(0).visible);
}

TEST(ToolBarModel, SecondPicturesAndTheSelectionMark) {
    CoolToolBarModel m = MakeModel();
    m.Use2ImgsPerButton = true;
    for (int i = 0; i < 16; ++i) m.SetPictureSize(i, {16, 16});
    m.AddButton(3, 0, 0, 20, 20, "", 0);
    m.AddButton(4, 30, 0, 20, 20, "", 0);
    m.AddButton(9, 60, 0, 20, 20, "", 0);
    m.HoverAt(5, 5);
    EXPECT_EQ(m.ShownPicture(3), 11);
    m.HoverAt(35, 5);
    EXPECT_EQ(m.ShownPicture(3), 3);
    EXPECT_EQ(m.ShownPicture(4), 12);
    m.HoverAt(65, 5);  // button 9 has no second picture: it keeps its own
    EXPECT_EQ(m.ShownPicture(4), 4);
    EXPECT_EQ(m.ShownPicture(9), 9);
    m.EndHighlight();

    m.ShowSelectedShape(3, 0x0000FF, 0x00FF00);
    EXPECT_TRUE(m.SelectedShape().visible);
    EXPECT_EQ(m.SelectedShape().rect, (Rect{0, 0, 20, 20}));
    m.ShowSelectedShape(7, 1, 2);  // a free slot leaves the mark where it was
    EXPECT_EQ(m.SelectedShape().rect, (Rect{0, 0, 20, 20}));
    EXPECT_EQ(m.SelectedShape().border, 0x0000FF);
    m.DeleteButton(3);  // deleting the button does not move the mark
    EXPECT_TRUE(m.SelectedShape().visible);
    m.ShowSelectedShape(-1, 0, 0);
    EXPECT_FALSE(m.SelectedShape().visible);
}

TEST(ToolBarPageLogic, ShowApplyInsertAndAddX) {
    CoolToolBarModel m = MakeModel();
    using proppage::Fields;
    EXPECT_EQ(proppage::ShowButton(m, 0), (Fields{"Button", "0", "0", "22", "22", "0", false}));
    m.AddButton(0, 5, 6, 30, 21, "Rec", 1);
    EXPECT_EQ(proppage::ShowButton(m, 0), (Fields{"Rec", "5", "6", "30", "21", "1", true}));
    proppage::ApplyPage(m, 0, proppage::ShowButton(m, 0));  // applied unchanged: Special stays 1
    EXPECT_EQ(m.Slot(0).Special, 1);
    proppage::ApplyPage(m, 1, Fields{"New", "12.5abc", "x", "20", "20", "0", true});
    EXPECT_EQ(m.Slot(1).X, 12);  // leading number, half to even
    EXPECT_EQ(m.Slot(1).Y, 0);
    proppage::ApplyPage(m, 1, Fields{"New", "1", "1", "20", "20", "0", false});
    EXPECT_FALSE(m.ButtonIsUsed(1));

    CoolToolBarModel t = MakeModel();
    for (int i = 0; i <= 5; ++i) t.AddButton(i, 10 * i, 0, 9, 9, "b" + std::to_string(i), 0);
    const ToolBarButtonRecord before3 = t.Slot(3), before4 = t.Slot(4), before5 = t.Slot(5), before6 = t.Slot(6);
    proppage::InsertButton(t, 3);
    EXPECT_EQ(t.Slot(3), before3);
    EXPECT_EQ(t.Slot(4), before3);
    EXPECT_EQ(t.Slot(5), before4);
    EXPECT_EQ(t.Slot(6), before5);
    ToolBarButtonRecord leftover = before6;
    leftover.Used = true;
    for (int i = 7; i <= 16; ++i) EXPECT_EQ(t.Slot(i), leftover) << i;  // free slots' data, now used

    proppage::AddX(t, 2, -5);
    EXPECT_EQ(t.Slot(1).X, 10);
    EXPECT_EQ(t.Slot(2).X, 15);
    EXPECT_EQ(t.Slot(16).X, leftover.X - 5);
    EXPECT_EQ(proppage::AddXAmount(std::string(" -5 ")), -5);
    EXPECT_FALSE(proppage::AddXAmount(std::string("")).has_value());
    EXPECT_FALSE(proppage::AddXAmount(std::nullopt).has_value());
}
