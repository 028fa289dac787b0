// Runs GUI tests offscreen under one QApplication.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/FreshPointer.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    mvr::test::InstallFreshPointer();
    return RUN_ALL_TESTS();
}
