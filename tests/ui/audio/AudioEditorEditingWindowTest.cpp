// The audio editor window's commands and mouse editing with real clicks,
// offscreen, under the program's own dispatcher and undo stacks, on clips of
// real project files: the toolbar (the Split warning, the volume dialog, Rec and
// Play while playing, Stop, the grid menu dismissed and chosen), the lane menu's
// take entry, the clip menu, and dragging a clip with the mouse (20 pixels are a
// click, 21 a drag).

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "AudioEditorWindowFixture.h"
#include "audio/AudioRecorder.h"
#include "editors/EditorServices.h"
#include "model/TempoChangeClass.h"
#include "model/UndoClass.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "transport/Player_Recorder.h"
#include "ui/channels/frmSetVol.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/support/frmContainer.h"

namespace mvr::test {
namespace {

// Drives one audio editor window and judges each action by what it leaves behind: the messages
// sent through the editor's hook, the undo steps, the clip data, the play position and the widgets
// shown. SetUp wraps the hook in a recorder, makes a channel with its editor and a tone file; a
// test then adds clips, clicks, and compares. The list of sent messages and the list of message
// boxes are shared by the steps of a test, so they are cleared just before an action whose effects
// are to be compared exactly. Positions are in beats, clip lengths and fades in milliseconds.
class Editing : public AudioEditorWindowTest {
protected:
    void SetUp() override {
        AudioEditorWindowTest::SetUp();
        // The hook is copied before it is replaced, and the recorder calls the copy: calling
        // through EditorHooks() inside the lambda would call the lambda itself without end. Each
        // message is noted first and then passed on, so the program still acts on it and its
        // result still reaches the sender.
        auto real = EditorHooks().SendMsg;
        EditorHooks().SendMsg = [this, real](std::int32_t code, std::span<const MsgArg> args) {
            sent.push_back(Describe(code, std::vector<MsgArg>(args.begin(), args.end())));
            return real(code, args);
        };
        // The pixel sums in the tests rest on this tempo: a clip of 2000 ms is 4 beats long and 56
        // pixels wide.
        SendMsg(Msg_SetTempo, 120);  // 500 ms a beat: 14 pixels are 500 ms
        id = NewAudioChannel("Voice");
        e = EditorOf(id);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the editor
        // without checking it again.
        ASSERT_NE(e, nullptr);
        SetClient(e, 760, 523);
        file = ToneFile(2000);
    }
    void TearDown() override {
        // The test of Rec and Play puts its own function here. It is taken out before the base
        // class tears down, so that it does not stay in place for a later test.
        ChannelServices().IsSongPlaying = nullptr;
        AudioEditorWindowTest::TearDown();
    }

