// The image toolbar on screen (offscreen): its design round trip through the
// store, the gradient rows, hover, press and release with real mouse events, and
// the second picture of a highlighted button.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/CoolToolBar.h"

using namespace mvr;
using namespace mvr::controls;

namespace {

// A new QImage has uninitialised pixels, so the fill is what makes the picture one known colour
// that pixel checks can rely on.
QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// The host is declared before the bar because the bar's constructor takes it as parent. Qt's
// parent ownership then deletes the bar with the host, so tests use the raw pointer but must not
// delete it.
struct ShownToolBar {
    QWidget host;
    CoolToolBar* bar;
    ShownToolBar() : bar(new CoolToolBar(&host)) {
        host.resize(260, 40);
        bar->setGeometry(0, 0, 240, 26);
        bar->InitProperties();
        host.show();
    }
};

}  // namespace

TEST(CoolToolBarWindow, DesignRoundTripsAllSeventeenSlotsAndPictures) {
    CoolToolBar a;
    a.InitProperties();
    a.AddButton(0, 2, 2, 22, 22, "New", 0);
    a.AddButton(1, 26, 2, 22, 22, "4", 1);
    a.AddButton(16, 200, 2, 22, 22, "Last", 0);
    // Slot 5 is filled, given a picture and then freed, so the store has to carry an unused slot
    // that still holds data.
    a.AddButton(5, 90, 3, 20, 18, "Gone", 1);
    a.SetzImg(5, Solid(12, 12, Qt::green));
    a.DeleteButton(5);  // a free slot that keeps its data, without its picture
    EXPECT_TRUE(a.zImg(5).isNull());
    a.SetzImg(0, Solid(12, 12, Qt::red));
    a.SetzImg(15, Solid(14, 18, Qt::blue));
    // Only a value that differs from its default earns a key: this one and ButtonsShape are
    // expected in the store, while the untouched BackColor2 is not.
    a.SetBackColor1(0x00FFE0E0);
    a.SetButtonsShape(kShapeRectangle);

    DesignStore stored;
    a.WriteProperties(stored);
    // Slot keys are always written, seven per slot in the order A to G; defaults are not.
    std::vector<std::string> keys;
    for (const auto& e : stored.Entries()) keys.push_back(e.key);
    EXPECT_EQ(keys.front(), "BackColor1");
    EXPECT_EQ(keys[1], "ButtonsDataA0");
    EXPECT_EQ(keys[7], "ButtonsDataG0");
    EXPECT_EQ(keys[8], "ButtonsDataA1");
    // Index 0 is BackColor1 and the 17 slots take 1 to 119, so the pictures start at 1 + 7 * 17 =
    // 120. With zImg15 at 121 and ButtonsShape at 122 the store holds 123 keys.
    EXPECT_EQ(keys[1 + 7 * 17], "zImg0");
    EXPECT_EQ(keys[2 + 7 * 17], "zImg15");
    EXPECT_EQ(keys.back(), "ButtonsShape");
    EXPECT_EQ(keys.size(), 1u + 7 * 17 + 2 + 1);
    EXPECT_FALSE(stored.Has("BackColor2"));
    // The lower-case name finds ButtonsDataE5, so key lookup ignores case. E holds the caption and
    // F the used flag.
    EXPECT_EQ(stored.ReadText("buttonsdatae5", ""), "Gone");
    // The fallback is true, so a missing key would fail here; false can only come from the store.
    EXPECT_FALSE(stored.ReadBool("buttonsdataf5", true));

    CoolToolBar b;
    b.ReadProperties(stored);
    for (std::int32_t i = 0; i <= 16; ++i) EXPECT_EQ(b.Model().Slot(i), a.Model().Slot(i)) << i;
    EXPECT_EQ(b.zImg(0), a.zImg(0));
    EXPECT_EQ(b.zImg(15).size(), QSize(14, 18));
    EXPECT_TRUE(b.zImg(5).isNull());
    EXPECT_EQ(b.ButtonsShape(), kShapeRectangle);
    // Writing the loaded bar again must give an equal store, which also catches a value that
    // reading drops or changes.
    DesignStore again;
    b.WriteProperties(again);
    EXPECT_TRUE(again == stored);
}

