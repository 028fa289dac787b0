// The mouse-status window, the welcome window and the developer's test window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "program/MouseStatusLogic.h"
#include "ui/program/SmallWindows.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;

TEST(MouseStatus, FramesFollowTheButtonsAndHoldingHClicksOnEveryTick) {
    MouseStatusLogic m;
    EXPECT_FALSE(m.Step(false, true, false).Click);
    EXPECT_TRUE(m.LeftShown);
    EXPECT_FALSE(m.Step(false, true, false).Click);
    EXPECT_TRUE(m.LeftShown);
    m.Step(false, false, false);
    EXPECT_FALSE(m.LeftShown);
    // H without the right button: the right check clears what the H check set,
    // so every tick clicks.
    int clicks = 0;
    for (int i = 0; i < 5; ++i) clicks += m.Step(true, false, false).Click ? 1 : 0;
    EXPECT_EQ(clicks, 5);
    // H with the right button held: one click, the "R" frame stays.
    MouseStatusLogic r;
    clicks = 0;
    for (int i = 0; i < 5; ++i) clicks += r.Step(true, false, true).Click ? 1 : 0;
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(r.RightShown);
}

TEST(MouseStatus, TheWindowShowsItsFramesAndClicksWhereThePointerIs) {
    frmMouseStatus w(nullptr);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Mouse");
    EXPECT_TRUE(w.Timer1()->isActive());
    EXPECT_EQ(w.Timer1()->interval(), 10);
    EXPECT_FALSE(w.FrameL()->isVisible());
    w.Tick(false, true, false);
    EXPECT_TRUE(w.FrameL()->isVisible());
    w.Tick(false, false, false);
    EXPECT_FALSE(w.FrameL()->isVisible());
    // A click lands on the button under the pointer.
    QPushButton target("Target");
    target.resize(120, 40);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    int clicked = 0;
    QObject::connect(&target, &QPushButton::clicked, [&] { ++clicked; });
    QCursor::setPos(target.mapToGlobal(target.rect().center()));
    if (QApplication::widgetAt(QCursor::pos()) != &target) GTEST_SKIP() << "this platform cannot place the pointer";
    w.Tick(true, false, false);
    EXPECT_EQ(clicked, 1);
    // Without the right button held, its check hides the frame the H key lit.
    EXPECT_FALSE(w.FrameR()->isVisible());
    w.Tick(true, false, true);
    EXPECT_TRUE(w.FrameR()->isVisible());
}

TEST(WelcomeWindow, ShowsItsPictureAndCloses) {
    auto* w = new frmVideoFirstTime(nullptr);
    w->show();
    EXPECT_EQ(w->windowTitle(), "Welcome");
    EXPECT_EQ(w->size(), QSize(508, 267));
    auto* image = w->findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), w->rect());
    EXPECT_FALSE(image->pixmap().isNull());
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TestForm, DoUndoRecordsTheAskedNumberOfStepsPlusOne) {
    test::RecordingUi ui;
    UndoModule::ResetUndoModule();
    const bool wasEnabled = UndoEnabled;
    UndoEnabled = true;
    UndoPushTarget* previous = InstallUndoPushTarget(&UndoModule::Target());
    ResetGlobalChannels();
    test::TempDir dir;
    AppPaths().Clear();
    std::filesystem::create_directories(dir / "temp");
    ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
    frmTestMisc w(nullptr);
    // Without a channel in the first slot: said on the console, nothing recorded.
    ui.textAnswers = {std::string("2")};
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    ASSERT_EQ(AddChannel(11, false, 0, true, "Piano"), 0);
    EXPECT_EQ(w.windowTitle(), "Test Form");
    ui.textAnswers = {std::string("4"), std::string("many"), std::nullopt};
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    ASSERT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(ui.inputs[0].prompt, "Total undo:");
    EXPECT_EQ(ui.inputs[0].title, "Add undo");
    EXPECT_EQ(ui.inputs[0].defaultText, "300");
    EXPECT_EQ(UndoModule::UndoCount(), 4);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo 4");
    // Text that is not a number, or a cancelled box, records nothing.
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    EXPECT_EQ(UndoModule::UndoCount(), 4);
    InstallUndoPushTarget(previous);
    UndoEnabled = wasEnabled;
    UndoModule::ResetUndoModule();
    ResetGlobalChannels();
    AppPaths().Clear();
}
