// Renders every drawn control in its main states to PNG files in the build folder
// (build/control-pictures/), one sheet per control, each state drawn at three times
// its size (the button page at its own) with its name above it, so a person can look at them. Not committed.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/CTB_PropPage.h"
#include "ui/controls/CoolCheckBut.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolTab.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/VirtualDC.h"
#include "ui/controls/wbButton.h"

using namespace mvr;
using namespace mvr::controls;

namespace {

// A whole factor lets the unsmoothed enlargement turn each source pixel into a clean 3 x 3 block.
constexpr int kScale = 3;

// Makes the folder and its missing parents on each call, which does nothing harmful when they
// exist. The result of mkpath is not checked here: a folder that could not be made shows up as the
// failed save in Sheet::Save. The macro must be a string literal, as QStringLiteral builds its
// data at compile time.
QString PicturesDir() {
    const QString dir = QStringLiteral(MELVORA_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir;
}

// One sheet: the states one under the other, each enlarged, with its name.
class Sheet {
public:
    explicit Sheet(int scale = kScale) : scale_(scale) {}
    // A null shot fails the test but is still stored, so the remaining states are collected and
    // the sheet is still attempted.
    void Add(const QString& state, const QImage& shot) {
        EXPECT_FALSE(shot.isNull()) << state.toStdString();
        shots_.push_back({state, shot});
    }
    // The widget is rendered at the moment of the call, so a state must be set up before its Add;
    // later changes to the widget leave the stored shot alone.
    void Add(const QString& state, QWidget& w) { Add(state, w.grab().toImage()); }
    // Saves the sheet; the states must all look different from one another.
    void Save(const QString& name) {
        // Each pair is compared once, so five states give ten comparisons. Shots of different
        // sizes count as different. These are EXPECT checks, so the sheet is still written after a
        // failure and can be looked at.
        for (std::size_t i = 0; i < shots_.size(); ++i) {
            for (std::size_t j = i + 1; j < shots_.size(); ++j) {
                EXPECT_NE(shots_[i].second, shots_[j].second)
                    << name.toStdString() << ": " << shots_[i].first.toStdString() << " looks like "
                    << shots_[j].first.toStdString();
            }
        }
        // The 40 added per state must equal what the drawing loop adds to y besides the picture:
        // 22 for the name and 18 below. Five shots of 90 x 23 at scale 3 give a width of 270 + 20
        // = 290 and a height of 5 x (69 + 40) = 545, plus 10 for the top margin.
        int width = 200, height = 0;
        for (const auto& [label, shot] : shots_) {
            width = std::max(width, shot.width() * scale_ + 20);
            height += shot.height() * scale_ + 40;
        }
        QImage sheet(width, height + 10, QImage::Format_RGB32);
        sheet.fill(QColor(0xF4, 0xF4, 0xF4));
        QPainter p(&sheet);
        int y = 10;
        for (const auto& [label, shot] : shots_) {
            p.setPen(Qt::black);
            // The y passed to drawText is the text's baseline, hence the 14 pixels down into the
            // 22-pixel band kept for the name.
            p.drawText(10, y + 14, label);
            y += 22;
            // Fast transformation repeats pixels instead of blending them, so single-pixel borders
            // and dots stay sharp.
            p.drawImage(10, y, shot.scaled(shot.size() * scale_, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            y += shot.height() * scale_ + 18;
        }
        p.end();
        const QString path = PicturesDir() + "/" + name + ".png";
        // ASSERT_TRUE returns from Save only, skipping the size check; the calling test carries
        // on.
        ASSERT_TRUE(sheet.save(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 0);
    }

private:
    int scale_;
    std::vector<std::pair<QString, QImage>> shots_;
};

QImage Icon(QColor c, bool round) {
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before the shape is drawn; the area
    // around the shape stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(c);
    p.setPen(c.darker());
    if (round) p.drawEllipse(2, 2, 11, 11);
    else p.drawRect(3, 3, 9, 9);
    return img;
}

}  // namespace

TEST(ControlPictures, ImageToolbar) {
    test::Shown<CoolToolBar> h(230, 28);
    CoolToolBar& bar = *h.control;
    bar.InitProperties();
    bar.AddButton(0, 4, 3, 24, 22, "Record", 0);
    bar.AddButton(1, 32, 3, 24, 22, "Play", 0);
    bar.AddButton(2, 60, 3, 24, 22, "Stop", 0);
    // Slots 3 to 6 get the captions "1" to "4" at x = 96, 122, 148 and 174.
    for (int i = 3; i <= 6; ++i) bar.AddButton(i, 96 + (i - 3) * 26, 3, 24, 22, std::to_string(i - 2), 1);
    bar.SetzImg(0, Icon(Qt::red, true));
    bar.SetzImg(1, Icon(Qt::darkGreen, true));
    bar.SetzImg(2, Icon(Qt::darkBlue, false));
    Sheet sheet;
    sheet.Add("idle", bar);
    // The point lies inside Play, which covers x from 32 to 56 and y from 3 to 25.
    test::MoveTo(bar, QPoint(44, 14));
    sheet.Add("hover on Play", bar);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(44, 14));
    sheet.Add("Play pressed", bar);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(44, 14));
    // Without the release and the leave, the next shot would still carry the pressed or hovered
    // look.
    test::SendLeave(bar);
    // Slot 4 is the button captioned "2", hence the name of the state.
    bar.ShowSelectedShape(4, 0x000080, 0x80FFFF);
    sheet.Add("octave 2 selected", bar);

    DesignStore design;
    // The second bar takes its look from the first bar's stored design plus the four entries
    // written after it.
    bar.WriteProperties(design);
    design.Write("HighlightedStyle", true);
    design.Write("BackColor1", std::int32_t{0xFFF0E0});
    // Blue is the high byte and red the low one: 0xC08060 is blue C0, green 80, red 60.
    design.Write("BackColor2", std::int32_t{0xC08060});
    design.Write("ButtonsShape", std::int32_t{kShapeRectangle});
    test::Shown<CoolToolBar> raised(230, 28);
    raised.control->ReadProperties(design);
    sheet.Add("raised look, square outlines, blue gradient", *raised.control);
    sheet.Save("CoolToolBar");
}

TEST(ControlPictures, PushButton) {
    test::Shown<wbButton> h(90, 23);
    wbButton& b = *h.control;
    b.InitProperties();
    b.SetCaption("Play");
    b.SetBorderColor(0x400000);
    b.HMouseover = true;
    b.SetHForeColor(0x0000C0);
    b.SetHBorderColor(0x0000C0);
    Sheet sheet;
    sheet.Add("idle", b);
    // Hovering needs HMouseover, so it was switched on before this move.
    test::MoveTo(b, QPoint(10, 10));
    sheet.Add("hover", b);
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    sheet.Add("pressed", b);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    test::SendLeave(b);
    b.SetPicture(Icon(Qt::red, true));
    b.SetImageLEFT(4);
    b.SetImageTOP(3);
    b.DRAWShape(2, 60, 26, 18);
    b.SetFontBold(true);
    sheet.Add("picture, bold caption, extra rectangle", b);
    b.SetStyle(0);
    sheet.Add("standard style", b);
    sheet.Save("wbButton");
}

TEST(ControlPictures, LevelBar) {
    test::Shown<CoolHBar> h(120, 16);
    CoolHBar& bar = *h.control;
    // An empty store stands in for a saved design, so the bar starts from its defaults.
    bar.ReadProperties(DesignStore{});
    bar.SetRGB1(0x00A000);
    bar.SetRGB2(0x0000FF);
    Sheet sheet;
    bar.SetValue(0);
    sheet.Add("0", bar);
    bar.SetViewValue(1);
    bar.SetValue(50);
    sheet.Add("50, read-out 50%", bar);
    // A maximum of 3 gives a share that is not whole: 1 / 3 is read out as 33%.
    bar.SetMaxValue(3);
    bar.SetValue(1);
    sheet.Add("1 of 3, read-out 33%", bar);
    // The maximum is raised first, because the coming value of 100 lies beyond 3.
    bar.SetMaxValue(100);
    bar.SetViewValue(2);
    bar.SetValue(100);
    sheet.Add("100, read-out as a number", bar);
    sheet.Save("CoolHBar");
}

TEST(ControlPictures, CheckBox) {
    test::Shown<CoolCheckBut> h(110, 20, true);
    CoolCheckBut& c = *h.control;
    c.SetCaption("Reverb");
    // A focused box draws a dotted frame, which belongs only in the later focused state.
    c.clearFocus();
    Sheet sheet;
    sheet.Add("unchecked", c);
    c.SetChecked(true);
    sheet.Add("checked", c);
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(30, 9));
    sheet.Add("caption pressed", c);
    // The release toggles the box, so the next shots show it unchecked.
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(30, 9));
    c.setFocus();
    sheet.Add("focused (unchecked by the click)", c);
    c.SetDropShadow(false);
    sheet.Add("no shadow", c);
    sheet.Save("CoolCheckBut");
}

