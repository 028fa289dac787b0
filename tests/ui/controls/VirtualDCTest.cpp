// The off-screen surface: making and freeing it, drawing calls, copies and the
// remembered last copy, colours and the font size rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "ControlsTestSupport.h"
#include "ui/controls/VirtualDC.h"

using namespace mvr;
using namespace mvr::controls;

namespace {

std::int32_t At(const QImage& img, int x, int y) { return test::ToValue(img.pixelColor(x, y)); }

QImage Blank(int w, int h, QColor c = Qt::white) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

}  // namespace

TEST(VirtualDC, CreateDestroyAndASecondCreate) {
    QImage parent = Blank(50, 50);
    VirtualDC dc;
    EXPECT_FALSE(dc.IsCreated());
    dc.Destroy();  // nothing to free
    QImage* first = dc.Create(&parent, 20, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(dc.IsCreated());
    EXPECT_EQ(dc.hdc(), first);
    EXPECT_EQ(dc.Width(), 20);
    EXPECT_EQ(dc.Height(), 10);
    QImage* second = dc.Create(&parent, 30, 12);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dc.hdc(), second);
    EXPECT_EQ(second->size(), QSize(30, 12));
    dc.Destroy();
    EXPECT_FALSE(dc.IsCreated());
    dc.Destroy();
    EXPECT_EQ(dc.Create(&parent, 0, 10), nullptr);  // no surface of that size
    EXPECT_FALSE(dc.IsCreated());
    EXPECT_EQ(dc.ForeColor(), 0);
    EXPECT_EQ(dc.FontHeight(), 0);
    EXPECT_FALSE(dc.font().has_value());
    dc.SetFontBold(true);  // ignored without a surface
    dc.FillArea(0, 0, 5, 5, 0xFF);
}

TEST(VirtualDC, DrawingCallsAndColours) {
    QImage parent = Blank(10, 10);
    VirtualDC dc;
    dc.Create(&parent, 20, 10);
    dc.SetBackColor(0x00102030);
    dc.Cls();
    EXPECT_EQ(At(*dc.hdc(), 19, 9), 0x00102030);

    // FillArea looks up system colours; the line, rectangle and point calls do not.
    dc.FillArea(0, 0, 4, 4, 0x8000000Fu);
    EXPECT_EQ(At(*dc.hdc(), 3, 3), test::ToValue(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(At(*dc.hdc(), 4, 3), 0x00102030);  // right edge excluded
    dc.DRAWLine(0, 5, 5, 5, 0x8000000Fu);
    EXPECT_EQ(At(*dc.hdc(), 0, 5), 0x0000000F);
    EXPECT_EQ(At(*dc.hdc(), 4, 5), 0x0000000F);
    EXPECT_EQ(At(*dc.hdc(), 5, 5), 0x00102030);  // end point excluded
    dc.DrawRect(10, 2, 14, 6, 0x0000FF);
    EXPECT_EQ(At(*dc.hdc(), 10, 2), 0x0000FF);
    EXPECT_EQ(At(*dc.hdc(), 12, 4), 0x0000FF);  // the inside has the outline's colour
    EXPECT_EQ(At(*dc.hdc(), 14, 4), 0x00102030);
    dc.DrawPoint(19, 0, 0x00FF00);
    EXPECT_EQ(At(*dc.hdc(), 19, 0), 0x00FF00);
    dc.DrawPoint(25, 0, 0x00FF00);  // outside: nothing

    dc.SetForeColor(0x80000012u);
    EXPECT_EQ(dc.ForeColor(), test::ToValue(QApplication::palette().color(QPalette::ButtonText)));
    dc.SetBackStyle(0);
    EXPECT_EQ(dc.BackStyle(), 1);
    dc.SetBackStyle(1);
    EXPECT_EQ(dc.BackStyle(), 2);
    dc.SetBackStyle(7);  // names no mode
    EXPECT_EQ(dc.BackStyle(), 2);

    // Opaque text paints its background; transparent text leaves it.
    dc.SetForeColor(0x000000);
    dc.SetBackColor(0x00FFFF);
    dc.Cls();
    dc.SetBackColor(0xFF0000);
    dc.PrintText("MW", 0, 0, 20, 10, dt::kSingleLine);
    bool opaqueBack = false, ink = false;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            opaqueBack |= At(*dc.hdc(), x, y) == 0xFF0000;
            const QColor c = dc.hdc()->pixelColor(x, y);
            ink |= c.red() < 0x60 && c.green() < 0x60 && c.blue() < 0x60;
        }
    }
    EXPECT_TRUE(opaqueBack);
    EXPECT_TRUE(ink);
}

