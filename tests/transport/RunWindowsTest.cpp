// The windows of the runs, offscreen: the recording keyboard display (its keys
// without the keyboard library, a focus lost while a key is held, its close box,
// its staff and key colours, the text that says how its run ends) and the
// timer that drives a run's passes.

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QImage>
#include <QTest>

#include "RunTestSupport.h"

#include "support/TextFits.h"
#include "support/WindowPictures.h"

#include "ui/input/frmREC_PianoLayout.h"
#include "ui/transport/RunTimer.h"

using namespace mvr;
using namespace mvr::test;

namespace {

constexpr int kKeyQ = 16;

struct RunWindowsTest : RunFixture {
    std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();
    frmREC_PianoLayout* window = nullptr;
    void SetUp() override {
        RunFixture::SetUp();
        window = new frmREC_PianoLayout(owner.get());
        RunViews().RecordingKeyboard = window;
        NoteKey(kKeyQ, 60);
    }
    void TearDown() override {
        owner.reset();
        RunFixture::TearDown();
    }
};

TEST_F(RunWindowsTest, WithoutTheKeyboardLibraryTheDisplayCarriesTheKeys) {
    ASSERT_FALSE(DirectInputReady);
    ASSERT_TRUE(StartPractice());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Practice"));
    EXPECT_TRUE(window->RecMode);
    TakeSent();
    QTest::keyPress(window, Qt::Key_Q);
    EXPECT_EQ(KeyboardReader().GetKeyState(kKeyQ), KeyboardClass::kDown);
    Drive(5);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"90 3C 64"});
    EXPECT_EQ(window->Logic().ShowCount(60), 1);
    QTest::keyRelease(window, Qt::Key_Q);
    Drive(5);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"80 3C 64"});
    EXPECT_EQ(window->Logic().ShowCount(60), 0);
    // F11 reaches the run as key code 87.
    QTest::keyPress(window, Qt::Key_F11);
    Drive(5);
    EXPECT_EQ(QChordsOctave, 4);
}

TEST_F(RunWindowsTest, AKeyHeldWhenTheDisplayLosesTheFocusIsLetGo) {
    ASSERT_TRUE(StartPractice());
    TakeSent();
    QTest::keyPress(window, Qt::Key_Q);
    Drive(5);
    ASSERT_EQ(TakeNotes(), std::vector<std::string>{"90 3C 64"});
    // The release goes to another window: the display hears only that it lost the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(window, &out);
    EXPECT_EQ(KeyboardReader().GetKeyState(kKeyQ), 0);
    Drive(5);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"80 3C 64"});
    EXPECT_EQ(NoteHoldCounts[60], 0);
}

TEST_F(RunWindowsTest, ClosingTheDisplayStopsTheRunAsEscWould) {
    ASSERT_TRUE(StartPractice());
    QTest::keyPress(window, Qt::Key_Q);
    Drive(5);
    TakeSent();
    window->close();  // the user's close box
    EXPECT_TRUE(RecLayoutClosed);
    EXPECT_FALSE(Drive(5));
    EXPECT_FALSE(PracticeRecorderRecording());
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"80 3C 64"});
    EXPECT_FALSE(window->isVisible());
}