TEST(ControlPictures, TabStrip) {
    test::Shown<CoolTab> h(260, 20);
    CoolTab& tab = *h.control;
    tab.SetTabs("-1;Properties;-1; Fx ;-1;Fx (VST);-1;Tools");
    Sheet sheet;
    sheet.Add("first tab selected", tab);
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(140, 2));
    sheet.Add("third tab clicked", tab);
    // The selection stays on the third tab although the new list has two. Entries alternate width
    // and caption; -1 takes the width from the characters.
    tab.SetTabs("60;Wide;-1;Ab");
    sheet.Add("fixed and character widths, selection beyond the list", tab);
    sheet.Save("CoolTab");
}

TEST(ControlPictures, PanSlider) {
    test::Shown<NHScrollbar> h(110, 14);
    NHScrollbar& pan = *h.control;
    pan.SetMaxValue(127);
    pan.SetBackColor(0xE0E0E0);
    pan.SetShowCurValue(true);
    Sheet sheet;
    pan.SetValue(64);
    sheet.Add("Center", pan);
    pan.SetValue(20);
    sheet.Add("left", pan);
    pan.SetValue(110);
    sheet.Add("right", pan);
    // One step from the centre value 64; the comparison in Save requires the two to look
    // different.
    pan.SetValue(65);
    sheet.Add("a step right", pan);
    // The value stays 65, so only the layout and the read-out differ from the shot before.
    pan.SetUseNewLayout(false);
    pan.SetShowCurValue(false);
    sheet.Add("old layout, no read-out", pan);
    sheet.Save("NHScrollbar");
}