TEST(CoolToolBarWindow, StoredDesignsWithMissingOrOddKeys) {
    DesignStore s;
    // A is the x position. Slot 3 gets x, caption and a cleared used flag, so its data must
    // survive reading although the button is free.
    s.Write("buttonsdataa3", std::int32_t{40});
    s.Write("buttonsdatae3", std::string("Free"));
    s.Write("buttonsdataf3", false);
    s.Write("buttonsdataf4", true);  // used, no caption and no size
    CoolToolBar bar;
    bar.ReadProperties(s);
    EXPECT_FALSE(bar.ButtonIsUsed(3));
    std::int32_t x, y, w, h, special;
    std::string caption;
    bar.GetButtonData(3, x, y, w, h, caption, special);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(caption, "Free");
    EXPECT_TRUE(bar.ButtonIsUsed(4));
    bar.GetButtonData(4, x, y, w, h, caption, special);
    // With no caption key, a used slot reads back the text "0", not an empty caption.
    EXPECT_EQ(caption, "0");
    EXPECT_EQ(w, 0);
    DesignStore back;
    bar.WriteProperties(back);
    EXPECT_EQ(back.ReadLong("ButtonsDataA3", 0), 40);
    EXPECT_EQ(back.ReadText("ButtonsDataE3", ""), "Free");

    CoolToolBar empty;
    empty.ReadProperties(DesignStore{});
    for (std::int32_t i = 0; i <= 16; ++i) EXPECT_FALSE(empty.ButtonIsUsed(i));
}

TEST(CoolToolBarWindow, BackgroundRowsArePaintedRowByRow) {
    QWidget host;
    auto* bar = new CoolToolBar(&host);
    bar->setGeometry(0, 0, 120, 20);
    bar->SetBackColor1(ComposeRGB(0, 0, 0));
    bar->SetBackColor2(ComposeRGB(20, 40, 80));
    EXPECT_EQ(test::PixelAt(*bar, 100, 0), ComposeRGB(0, 0, 0));
    // Each channel moves by row / height: row 10 of 20 gives half of (20, 40, 80), which is (10,
    // 20, 40). The last row, 19, gives 19/20 of it, (19, 38, 76), so the second colour itself is
    // not reached.
    EXPECT_EQ(test::PixelAt(*bar, 100, 10), ComposeRGB(10, 20, 40));
    EXPECT_EQ(test::PixelAt(*bar, 3, 19), ComposeRGB(19, 38, 76));
}

TEST(CoolToolBarWindow, ClicksFollowTheHighlightWithEveryMouseButton) {
    ShownToolBar t;
    CoolToolBar& bar = *t.bar;
    bar.AddButton(0, 2, 2, 22, 22, "A", 0);
    bar.AddButton(1, 30, 2, 22, 22, "B", 0);
    QSignalSpy clicks(&bar, &CoolToolBar::ButtonClicked);

    test::MoveTo(bar, QPoint(10, 10));
    EXPECT_EQ(bar.Model().HoverIndex(), 0);
    test::MoveTo(bar, QPoint(40, 10));
    EXPECT_EQ(bar.Model().HoverIndex(), 1);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    ASSERT_EQ(clicks.count(), 1);
    // takeFirst also empties the spy, so the right click below counts from zero again.
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(bar.ButtonClicked_MouseButton(), 1);

    QTest::mouseClick(&bar, Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
    ASSERT_EQ(clicks.count(), 1);
    clicks.clear();
    EXPECT_EQ(bar.ButtonClicked_MouseButton(), 2);

    // Released 2 pixels beyond the right edge: still a click. Further out: none, and no highlight.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // Button B spans x 30 to 52, so 54 lies 2 pixels past its edge.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(54, 10));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    test::MoveTo(bar, QPoint(120, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    // The count is still the 1 from the release at 54; this press and release added nothing.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(bar.Model().HoverIndex(), -1);

    // The pointer leaving the toolbar ends the highlight; Enabled changes nothing of this.
    bar.SetEnabled(false);
    test::MoveTo(bar, QPoint(10, 10));
    EXPECT_EQ(bar.Model().HoverIndex(), 0);
    test::SendLeave(bar);
    EXPECT_EQ(bar.Model().HoverIndex(), -1);
    test::MoveTo(bar, QPoint(11, 10));
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(11, 10));
    EXPECT_EQ(clicks.count(), 2);

    // A press with no move before it (the bar shown under a pointer at rest) clicks the button under it.
    test::SendLeave(bar);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.last().at(0).toInt(), 1);
}

