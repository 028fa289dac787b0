#pragma once
// Every window test starts with the pointer where a new process has it and with no mouse button held.
// QTest keeps the buttons it pressed for the whole process, and Qt drops a move to the place the pointer
// already is: without this a test would meet the buttons and the pointer the test before it left, and
// pass or fail by the order the tests run in.

#include <QCoreApplication>
#include <QCursor>
#include <QPoint>
#include <QtTest/qtestmouse.h>
#include <gtest/gtest.h>

namespace mvr::test {

class FreshPointer : public ::testing::EmptyTestEventListener {
public:
    FreshPointer() : start_(QCursor::pos()) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        if (QCursor::pos() == start_) return;
        QCursor::setPos(start_);
        // The move is delivered now, to what the last test left, not to this test's first window.
        QCoreApplication::processEvents();
    }

private:
    QPoint start_;
};

// Call after QApplication is made and before the tests run.
inline void InstallFreshPointer() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPointer);
}

}  // namespace mvr::test
