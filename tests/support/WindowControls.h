#pragma once
// A window's controls found by their names and clicked as a user clicks them,
// for the tests that drive windows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <string>

#include "ui/controls/CoolToolBar.h"

namespace mvr::test {

// The control `name` of type T inside `w`; a failure when there is none.
template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the button `name` inside `w`: a check box or option button on its box,
// any other button in its middle.
inline void Click(QWidget* w, const char* name) {
    auto* b = Child<QAbstractButton>(w, name);
    if (b == nullptr) return;
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks button `Index` of a toolbar in its middle. On an X server the pointer
// itself goes there first: the toolbar follows the server's enter and leave events.
inline void ClickToolButton(controls::CoolToolBar* bar, std::int32_t Index) {
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->ButtonIsUsed(Index)) << Index;
    std::int32_t x, y, w, h, special;
    std::string caption;
    bar->GetButtonData(Index, x, y, w, h, caption, special);
    const QPoint p(x + w / 2, y + h / 2);
    QCursor::setPos(bar->mapToGlobal(p));
    QApplication::processEvents();
    // On an X server the pointer's move comes back as crossing events some time
    // later; one that arrived between the press and the release below would
    // take the bar's hover away and lose the click. Wait until the bar has
    // seen the pointer come in.
    if (QApplication::platformName() == QLatin1String("xcb"))
        (void)QTest::qWaitFor([bar] { return bar->underMouse(); }, 2000);
    QTest::mouseMove(bar, p + QPoint(1, 0));
    QTest::mouseMove(bar, p);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, p);
}

}  // namespace mvr::test
