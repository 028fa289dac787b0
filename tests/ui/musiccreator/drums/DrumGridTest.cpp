// The drawn drum grid offscreen, driven with real clicks, moves and keys on a
// clock the test drives: what it paints (checked on the grabbed image), its hit
// boxes (made once, kept and hidden, coloured by row and selection, captioned by
// group, blue while hovered), and the editing its input reaches.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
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
        grid->SetClock([this] { return now; });
        savedRunner = DrumsEdCtrl::VolumeMenuRunner();
        DrumsEdCtrl::VolumeMenuRunner() = [this](QMenu& menu, const QPoint&) -> QAction* {
            ++menus;
            QMenu* volume = menu.findChild<QMenu*>(QStringLiteral("mnuVolume"));
            if (volume == nullptr) return nullptr;
            checked.clear();
            for (QAction* a : volume->actions())
                if (a->isChecked()) checked += a->text();
            for (QAction* a : volume->actions())
                if (a->text() == answer) return a;
            return nullptr;
        };
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override { DrumsEdCtrl::VolumeMenuRunner() = savedRunner; }
    // Lets the hover timers see where the pointer went.
    void Tick(std::int64_t ms = 60) {
        now += ms;
        grid->TickClock();
    }
    void MoveTo(int x, int y) { QTest::mouseMove(grid, QPoint(x, y)); }
    QImage Image() const { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int RowLineY(int row) const { return static_cast<int>(std::lround(grid->Model().RowY(row))); }

    QWidget host;
    DrumsEdCtrl* grid = nullptr;
    std::int64_t now = 1000;
    DrumsEdCtrl::MenuRunner savedRunner;
    int menus = 0;
    QString checked;  // the ticked items of the last volume menu
    QString answer;   // the item the test picks from it
};

TEST_F(DrumGridTest, PaintsEndZoneBeatLinesRowsFrameAndPlayLineInTheirColoursAndOrder) {
    ASSERT_EQ(grid->size(), QSize(323, 142));
    MoveTo(150, RowLineY(3));
    ASSERT_EQ(grid->Editing().HoverRow(), 3);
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

    MoveTo(150, 3);
    Tick();
    ASSERT_EQ(grid->Editing().HoverRow(), 0);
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

    // White while selected (a click selects), its row colour again afterwards.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 7));
    ASSERT_TRUE(grid->Model().IsSelected(plain));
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
    QTest::mouseMove(grid->HitBox(optional), QPoint(10, 7));
    EXPECT_GT(captionColours(optional).first, 0);
    EXPECT_EQ(captionColours(optional).second, 0);
    MoveTo(150, 3);
    Tick();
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
    // A left drag on the background draws the rectangle, over the box.
    const int y0 = b.top() + 5;
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(20, y0));
    QTest::mouseMove(grid, QPoint(120, 120));
    ASSERT_TRUE(grid->Editing().SelectionRectVisible());
    QImage img = Image();
    EXPECT_PIXEL(img, 30, y0, 0x404000);
    EXPECT_PIXEL(img, 50, y0, 0x404000);  // inside the box
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_FALSE(grid->Editing().SelectionRectVisible());
    ASSERT_TRUE(grid->Model().IsSelected(slot));
    EXPECT_PIXEL(Image(), 50, y0, 0xFFFFFF);

    // A time drag of the selected box draws its outline, two pixels wide.
    QLabel* box = grid->HitBox(slot);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 7));
    QTest::mouseMove(box, QPoint(35, 7));
    ASSERT_EQ(grid->Editing().Outlines().size(), 1u);
    const DrumOutline o = grid->Editing().Outlines()[0];
    const int ol = static_cast<int>(std::lround(o.Left));
    const int ot = static_cast<int>(std::lround(o.Top));
    EXPECT_GT(ol, b.left());
    img = Image();
    EXPECT_PIXEL(img, ol + 8, ot, 0x000000);
    EXPECT_PIXEL(img, ol + 8, ot + 1, 0x000000);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(35, 7));
    EXPECT_TRUE(grid->Editing().Outlines().empty());
}