// The display tells how the run ends, and only a recording says it records: the
// keyboard's practice and the new-channel wizard's test record nothing.
TEST_F(RunWindowsTest, TheDisplaySaysHowItsRunEnds) {
    MidiChannel(0, 3);
    const auto stopText = [&] {
        const QLabel* label = window->StopText();
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(ShowsWholeText(label));
        return label->text().toStdString();
    };

    ASSERT_TRUE(Recorder().StartRecording(0.0, 1.0f, 1000, kRecordMerge, false, false));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Piano layout (Rec)"));
    EXPECT_EQ(stopText(), "Press ESC to stop recording.");
    Press(kKeyEsc);
    for (int i = 0; i < 10 && recorder->Is_Recording; ++i) Step(1);
    Release(kKeyEsc);
    ASSERT_FALSE(recorder->Is_Recording);

    ASSERT_TRUE(StartPractice());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Practice"));
    EXPECT_EQ(stopText(), "Press ESC to end the practice.");
    Press(kKeyEsc);
    for (int i = 0; i < 10 && PracticeRecorderRecording(); ++i) Drive(5);
    Release(kKeyEsc);
    ASSERT_FALSE(PracticeRecorderRecording());

    // The wizard's test plays its template on the scratch channel.
    ChannelRecord& scratch = ChannelTable[kScratchSlot_TestChannel];
    scratch = ChannelTable[0];
    scratch.ChannelID = kTestChannelID;
    ASSERT_TRUE(Recorder(true).StartRecording(0.0, 1.0f, kTestChannelID, kRecordMerge, false, false));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(stopText(), "Press ESC to end the test.");
    EXPECT_TRUE(window->grab().save(
        WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR), QStringLiteral("frmREC_PianoLayout-test"))));

    // A playback's display shows no such text.
    window->Unload();
    window->ShowFor("Piano Layout (Bass)", {});
    EXPECT_FALSE(window->StopText()->isVisible());
}

TEST_F(RunWindowsTest, ClosingAPlaybackDisplayUnticksItsOption) {
    SendMsg(Msg_SetShowPianoLayout, 1);
    ASSERT_TRUE(RecordingOptions().ViewPianoLayout);
    window->ShowFor("Piano Layout (Bass)", {});
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("Label1"))->isVisible());
    QTest::keyClick(window, Qt::Key_Q);  // keys pass untouched
    EXPECT_EQ(KeyboardReader().GetKeyState(kKeyQ), 0);
    window->close();
    EXPECT_FALSE(RecordingOptions().ViewPianoLayout);
}

TEST_F(RunWindowsTest, TheStaffAndTheKeyColoursAsDrawn) {
    Global_PianoLayout_ShowStaff = 0;
    window->ShowFor("Piano layout (Rec)", "Press ESC to stop recording.");
    QCheckBox* staff = window->ViewStaff();
    EXPECT_FALSE(window->Staff()->isVisible());
    QTest::mouseClick(staff, Qt::LeftButton);
    EXPECT_TRUE(window->Staff()->isVisible());
    EXPECT_EQ(window->Piano()->x(), -158);
    EXPECT_EQ(Global_PianoLayout_ShowStaff, 1);
    QTest::mouseClick(staff, Qt::LeftButton);
    EXPECT_EQ(window->Piano()->x(), 0);
    EXPECT_EQ(Global_PianoLayout_ShowStaff, 0);

    // C4 (the fourth octave's first white key) struck twice.
    window->ShowNote(60);
    window->ShowNote(60);
    const QImage picture = window->Piano()->grab().toImage();
    const QPoint c4(3 * 7 * 12 + 2, 60);  // below the black keys, beside the letter
    EXPECT_EQ(picture.pixelColor(c4), QColor(160, 160, 255));
    EXPECT_EQ(picture.pixelColor(c4 + QPoint(7 * 12, 0)), QColor(255, 255, 255));  // C5
}

TEST_F(RunWindowsTest, TheTimerDrivesPassesUntilTheRunEnds) {
    int passes = 0;
    bool done = false;
    DriveRunFromTimer(1, [&] { return ++passes < 5; }, [&] { done = true; });
    EXPECT_EQ(DrivenRuns(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(DrivenRuns(), 0);
}

TEST_F(RunWindowsTest, APracticeRunOnItsTimerLeavesTheWindowsResponsive) {
    RunViews().DriveRun = DriveRunFromTimer;
    ASSERT_TRUE(StartPractice());
    TakeSent();
    // The clock of the test does not move: the passes come from the real timer.
    QTest::keyPress(window, Qt::Key_Q);
    EXPECT_TRUE(QTest::qWaitFor([&] { return NoteHoldCounts[60] == 1; }, 2000));
    bool clicked = false;
    QTimer::singleShot(0, [&] { clicked = true; });  // another window event between passes
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 2000));
    QTest::keyPress(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PracticeRecorderRecording(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return DrivenRuns() == 0; }, 2000));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"90 3C 64", "80 3C 64"}));
}

}  // namespace
