// The level bar, tab strip, pan slider and long-range scroll bar driven with real
// clicks and drags, and checked on their painted pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <functional>
#include <QStyleOptionSlider>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolTab.h"
#include "ui/controls/KeptScrollBar.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/controls/NHScrollbar.h"

using namespace mvr;
using namespace mvr::controls;

using test::Shown;

// ---- level bar ----------------------------------------------------------------------------------

TEST(CoolHBarWindow, FillAndReadout) {
    Shown<CoolHBar> t(100, 30);
    CoolHBar& bar = *t.control;
    bar.ReadProperties(DesignStore{});  // MaxValue 100, Value 50, the gradient 0 to 150
    bar.SetBackColor(0x808080);
    bar.SetViewValue(1);
    EXPECT_EQ(bar.ReadoutText(), "50%");
    EXPECT_EQ(bar.FillCount(), 50);
    const auto& cols = bar.GradientColumns();
    ASSERT_EQ(cols.size(), 99u);
    EXPECT_EQ(test::PixelAt(bar, 10, 3), ComposeRGB(cols[9]));  // x = i + 1 shows column i
    EXPECT_EQ(test::PixelAt(bar, 49, 3), ComposeRGB(cols[48]));
    EXPECT_EQ(test::PixelAt(bar, 50, 3), 0x808080);             // the empty part from x = n
    bar.SetMaxValue(3);
    bar.SetValue(1);
    EXPECT_EQ(bar.ReadoutText(), "33%");
    bar.SetViewValue(2);
    EXPECT_EQ(bar.ReadoutText(), "1");
    bar.SetViewValue(0);  // the text stays as it was
    EXPECT_TRUE(bar.ReadoutShown());
    EXPECT_EQ(bar.ReadoutText(), "1");

    bar.SetMaxValue(100);
    bar.SetValue(150);
    EXPECT_EQ(bar.Value(), 100);
    bar.SetValue(-7);  // below 0: held at 0
    EXPECT_EQ(bar.Value(), 0);
    // The columns reach x = W - 2 at a full bar.
    bar.SetValue(100);
    EXPECT_EQ(test::PixelAt(bar, 98, 3), ComposeRGB(cols[97]));
}

TEST(CoolHBarWindow, DragsRaiseChangedAndChangedMouseUp) {
    Shown<CoolHBar> t(100, 16);
    CoolHBar& bar = *t.control;
    bar.ReadProperties(DesignStore{});
    QSignalSpy changed(&bar, &CoolHBar::Changed);
    QSignalSpy up(&bar, &CoolHBar::ChangedMouseUp);

    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    QTest::mouseMove(&bar, QPoint(50, 8));
    QTest::mouseMove(&bar, QPoint(150, 8));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 8));
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.takeFirst().at(0).toInt(), 100);

    bar.RaiseOnMouseMove = true;
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 8));
    QTest::mouseMove(&bar, QPoint(50, 8));
    QTest::mouseMove(&bar, QPoint(50, 9));  // raised again with the same value
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(-5, 8));
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0].at(0).toInt(), 0);
    EXPECT_EQ(changed[1].at(0).toInt(), 50);
    EXPECT_EQ(changed[2].at(0).toInt(), 50);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(bar.Value(), 0);

    // A right press during a left drag ends it; the later left release raises nothing.
    changed.clear();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    QTest::mousePress(&bar, Qt::RightButton, Qt::NoModifier, QPoint(30, 8));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    EXPECT_EQ(up.count(), 0);
    EXPECT_FALSE(bar.Dragging());
    // The right button comes up too: QTest keeps the buttons it holds for the next test's moves.
    QTest::mouseRelease(&bar, Qt::RightButton, Qt::NoModifier, QPoint(60, 8));
}

TEST(CoolHBarWindow, ColourUpdatesAndDesign) {
    Shown<CoolHBar> t(12, 10);
    CoolHBar& bar = *t.control;
    bar.ReadProperties(DesignStore{});
    bar.Setr2(150);
    bar.AvoidColorUpdate = true;
    bar.SetRGB1(0x7000);
    EXPECT_EQ(bar.g1(), 0x70);
    EXPECT_EQ(bar.GradientColumns()[0], (Rgb{0, 0, 0}));  // stored, not yet coloured
    bar.AvoidColorUpdate = false;
    bar.SetRGB2(0x0000FF);
    EXPECT_EQ(bar.GradientColumns()[0], (Rgb{0, 0x70, 0}));
    EXPECT_EQ(bar.GradientColumns()[10], (Rgb{255, 0, 0}));

    DesignStore s;
    bar.SetMaxValue(200);
    bar.SetValue(10);
    bar.WriteProperties(s);
    EXPECT_EQ(s.ReadLong("MaxValue", 0), 200);
    EXPECT_EQ(s.ReadLong("G1", 0), 0x70);
    EXPECT_EQ(s.ReadLong("R2", 0), 255);
    EXPECT_FALSE(s.Has("B1"));
    CoolHBar other;
    other.ReadProperties(s);
    EXPECT_EQ(other.Value(), 10);
    EXPECT_EQ(other.RGB1(), 0x7000);
}