TEST(VirtualDC, CopiesAndTheRememberedLastCopy) {
    QImage parent = Blank(40, 40, Qt::black);
    VirtualDC dc;
    dc.Create(&parent, 10, 10);
    dc.FillArea(0, 0, 10, 10, 0x0000FF);
    dc.FillArea(5, 5, 10, 10, 0x00FF00);

    QImage target = Blank(40, 40);
    dc.CopyLastArea(&target);  // nothing copied yet: nothing to repeat
    EXPECT_EQ(At(target, 0, 0), 0xFFFFFF);
    dc.Paint(&target, 0, 0, -1, -1, 0, 0);
    dc.CopyAreaFromHDC(Blank(4, 4, Qt::blue), 0, 0, 0, 0, 2, 2);
    EXPECT_FALSE(dc.LastCopyRecord().valid);  // neither changes what is repeated
    EXPECT_EQ(At(*dc.hdc(), 1, 1), 0xFF0000);

    // Paint with the parent and the surface's size: the whole block at X, Y of the parent.
    dc.Paint(nullptr, 20, 20, -1, -1, 0, 0);
    EXPECT_EQ(At(parent, 29, 29), 0x00FF00);
    EXPECT_EQ(At(parent, 30, 30), 0x000000);

    QImage window = Blank(40, 40);
    dc.CopyAreaToHDC(&window, 30, 0, 5, 5, 5, 5);
    EXPECT_EQ(At(window, 30, 0), 0x00FF00);
    EXPECT_EQ(At(window, 29, 0), 0xFFFFFF);
    QImage uncovered = Blank(40, 40);
    dc.CopyLastArea(&uncovered);
    EXPECT_EQ(At(uncovered, 34, 4), 0x00FF00);
    EXPECT_EQ(At(uncovered, 0, 0), 0xFFFFFF);

    // The record survives a new surface: the old rectangle from the new contents.
    dc.Create(&parent, 10, 10);
    dc.FillArea(0, 0, 10, 10, 0x123456);
    dc.CopyLastArea(&uncovered);
    EXPECT_EQ(At(uncovered, 34, 4), 0x123456);
    dc.CopyEntireAreaToHDC(&window);
    EXPECT_EQ(dc.LastCopyRecord().width, 10);
    EXPECT_EQ(At(window, 9, 9), 0x123456);
}

TEST(VirtualDC, FontSizesRoundToWholePoints) {
    EXPECT_EQ(FontCellHeight(8.25, 96), 11);
    EXPECT_EQ(FontCellHeight(8.5, 96), 11);   // 8 points
    EXPECT_EQ(FontCellHeight(9.5, 96), 13);   // 10 points
    EXPECT_EQ(FontCellHeight(9.75, 96), 13);
    EXPECT_DOUBLE_EQ(FontPointsOfCell(11, 96), 8.25);

    QImage parent = Blank(10, 10);
    VirtualDC dc;
    dc.Create(&parent, 50, 20);
    FontDescription d{"DejaVu Sans", 8.25, false, false, false, false, 400, 0};
    dc.SetFont(d);
    EXPECT_EQ(dc.FontHeight(), 11);
    EXPECT_LE(QFontMetrics(dc.DrawingFont()).height(), 11);
    ASSERT_TRUE(dc.font().has_value());
    EXPECT_DOUBLE_EQ(dc.font()->size, 8.25);

    // Two reads are two descriptions; changing one changes nothing until it is written.
    auto a = dc.font();
    auto b = dc.font();
    a->bold = true;
    a->size = 20;
    EXPECT_FALSE(b->bold);
    EXPECT_FALSE(dc.FontBold());
    EXPECT_EQ(dc.FontHeight(), 11);
    dc.SetFont(*a);
    EXPECT_TRUE(dc.FontBold());
    EXPECT_EQ(dc.font()->weight, 700);
    EXPECT_EQ(dc.FontHeight(), 27);

    dc.SetFontAttributes(false, true, true, false);
    EXPECT_FALSE(dc.FontBold());
    EXPECT_TRUE(dc.FontItalic());
    EXPECT_TRUE(dc.FontStrikethru());
    EXPECT_FALSE(dc.FontUnderline());
    dc.SetFontUnderline(true);
    EXPECT_TRUE(dc.FontUnderline());

    // Face names keep at most 31 characters.
    d.name = std::string(40, 'x');
    dc.SetFont(d);
    EXPECT_EQ(dc.font()->name.size(), 31u);
}
