// The transport, level, marks and tempo windows offscreen, driven with clicks
// and keys, their messages going through the program's dispatcher into the
// model.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "audio/AudioRecorder.h"
#include "base/AppPaths_Class.h"
#include "platform/files/PathUtil.h"
#include "support/TempDir.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelViewFakes.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "ui/program/WindowRoutines.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/SongListsLogic.h"
#include "transport/LevelMeterLogic.h"
#include "ui/transport/frmMarks.h"
#include "ui/transport/frmRecVUMeter.h"
#include "ui/transport/frmRecorder.h"
#include "ui/transport/frmTempo.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"

namespace mvr::test {
namespace {

// The colour at a point of a widget as drawn.
QColor PixelOf(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

// Clicks a drawn button as the user does: the pointer over it, then a click.
void Click(controls::wbButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseMove(b, QPoint(5, 5));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
}

// Clicks the button at `place` (0, 1, ...) of a row toolbar (16-pixel buttons
// 19 pixels apart).
void ClickToolButton(controls::CoolToolBar* bar, int place) {
    ASSERT_NE(bar, nullptr);
    const QPoint p(2 + 19 * place + 8, 9);
    QTest::mouseMove(bar, p + QPoint(1, 0));
    QTest::mouseMove(bar, p);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, p);
}

// Clicks a check box on its box, as the user does.
void ClickBox(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

void LoseFocus(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w, &out);
}

void TypeInto(QLineEdit* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A clean project under the program's wiring, undo steps recorded.
class SongWindowsTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        ResetMsgManager();
        ResetRunServices();
        InstallProgramWiring();
        InstallUndoPushTarget(&undo);
        for (MarkRecord& m : MarksTable) m = MarkRecord{};
        MarksCount = 0;
        RecStartPos = -1.0;
        RecEndPos = -1.0;
        PlayPos = 0.0;
        SongBPM = 120;
        ProjectChanged = false;
        RunViews().SetPlaybackControlsEnabled = [this](bool on) { controls.push_back(on); };
        RegisterMainWindow(nullptr, nullptr, &hotKeyTimer);
        hotKeyTimer.setInterval(100000);
        Init_AudioRecorder();
    }
    void TearDown() override {
        RegisterMainWindow(nullptr, nullptr, nullptr);
        InstallUndoPushTarget(nullptr);
        ResetProgramWiring();
        ResetRunServices();
        ResetMsgManager();
        ProjectChanged = false;
        ChannelTableTest::TearDown();
    }

    CallLog undoSteps;
    FakeUndo undo{undoSteps};
    std::vector<bool> controls;
    QTimer hotKeyTimer;
};

// --- The transport window -----------------------------------------------------------------------

class RecorderWindowTest : public SongWindowsTest {
protected:
    void SetUp() override {
        SongWindowsTest::SetUp();
        owner = std::make_unique<QWidget>();
        window = new frmRecorder(owner.get());
        window->show();
    }
    void TearDown() override {
        owner.reset();
        SongWindowsTest::TearDown();
    }
    controls::wbButton* Button(const char* name) { return window->findChild<controls::wbButton*>(name); }
    QCheckBox* Check(const char* name) { return window->findChild<QCheckBox*>(name); }

