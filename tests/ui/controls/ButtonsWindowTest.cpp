// The push button and the check box driven with real clicks and keys.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/CoolCheckBut.h"
#include "ui/controls/wbButton.h"

using namespace mvr;
using namespace mvr::controls;

namespace {

// A button of 80 x 23 in an active window, beside another widget that can take the focus.
struct ShownButton : test::Shown<wbButton> {
    wbButton* button;
    QWidget* other;
    ShownButton() : test::Shown<wbButton>(80, 23, true), button(control), other(new QWidget(&host)) {
        button->InitProperties();
        button->SetBackColor(0xFFC0C0);
        other->setGeometry(90, 0, 10, 10);
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
    }
};

}  // namespace

TEST(wbButtonWindow, ReleaseClickRules) {
    ShownButton t;
    wbButton& b = *t.button;
    QSignalSpy clicks(&b, &wbButton::Click);
    QSignalSpy doubles(&b, &wbButton::DblClick);

    // The release point's edges are inside: W, H clicks, W + 1 does not and restores the face.
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(b.FaceColor(), 0xFFE0E0);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(80, 23));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(81, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b.FaceColor(), 0xFFC0C0);
    EXPECT_EQ(test::PixelAt(b, 40, 20), 0xFFC0C0);

    // The right button presses and clicks only when allowed.
    QTest::mousePress(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(b.FaceColor(), 0xFFC0C0);
    QTest::mouseRelease(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    b.SetAllowRightClick(true);
    QTest::mousePress(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(b.FaceColor(), 0xFFE0E0);
    EXPECT_EQ(test::PixelAt(b, 40, 20), 0xFFE0E0);
    QTest::mouseRelease(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 2);

    // A quick double click (press, release, double-click press, release) gives two clicks
    // and no double click...
    auto doubleClick = [&b] {
        QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseDClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    clicks.clear();
    doubleClick();
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(doubles.count(), 0);
    // ...unless the owner asks for double clicks: the platform's click, then its double click.
    clicks.clear();
    b.AcceptsDBLClick = true;
    doubleClick();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
}

TEST(wbButtonWindow, SpaceBarPressesAndRepeats) {
    ShownButton t;
    wbButton& b = *t.button;
    QSignalSpy clicks(&b, &wbButton::Click);
    b.setFocus();
    QTest::keyPress(&b, Qt::Key_Space);
    EXPECT_EQ(b.FaceColor(), 0xFFE0E0);
    EXPECT_EQ(clicks.count(), 1);
    test::SendAutoRepeat(b, Qt::Key_Space, " ");
    test::SendAutoRepeat(b, Qt::Key_Space, " ");
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(b.FaceColor(), 0xFFE0E0);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(b.FaceColor(), 0xFFC0C0);
    QTest::keyClick(&b, Qt::Key_Return);  // Enter does not click
    EXPECT_EQ(clicks.count(), 3);

    // Tabbing away while the space bar is held restores the face.
    QTest::keyPress(&b, Qt::Key_Space);
    t.other->setFocus();
    EXPECT_EQ(b.FaceColor(), 0xFFC0C0);

    // A handler that changes the key code stops the click.
    QObject::connect(&b, &wbButton::KeyPress, [](std::int16_t& ascii) { ascii = 0; });
    b.setFocus();
    clicks.clear();
    QTest::keyClick(&b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(wbButtonWindow, HoverColoursAndCaptionPlaces) {
    ShownButton t;
    wbButton& b = *t.button;
    b.SetForeColor(0x000080);
    b.SetBorderColor(0x400000);
    b.SetHForeColor(0x00FFFF);
    b.SetHBorderColor(0xFFFFFF);
    test::MoveTo(b, QPoint(10, 10));
    EXPECT_FALSE(b.Hovering());  // HMouseover off
    b.HMouseover = true;
    test::MoveTo(b, QPoint(11, 10));
    EXPECT_TRUE(b.Hovering());
    EXPECT_EQ(b.CaptionColor(), 0x00FFFF);
    EXPECT_EQ(test::PixelAt(b, 0, 10), 0xFFFFFF);
    b.SetForeColor(0x008000);  // shown at once, and kept when hovering ends
    EXPECT_EQ(b.CaptionColor(), 0x008000);
    test::SendLeave(b);
    EXPECT_FALSE(b.Hovering());
    EXPECT_EQ(b.CaptionColor(), 0x008000);
    EXPECT_EQ(test::PixelAt(b, 0, 10), 0x400000);

    b.resize(80, 17);
    EXPECT_EQ(b.CaptionBox().top(), 2);  // [8.5 - 6]
    b.SetCaption("Button 1");            // the text shown: nothing moves
    EXPECT_EQ(b.CaptionBox().left(), 0);
    b.SetCaption("Play");
    EXPECT_EQ(b.CaptionBox().left(), -1);  // one pixel left until the next layout
    b.Refresh();
    EXPECT_EQ(b.CaptionBox().left(), 0);

    b.SetStyle(2);
    EXPECT_EQ(b.Style(), 1);
    b.SetStyle(0);
    EXPECT_TRUE(b.StandardButton()->isVisible());
    EXPECT_EQ(b.StandardButton()->text(), "Play");
    QSignalSpy clicks(&b, &wbButton::Click);
    QTest::mouseClick(b.StandardButton(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    test::MoveTo(b, QPoint(10, 10));
    test::SendLeave(b);
    EXPECT_FALSE(b.Hovering());
}

// A disabled button is drawn greyed: its caption's ink lighter, its border and
// picture grey; it takes no click, a hover it had ends, and enabled again it
// looks as before.
TEST(wbButtonWindow, ADisabledButtonIsDrawnGreyed) {
    ShownButton t;
    wbButton& b = *t.button;
    b.SetCaption("Play");
    b.SetBorderColor(0x400000);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(220, 0, 0));
    b.SetPicture(picture);
    b.SetImageLEFT(2);
    b.SetImageTOP(2);
    b.HMouseover = true;
    b.SetHBorderColor(0x00FFFF);
    const QImage enabled = b.grab().toImage();
    test::MoveTo(b, QPoint(40, 5));
    ASSERT_TRUE(b.Hovering());

    b.SetEnabled(false);
    EXPECT_FALSE(b.Hovering());
    const QImage disabled = b.grab().toImage();
    EXPECT_NE(disabled, enabled);
    // The caption: its darkest ink much lighter.
    const auto darkest = [&b](const QImage& image) {
        int least = 255;
        const QRect caption = b.CaptionBox().intersected(image.rect());
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left() + 12; x <= caption.right(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    EXPECT_LT(darkest(enabled), 80);
    EXPECT_GT(darkest(disabled), darkest(enabled) + 60);
    // The border grey, the picture's red without its colour and lighter.
    const QColor border = disabled.pixelColor(0, 12);
    EXPECT_EQ(border.red(), border.green());
    EXPECT_EQ(border.green(), border.blue());
    EXPECT_NE(test::ToValue(border), 0x400000);
    const QColor red = enabled.pixelColor(5, 5), grey = disabled.pixelColor(5, 5);
    EXPECT_GT(red.hsvSaturation(), 200);
    EXPECT_LT(grey.hsvSaturation(), red.hsvSaturation() / 3);  // what is left is the face's through it
    EXPECT_LT(std::abs(grey.red() - grey.green()), 10);
    EXPECT_GT(qGray(grey.rgb()), qGray(red.rgb()));

    QSignalSpy clicks(&b, &wbButton::Click);
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    EXPECT_EQ(clicks.count(), 0);
    test::SendLeave(b);
    b.SetEnabled(true);
    EXPECT_EQ(b.grab().toImage(), enabled);
}

TEST(wbButtonWindow, DesignDefaultsAreNotWritten) {
    wbButton b;
    DesignStore s;
    b.ReadProperties(s);
    b.WriteProperties(s);
    EXPECT_TRUE(s.Entries().empty());
    b.SetCaption("Stop");
    b.SetAllowRightClick(true);
    b.HMouseover = true;
    b.WriteProperties(s);
    wbButton c;
    c.ReadProperties(s);
    EXPECT_EQ(c.Caption(), "Stop");
    EXPECT_TRUE(c.AllowRightClick());
    EXPECT_TRUE(c.HMouseover);
    EXPECT_EQ(s.Entries().size(), 3u);
}

// ---- check box ----------------------------------------------------------------------------------

namespace {

// A check box captioned "Mute" in an active window.
struct ShownCheck : test::Shown<CoolCheckBut> {
    CoolCheckBut* box;
    ShownCheck() : test::Shown<CoolCheckBut>(150, 20, true), box(control) { box->SetCaption("Mute"); }
};

}  // namespace

TEST(CoolCheckButWindow, LeftClicksOnEveryElementToggleOnce) {
    ShownCheck t;
    CoolCheckBut& c = *t.box;
    QSignalSpy clicked(&c, &CoolCheckBut::Clicked);
    c.SetChecked(true);
    EXPECT_EQ(clicked.count(), 0);  // setting raises nothing
    c.SetChecked(false);

    const QPoint box(8, 9), caption(25, 9), background(140, 10);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, box);  // unchecked: the box is background
    EXPECT_TRUE(c.Checked());
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, box);  // checked: the picture over it
    EXPECT_FALSE(c.Checked());
    EXPECT_EQ(c.LastRelease(checkbox::Element::Picture), 1);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, caption);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, background);
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_FALSE(c.Checked());

    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        for (const QPoint& p : {box, caption, background}) QTest::mouseClick(&c, other, Qt::NoModifier, p);
    }
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_EQ(c.LastRelease(checkbox::Element::Caption), 4);

    // A press outside the box moves nothing; one on the box moves it until the release.
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, background);
    EXPECT_FALSE(c.ElementLayout().boxPressed);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, background);  // toggles: checked
    c.SetChecked(false);  // so that the box is not under the check picture
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_TRUE(c.ElementLayout().boxPressed);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_FALSE(c.ElementLayout().boxPressed);
    EXPECT_EQ(clicked.count(), 6);
}

TEST(CoolCheckButWindow, SpaceBarTogglesAtTheRelease) {
    ShownCheck t;
    CoolCheckBut& c = *t.box;
    QSignalSpy clicked(&c, &CoolCheckBut::Clicked);
    c.setFocus();
    QTest::keyPress(&c, Qt::Key_Space);
    EXPECT_TRUE(c.ElementLayout().captionPressed);
    test::SendAutoRepeat(c, Qt::Key_Space, " ");
    test::SendAutoRepeat(c, Qt::Key_Space, " ");
    EXPECT_EQ(clicked.count(), 0);
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(c.Checked());
    EXPECT_FALSE(c.ElementLayout().captionPressed);

    // Released while the left button still holds the caption down: nothing happens.
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(25, 9));
    QTest::keyPress(&c, Qt::Key_Space);
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(25, 9));
    EXPECT_EQ(clicked.count(), 2);
}