TEST(CoolHBarWindow, BarsThatCannotBeDrawnReportZero) {
    Shown<CoolHBar> t(2, 10);
    CoolHBar& bar = *t.control;
    bar.ReadProperties(DesignStore{});
    EXPECT_EQ(bar.FillCount(), 0);
    QSignalSpy up(&bar, &CoolHBar::ChangedMouseUp);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.takeFirst().at(0).toInt(), 0);
    bar.resize(100, 10);
    bar.SetMaxValue(0);
    EXPECT_EQ(bar.FillCount(), 0);
    bar.grab();  // paints without dividing by zero
}

// ---- tab strip ----------------------------------------------------------------------------------

TEST(CoolTabWindow, WidthsHitsAndSelection) {
    Shown<CoolTab> t(200, 20);
    CoolTab& tab = *t.control;
    QSignalSpy selected(&tab, &CoolTab::TabSelected);
    EXPECT_EQ(tab.TabBoxes(), (std::vector<tabs::TabBox>{{0, 40}}));
    tab.SetTabs("60;A;-1;Bc");
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(70, 2));  // the surface, tab 1
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));  // tab 0's caption
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));  // again: raised again
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(80, 2));  // right of the last tab
    QTest::mouseClick(&tab, Qt::RightButton, Qt::NoModifier, QPoint(30, 8));
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected[0].at(0).toInt(), 1);
    EXPECT_EQ(selected[1].at(0).toInt(), 0);
    EXPECT_EQ(selected[2].at(0).toInt(), 0);
    EXPECT_EQ(tab.SelectedIndex(), 0);
}

TEST(CoolTabWindow, GradientsEdgesAndShorterLists) {
    Shown<CoolTab> t(200, 20);
    CoolTab& tab = *t.control;
    tab.SetUnselectedColor1(0x000000);
    tab.SetUnselectedColor2(0x131313);  // 20 rows, moving 1 a row
    tab.SetSelectedColor1(0x0000FF);
    tab.SetSelectedColor2(0x0000FF);
    tab.SetBorderColor1(0x00FF00);
    tab.SetBorderColor3(0xFF0000);
    tab.SetTabs("20;A;20;B;20;C;20;D");
    EXPECT_EQ(test::PixelAt(tab, 150, 1), 0x000000);  // row 0 at y = 1
    EXPECT_EQ(test::PixelAt(tab, 150, 11), 0x0A0A0A);
    EXPECT_EQ(test::PixelAt(tab, 5, 18), 0x0000FF);   // the selected tab's gradient
    EXPECT_EQ(test::PixelAt(tab, 63, 10), 0x00FF00);  // tab 3's left edge at x = 63
    EXPECT_EQ(test::PixelAt(tab, 83, 10), 0xFF0000);  // and its right edge at 83
    tab.SetTabs("20;A;20;B");
    EXPECT_EQ(test::PixelAt(tab, 63, 10), 0x090909);
    EXPECT_EQ(test::PixelAt(tab, 83, 10), 0x090909);

    DesignStore s;
    tab.WriteProperties(s);
    EXPECT_EQ(s.ReadText("Tabs", ""), "20;A;20;B");
    EXPECT_FALSE(s.Has("BorderColor2"));
    CoolTab other;
    other.ReadProperties(s);
    EXPECT_EQ(other.TabList().size(), 2u);
    EXPECT_EQ(other.BorderColor3(), 0xFF0000);

    tab.resize(200, 1);  // too low for a gradient: draws only its background
    tab.grab();
}

// ---- pan slider ---------------------------------------------------------------------------------

