// The command boundary of the windows: a command connected through
// ConnectCommand that fails (a clicked button, a timer, a signal with arguments)
// is logged, told to the user and followed by the installed restore, and the
// program goes on: the next command runs.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/RecordingUi.h"
#include "ui/program/CommandGuard.h"

namespace mvr::test {
namespace {

class CommandGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallCommandRestore([this] { ++restores; });
    }
    void TearDown() override { InstallCommandRestore(nullptr); }
    RecordingUi ui;
    int restores = 0;
};

TEST_F(CommandGuardTest, AFailingClickIsLoggedToldAndRestoredAndTheNextClickRuns) {
    QPushButton button(QStringLiteral("Go"));
    button.setObjectName(QStringLiteral("cmdGo"));
    button.show();
    int runs = 0;
    ConnectCommand(&button, &QPushButton::clicked, &button, [&] {
        ++runs;
        if (runs == 1) throw std::runtime_error("the disk is full");
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(restores, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("the disk is full"), std::string::npos);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    ASSERT_FALSE(ui.log.empty());
    EXPECT_NE(ui.log.back().find("cmdGo"), std::string::npos) << ui.log.back();

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

// A member slot, a slot that takes fewer arguments than its signal gives, and a timer.
class Window : public QWidget {
public:
    void Chosen(int index) {
        last = index;
        if (index == 1) throw std::logic_error("no such entry");
    }
    int last = -1;
};

TEST_F(CommandGuardTest, MemberSlotsSignalArgumentsAndTimersAreGuardedToo) {
    Window window;
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ConnectCommand(combo, &QComboBox::currentIndexChanged, &window, &Window::Chosen);
    int texts = 0;
    ConnectCommand(combo, &QComboBox::currentTextChanged, &window, [&] { ++texts; });
    window.show();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(window.last, 1);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(restores, 1);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(window.last, 2);
    EXPECT_EQ(restores, 1);

    QTimer timer;
    timer.setInterval(1);
    int ticks = 0;
    ConnectCommand(&timer, &QTimer::timeout, [&] {
        if (++ticks < 3) throw std::runtime_error("tick failed");
        timer.stop();
    });
    timer.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    EXPECT_EQ(restores, 3);
}

}  // namespace
}  // namespace mvr::test
