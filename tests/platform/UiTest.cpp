// Letting pending window events run: a window event that itself waits cannot
// drain the queue again beneath the wait that is running it.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Ui.h"
#include "support/RecordingUi.h"

using namespace mvr;

TEST(PendingEvents, AWaitInsideAPendingEventDoesNotRunTheQueueAgain) {
    test::RecordingUi ui;
    int nested = 0;
    ui.onProcessEvents = [&] {
        EXPECT_TRUE(ui::ProcessingEvents());
        ++nested;
        ui::DoEvents();  // a handler that waits for the player, as Stop does
    };
    EXPECT_FALSE(ui::ProcessingEvents());
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(ui::ProcessingEvents());
    // The next wait runs them again.
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 2);
}

TEST(PendingEvents, AnEventThatFailsEndsTheRun) {
    test::RecordingUi ui;
    ui.onProcessEvents = [] { throw std::runtime_error("a window failed"); };
    EXPECT_THROW(ui::DoEvents(), std::runtime_error);
    EXPECT_FALSE(ui::ProcessingEvents());
    ui.onProcessEvents = nullptr;
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 2);
}

TEST(Clipboard, TextGoesToTheInstalledSeam) {
    test::RecordingUi ui;
    ui::SetClipboardText("Event list");
    EXPECT_EQ(ui.clipboard, std::vector<std::string>{"Event list"});
}