TEST(CoolCheckButWindow, ShadowFocusFrameAndDesign) {
    ShownCheck t;
    CoolCheckBut& c = *t.box;
    c.SetForeColor(0x000000);
    const QImage withShadow = c.grab().toImage();
    c.SetDropShadow(false);
    EXPECT_NE(c.grab().toImage(), withShadow);
    c.SetCaption("Solo");  // the shadow follows the caption, and stays hidden
    c.SetDropShadow(true);
    EXPECT_NE(c.grab().toImage(), withShadow);

    // The dotted focus frame along the bottom row, in BorderColor, only while focused.
    auto frameDots = [&c] {
        const QImage img = c.grab().toImage();
        int dots = 0;
        for (int x = 10; x < c.width() - 10; ++x) dots += img.pixelColor(x, 18) == QColor(0x80, 0x80, 0x80);
        return dots;
    };
    c.clearFocus();
    EXPECT_EQ(frameDots(), 0);
    c.setFocus();
    ASSERT_TRUE(c.hasFocus());
    EXPECT_GT(frameDots(), 10);
    EXPECT_LT(frameDots(), c.width() - 20);
    c.SetCaption("Mute");
    c.SetDropShadow(false);

    DesignStore s;
    c.WriteProperties(s);
    EXPECT_EQ(s.ReadText("Caption", ""), "Mute");
    EXPECT_FALSE(s.ReadBool("DropShadow", true));
    EXPECT_FALSE(s.Has("BackColor"));
    CoolCheckBut d;
    d.ReadProperties(s);
    EXPECT_EQ(d.Caption(), "Mute");
    EXPECT_FALSE(d.DropShadow());
}