    std::unique_ptr<QWidget> owner;
    frmRecorder* window = nullptr;
};

TEST_F(RecorderWindowTest, ThePositionButtonsMoveThePlayPositionAndTheDisplayFollows) {
    EXPECT_EQ(Views().Recorder, window);
    SongLength = 10.0;
    SendMsg(Msg_SetPlayPos, 3.5);
    EXPECT_EQ(window->TimeText(), "1:4.5/ 0: 1: 7");
    Click(Button("wbButton1_2"));  // 3 + 8 = 11 is past the end: the end
    EXPECT_DOUBLE_EQ(PlayPos, 10.0);
    EXPECT_EQ(window->TimeText(), "3:3.0/ 0: 5: 0");
    // The shadow copy shows the same text.
    EXPECT_EQ(window->findChild<QLabel*>("Label1_1")->text(), window->TimeText());
    Click(Button("wbButton1_1"));
    EXPECT_DOUBLE_EQ(PlayPos, 2.0);
    Click(Button("wbButton1_1"));  // not before the start
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
    EXPECT_EQ(window->TimeText(), "1:1.0/ 0: 0: 0");
    Click(Button("wbButton1_3"));
    EXPECT_DOUBLE_EQ(PlayPos, 10.0);
    Click(Button("wbButton1_0"));
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
    // The start of the recording area shows too.
    SendMsg(Msg_SetRecStart, 17.5);
    EXPECT_EQ(window->TimeText(), "5:2.5/ 0: 8: 7");
    // The length label takes the song length.
    SendMsg(Msg_UpdateSongLength);
    EXPECT_TRUE(window->findChild<QLabel*>("Label2")->text().startsWith("Length: "));
}

TEST_F(RecorderWindowTest, TheOptionBoxesSendTheirMessagesAndFollowTheDispatcher) {
    std::int64_t now = 5000;
    MsgServices().NowMs = [&now] { return now; };
    EXPECT_TRUE(Check("Check1")->isChecked());  // "Scroll events editor", ticked at load
    ClickBox(Check("Check2"));
    EXPECT_TRUE(RecordingOptions().OverwriteData);
    EXPECT_TRUE(Check("Check2")->isChecked());
    now += 1000;
    ClickBox(Check("Check4"));
    EXPECT_TRUE(RecordingOptions().UseMetronome);
    ClickBox(Check("Check3"));
    EXPECT_TRUE(RecordingOptions().ViewPianoLayout);
    ClickBox(Check("Check1"));
    EXPECT_FALSE(RecordingOptions().ScrollEventsEditor);
    // A message from elsewhere (a menu, a hot key) sets the box.
    SendMsg(Msg_SetMetronome, 0);
    EXPECT_FALSE(Check("Check4")->isChecked());
    SendMsg(Msg_SetScrollEditor, 1);
    EXPECT_TRUE(Check("Check1")->isChecked());
    // A second overwrite click within 50 ms of the first is dropped: the box shows
    // the option as it stands.
    now = 5010;
    ClickBox(Check("Check2"));
    EXPECT_TRUE(RecordingOptions().OverwriteData);
    EXPECT_TRUE(Check("Check2")->isChecked());
}

TEST_F(RecorderWindowTest, TheCaptionNamesTheChannelUntilItGoes) {
    const std::int32_t slot = AddMidi("Bass    ");
    const std::int32_t id = IDOf(slot);
    SendMsg(Msg_SelectChannel, id);
    EXPECT_EQ(window->windowTitle(), "Recorder [Bass]");
    EXPECT_EQ(window->ChannelID(), id);
    SendMsg(Msg_SetChannelName, id, std::string("Fretless"));
    EXPECT_EQ(window->windowTitle(), "Recorder [Fretless]");
    window->UpdateTitle(-1);  // names no channel: nothing changes
    EXPECT_EQ(window->windowTitle(), "Recorder [Fretless]");

    // Closing with the close box only hides it; it keeps its channel and options.
    ClickBox(Check("Check2"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(window->windowTitle(), "Recorder [Fretless]");
    EXPECT_TRUE(Check("Check2")->isChecked());

    SendMsg(Msg_DeleteChannel, id);
    EXPECT_EQ(window->windowTitle(), "Recorder Controls");
    EXPECT_EQ(window->ChannelID(), -1);
}

TEST_F(RecorderWindowTest, RecordWithoutAChannelSaysSoAndARunSwitchesRecordAndPlayOff) {
    Click(Button("wbButton2"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a channel"});
    EXPECT_FALSE(MainRecorderRecording());
    // Play in an empty project: the run's controls go off and on again.
    Click(Button("wbButton3"));
    EXPECT_EQ(controls, (std::vector<bool>{false, true}));

    window->SetRunControlsEnabled(false);
    EXPECT_FALSE(Button("wbButton2")->isEnabled());
    EXPECT_FALSE(Button("wbButton3")->isEnabled());
    EXPECT_FALSE(Check("Check1")->isEnabled());
    EXPECT_TRUE(Button("wbButton4")->isEnabled());
    EXPECT_TRUE(Check("Check2")->isEnabled());
    // Stop reaches every run, the audio recording too.
    Click(Button("wbButton4"));
    EXPECT_TRUE(AudioRecStopRequest);
    window->SetRunControlsEnabled(true);
    EXPECT_TRUE(Button("wbButton2")->isEnabled());
}

TEST_F(RecorderWindowTest, AKeyReleasedInTheWindowIsAHotKeyRequest) {
    KeyAccessRequest = KeyAccessRequestRecord{};
    QTest::keyRelease(Check("Check3"), Qt::Key_F5);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0x74);  // VK_F5
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);
    EXPECT_TRUE(hotKeyTimer.isActive());
}

// --- The recording level window -------------------------------------------------------------

TEST(LevelMeterLogic, BarsRunFromGreenToOrange) {
    LevelMeterLogic m;
    m.Resize(301, 22);
    EXPECT_EQ(m.BarCount(), 100);
    EXPECT_EQ(m.BarBottom(), 20);
    m.MaxValue = 60;
    // -60 dB or lower: the first bar alone.
    for (std::int32_t v : {0, -20}) {
        const auto bars = m.Bars(v);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].Colour, 0x0000C000);
        EXPECT_EQ(bars[0].X1, 0);
        EXPECT_EQ(bars[0].X2, 2);
    }
    // 0 dB (and above): every bar, the last orange.
    for (std::int32_t v : {60, 75}) {
        const auto bars = m.Bars(v);
        ASSERT_EQ(bars.size(), 101u);
        EXPECT_EQ(bars.back().Colour, 0x000060FF);
        EXPECT_EQ(bars.back().X1, 300);
    }
    // Half-way: half the bars; the colour steps evenly (red 0 -> 255, green 192 -> 96).
    EXPECT_EQ(m.Bars(30).size(), 51u);
    EXPECT_EQ(m.BarColour(50), controls::ComposeRGB(127, 144, 0));  // 50 x 2.55 falls just short of 127.5
    m.Resize(302, 22);  // 100.67 bars: 101
    EXPECT_EQ(m.BarCount(), 101);
}

class LevelWindowTest : public SongWindowsTest {
protected:
    void SetUp() override {
        SongWindowsTest::SetUp();
        owner = std::make_unique<QWidget>();
        window = new frmRecVUMeter(owner.get());
    }
    void TearDown() override {
        owner.reset();
        SongWindowsTest::TearDown();
    }
    std::unique_ptr<QWidget> owner;
    frmRecVUMeter* window = nullptr;
};

TEST_F(LevelWindowTest, TheBarAtSixtyBelowAndAtFullScale) {
    EXPECT_EQ(RunViews().RecordingLevel, window);
    EXPECT_EQ(window->MaxValue(), 100);
    window->ShowFor("Recording [Voice]");
    window->SetMaxValue(60);
    EXPECT_EQ(window->windowTitle(), "Recording [Voice]");
    QWidget* bar = window->Picture1();
    // -60 dB: one green bar on the dark ground.
    window->UpdateView(-60 + 60, -60);
    EXPECT_EQ(window->Label1()->text(), "-60");
    EXPECT_FALSE(window->Label1()->isVisible());
    EXPECT_EQ(PixelOf(bar, 1, 10), QColor(0, 192, 0));
    EXPECT_EQ(PixelOf(bar, 2, 10), QColor(0x40, 0x40, 0x40));  // the gap
    EXPECT_EQ(PixelOf(bar, 4, 10), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(PixelOf(bar, 1, 1), QColor(0x40, 0x40, 0x40));   // above the bars
    // 0 dB: the width filled, the last bar orange.
    window->UpdateView(0 + 60, 0);
    EXPECT_EQ(PixelOf(bar, 300, 10), QColor(255, 96, 0));
    EXPECT_EQ(PixelOf(bar, 150, 10), QColor(127, 144, 0));
    EXPECT_EQ(window->Label1()->text(), "0");
    // No value to show leaves the number.
    window->UpdateView(30, Const_NoValue);
    EXPECT_EQ(window->Label1()->text(), "0");
    EXPECT_EQ(PixelOf(bar, 300, 10), QColor(0x40, 0x40, 0x40));
}

TEST_F(LevelWindowTest, EscAndStopStopTheRecordingTheProgramsHideDoesNot) {
    window->ShowFor("Recording [Voice]");
    window->HideView();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(AudioRecStopRequest);

    window->ShowFor("Recording [Voice]");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(AudioRecStopRequest);
    EXPECT_FALSE(window->isVisible());

    AudioRecStopRequest = false;
    window->ShowFor("Recording [Voice]");
    QTest::mouseClick(window->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_TRUE(AudioRecStopRequest);
    EXPECT_FALSE(window->isVisible());
}

// --- The marks window ------------------------------------------------------------------------------

class MarksWindowTest : public SongWindowsTest {
protected:
    void SetUp() override {
        SongWindowsTest::SetUp();
        area = std::make_unique<QMdiArea>();
        area->resize(800, 600);
        window = new frmMarks;
        area->addSubWindow(window);
        area->show();
        window->show();
        ProjectChanged = false;
    }
    void TearDown() override {
        area.reset();
        SongWindowsTest::TearDown();
    }
    void AddMarks(std::initializer_list<std::pair<double, const char*>> marks) {
        for (const auto& [start, name] : marks) SendMsg(Msg_AddMark, start, -1.0, std::string(name));
    }
    QLineEdit* Name(int row) { return window->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(row)); }
    QWidget* Box(int row) { return window->findChild<QWidget*>(QStringLiteral("Picture2_%1").arg(row)); }
    controls::CoolToolBar* Bar(int row) {
        return window->findChild<controls::CoolToolBar*>(QStringLiteral("CoolToolBar1_%1").arg(row));
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int r = 0; r < window->RowCount(); ++r) out.push_back(Name(r)->text().toStdString());
        return out;
    }

    std::unique_ptr<QMdiArea> area;
    frmMarks* window = nullptr;
};

TEST_F(MarksWindowTest, MarksAreListedByStartInRowsMadeWhenNeeded) {
    EXPECT_EQ(Views().Marks, window);
    EXPECT_EQ(window->windowTitle(), "Marks");
    EXPECT_EQ(window->RowCount(), 0);
    AddMarks({{8.0, "eight"}, {0.0, "zero"}, {4.0, "four"}, {4.0, "four again"}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"zero", "four", "four again", "eight"}));
    EXPECT_EQ(window->ListedSlots(), (std::vector<std::int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(Name(3)->y(), 3 * 28 + 5);
    EXPECT_EQ(window->Picture1()->height(), 4 * 28);

    // Deleting one: the list is a row shorter, the last row's controls hidden.
    SendMsg(Msg_DeleteMark, 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zero", "four", "eight"}));
    for (QWidget* w : {static_cast<QWidget*>(Name(3)), Box(3), static_cast<QWidget*>(Bar(3)),
                       window->findChild<QWidget*>("Shape1_3")})
        EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Box(2)->isVisible());
}

TEST_F(MarksWindowTest, TheScrollBarComesWithRowsThatDoNotFit) {
    ASSERT_EQ(window->ContainerPicture()->height(), 168);
    AddMarks({{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {5, "f"}});
    EXPECT_FALSE(window->VScroll1()->isEnabled());
    AddMarks({{6, "g"}, {7, "h"}});
    EXPECT_TRUE(window->VScroll1()->isEnabled());
    EXPECT_EQ(window->VScroll1()->maximum(), 56);
    window->VScroll1()->setValue(40);
    EXPECT_EQ(window->Picture1()->y(), -40);
    // Back to rows that fit: the bar goes off and the list back to its top.
    SendMsg(Msg_DeleteMark, 7);
    SendMsg(Msg_DeleteMark, 6);
    EXPECT_FALSE(window->VScroll1()->isEnabled());
    EXPECT_EQ(window->Picture1()->y(), 0);
}

TEST_F(MarksWindowTest, PlayLoadAndSaveUseTheRecordingArea) {
    SendMsg(Msg_AddMark, 8.0, 16.0, std::string("verse"));
    SendMsg(Msg_AddMark, 0.05, -1.0, std::string("intro"));
    ProjectChanged = false;
    // Play from a tenth of a beat before the mark, as the transport plays.
    ClickToolButton(Bar(1), 0);
    EXPECT_DOUBLE_EQ(PlayPos, 7.9);
    EXPECT_EQ(controls, (std::vector<bool>{false, true}));
    ClickToolButton(Bar(0), 0);
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
    // Load: the mark becomes the recording area.
    ClickToolButton(Bar(1), 1);
    EXPECT_EQ(RecStartPos, 8.0);
    EXPECT_EQ(RecEndPos, 16.0);
    EXPECT_FALSE(ProjectChanged);

    // Save without a recording area does nothing.
    SendMsg(Msg_SetRecStart, -1.0);
    ClickToolButton(Bar(1), 2);
    EXPECT_EQ(MarksTable[0].StartPos, 8.0);
    EXPECT_FALSE(ProjectChanged);
    // With one, the mark takes it and the project has changed (so it is saved).
    SendMsg(Msg_SetRecStart, 20.0);
    SendMsg(Msg_SetRecEnd, 24.0);
    ClickToolButton(Bar(1), 2);
    EXPECT_EQ(MarksTable[0].StartPos, 20.0);
    EXPECT_EQ(MarksTable[0].EndPos, 24.0);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_TRUE(undoSteps.empty());
    // A start without an end gives the mark no end.
    SendMsg(Msg_SetRecStart, 2.0);
    SendMsg(Msg_SetRecEnd, -1.0);
    ClickToolButton(Bar(1), 2);
    EXPECT_EQ(MarksTable[0].StartPos, 2.0);
    EXPECT_EQ(MarksTable[0].EndPos, -1.0);
}

TEST_F(MarksWindowTest, DeleteAsksFirst) {
    AddMarks({{0, "intro"}, {4, "verse"}});
    ui.answers = {ui::Answer::No};
    ClickToolButton(Bar(1), 3);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Delete mark: verse ?"});
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(MarksCount, 2);
    ui.answers = {ui::Answer::Yes};
    ClickToolButton(Bar(1), 3);
    EXPECT_EQ(MarksCount, 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"intro"});
}

TEST_F(MarksWindowTest, ANameIsSentWhenItsBoxLosesTheFocus) {
    AddMarks({{0, "intro"}});
    ProjectChanged = false;
    // Unchanged: nothing is sent.
    LoseFocus(Name(0));
    EXPECT_FALSE(ProjectChanged);
    // Enter does not send it; leaving the box does.
    TypeInto(Name(0), "Intro A");
    QTest::keyClick(Name(0), Qt::Key_Return);
    EXPECT_EQ(MarksTable[0].Name, "intro");
    LoseFocus(Name(0));
    EXPECT_EQ(MarksTable[0].Name, "Intro A");
    EXPECT_TRUE(ProjectChanged);
    // An empty name is sent too.
    Name(0)->clear();
    LoseFocus(Name(0));
    EXPECT_EQ(MarksTable[0].Name, "");
    // Typing in the box runs no hot key.
    QTest::keyRelease(Name(0), Qt::Key_A);
    EXPECT_FALSE(hotKeyTimer.isActive());
    QTest::keyRelease(Bar(0), Qt::Key_A);
    EXPECT_TRUE(hotKeyTimer.isActive());
}

TEST_F(MarksWindowTest, TheColourBoxOpensTheColourDialog) {
    AddMarks({{0, "intro"}});
    EXPECT_EQ(MarksTable[0].Colour, 0xFFFFFF);
    EXPECT_EQ(Box(0)->palette().color(QPalette::Window), QColor(255, 255, 255));
    ui.colorAnswers = {std::nullopt};  // cancelled
    QTest::mouseDClick(Box(0), Qt::LeftButton);
    ASSERT_EQ(ui.colorDialogs.size(), 1u);
    EXPECT_EQ(ui.colorDialogs[0].initial, 0xFFFFFFu);
    EXPECT_EQ(MarksTable[0].Colour, 0xFFFFFF);
    ui.colorAnswers = {0x0000FFu};
    QTest::mouseDClick(Box(0), Qt::LeftButton);
    EXPECT_EQ(MarksTable[0].Colour, 0x0000FF);
    EXPECT_EQ(Box(0)->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(MarksWindowTest, AddNewMarkTakesTheRecordingAreaAndTellsWhenTheListIsFull) {
    auto* add = window->findChild<controls::wbButton*>("wbAddMark");
    Click(add);  // no recording area: nothing
    EXPECT_EQ(MarksCount, 0);
    SendMsg(Msg_SetRecStart, 4.0);
    SendMsg(Msg_SetRecEnd, 12.0);
    Click(add);
    ASSERT_EQ(MarksCount, 1);
    EXPECT_EQ(MarksTable[0].Name, "New Mark");
    EXPECT_EQ(MarksTable[0].StartPos, 4.0);
    EXPECT_EQ(MarksTable[0].EndPos, 12.0);
    EXPECT_EQ(Names(), std::vector<std::string>{"New Mark"});

    // The 101st mark is refused with a message, the table untouched.
    while (MarksCount < kMarksSlots) AddMark(1.0, -1.0, "m");
    ProjectChanged = false;
    Click(add);
    EXPECT_EQ(MarksCount, kMarksSlots);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kMarksFullMessage});
    EXPECT_FALSE(ProjectChanged);

    Click(window->findChild<controls::wbButton*>("wbSelectNone"));
    EXPECT_EQ(RecStartPos, -1.0);
    EXPECT_EQ(RecEndPos, -1.0);
}

TEST_F(MarksWindowTest, TheCloseBoxHidesTheWindow) {
    AddMarks({{0, "intro"}});
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Views().Marks, window);
    window->show();
    EXPECT_EQ(Names(), std::vector<std::string>{"intro"});
}

TEST_F(MarksWindowTest, TheInsideSitsUnderTheTitleBarAndIsNeverHigherThan201Pixels) {
    QWidget* inside = window->widget();
    // The title bar and the borders stay visible around the inside.
    EXPECT_GT(window->contentsMargins().top(), 0);
    EXPECT_EQ(inside->geometry(), window->contentsRect());
    EXPECT_EQ(inside->height(), 201);
    const int designHeight = window->height();
    // Made higher: the height goes back to the design's; lower stays lower.
    window->resize(window->width() + 40, designHeight + 120);
    EXPECT_EQ(inside->height(), 201);
    EXPECT_EQ(window->height(), designHeight);
    EXPECT_EQ(window->ContainerPicture()->height(), 168);
    window->resize(window->width(), designHeight - 50);
    EXPECT_EQ(inside->height(), 151);
    EXPECT_EQ(window->ContainerPicture()->height(), 118);
}

// --- The tempo window ---------------------------------------------------------------------------------

class TempoWindowTest : public SongWindowsTest {
protected:
    void SetUp() override {
        SongWindowsTest::SetUp();
        area = std::make_unique<QMdiArea>();
        area->resize(800, 600);
        window = new frmTempo;
        area->addSubWindow(window);
        area->show();
        window->show();
    }
    void TearDown() override {
        area.reset();
        SongWindowsTest::TearDown();
    }
    QLineEdit* Position(int row) { return window->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(row)); }
    QLineEdit* Tempo(int row) { return window->findChild<QLineEdit*>(QStringLiteral("Text2_%1").arg(row)); }
    controls::CoolToolBar* Bar(int row) {
        return window->findChild<controls::CoolToolBar*>(QStringLiteral("CoolToolBar1_%1").arg(row));
    }
    // Beat and BPM of each change, in beat order.
    std::vector<std::pair<double, std::int32_t>> Changes() {
        std::vector<std::pair<double, std::int32_t>> out;
        std::int32_t id = 0, bpm = 0;
        double beat = 0;
        for (std::int32_t i = 0; TempoMap.GetTempoChange(i, id, beat, bpm); ++i) out.emplace_back(beat, bpm);
        return out;
    }

