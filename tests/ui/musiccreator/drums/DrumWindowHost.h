#pragma once
// What the drum windows' tests share: a plain widget standing in for the main
// window (registered as the program's, so the windows are owned by it), and a
// frame that counts how often the main window is given its input back.

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "model/ViewInterfaces.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test {

class CountingFrame : public MainFrameView {
public:
    void SetCaption(const std::string&) override {}
    void LockUpdate(bool) override {}
    void ShowStatus(const std::string&, const std::string&, bool) override {}
    void UnloadStatus() override {}
    void Enable_And_SetFocus() override { ++enabled; }
    int enabled = 0;
};

struct DrumWindowHost {
    CountingFrame frame;
    QWidget mainWindow;

    // Shows the stand-in at `Geometry` and makes it the program's main window.
    void Show(const QRect& Geometry) {
        mainWindow.setGeometry(Geometry);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        RegisterMainWindow(&mainWindow, nullptr, nullptr);
        Views().Frame = &frame;
    }
    // Closes every other window and takes the registration back.
    void Close() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &mainWindow) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterMainWindow(nullptr, nullptr, nullptr);
        ResetViews();
    }
};

}  // namespace mvr::test
