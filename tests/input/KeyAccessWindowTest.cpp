// The hot-key window driven by clicks and keys, and the main window's side of
// the hot keys: its Help menu item, the key releases of its keyboard pane, its
// hot-key timer and the deferred-function timer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/input/frmKeyAccess.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "support/RecordingUi.h"
#include "support/WindowControls.h"
#include "transport/RecorderClass.h"
#include "support/QtWaits.h"

using namespace mvr;
using mvr::test::Child;

namespace {

struct KeyAccessWindowTest : ::testing::Test {
    test::RecordingUi ui;
    QMainWindow main;
    QWidget* pane = nullptr;
    QTimer hotKeyTimer;
    QMenu* help = nullptr;

    void SetUp() override {
        Init_KeyAccessTable();
        ResetHotKeyRunner();
        pane = new QWidget(&main);
        pane->setFocusPolicy(Qt::StrongFocus);
        main.setCentralWidget(pane);
        help = main.menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("Contents..."));
        help->addSeparator();
        help->addAction(QStringLiteral("About"));
        RegisterMainWindow(&main, pane, &hotKeyTimer);
        InstallHotKeys(&main, pane, &hotKeyTimer, help);
        main.show();
        KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
        NotesOctave = 0;
    }
    void TearDown() override {
        delete Window();
        RegisterMainWindow(nullptr, nullptr, nullptr);
        ResetRecorders();
        ResetHotKeyRunner();
        ResetKeyAccessTable();
    }

    static frmKeyAccess* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<frmKeyAccess*>(w); k && k->isVisible()) return k;
        return nullptr;
    }
    frmKeyAccess* Open() {
        help->actions()[1]->trigger();
        frmKeyAccess* w = Window();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static std::vector<std::string> Rows(QWidget* w) {
        std::vector<std::string> rows;
        auto* list = Child<QListWidget>(w, "List1");
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }
    // Clicks the row showing `text`.
    static void ClickRow(QWidget* w, const char* text) {
        auto* list = Child<QListWidget>(w, "List1");
        const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }
    static void Click(QWidget* w, const char* button) { QTest::mouseClick(Child<QPushButton>(w, button), Qt::LeftButton); }
    static std::string Text(QWidget* w, const char* box) { return Child<QLineEdit>(w, box)->text().toStdString(); }
};

TEST_F(KeyAccessWindowTest, TheHelpMenuShowsTheWindowWithTheFunctionsAndTheirKeys) {
    ASSERT_EQ(help->actions().size(), 4);
    QAction* item = help->actions()[1];
    EXPECT_EQ(item->text(), "Keyboard Access");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_TRUE(help->actions()[2]->isSeparator());

    frmKeyAccess* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Keyboard Access");
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(Child<QLineEdit>(w, "Text2")->toolTip(), "Search Box");
    EXPECT_EQ(Child<QLineEdit>(w, "Text3")->toolTip(), "Internal name (for reference only)");
    const std::vector<std::string> all = Rows(w);
    ASSERT_EQ(all.size(), 56u);
    EXPECT_EQ(all[16], "Set Channel Fx: Reverb");
    EXPECT_EQ(Child<QListWidget>(w, "List1")->currentRow(), -1);

    // The search box filters as the user types.
    QTest::keyClicks(Child<QLineEdit>(w, "Text2"), "channel PAN");
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"Move Channel Pan 10% Right", "Move Channel Pan 10% Left",
                                                 "Center Channel Pan"}));
    ClickRow(w, "Center Channel Pan");
    EXPECT_EQ(Text(w, "Text1"), "C");
    EXPECT_EQ(Text(w, "Text3"), "Center channel Pan");
    Child<QLineEdit>(w, "Text2")->clear();
    EXPECT_EQ(Rows(w).size(), 56u);
    EXPECT_EQ(Text(w, "Text1"), "");
    ClickRow(w, "Undo Last Action");
    EXPECT_EQ(Text(w, "Text1"), "Ctrl + Z");
    // Key releases in the window post no hot-key request; Escape closes it.
    QTest::keyClick(Child<QListWidget>(w, "List1"), Qt::Key_M);
    EXPECT_FALSE(hotKeyTimer.isActive());
    QPointer<frmKeyAccess> gone(w);
    QTest::keyClick(Child<QListWidget>(w, "List1"), Qt::Key_Escape);
    MVR_WAIT_TRUE(gone.isNull());
}

