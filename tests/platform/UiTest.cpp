// Letting pending window events run: a window event that itself waits cannot
// drain the queue again beneath the wait that is running it.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Ui.h"
#include "platform/ui/VirtualKeys.h"

#include <Qt>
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

// The hot-key table stores Windows virtual-key codes; Qt's keys map onto them,
// the number pad's keys to codes of their own.
TEST(VirtualKeys, QtKeysMapToTheCodesTheHotKeyTableStores) {
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_R, false, 82},        {Qt::Key_0, false, 48},        {Qt::Key_9, false, 57},
        {Qt::Key_4, true, 100},        {Qt::Key_6, true, 102},        {Qt::Key_Asterisk, true, 106},
        {Qt::Key_Plus, true, 107},     {Qt::Key_Minus, true, 109},    {Qt::Key_Period, true, 110},
        {Qt::Key_Slash, true, 111},    {Qt::Key_Slash, false, 191},   {Qt::Key_Minus, false, 189},
        {Qt::Key_Return, false, 13},   {Qt::Key_Enter, true, 13},     {Qt::Key_Escape, false, 27},
        {Qt::Key_Home, false, 36},     {Qt::Key_End, false, 35},      {Qt::Key_Delete, false, 46},
        {Qt::Key_Insert, false, 45},   {Qt::Key_F1, false, 112},      {Qt::Key_F12, false, 123},
        {Qt::Key_Exclam, false, 49},   {Qt::Key_Left, true, 37},      {Qt::Key_unknown, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::VirtualKeyFromQtKey(c.qtKey, c.keypad), c.code) << "Qt key 0x" << std::hex << c.qtKey;
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(0), 0);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ShiftModifier), 1);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);
}