    // Asks the toolbar for the button's rectangle and clicks its middle, so a test needs only the
    // index. The two moves end on the click point by way of its neighbour, which gives a change of
    // position even when the last click was on the same button. Events still queued are handled
    // before it returns, so the caller can check results at once.
    void ClickButton(std::int32_t index) {
        controls::CoolToolBar* bar = e->CoolToolBar1();
        std::int32_t x, y, w, h, special;
        std::string caption;
        bar->GetButtonData(index, x, y, w, h, caption, special);
        const QPoint p(x + w / 2, y + h / 2);
        QTest::mouseMove(bar, p + QPoint(1, 0));
        QTest::mouseMove(bar, p);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // A click on a clip's view at x pixels into it, in the middle of its height.
    void ClickClip(std::int32_t clip, int x, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        WavViewCtrl* v = ViewOf(e, clip);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(v, nullptr) << "clip " << clip << " has no view";
        QTest::mouseClick(v, button, mods, QPoint(x, v->height() / 2));
        QApplication::processEvents();
    }
    // A double click as the mouse gives it: a click, the second press as a double click, its release.
    static void DoubleClick(WavViewCtrl* v) {
        ASSERT_NE(v, nullptr);
        const QPoint at(5, 50);
        QTest::mouseClick(v, Qt::LeftButton, {}, at);
        QTest::mouseDClick(v, Qt::LeftButton, {}, at);
        QTest::mouseRelease(v, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The open popup menu (nullptr when none).
    static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Clicks the entry of the open menu with this object name.
    static void ChooseEntry(const QString& item) {
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        QAction* a = frmContainer::Instance().Item(item);
        ASSERT_NE(a, nullptr);
        // A hidden action has no rectangle in the menu, so the click below would miss it; this
        // check fails first and names the cause.
        ASSERT_TRUE(a->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QApplication::processEvents();
    }
    double StartOf(std::int32_t clip) { return CCOf(id).GetEventSlot(CCOf(id).GetEvent_I(clip)).StartTime; }
    // Finds the event by its ID and returns the clip data that the variant points to, so the
    // reference does not hang on the local variable. The read is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value. An event that is not an audio clip
    // makes std::get throw.
    const AudioClipData& ClipOf(std::int32_t clip) {
        double start = 0;
        std::int32_t type = -1, got = 0;
        EventData data;
        ChannelClass& cc = CCOf(id);
        EXPECT_GE(cc.ReadEvent(cc.GetEvent_I(clip), start, type, got, data), 0);
        return *std::get<const AudioClipData*>(data);
    }
    // The selection is kept by view index while the tests know clips by event ID, so the indexes
    // are translated here. Sorting makes the result independent of the order of the views.
    std::vector<std::int32_t> Selected() const {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < e->ClipViews.size(); ++i)
            if (e->RecordSelected(static_cast<std::int32_t>(i))) out.push_back(e->ClipViews[i].EventID);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::int32_t Steps() { return UndoModule::UndoCount(); }
    // Step 0 is the newest. With no step to undo the result is an empty string, so a comparison
    // with a caption fails instead of reading through a null pointer.
    static std::string NewestStep() {
        const UndoClass* step = UndoModule::UndoStep(0);
        return step ? step->Caption : std::string();
    }
    std::string Ch() const { return std::to_string(id); }

    std::int32_t id = 0;
    frmAudioEditor* e = nullptr;
    std::int32_t file = 0;
    std::vector<std::string> sent;
};

// Compared character for character, the CR LF line break included.
constexpr const char* kSplitWarning =
    "You need to select a single event, and then move the\r\nplay cursor at the position where you want to split it.";

TEST_F(Editing, SplitFromTheToolbarWarnsOutsideAndOnTheEdgesOfTheClickedClipAndSplitsInside) {
    const std::int32_t clip = AddClip(id, 4.0, 0, file, 2000);  // beats 4 to 8
    ClickClip(clip, 14);                                         // selects it, the play position at beat 5
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{clip});
    EXPECT_EQ(PlayPos, 5.0);
    const std::int32_t steps = Steps();

    // A split at 4.0 or 8.0 would leave one part with no length, so both edges count as outside
    // the clip.
    for (double at : {9.0, 4.0, 8.0}) {  // one beat after it, on its start, on its end
        SCOPED_TRACE(at);
        SendMsg(Msg_SetPlayPos, at);
        // Cleared after the play position is set, so that what is left to check comes from the
        // button alone.
        ui.messages.clear();
        sent.clear();
        ClickButton(0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Split event");
        EXPECT_EQ(ui.messages[0].text, kSplitWarning);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(Steps(), steps);
    }

    SendMsg(Msg_SetPlayPos, 7.0);
    ClickButton(0);
    // The last argument is the split point in milliseconds from the clip's own start, not from the
    // song's: (7 - 4) beats * 500 ms = 1500.
    EXPECT_EQ(sent, (std::vector<std::string>{"1702(" + Ch() + "," + std::to_string(clip) + ",1500)"}));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "split event");
    EXPECT_EQ(EventIDs(CCOf(id)).size(), 2u);
    // Both parts are drawn.
    std::int32_t shown = 0;
    // Adds 1 for a visible view and 0 for a hidden one, so views that exist but are not shown do
    // not count.
    for (std::int32_t n = 0; n < e->WavViewCount(); ++n) shown += e->WavViewWidget(n)->isVisible();
    EXPECT_EQ(shown, 2);
}

TEST_F(Editing, ChangeVolumeOnThreeClipsSetAt150PercentIsOneStepOfThreeGainChangesAndOneRedraw) {
    const std::int32_t a = AddClip(id, 0.0, 0, file, 2000);
    const std::int32_t b = AddClip(id, 8.0, 0, file, 2000);
    const std::int32_t c = AddClip(id, 16.0, 1, file, 2000);
    ClickClip(a, 5);
    // Ctrl adds the clip to the selection; a plain click here would leave only this clip selected.
    ClickClip(b, 5, Qt::ControlModifier);
    ClickClip(c, 5, Qt::ControlModifier);
    ASSERT_EQ(Selected().size(), 3u);
    const std::int32_t steps = Steps();
    sent.clear();

    QCursor::setPos(QPoint(300, 200));
    ClickButton(4);
    // The dialog is modal to the user, yet the click that opens it returns while it is still open,
    // so the test can go on and operate it.
    frmSetVol* dialog = e->VolumeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->VScroll1()->maximum(), 200);
    EXPECT_EQ(dialog->Curvalue(), 100);
    // Compared with the cursor as it stands now, not with the 300 and 200 set above, because the
    // mouse moves in ClickButton may have moved it.
    EXPECT_EQ(dialog->pos().x(), QCursor::pos().x() + 20);
    EXPECT_EQ(dialog->pos().y(), QCursor::pos().y());

    // The scroll bar runs the other way round from the percentage: the value is 200 minus the
    // percentage, so 50 stands for 150 %.
    dialog->VScroll1()->setValue(200 - 150);  // the slider's top end is the highest percentage
    EXPECT_EQ(dialog->Curvalue(), 150);
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "change volume");
    std::vector<std::string> expected;
    // The percentage is sent as a factor, 150 / 100 = 1.5, clip by clip in the order a, b, c. As
    // the whole list is compared, a redraw sent after each clip instead of once at the end would
    // fail.
    for (std::int32_t clip : {a, b, c}) expected.push_back("1700(" + Ch() + "," + std::to_string(clip) + ",d:1.5)");
    expected.push_back("1701(" + Ch() + ")");
    EXPECT_EQ(sent, expected);
    // Each clip plays a new, louder file.
    for (std::int32_t clip : {a, b, c}) EXPECT_NE(ClipOf(clip).FileN, file);

    // "Cancel" changes nothing.
    ClickButton(4);
    ASSERT_NE(e->VolumeDialog(), nullptr);
    sent.clear();
    QTest::mouseClick(e->VolumeDialog()->Command2(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(Editing, RecAndPlayDoNothingWhilePlayingAndStopStillWorks) {
    AddClip(id, 0.0, 0, file, 2000);
    ChannelServices().IsSongPlaying = [] { return true; };
    sent.clear();
    const double position = PlayPos;
    ClickButton(9);
    ClickButton(10);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(PlayPos, position);
    EXPECT_TRUE(ui.messages.empty());

    // Both flags start opposite to what is expected, so the checks fail if Stop leaves either of
    // them alone.
    AudioRecStopRequest = false;
    IsPlaying = true;
    ClickButton(11);
    EXPECT_TRUE(AudioRecStopRequest);
    EXPECT_FALSE(IsPlaying);
}

TEST_F(Editing, TheGridMenuDismissedKeepsTheSnapAndNoneTurnsItOff) {
    ASSERT_TRUE(e->SnapToGrid);
    ClickButton(13);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, frmContainer::Instance().Menu(frmContainer::SharedMenu::AlignTop));
    EXPECT_TRUE(frmContainer::Instance().Item(QStringLiteral("mnuAlign_2"))->isChecked());
    EXPECT_FALSE(frmContainer::Instance().Item(QStringLiteral("mnuAlign_0"))->isChecked());
    QTest::keyClick(menu, Qt::Key_Escape);  // dismissed
    QApplication::processEvents();
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_TRUE(e->SnapToGrid);

    ClickButton(13);
    ChooseEntry(QStringLiteral("mnuAlign_0"));
    EXPECT_FALSE(e->SnapToGrid);
    ClickButton(13);
    // The tick is read with the menu open again, which shows that the shared menu follows the
    // editor's present setting.
    EXPECT_TRUE(frmContainer::Instance().Item(QStringLiteral("mnuAlign_0"))->isChecked());
    ChooseEntry(QStringLiteral("mnuAlign_2"));
    EXPECT_TRUE(e->SnapToGrid);
}

TEST_F(Editing, ARightClickFarBelowTheLanesOffersTheTakeAfterTheHighestButNeverPastTake21) {
    AddClip(id, 0.0, 20, file, 2000);  // the highest take
    e->VScroll1Bar()->setValue(e->VScroll1Bar()->maximum());
    const int y = 9000;
    // The height of 9000 is far below the lanes: at 102 pixels a lane it would be lane 88.
    // Sideways, 40 pixels are 2.86 beats and the check below wants 2, so the snap goes back to the
    // beat already passed and not to the nearest one.
    QTest::mouseClick(e->Picture4(), Qt::RightButton, {}, QPoint(40, y));
    QApplication::processEvents();
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QAction* take = frmContainer::Instance().Item(QStringLiteral("mnuWav_PictureClick_2"));
    EXPECT_EQ(take->text(), QStringLiteral("Use take 21 on playback"));
    EXPECT_FALSE(take->isChecked());
    // The right click moved the play position, snapped to the beat.
    EXPECT_EQ(PlayPos, 2.0);  // 40 / 14 is 2.86 beats
    ChooseEntry(QStringLiteral("mnuWav_PictureClick_2"));
    // Takes count from 0 in the data and from 1 in the menu, so "take 21" is stored as 20. The
    // clip already lies on that take, which is why the entry does not offer the one after it.
    EXPECT_EQ(Rec(GetChannelIndex(id)).Take, 20);
    EXPECT_EQ(e->findChild<QWidget*>(QStringLiteral("SelTakeShape"))->y(), 20 * 102);

    // Dismissed, the menu does nothing more.
    SendMsg(Msg_SetPlayPos, 0.0);
    // 70 pixels are exactly 5 beats, and the play position was set to 0 first, so the last check
    // can tell that this click moved it.
    QTest::mouseClick(e->Picture4(), Qt::RightButton, {}, QPoint(70, 10));
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_TRUE(take->isChecked() == false);
    // Cleared while the menu is open: the right click has done its part by now, and only what
    // closing the menu sends is of interest.
    sent.clear();
    OpenMenu()->close();
    QApplication::processEvents();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(PlayPos, 5.0);
}

TEST_F(Editing, TheClipMenuSetsTheFadeInAtTheClickedPoint) {
    const std::int32_t clip = AddClip(id, 4.0, 0, file, 2000);
    ClickClip(clip, 21, {}, Qt::RightButton);  // 1.5 beats in: 750 ms
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(OpenMenu(), frmContainer::Instance().Menu(frmContainer::SharedMenu::EventClick_Top));
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{clip});
    ChooseEntry(QStringLiteral("mnuEventClick_2"));
    // The fade ends at the exact point clicked, without the snap that the play position gets; a
    // whole beat would have given 500 or 1000.
    EXPECT_EQ(ClipOf(clip).FadeInEndMS, 750);
    EXPECT_EQ(NewestStep(), "change event fade in/out settings");

    // Dismissed, the menu changes nothing, but its right click moved the play position.
    const std::int32_t steps = Steps();
    ClickClip(clip, 30, {}, Qt::RightButton);  // beat 6.14: 6
    ASSERT_NE(OpenMenu(), nullptr);
    sent.clear();
    OpenMenu()->close();
    QApplication::processEvents();
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(PlayPos, 6.0);
    EXPECT_EQ(ClipOf(clip).FadeInEndMS, 750);
}

TEST_F(Editing, ADoubleClickPreviewsTheClipForItsLengthAndASecondOneStartsAnew) {
    const std::int32_t a = AddClip(id, 0.0, 0, file, 2000);
    // The second clip has another length, so the timer's interval tells which of the two is being
    // previewed.
    const std::int32_t b = AddClip(id, 8.0, 1, ToneFile(700), 700);
    QTimer* timer = frmContainer::Instance().AudPlayWav_Timer();
    ASSERT_NO_FATAL_FAILURE(DoubleClick(ViewOf(e, a)));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{a});
    ASSERT_NO_FATAL_FAILURE(DoubleClick(ViewOf(e, b)));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 700);
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{b});
    // Runs the timer's handler directly instead of waiting for the time to pass. The timer belongs
    // to the shared container and not to this test, so it is stopped here and cannot fire during a
    // later one.
    frmContainer::Instance().AudPlayWav_Timer_Timer();
    timer->stop();
}

TEST_F(Editing, TwentyPixelsAreAClickAndTwentyOneADragThatMovesTheClipInTime) {
    const std::int32_t clip = AddClip(id, 4.0, 0, file, 2000);
    const std::int32_t steps = Steps();
    WavViewCtrl* v = ViewOf(e, clip);
    ASSERT_NE(v, nullptr);
    const QPoint from(5, 50);

    // The distance counts from the point of the press: from x = 5 the pointer may reach 25 and it
    // is still a click, while 26 in the second part makes it a drag.
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, from + QPoint(20, 0));
    QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(20, 0));
    QApplication::processEvents();
    EXPECT_EQ(StartOf(clip), 4.0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{clip});  // a click selects

    // The view is looked up again, so that nothing below relies on a pointer from before the
    // click.
    v = ViewOf(e, clip);
    ASSERT_NE(v, nullptr);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, from + QPoint(10, 0));
    QTest::mouseMove(v, from + QPoint(21, 0));  // 1.5 beats: the shift snaps to one
    // The outline follows the pointer while the clip stays.
    std::int32_t outlines = 0;
    // An element can be missing or hidden, so only the outlines on show are counted.
    for (std::int32_t k = 0; k < e->ElementCount(AudioElement::MoveEvShape); ++k)
        if (QWidget* w = e->ElementWidget(AudioElement::MoveEvShape, k); w && w->isVisible()) ++outlines;
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(StartOf(clip), 4.0);
    // The clip moves on release and not before: 4 + 1 = 5 beats, in a single undo step.
    QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(21, 0));
    QApplication::processEvents();
    EXPECT_EQ(StartOf(clip), 5.0);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(ViewOf(e, clip), nullptr);
    EXPECT_EQ(ViewOf(e, clip)->x(), 5 * 14);
    for (std::int32_t k = 0; k < e->ElementCount(AudioElement::MoveEvShape); ++k)
        if (QWidget* w = e->ElementWidget(AudioElement::MoveEvShape, k)) EXPECT_FALSE(w->isVisible());

    // Esc during a drag moves nothing.
    v = ViewOf(e, clip);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    // 42 pixels are 3 whole beats, so a drag that Esc failed to end would put the clip at beat 8
    // and add a step.
    QTest::mouseMove(v, from + QPoint(42, 0));
    // The key goes to the lanes while the button is still held on the clip's view; the release
    // that follows must then drop nothing.
    QTest::keyClick(e->Picture4(), Qt::Key_Escape);
    QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(42, 0));
    QApplication::processEvents();
    EXPECT_EQ(StartOf(clip), 5.0);
    EXPECT_EQ(Steps(), steps + 1);
}

}  // namespace
}  // namespace mvr::test