TEST_F(KeyAccessWindowTest, AssigningAKeyByPressingIt) {
    frmKeyAccess* w = Open();
    ASSERT_NE(w, nullptr);
    QListWidget* list = Child<QListWidget>(w, "List1");

    // Locked functions keep their keys.
    ClickRow(w, "Select Notes Octave: 1");
    Click(w, "Command1");
    EXPECT_EQ(ui.Texts().back(), "This function key is locked and can't be changed");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);

    ClickRow(w, "Record");
    Click(w, "Command1");
    // A release whose press the window did not see while waiting (the key that
    // dismissed a message box) is not the user's choice.
    const std::size_t before = ui.messages.size();
    QKeyEvent stray(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &stray);
    EXPECT_EQ(ui.messages.size(), before);
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(ui.Texts().back(),
              "Can't set new key (key is reserved for a special function)\r\nPlease select another key");
    QTest::keyClick(list, Qt::Key_Alt);
    EXPECT_EQ(ui.Texts().back(), "Key not supported, please select another key");
    // Still waiting: Ctrl+Z belongs to "Undo last action"; Yes takes it away there.
    ui.answers = {ui::Answer::Yes};
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, "Key already used, replace ?");
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.messages.back().text, "Key assigned");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Information);
    EXPECT_EQ(KeyAccessTable()[21].KeyCode, 90);
    EXPECT_EQ(KeyAccessTable()[21].Shift, 2);
    EXPECT_EQ(KeyAccessTable()[12].KeyCode, 0);
    EXPECT_EQ(list->currentItem()->text(), "Record");
    EXPECT_EQ(Text(w, "Text1"), "Ctrl + Z");

    // Shift+A on another function; Escape while waiting cancels, the window stays.
    ClickRow(w, "Align Channel Events");
    Click(w, "Command1");
    QTest::keyClick(list, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(Text(w, "Text1"), "Shift+ A");
    const std::size_t shown = ui.messages.size();
    Click(w, "Command1");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(ui.Texts().back(), "Assign key canceled");
    EXPECT_EQ(ui.messages.size(), shown + 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(KeyAccessTable()[15].Shift, 1);
}

TEST_F(KeyAccessWindowTest, ANewDisplayNameChangesTheRowButNotTheFunction) {
    frmKeyAccess* w = Open();
    ASSERT_NE(w, nullptr);
    ClickRow(w, "Record");
    ui.textAnswers = {std::string("Start taping")};
    Click(w, "Command2");
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Type the new name for: Record");
    EXPECT_EQ(ui.inputs[0].title, "Change name");
    EXPECT_EQ(KeyAccessTable()[21].DisplayName, "Start taping");
    EXPECT_EQ(Rows(w)[21], "Start Taping");
    ClickRow(w, "Start Taping");
    EXPECT_EQ(Text(w, "Text3"), "Record");
    // Cancel changes nothing.
    ui.textAnswers = {std::nullopt};
    Click(w, "Command2");
    EXPECT_EQ(KeyAccessTable()[21].DisplayName, "Start taping");

    // "Run function" right after the input box closed: the runner drops it.
    HotKeyHooks().Button_Rec = [] { FAIL() << "ran within a second of the input box"; };
    ClickRow(w, "Start Taping");
    Click(w, "Command3");
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(KeyAccessRequest.EntryI, 21);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !hotKeyTimer.isActive(); }, 3000));
    EXPECT_EQ(KeyAccessRequest.EntryI, 21);  // dropped, not run
    EXPECT_FALSE(KeyPressRunFuncTimer().Started);
}