    std::unique_ptr<QMdiArea> area;
    frmTempo* window = nullptr;
};

TEST_F(TempoWindowTest, RowsShowBarsBeatsAndTempoAndMovesGoThroughTheChecks) {
    SendMsg(Msg_AddTempoChange, 17.5, 100);
    SendMsg(Msg_AddTempoChange, 40.0, 140);
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(Position(0)->text(), "5:2.5");
    EXPECT_EQ(Tempo(0)->text(), "100");
    EXPECT_EQ(Position(1)->text(), "11:1.0");
    EXPECT_EQ(window->findChild<QLabel*>("Label1_1")->text(), "Bpm:");

    // To 9:1 with Enter: beat 32.
    TypeInto(Position(0), "9:1");
    QTest::keyClick(Position(0), Qt::Key_Return);
    EXPECT_EQ(Changes(), (std::vector<std::pair<double, std::int32_t>>{{32.0, 100}, {40.0, 140}}));
    EXPECT_EQ(Position(0)->text(), "9:1.0");
    // Plain beats when there is no colon, on leaving the box.
    TypeInto(Position(0), "12");
    LoseFocus(Position(0));
    EXPECT_EQ(Changes()[0].first, 12.0);

    // Refused: a beat outside 1..4.9, two colons, a negative bar, another change's beat.
    for (const char* text : {"9:5", "1:2:3", "-2:1", "11:1"}) {
        ui.messages.clear();
        TypeInto(Position(0), text);
        QTest::keyClick(Position(0), Qt::Key_Return);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid Value"}) << text;
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(Position(0)->text(), "4:1.0") << text;
        // Leaving the box afterwards says nothing more.
        LoseFocus(Position(0));
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    EXPECT_EQ(Changes(), (std::vector<std::pair<double, std::int32_t>>{{12.0, 100}, {40.0, 140}}));
}

// Every edit of the tempo window with a temp folder that cannot be written:
// each is refused with the undo file's name, the map and the history stay, the
// box shows the kept value, and the window takes the next edit (with the folder
// back, the same edit goes through with its step).
TEST_F(TempoWindowTest, EditsWhoseUndoFileCannotBeWrittenAreRefusedAndTheWindowTakesTheNext) {
    SendMsg(Msg_AddTempoChange, 16.0, 100);
    TempDir dir;
    const std::string temp = dir.Write("temp", "a file where the temp folder was");
    AppPaths().Clear();
    ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + temp + "\n"), true));
    UndoModule::ResetUndoModule();
    UndoEnabled = true;
    InstallUndoPushTarget(&UndoModule::Target());
    const auto before = Changes();
    const struct {
        const char* what;
        std::function<void()> edit;
        QLineEdit* box;
    } edits[] = {
        {"tempo box", [&] { TypeInto(Tempo(0), "150"); QTest::keyClick(Tempo(0), Qt::Key_Return); }, Tempo(0)},
        {"tempo box again", [&] { TypeInto(Tempo(0), "151"); LoseFocus(Tempo(0)); }, Tempo(0)},
        {"position box", [&] { TypeInto(Position(0), "9:1"); QTest::keyClick(Position(0), Qt::Key_Return); }, Position(0)},
        {"+ button", [&] { ClickToolButton(Bar(0), 0); }, nullptr},
        {"delete button", [&] { ClickToolButton(Bar(0), 2); }, nullptr},
        {"add button", [&] {
             ui.textAnswers = {std::string("2:1")};
             Click(window->findChild<controls::wbButton*>(QStringLiteral("wbAddTempoChange")));
         }, nullptr},
    };
    for (const auto& e : edits) {
        ui.messages.clear();
        e.edit();
        ASSERT_EQ(ui.messages.size(), 1u) << e.what;
        EXPECT_EQ(ui.messages[0].text, "Can't write the undo file: " + fs::Join(temp, "undofile0.dat")) << e.what;
        EXPECT_EQ(Changes(), before) << e.what;
        EXPECT_EQ(UndoModule::UndoCount(), -1) << e.what;
        EXPECT_FALSE(ProjectChanged) << e.what;
        if (e.box) {
            EXPECT_EQ(e.box->text(), e.box == Tempo(0) ? "100" : "5:1.0") << e.what;
        }
    }

    std::filesystem::remove(temp);
    std::filesystem::create_directories(temp);
    ui.messages.clear();
    TypeInto(Tempo(0), "150");
    QTest::keyClick(Tempo(0), Qt::Key_Return);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Changes(), (std::vector<std::pair<double, std::int32_t>>{{16.0, 150}}));
    EXPECT_EQ(UndoModule::UndoCount(), 0);
    InstallUndoPushTarget(&undo);
    UndoModule::ResetUndoModule();
    AppPaths().Clear();
}