TEST(ControlPictures, LongScrollBarAndSurface) {
    test::Shown<LongScrollbar> h(200, 17);
    LongScrollbar& sb = *h.control;
    sb.ReadProperties(DesignStore{});
    sb.SetMax(100000);
    sb.SetLargeChange(3000);
    Sheet sheet;
    sheet.Add("at 0 of 100000", sb);
    // Both 60000 and 100000 exceed 32767, the largest signed 16-bit value.
    sb.SetValue(60000);
    sheet.Add("at 60000 of 100000", sb);

    // Declared before dc, which receives its address, so it is destroyed after it.
    QImage parent(10, 10, QImage::Format_RGB32);
    VirtualDC dc;
    dc.Create(&parent, 120, 40);
    dc.SetBackColor(0xFFFFFF);
    dc.Cls();
    dc.FillArea(4, 4, 40, 36, 0x8000000Fu);
    dc.DrawRect(50, 4, 70, 24, 0x0000C0);
    dc.DRAWLine(0, 39, 119, 0, 0x008000);
    dc.SetForeColor(0x800000);
    dc.SetBackStyle(0);
    dc.SetFont(FontDescription{"DejaVu Sans", 8.25, true, false, false, false, 700, 0});
    dc.PrintText("Surface", 0, 24, 120, 40, dt::kCenter | dt::kSingleLine);
    sheet.Add("off-screen surface: fill, rectangle, line, 8-point bold text", *dc.hdc());
    sheet.Save("LongScrollbar-VirtualDC");
}

TEST(ControlPictures, ButtonPage) {
    CoolToolBar bar;
    bar.InitProperties();
    bar.AddButton(0, 4, 3, 24, 22, "Record", 0);
    // The page is given a pointer to the bar, so the bar is declared first and outlives it.
    CTB_PropPage page({&bar});
    page.show();
    Sheet sheet(1);  // a dialog of standard controls: at its own size
    sheet.Add("slot 0", page);
    // The button is found by its object name, so renaming it in the page breaks this step. Only
    // slot 0 was filled, which leaves slot 1 free.
    QTest::mouseClick(page.findChild<QPushButton*>("Command1_1"), Qt::LeftButton);
    sheet.Add("slot 1, free", page);
    sheet.Save("CTB_PropPage");
}