TEST_F(KeyAccessWindowTest, RunningAFunctionFromTheWindowAndFromThePane) {
    // "Run function" on an entry: the window closes and the main window's timer runs it.
    frmKeyAccess* w = Open();
    ASSERT_NE(w, nullptr);
    ClickRow(w, "Select Notes Octave: 3");
    Click(w, "Command3");
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(hotKeyTimer.isActive());
    EXPECT_EQ(hotKeyTimer.interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([] { return NotesOctave == 2; }, 3000));
    EXPECT_FALSE(hotKeyTimer.isActive());
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);

    // A double click, and Enter, run the row too; a function without a key runs.
    w = Open();
    ASSERT_NE(w, nullptr);
    auto* list = Child<QListWidget>(w, "List1");
    QListWidgetItem* item = list->item(45);  // "Select Qchords octave: 2"
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([] { return QChordsOctave == 1; }, 3000));
    int redone = 0;
    HotKeyHooks().mnuEdit_Click = [&redone](std::int32_t i) { redone += i == 1 ? 1 : 0; };
    w = Open();
    ASSERT_NE(w, nullptr);
    ClickRow(w, "Redo Last Action");
    QTest::keyClick(Child<QListWidget>(w, "List1"), Qt::Key_Return);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&redone] { return redone == 1; }, 3000));

    // A key released in the keyboard pane runs; a release whose press went to
    // another window (the Enter that closed a dialog) does not.
    QTest::keyClick(pane, Qt::Key_F4);
    EXPECT_TRUE(QTest::qWaitFor([] { return NotesOctave == 3; }, 3000));
    QTest::keyRelease(pane, Qt::Key_F1);
    EXPECT_FALSE(hotKeyTimer.isActive());
    // Ctrl let go after its key, before the tick, leaves the key's request:
    // Ctrl+Z undoes once. Ctrl pressed and let go alone runs nothing.
    int undone = 0;
    HotKeyHooks().mnuEdit_Click = [&undone](std::int32_t i) { undone += i == 0 ? 1 : 0; };
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 90);
    EXPECT_EQ(KeyAccessRequest.Shift, 2);
    EXPECT_TRUE(QTest::qWaitFor([&undone] { return undone == 1; }, 3000));
    QTest::keyClick(pane, Qt::Key_Control);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 17);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !hotKeyTimer.isActive(); }, 3000));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(NotesOctave, 3);

    // A key that a menu item's shortcut took is not released as a hot key.
    int shortcuts = 0;
    auto* practiceItem = new QAction(QStringLiteral("Start Practice mode"), &main);
    practiceItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    main.addAction(practiceItem);
    QObject::connect(practiceItem, &QAction::triggered, [&shortcuts] { ++shortcuts; });
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyPress(pane, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 1);
    QKeyEvent taken(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
    QApplication::sendEvent(pane, &taken);
    EXPECT_FALSE(hotKeyTimer.isActive());
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(pane, &ctrlUp);

    // Ctrl+R records from the deferred-function timer, after the tick.
    int recorded = 0;
    HotKeyHooks().Button_Rec = [&recorded] { ++recorded; };
    QTest::keyClick(pane, Qt::Key_R, Qt::ControlModifier);
    ASSERT_NE(KeyPressRunFuncTimerObject(), nullptr);
    EXPECT_EQ(KeyPressRunFuncTimerObject()->interval(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&recorded] { return recorded == 1; }, 3000));
    EXPECT_FALSE(KeyPressRunFuncTimerObject()->isActive());
    QTest::qWait(150);
    EXPECT_EQ(recorded, 1);
}

// A key released in the pane while a recording or practice runs waits, the
// main window's timer ticking on, and runs once the run has ended; only the
// last key released meanwhile does.
TEST_F(KeyAccessWindowTest, AKeyReleasedDuringARunRunsWhenTheRunEnds) {
    int ticks = 0;
    QObject counter;
    QObject::connect(&hotKeyTimer, &QTimer::timeout, &counter, [&ticks] { ++ticks; });
    for (auto* recorder : {&MainRecorder(), &PracticeRecorder()}) {
        *recorder = std::make_unique<RecorderClass>();
        (*recorder)->Is_Recording = true;
        const int octave = NotesOctave;
        QTest::keyClick(pane, Qt::Key_F3);
        QTest::keyClick(pane, recorder == &MainRecorder() ? Qt::Key_F5 : Qt::Key_F2);  // replaces F3
        ticks = 0;
        ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 5000));
        EXPECT_TRUE(hotKeyTimer.isActive());
        EXPECT_EQ(NotesOctave, octave);
        (*recorder)->Is_Recording = false;
        const int expected = recorder == &MainRecorder() ? 4 : 1;
        EXPECT_TRUE(QTest::qWaitFor([expected] { return NotesOctave == expected; }, 3000));
        EXPECT_FALSE(hotKeyTimer.isActive());
        EXPECT_EQ(KeyAccessRequest.KeyCode, 0);
    }
}

// As the window system delivers a key event: to the window (the toolkit marks
// nothing as a repeat), which hands it to its control with the focus.
void Deliver(QWidget& window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, quint64 time,
             quint32 nativeKeyCode = 0) {
    QKeyEvent e(type, key, modifiers, nativeKeyCode, 0, 0);
    e.setTimestamp(time);
    QApplication::sendEvent(window.windowHandle(), &e);
}

