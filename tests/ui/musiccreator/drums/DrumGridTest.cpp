// The drawn drum grid offscreen: what it paints (checked on the grabbed image)
// and its hit boxes (made once, kept and hidden, coloured by row and selection,
// captioned by group, blue while hovered).

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <cmath>

#include "musiccreator/drums/DrumGridModel.h"
#include "ui/musiccreator/drums/DrumsEdCtrl.h"

namespace mvr::test::drum_grid {
namespace {

// A colour value 0x00BBGGRR as the RGB the screen shows.
QRgb Screen(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

std::string Hex(QRgb c) { return QColor(c).name().toStdString(); }

#define EXPECT_PIXEL(image, x, y, bgr) \
    EXPECT_EQ(Hex((image).pixel((x), (y)) & 0xFFFFFFu), Hex(Screen(bgr))) << "at " << (x) << "," << (y)

constexpr std::uint32_t kBack = 0xF0F0F0;

class DrumGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 200);
        grid = new DrumsEdCtrl(&host);
        grid->setObjectName(QStringLiteral("DrumsEdCtrl1"));
        grid->setGeometry(8, 28, kDrumGridWidth, kDrumGridHeight);
        grid->ReadProperties(kBack, 0, true);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QImage Image() const { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int RowLineY(int row) const { return static_cast<int>(std::lround(grid->Model().RowY(row))); }

    QWidget host;
    DrumsEdCtrl* grid = nullptr;
};

TEST_F(DrumGridTest, PaintsEndZoneBeatLinesRowsFrameAndPlayLineInTheirColoursAndOrder) {
    ASSERT_EQ(grid->size(), QSize(323, 142));
    grid->SetHoverRow(3);
    QImage img = Image();
    const int y = 5;  // above the first row line, below the frame
    // Lines 0, 4, 8, 12 and 16 are two pixels wide in 0x705050 (line 0's first
    // pixel lies under the frame); the others one pixel in 0xC0C0C0.
    EXPECT_PIXEL(img, 1, y, 0x705050);
    for (int line : {4, 8, 12, 16}) {
        EXPECT_PIXEL(img, 19 * line, y, 0x705050);
        EXPECT_PIXEL(img, 19 * line + 1, y, 0x705050);
        EXPECT_PIXEL(img, 19 * line + 2, y, line == 16 ? 0xC0C0FF : kBack);
    }
    EXPECT_PIXEL(img, 19, y, 0xC0C0C0);
    EXPECT_PIXEL(img, 20, y, kBack);
    EXPECT_PIXEL(img, 18, y, kBack);
    // The end zone fills the rest of the control.
    EXPECT_PIXEL(img, 315, 50, 0xC0C0FF);
    // Row lines in StringColor (black), one pixel; the hovered row's in 0xC00000, two.
    EXPECT_PIXEL(img, 150, RowLineY(2), 0x000000);
    EXPECT_PIXEL(img, 150, RowLineY(2) + 1, kBack);
    EXPECT_PIXEL(img, 150, RowLineY(3), 0xC00000);
    EXPECT_PIXEL(img, 150, RowLineY(3) + 1, 0xC00000);
    EXPECT_PIXEL(img, 315, RowLineY(3), 0xC00000);  // over the end zone
    // Separators, black, across the whole width.
    EXPECT_PIXEL(img, 150, static_cast<int>(std::lround(grid->Model().SeparatorY(1))), 0x000000);
    // The frame, black, in front of everything.
    for (auto [fx, fy] : {std::pair{0, 70}, {322, 70}, {150, 0}, {150, 141}, {310, 0}})
        EXPECT_PIXEL(img, fx, fy, 0x000000);
    // No play line until it is set.
    EXPECT_PIXEL(img, 91, y, kBack);

    grid->SetHoverRow(0);
    grid->SetPlayPosLine(0.3f);  // 304 x 0.3 = 91.2
    grid->Model().UpdateDelayLine(310);
    grid->Refresh();
    img = Image();
    EXPECT_PIXEL(img, 91, y, 0xFF0000);
    EXPECT_PIXEL(img, 92, y, kBack);
    EXPECT_PIXEL(img, 150, RowLineY(3), 0x000000);
    EXPECT_PIXEL(img, 150, RowLineY(3) + 1, kBack);
    // The end zone moved off the beat line: its border (0x000080) shows, the beat
    // line still lies in front of it, and the frame in front of the zone.
    EXPECT_PIXEL(img, 310, 50, 0x000080);
    EXPECT_PIXEL(img, 311, 50, 0xC0C0FF);
    EXPECT_PIXEL(img, 305, 50, 0x705050);
    EXPECT_PIXEL(img, 322, 50, 0x000000);

    grid->HidePlayPosLine();
    EXPECT_PIXEL(Image(), 91, y, kBack);
}

TEST_F(DrumGridTest, HitBoxesAreMadeOnceKeptAndColouredByRowSelectionGroupAndHover) {
    const int plain = grid->AddNewEvent(38, 0, 3);
    const int optional = grid->AddNewEvent(95, 2, 1);
    ASSERT_EQ(plain, 1);
    ASSERT_EQ(optional, 2);
    QLabel* box = grid->HitBox(plain);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, grid->findChild<QLabel*>(QStringLiteral("Label1_1")));
    EXPECT_EQ(grid->HitBox(optional), grid->findChild<QLabel*>(QStringLiteral("Label1_2")));
    EXPECT_EQ(grid->HitBox(3), nullptr);
    const int top = static_cast<int>(std::lround(grid->Model().RowY(3) - 7.5f));
    EXPECT_EQ(box->geometry(), QRect(38, top, 21, 15));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(grid->HitBox(optional)->text(), QStringLiteral("o2"));
    for (int g = 1; g <= 5; ++g) {
        const int slot = grid->AddNewEvent(150, g, 5);
        EXPECT_EQ(grid->HitBox(slot)->text(), QStringLiteral("o%1").arg(g));
        grid->DeleteEvent(slot);
    }

