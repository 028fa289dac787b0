// The main of the Lumetra window tests: offscreen unless a display was chosen,
// the video backend prepared before the application, and the windows' timers
// on the clock the tests move.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/FreshPointer.h"

#include "platform/video/VideoPlayback.h"
#include "tools/lumetra/windows/ClockedTimer.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mvr::video::PrepareVideoBackend();
    QApplication app(argc, argv);
    mvr::lumetra::TimerClock::Drive();
    ::testing::InitGoogleTest(&argc, argv);
    mvr::test::InstallFreshPointer();
    return RUN_ALL_TESTS();
}
