#pragma once
// What the drum windows' tests share: a plain widget standing in for the main
// window (registered as the program's, so the windows are owned by it), a
// frame that counts how often the main window is given its input back, and the
// pattern editor's toolbar and name box as a user works them.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "model/ViewInterfaces.h"
#include "support/WindowControls.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"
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

// The pointer moves onto the editor's toolbar button at `x` (which lights it), then clicks it:
// 0 New, 26 Load, 48 Save, 70 Delete, 106 Play, 128 Stop.
inline void ClickDrumEditorToolbar(frmDrumsPatEd* w, int x) {
    auto* bar = Child<controls::CoolToolBar>(w, "CoolToolBar1");
    const QPointF p(x + 10, 11);
    QMouseEvent move(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseClick(bar, Qt::LeftButton, {}, p.toPoint());
}

// Types over the editor's name box.
inline void TypeDrumPatternName(frmDrumsPatEd* w, const QString& text) {
    QLineEdit* edit = Child<QComboBox>(w, "Combo1")->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace mvr::test
