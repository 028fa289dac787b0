#pragma once
// The main of a test program that runs the program on an X server and a
// PulseAudio server of its own: both are started (where the machine has them)
// before the application, and `x` and `pulse` point at them while the tests
// run (nullptr where one could not be started).

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"

namespace mvr::test {

inline int RunTestsOnXAndPulse(int argc, char** argv, PrivateXServer*& x, PrivatePulseServer*& pulse) {
    std::unique_ptr<PrivateXServer> xServer;
    if (PrivateXServer::Available()) xServer = std::make_unique<PrivateXServer>();
    const bool onX = xServer && xServer->Running();
    ::setenv("QT_QPA_PLATFORM", onX ? "xcb" : "offscreen", 1);
    std::unique_ptr<PrivatePulseServer> pulseServer;
    if (PrivatePulseServer::Available()) pulseServer = std::make_unique<PrivatePulseServer>();
    x = xServer.get();
    pulse = pulseServer.get();
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    x = nullptr;
    pulse = nullptr;
    return rc;
}

}  // namespace mvr::test