    // The box lies over the beat line at x 38, with its row's colour and a black border.
    QImage img = Image();
    EXPECT_PIXEL(img, 38, top + 7, 0x000000);
    EXPECT_PIXEL(img, 45, top + 3, RowColors[2]);
    EXPECT_PIXEL(img, 100, static_cast<int>(std::lround(grid->Model().RowY(1))) - 4, RowColors[0]);

    // White while selected, its row colour again afterwards.
    grid->Model().SelectEvent(plain);
    grid->Refresh();
    EXPECT_PIXEL(Image(), 45, top + 3, 0xFFFFFF);
    grid->Model().UnselectEvent(plain);
    grid->Refresh();
    EXPECT_PIXEL(Image(), 45, top + 3, RowColors[2]);

    // A blue caption while hovered, black otherwise.
    auto captionColours = [&](int slot) {
        const QImage b = grid->HitBox(slot)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int blue = 0, black = 0;
        for (int x = 2; x < b.width() - 2; ++x)
            for (int y = 2; y < b.height() - 2; ++y) {
                const QColor c(b.pixel(x, y));
                if (c.blue() > 150 && c.red() < 80 && c.green() < 80) ++blue;
                if (c.blue() < 60 && c.red() < 60 && c.green() < 60) ++black;
            }
        return std::pair{blue, black};
    };
    EXPECT_EQ(captionColours(optional).first, 0);
    EXPECT_GT(captionColours(optional).second, 0);
    grid->SetHoverHit(optional);
    EXPECT_GT(captionColours(optional).first, 0);
    EXPECT_EQ(captionColours(optional).second, 0);
    grid->SetHoverHit(0);
    EXPECT_EQ(captionColours(optional).first, 0);

    // A freed slot's box is hidden and kept; the next hit takes it again.
    grid->DeleteEvent(plain);
    EXPECT_FALSE(box->isVisible());
    EXPECT_PIXEL(Image(), 45, top + 3, kBack);
    EXPECT_EQ(grid->AddNewEvent(200, 4, 6), plain);
    EXPECT_EQ(grid->HitBox(plain), box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("o4"));
    EXPECT_EQ(box->x(), 200);
    EXPECT_PIXEL(Image(), 207, box->y() + 3, RowColors[5]);
}

TEST_F(DrumGridTest, RectangleAndOutlinesLieOverTheBoxesAndTheFrameOverAll) {
    const int slot = grid->AddNewEvent(38, 0, 3);
    const QRect b = grid->HitBox(slot)->geometry();
    grid->ShowSelectionRect(QRect(QPoint(20, b.top() + 5), QPoint(120, 120)));
    grid->ShowDragOutlines({QRect(b.left() + 3, b.top() + 2, 21, 15)});
    const QImage img = Image();
    EXPECT_PIXEL(img, 30, b.top() + 5, 0x404000);
    EXPECT_PIXEL(img, 55, b.top() + 5, 0x404000);
    // The outline, two pixels wide, inside the box.
    EXPECT_PIXEL(img, b.left() + 10, b.top() + 2, 0x000000);
    EXPECT_PIXEL(img, b.left() + 10, b.top() + 3, 0x000000);
    EXPECT_PIXEL(img, b.left() + 10, b.top() + 4, RowColors[2]);
    grid->HideSelectionRect();
    grid->HideDragOutlines();
    EXPECT_PIXEL(Image(), 55, b.top() + 5, RowColors[2]);
}

}  // namespace
}  // namespace mvr::test::drum_grid