TEST_F(TempoWindowTest, TheStepButtonsAndTheTempoBoxKeepThirtyToTwoFifty) {
    SendMsg(Msg_AddTempoChange, 8.0, 100);
    std::int32_t id = 0, bpm = 0;
    double beat = 0;
    TempoMap.GetTempoChange(0, id, beat, bpm);
    SendMsg(Msg_SetTempoChangeBPM, id, 248);
    ClickToolButton(Bar(0), 0);
    EXPECT_EQ(Changes()[0].second, 250);
    EXPECT_EQ(Tempo(0)->text(), "250");
    SendMsg(Msg_UpdateSongLength);
    ClickToolButton(Bar(0), 0);  // at the top: nothing is sent
    EXPECT_EQ(CurMsgCode, Msg_UpdateSongLength);
    SendMsg(Msg_SetTempoChangeBPM, id, 33);
    ClickToolButton(Bar(0), 1);
    EXPECT_EQ(Changes()[0].second, 30);
    SendMsg(Msg_UpdateSongLength);
    ClickToolButton(Bar(0), 1);
    EXPECT_EQ(CurMsgCode, Msg_UpdateSongLength);

    // A typed tempo out of range is refused, on Enter or when the box is left,
    // and the old tempo shown again.
    TypeInto(Tempo(0), "10");
    QTest::keyClick(Tempo(0), Qt::Key_Return);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_EQ(Tempo(0)->text(), "30");
    TypeInto(Tempo(0), "300");
    LoseFocus(Tempo(0));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Invalid Value", "Invalid Value"}));
    EXPECT_EQ(Tempo(0)->text(), "30");
    EXPECT_EQ(Changes()[0].second, 30);
}

