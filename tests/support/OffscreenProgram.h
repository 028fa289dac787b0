#pragma once
// The whole program started in process without an X display (the offscreen
// platform, the keyboard library unable to open the keyboard), for the window
// tests that need its main window as the start-up builds it: a program folder
// and user folders of the test's own, the settings of a program that has run
// once and a small system SoundFont. The main window is closed and the
// program's state reset after each test.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/Main.h"
#include "support/ProgramClose.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "transport/TransportCommands.h"
#include "ui/main/frmMain.h"

namespace mvr::test {

struct OffscreenProgram : ::testing::Test {
    TempDir dir;
    UserFolders user{dir};
    ScopedEnv display{"DISPLAY", std::nullopt};
    RecordingUi ui;
    std::unique_ptr<frmMain> main;

    void SetUp() override { PrepareProgramStart(dir); }
    // Runs the program with an empty command line and forgets the start-up's messages.
    void Start() {
        main.reset(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        ui.messages.clear();
    }
    void TearDown() override {
        if (main) FinishRunsNow();
        CloseProgram(main);
    }
};

}  // namespace mvr::test