TEST(CoolToolBarWindow, HighlightAndPressArePainted) {
    ShownToolBar t;
    CoolToolBar& bar = *t.bar;
    bar.SetBackColor1(0xFFFFFF);
    bar.SetBackColor2(0xFFFFFF);
    // Colour values hold red in the low byte, so 0x0000FF is red; the red picture in the next test
    // reads back as the same value.
    bar.SetMouseOver_BorderColor(0x0000FF);
    bar.SetMouseOver_BackColor(0x00FF00);
    bar.AddButton(0, 10, 2, 22, 20, "A", 0);
    EXPECT_EQ(test::PixelAt(bar, 10, 10), 0);  // the black outline
    test::MoveTo(bar, QPoint(20, 10));
    EXPECT_EQ(test::PixelAt(bar, 10, 10), 0x0000FF);                        // hover mark
    EXPECT_EQ(test::PixelAt(bar, 20, 12), 0xF0F0F0);                       // the raised face
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(test::PixelAt(bar, 20, 12), 0x00FF00);  // the mark filled while pressed
    // The button's top is 2, so the mark's upper border, shifted by 2, is found at y = 4.
    EXPECT_EQ(test::PixelAt(bar, 20, 4), 0x0000FF);   // and shifted 2 right and down
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    // The pointer is still over the button after the release, so the raised hover face returns.
    EXPECT_EQ(test::PixelAt(bar, 20, 12), 0xF0F0F0);
}

TEST(CoolToolBarWindow, HighlightedButtonShowsItsSecondPicture) {
    ShownToolBar t;
    CoolToolBar& bar = *t.bar;
    bar.SetUse2ImgsPerButton(true);
    bar.AddButton(3, 2, 2, 24, 22, "Three", 0);
    bar.AddButton(4, 40, 2, 24, 22, "Four", 0);
    bar.SetzImg(3, Solid(12, 12, Qt::red));
    bar.SetzImg(4, Solid(12, 12, Qt::red));
    // The second picture sits 8 places after the button's own: 3 + 8 = 11 and 4 + 8 = 12. Both
    // first pictures are red and the second ones differ, so a mix-up between the buttons shows.
    bar.SetzImg(11, Solid(12, 12, Qt::blue));
    bar.SetzImg(12, Solid(12, 12, Qt::green));
    // Button edge plus half its size, minus half the 12 pixel picture, is the corner of the
    // centred picture; 3 more lands inside it. That gives x3 = 11, x4 = 49 and y = 10.
    const int x3 = 2 + 12 - 6 + 3, x4 = 40 + 12 - 6 + 3, y = 2 + 11 - 6 + 3;
    EXPECT_EQ(test::PixelAt(bar, x3, y), 0x0000FF);
    test::MoveTo(bar, QPoint(10, 10));
    EXPECT_EQ(test::PixelAt(bar, x3, y), 0xFF0000);
    test::MoveTo(bar, QPoint(50, 10));
    // Moving on to button 4 must also repaint button 3 with its first picture.
    EXPECT_EQ(test::PixelAt(bar, x3, y), 0x0000FF);
    EXPECT_EQ(test::PixelAt(bar, x4, y), 0x00FF00);
}