TEST_F(TempoWindowTest, AddAsksForAPositionAndDeleteEmptiesTheList) {
    SendMsg(Msg_SetPlayPos, 17.5);
    SendMsg(Msg_AddTempoChange, 8.0, 90);
    auto* add = window->findChild<controls::wbButton*>("wbAddTempoChange");
    // Cancel, an empty answer, a taken beat and a negative position add nothing and say nothing.
    ui.textAnswers = {std::nullopt, std::string(), std::string("3:1"), std::string("-2:1")};
    for (int i = 0; i < 4; ++i) Click(add);
    ASSERT_EQ(ui.inputs.size(), 4u);
    EXPECT_EQ(ui.inputs[0].prompt, "Position:");
    EXPECT_EQ(ui.inputs[0].defaultText, "5:2.5");
    EXPECT_EQ(Changes().size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    ui.textAnswers = {std::string("6:3")};
    Click(add);
    EXPECT_EQ(Changes(), (std::vector<std::pair<double, std::int32_t>>{{8.0, 90}, {22.0, 100}}));
    EXPECT_EQ(window->RowCount(), 2);

    // Delete (button 3, in the third place) asks nothing; after the last, every
    // row is hidden and the bar off.
    ClickToolButton(Bar(1), 2);
    ClickToolButton(Bar(0), 2);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(Position(0)->isVisible());
    EXPECT_FALSE(Tempo(1)->isVisible());
    EXPECT_FALSE(window->VScroll1()->isEnabled());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace mvr::test

// Pictures of the windows with some content, written to the build folder
// (build/window-pictures/) for a person to look at. Not committed.
namespace mvr::test {
namespace {

TEST_F(SongWindowsTest, PicturesOfTheWindows) {
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    QMdiArea area;
    area.resize(800, 600);
    QWidget owner;
    auto* recorder = new frmRecorder(&owner);
    auto* level = new frmRecVUMeter(&owner);
    auto* marks = new frmMarks;
    auto* tempo = new frmTempo;
    area.addSubWindow(marks);
    area.addSubWindow(tempo);
    area.show();
    SendMsg(Msg_AddMark, 0.0, -1.0, std::string("Start"));
    SendMsg(Msg_AddMark, 16.0, 32.0, std::string("Verse"));
    SendMsg(Msg_AddMark, 32.0, 48.0, std::string("Chorus"));
    SendMsg(Msg_SetMarkColor, 2, 0x4080FF);
    SendMsg(Msg_AddTempoChange, 16.0, 100);
    SendMsg(Msg_AddTempoChange, 33.5, 140);
    SongLength = 64.0;
    SendMsg(Msg_SetPlayPos, 17.5);
    SendMsg(Msg_UpdateSongLength);
    recorder->show();
    level->ShowFor("Recording [Voice]");
    level->SetMaxValue(60);
    level->UpdateView(42, -18);
    marks->show();
    tempo->show();
    const std::pair<const char*, QWidget*> shots[] = {
        {"frmRecorder", recorder}, {"frmRecVUMeter", level}, {"frmMarks", marks}, {"frmTempo", tempo}};
    for (const auto& [name, w] : shots) {
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.save(folder + "/" + name + ".png")) << name;
    }
}

}  // namespace
}  // namespace mvr::test