TEST(NHScrollbarWindow, SetValueDragsAndReadouts) {
    Shown<NHScrollbar> t(110, 12);
    NHScrollbar& pan = *t.control;
    pan.SetMaxValue(127);
    pan.SetShowCurValue(true);
    QSignalSpy changed(&pan, &NHScrollbar::ValueChanged);
    QSignalSpy downs(&pan, &NHScrollbar::LeftMouseDown);
    pan.SetValue(64);
    EXPECT_EQ(pan.BarLeft(), 53);
    EXPECT_EQ(pan.Value(), 64);
    EXPECT_EQ(pan.ReadoutText(), "Center");
    EXPECT_EQ(pan.FillArea(), (pan::Fill{53, 3}));
    EXPECT_EQ(changed.count(), 1);
    pan.SetValue(200);
    EXPECT_EQ(pan.Value(), 127);
    EXPECT_EQ(pan.BarLeft(), 105);
    pan.SetValue(-5);
    EXPECT_EQ(pan.Value(), 0);

    changed.clear();
    QTest::mousePress(&pan, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    QTest::mouseMove(&pan, QPoint(300, 5));
    QTest::mouseMove(&pan, QPoint(301, 5));  // raised again with the same value
    QTest::mouseRelease(&pan, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(pan.Value(), 127);
    EXPECT_EQ(pan.ReadoutText(), "100% R");
    EXPECT_EQ(test::PixelAt(pan, 107, 5), 0x8000);  // the bar in BarColor at the end of the travel

    // A right press moves nothing and raises no LeftMouseDown; its release raises RightClick.
    QSignalSpy right(&pan, &NHScrollbar::RightClick);
    QTest::mouseClick(&pan, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(pan.Value(), 127);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(right.count(), 1);

    // A Value write moves the bar and the read-out without ValueChanged.
    changed.clear();
    pan.WriteValue(127);
    pan.WriteValue(0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(pan.ReadoutText(), "100% L");

    // A handler that assigns to the argument changes the value.
    QObject::connect(&pan, &NHScrollbar::ValueChanged, [](std::int32_t& v) { v = 64; });
    pan.SetValue(10);
    EXPECT_EQ(pan.Value(), 64);
}

TEST(NHScrollbarWindow, ReadoutTextsAndTheDisabledSlider) {
    Shown<NHScrollbar> t(132, 12);  // travel 127: one pixel a unit
    NHScrollbar& pan = *t.control;
    pan.SetMaxValue(127);
    pan.SetShowCurValue(true);
    const std::pair<int, const char*> cases[] = {{63, "2% L"}, {65, "2% R"}, {100, "57% R"}, {64, "Center"}};
    for (const auto& [v, text] : cases) {
        pan.SetValue(v);
        EXPECT_EQ(pan.Value(), v);
        EXPECT_EQ(pan.ReadoutText(), text);
    }
    pan.SetEnabled(false);
    QSignalSpy right(&pan, &NHScrollbar::RightClick);
    QTest::mouseClick(&pan, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    pan.SetValue(3);
    pan.WriteValue(4);
    EXPECT_EQ(pan.Value(), 64);
    QTest::mouseClick(&pan, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(right.count(), 1);
}

TEST(NHScrollbarWindow, NoRangeOrNoTravelReportsZero) {
    Shown<NHScrollbar> t(4, 12);  // narrower than the bar: no travel
    NHScrollbar& pan = *t.control;
    pan.SetMaxValue(127);
    pan.SetValue(100);
    EXPECT_EQ(pan.Value(), 0);
    pan.resize(110, 12);
    pan.SetMaxValue(0);
    QTest::mouseClick(&pan, Qt::LeftButton, Qt::NoModifier, QPoint(50, 5));
    EXPECT_EQ(pan.Value(), 0);
    pan.grab();
}

TEST(NHScrollbarWindow, DesignIsReadInOrder) {
    DesignStore s;
    s.Write("MaxValue", std::int32_t{127});
    s.Write("Value", std::int32_t{127});
    s.Write("ShowValue", true);
    Shown<NHScrollbar> t(132, 12);
    NHScrollbar& pan = *t.control;
    QSignalSpy changed(&pan, &NHScrollbar::ValueChanged);
    pan.ReadProperties(s);
    EXPECT_EQ(pan.Value(), 127);
    EXPECT_EQ(pan.ReadoutText(), "100% R");
    EXPECT_EQ(changed.count(), 1);
    DesignStore back;
    pan.WriteProperties(back);
    EXPECT_TRUE(back == s);
}

// ---- long-range scroll bar ----------------------------------------------------------------------

TEST(LongScrollbarWindow, ScaledValuesAndEvents) {
    Shown<LongScrollbar> t(300, 17);
    LongScrollbar& sb = *t.control;
    sb.ReadProperties(DesignStore{});
    QSignalSpy changes(&sb, &LongScrollbar::Change);
    QSignalSpy scrolls(&sb, &LongScrollbar::Scroll);
    sb.SetMax(100);
    sb.SetValue(50);
    EXPECT_EQ(sb.HScroll1()->value(), 50);
    EXPECT_EQ(sb.Value(), 50);
    sb.SetMax(100000);
    EXPECT_DOUBLE_EQ(sb.ScaleFactor(), 0.32767);
    EXPECT_EQ(sb.HScroll1()->maximum(), 32767);
    sb.SetValue(100000);
    EXPECT_EQ(sb.HScroll1()->value(), 32767);
    EXPECT_EQ(sb.Value(), 100000);
    sb.SetValue(100);
    EXPECT_EQ(sb.HScroll1()->value(), 32);
    EXPECT_EQ(sb.Value(), 97);
    const int changesSoFar = changes.count();
    EXPECT_EQ(changesSoFar, 3);
    sb.SetValue(100);  // the bar does not move: no change
    EXPECT_EQ(changes.count(), changesSoFar);
    sb.SetMax(32768);
    sb.SetValue(32768);
    EXPECT_EQ(sb.Value(), 32768);
    sb.SetMax(500);
    EXPECT_DOUBLE_EQ(sb.ScaleFactor(), 1.0);

    // The user drags the thumb: scrolls while dragging, one change at the end.
    sb.SetMax(1000);
    sb.SetValue(0);
    changes.clear();
    QStyleOptionSlider opt;
    opt.initFrom(sb.HScroll1());
    opt.orientation = Qt::Horizontal;
    opt.minimum = sb.HScroll1()->minimum();
    opt.maximum = sb.HScroll1()->maximum();
    opt.sliderPosition = opt.sliderValue = sb.HScroll1()->value();
    opt.pageStep = sb.HScroll1()->pageStep();
    opt.singleStep = sb.HScroll1()->singleStep();
    const QRect thumb = sb.HScroll1()->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider,
                                                               sb.HScroll1());
    QTest::mousePress(sb.HScroll1(), Qt::LeftButton, Qt::NoModifier, thumb.center());
    QTest::mouseMove(sb.HScroll1(), thumb.center() + QPoint(60, 0));
    QTest::mouseMove(sb.HScroll1(), thumb.center() + QPoint(120, 0));
    EXPECT_GE(scrolls.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseRelease(sb.HScroll1(), Qt::LeftButton, Qt::NoModifier, thumb.center() + QPoint(120, 0));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_GT(sb.Value(), 0);
}

TEST(LongScrollbarWindow, DesignKeepsTheRawPosition) {
    LongScrollbar a;
    a.ReadProperties(DesignStore{});
    a.SetMax(100000);
    a.SetSmallChange(10);
    a.SetLargeChange(50);
    a.SetValue(12345);
    DesignStore s;
    a.WriteProperties(s);
    EXPECT_EQ(s.ReadLong("Value", 0), a.HScroll1()->value());
    EXPECT_FALSE(s.Has("Min"));
    LongScrollbar b;
    b.ReadProperties(s);
    EXPECT_EQ(b.Value(), a.Value());
    EXPECT_EQ(b.SmallChange(), 10);
    EXPECT_EQ(b.LargeChange(), 50);
    // Clamped to max, then to min.
    b.SetValue(500000);
    EXPECT_EQ(b.Value(), 100000);
    b.SetMin(10);
    b.SetMax(1000);
    b.SetValue(3);
    EXPECT_EQ(b.Value(), 10);
}

// ---- scroll bar that keeps its picture ------------------------------------------------------------

// Every change of state shows at once, as on a plain scroll bar given the same
// changes; a repaint in the same state shows the same picture.
TEST(KeptScrollBarWindow, PaintsWhatAPlainScrollBarPaintsThroughEveryChange) {
    QWidget host;
    host.resize(300, 400);
    auto* kept = new KeptScrollBar(Qt::Vertical, &host);
    auto* plain = new QScrollBar(Qt::Vertical, &host);
    // Both clear of the pointer, which offscreen rests at the screen's corner.
    kept->setGeometry(80, 20, 17, 300);
    plain->setGeometry(40, 20, 17, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    struct Change {
        const char* What;
        std::function<void(QScrollBar&)> Apply;
    };
    const Change changes[] = {
        {"range 0..20", [](QScrollBar& b) { b.setRange(0, 20); }},
        {"value 60", [](QScrollBar& b) { b.setValue(60); }},
        {"page 40", [](QScrollBar& b) { b.setPageStep(40); }},
        {"disabled, no range", [](QScrollBar& b) { b.setRange(0, 0); b.setEnabled(false); }},
        {"enabled again", [](QScrollBar& b) { b.setEnabled(true); b.setRange(0, 100); }},
        {"shorter", [](QScrollBar& b) { b.resize(17, 120); }},
        {"value 100", [](QScrollBar& b) { b.setValue(100); }},
    };
    QImage before = kept->grab().toImage();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.What);
        c.Apply(*kept);
        c.Apply(*plain);
        const QImage shown = kept->grab().toImage();
        EXPECT_EQ(shown, plain->grab().toImage());
        EXPECT_NE(shown, before);  // each change shows
        EXPECT_EQ(kept->grab().toImage(), shown);
        before = shown;
    }
}