// A key held until it repeats: the window system's repeat may come as a release
// and a press with one time, which the toolkit does not mark as a repeat. The
// hot key runs neither then nor twice, but once, when the key is let go.
TEST_F(KeyAccessWindowTest, AHotKeyHeldUntilItRepeatsRunsOnceWhenLetGo) {
    int undone = 0;
    HotKeyHooks().mnuEdit_Click = [&undone](std::int32_t i) { undone += i == 0 ? 1 : 0; };
    pane->setFocus();
    const auto ctrlZ = [this](quint64 at, int holdMs, bool repeats) {
        Deliver(main, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, at);
        Deliver(main, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, at + 50);
        if (repeats) {
            Deliver(main, QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, at + 300);
            Deliver(main, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, at + 300);
            QTest::qWait(250);
        }
        Deliver(main, QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, at + 50 + holdMs);
        Deliver(main, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, at + 70 + holdMs);
    };
    ctrlZ(10000, 500, true);
    EXPECT_TRUE(QTest::qWaitFor([&undone] { return undone >= 1; }, 3000));
    QTest::qWait(250);
    EXPECT_EQ(undone, 1);
    // Pressed again, a new press: it runs again, once.
    ctrlZ(20000, 80, false);
    EXPECT_TRUE(QTest::qWaitFor([&undone] { return undone >= 2; }, 3000));
    QTest::qWait(250);
    EXPECT_EQ(undone, 2);
}

// The release of a key whose press no window received (a window shortcut, such
// as the main window's Ctrl+R, took it) posts nothing, in the tool windows too.
TEST_F(KeyAccessWindowTest, TheLetterOfAShortcutPostsNothing) {
    QWidget tool;
    new KeyPreview(&tool);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    Deliver(tool, QEvent::KeyRelease, Qt::Key_R, Qt::ControlModifier, 1000);
    EXPECT_FALSE(hotKeyTimer.isActive());
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);
    Deliver(tool, QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier, 2000);
    Deliver(tool, QEvent::KeyRelease, Qt::Key_R, Qt::ControlModifier, 2080);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 82);
    EXPECT_EQ(KeyAccessRequest.Shift, 2);
}

// The release of a key that played in a run posts nothing, during the run or
// after it; the key is found by where it is on the keyboard, whatever letter
// the layout gives it. The hot key pressed during the run that played nothing
// still runs when the run ends.
TEST_F(KeyAccessWindowTest, TheKeysThatPlayedInARunPostNothing) {
    int undone = 0;
    HotKeyHooks().mnuEdit_Click = [&undone](std::int32_t i) { undone += i == 0 ? 1 : 0; };
    pane->setFocus();
    MainRecorder() = std::make_unique<RecorderClass>();
    MainRecorder()->Is_Recording = true;
    PlayedKeys_RunStarted();
    // Ctrl+Z during the run waits for its end.
    Deliver(main, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 3000);
    Deliver(main, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 3050);
    Deliver(main, QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, 3130);
    Deliver(main, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 3150);
    EXPECT_TRUE(hotKeyTimer.isActive());
    // The key at Q's place (X key code 24), which a French layout names A,
    // plays its note: its release takes nothing's place.
    Deliver(main, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 3200, 24);
    MarkKeyPlayed(16);
    Deliver(main, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 3300, 24);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 90);
    // W (X key code 25) plays and is held past the end of the run.
    Deliver(main, QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, 3400, 25);
    MarkKeyPlayed(17);
    MainRecorder()->Is_Recording = false;
    PlayedKeys_RunEnded();
    EXPECT_TRUE(QTest::qWaitFor([&undone] { return undone == 1; }, 3000));
    Deliver(main, QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, 3900, 25);
    EXPECT_FALSE(hotKeyTimer.isActive());
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);
    // Pressed again after the run, W is a key like others.
    Deliver(main, QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, 5000, 25);
    Deliver(main, QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, 5080, 25);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 87);
}

// A picture of the window for a look by eye:
//   MELVORA_SCREENSHOT_DIR=/tmp/shots key_access_window_tests --gtest_filter='*Picture*'
// (offscreen, or under Xvfb with QT_QPA_PLATFORM=xcb).
TEST_F(KeyAccessWindowTest, PictureOfTheWindow) {
    const char* folder = std::getenv("MELVORA_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "set MELVORA_SCREENSHOT_DIR to take the picture";
    std::filesystem::create_directories(folder);
    frmKeyAccess* w = Open();
    ASSERT_NE(w, nullptr);
    ClickRow(w, "Undo Last Action");
    EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/keyboard-access.png")));
}

}  // namespace