// Rows of the editing table, driven through the control.
TEST_F(DrumGridTest, KeysAddHitsWhereThePointerIsAndTheKeypadStepsTheHoveredGroup) {
    grid->setFocus();
    MoveTo(45, RowLineY(3));
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_EQ(grid->Model().TotalEvents, 1);
    EXPECT_EQ(grid->Model().Hit(1).Time, 38);
    EXPECT_EQ(grid->Model().Hit(1).Row, 3);
    EXPECT_EQ(grid->Model().Hit(1).OptionalGroup, 0);
    EXPECT_EQ(grid->HitBox(1)->x(), 38);
    EXPECT_TRUE(grid->HitBox(1)->isVisible());

    MoveTo(120, RowLineY(5));
    QTest::keyClick(grid, Qt::Key_1);
    ASSERT_EQ(grid->Model().TotalEvents, 2);
    EXPECT_EQ(grid->Model().Hit(2).OptionalGroup, 1);
    EXPECT_EQ(grid->HitBox(2)->text(), QStringLiteral("o1"));
    QTest::keyClick(grid, Qt::Key_2, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_EQ(grid->Model().TotalEvents, 2);

    // Over the group-1 box: the main keyboard's "-" changes nothing, the keypad's clears it.
    QLabel* box = grid->HitBox(2);
    QTest::mouseMove(box, QPoint(10, 7));
    ASSERT_EQ(grid->Editing().HoverHit(), 2);
    QTest::keyClick(grid, Qt::Key_Minus);
    EXPECT_EQ(box->text(), QStringLiteral("o1"));
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(grid->Model().Hit(2).OptionalGroup, 0);
    EXPECT_EQ(box->text(), QString());
}

TEST_F(DrumGridTest, ALeftDragStopsAtTheBarsStartAndClicksReachTheMenuAndPlaynote) {
    const int slot = grid->AddNewEvent(38, 2, 4);
    QLabel* box = grid->HitBox(slot);
    QSignalSpy played(grid, &DrumsEdCtrl::Playnote);

    // Ctrl+right on an unselected hit opens no menu; a plain right click raises Playnote.
    QTest::mouseClick(box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 7));
    EXPECT_EQ(menus, 0);
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(10, 7));
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played[0][0].toInt(), 2);
    EXPECT_EQ(played[0][1].toInt(), 3);

    // Select it, then drag it left well past x 0: it stops at 0.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 7));
    ASSERT_TRUE(grid->Model().IsSelected(slot));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseMove(box, QPoint(-80, 7));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-80, 7));
    EXPECT_EQ(grid->Model().Hit(slot).Time, 0);
    EXPECT_EQ(box->x(), 0);

    // Ctrl+right on the selected hit opens the volume menu, answered by the test.
    answer = QStringLiteral("50%");
    QTest::mouseClick(box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 7));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(checked, QStringLiteral("80%"));
    EXPECT_EQ(grid->Model().Hit(slot).Volume, 50);
}

TEST_F(DrumGridTest, TheVolumeDialogOpensAtThePointerWithoutWaitingAndSetAppliesItsValue) {
    const int a = grid->AddNewEvent(38, 0, 2);
    const int b = grid->AddNewEvent(95, 0, 4);
    grid->Model().SetEventVolume(b, 40);
    // Both selected by a rectangle around them.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(30, 5));
    QTest::mouseMove(grid, QPoint(130, 130));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(130, 130));
    ASSERT_TRUE(grid->Model().IsSelected(a) && grid->Model().IsSelected(b));

    answer = QStringLiteral("...");
    QLabel* box = grid->HitBox(a);
    QTest::mouseClick(box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 7));
    EXPECT_EQ(checked, QString());  // mixed volumes tick nothing
    QPointer<frmSetVol> dialog = grid->VolumeDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->pos(), box->mapToGlobal(QPoint(10, 7)));
    EXPECT_FALSE(dialog->Command1()->isEnabled());  // grey until the slider moves
    dialog->VScroll1()->setValue(dialog->VScroll1()->value() + 3);
    ASSERT_TRUE(dialog->Command1()->isEnabled());
    const int chosen = dialog->Curvalue();
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(grid->Model().Hit(a).Volume, chosen);
    EXPECT_EQ(grid->Model().Hit(b).Volume, chosen);

    // Cancel changes nothing.
    QTest::mouseClick(box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 7));
    dialog = grid->VolumeDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->VScroll1()->setValue(dialog->VScroll1()->value() + 5);
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_EQ(grid->Model().Hit(a).Volume, chosen);
    EXPECT_EQ(grid->Model().Hit(b).Volume, chosen);
}

TEST_F(DrumGridTest, EscDuringADragCancelsItAndTheHitsStay) {
    const int slot = grid->AddNewEvent(76, 0, 3);
    QLabel* box = grid->HitBox(slot);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 7));
    ASSERT_TRUE(grid->Model().IsSelected(slot));
    grid->setFocus();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseMove(box, QPoint(50, 7));
    ASSERT_FALSE(grid->Editing().Outlines().empty());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(grid->Editing().Outlines().empty());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(50, 7));
    EXPECT_EQ(grid->Model().Hit(slot).Time, 76);
    EXPECT_EQ(box->x(), 76);
}

TEST_F(DrumGridTest, WhileLockedKeysAndTheMenuAreRefusedAndHoverClicksAndRectanglesStillWork) {
    const int slot = grid->AddNewEvent(38, 0, 3);
    QLabel* box = grid->HitBox(slot);
    grid->SetControlLocked(true);
    grid->setFocus();
    MoveTo(150, RowLineY(2));
    EXPECT_EQ(grid->Editing().HoverRow(), 2);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->Model().TotalEvents, 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 7));
    EXPECT_TRUE(grid->Model().IsSelected(slot));
    QTest::mouseClick(box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 7));
    EXPECT_EQ(menus, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(grid->Model().IsUsed(slot));
    // A plain rectangle away from the hit clears the selection.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(150, 5));
    QTest::mouseMove(grid, QPoint(200, 40));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_FALSE(grid->Model().IsSelected(slot));

    grid->SetControlLocked(false);
    MoveTo(100, 3);
    Tick();
    MoveTo(150, RowLineY(2));
    EXPECT_EQ(grid->Editing().HoverRow(), 2);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->Model().TotalEvents, 2);
}

}  // namespace
}  // namespace mvr::test::drum_grid
