#pragma once
// A window's controls found by their names and clicked as a user clicks them,
// for the tests that drive windows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QWidget>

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

}  // namespace mvr::test
