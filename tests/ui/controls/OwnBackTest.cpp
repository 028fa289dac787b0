// Controls that paint their own ground: a ruler-like parent with a thin line and
// a caption on coloured grounds, grabbed as the screen would show it.

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "ui/controls/ControlSupport.h"

namespace mvr::test::controls_ownback {
namespace {

TEST(OwnBack, TheGroundIsPaintedUnderTheControlsOwnPaintingAndFollowsItsColour) {
    QWidget parent;
    parent.resize(100, 40);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::white);
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto* line = new QFrame(&parent);
    line->setGeometry(10, 0, 1, 40);
    controls::SetOwnBack(line, Qt::red);
    auto* label = new QLabel(QStringLiteral("Am"), &parent);
    label->setGeometry(30, 5, 40, 20);
    label->setAlignment(Qt::AlignCenter);
    controls::SetOwnBack(label, Qt::green);
    // Neither is filled by Qt, so neither cuts the parent's clip.
    EXPECT_FALSE(line->autoFillBackground());
    EXPECT_FALSE(label->testAttribute(Qt::WA_OpaquePaintEvent));

    QImage shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(11, 20), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(31, 6), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(29, 6), QColor(Qt::white));
    // The caption is drawn over its ground.
    int ink = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 30; x < 70; ++x) ink += shot.pixelColor(x, y) != QColor(Qt::green);
    EXPECT_GT(ink, 10);

    // A new colour is painted from the next paint on.
    controls::SetOwnBack(line, Qt::blue);
    shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(line->palette().color(QPalette::Window), QColor(Qt::blue));
}

}  // namespace
}  // namespace mvr::test::controls_ownback
