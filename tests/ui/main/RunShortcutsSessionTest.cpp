// The run shortcuts and the hot keys as a user presses them: Melvora2 started
// on a private X server, keys pressed and let go through XTest with the timings
// hands type with.
// - Ctrl+R held down for a moment, three notes played on the PC keyboard, Esc:
//   the letter of the shortcut is still down when the recording takes the
//   keyboard, and must not be recorded.
// - A Ctrl hot key runs once, however quickly Ctrl follows its letter up.
// - The keys that play during a recording run no hot key when it ends; a hot
//   key that played nothing still does.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input/KeyboardClass.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/ProgramSession.h"
#include "transport/Player_Recorder.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/program/frmList.h"

namespace mvr::test {
namespace {

// How a hand plays Ctrl and a letter: Ctrl down, the letter down 50 ms later
// and held HoldMs, Ctrl up CtrlAfterMs after the letter (0: both let go at
// once, as `xdotool key` does).
struct CtrlWalk {
    int HoldMs;
    int CtrlAfterMs;
};
const CtrlWalk kCtrlWalks[] = {{80, 20}, {80, 60}, {80, 200}, {80, 0}, {400, 20}};

std::string Describe(const CtrlWalk& w) {
    return "letter held " + std::to_string(w.HoldMs) + " ms, Ctrl up " + std::to_string(w.CtrlAfterMs) +
           " ms after it";
}

class RunShortcutsSession : public ProgramSession {
protected:
    // A piano channel from the channel list's menu, selected: the channel Ctrl+R records.
    std::int32_t AddPiano() {
        ChannelsList* pane = main->ChannelsPane();
        QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(15, 30));
        QMenu* sub = pane->AddNewChannelSubmenu();
        EXPECT_NE(sub, nullptr);
        if (!sub) return Const_NoValue;
        for (QAction* a : sub->actions())
            if (a->text() == QString::fromUtf8(AddMenuText(2))) a->trigger();  // "Piano style (default)"
        pane->AddChannelMenu()->hide();
        QApplication::processEvents();
        EXPECT_EQ(ChannelCount, 1);
        const std::int32_t id = ChannelTable[0].ChannelID;
        SendMsg(Msg_SelectChannel, id);
        return id;
    }
    // The main window active again, as after a click on it. It must hold the
    // focus itself: a window counts as active while a window it owns has it.
    void Activate() {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return HasFocus(main.get()); }, 5000));
    }
    static bool HasFocus(const QWidget* window) {
        return window->windowHandle() != nullptr && QGuiApplication::focusWindow() == window->windowHandle();
    }
    static void Hold(unsigned long keysym, int ms) {
        ProgramX()->Key(keysym, true);
        QTest::qWait(ms);
        ProgramX()->Key(keysym, false);
    }
    static void CtrlWith(unsigned long letter, const CtrlWalk& w) {
        ProgramX()->Key(XK_Control_L, true);
        QTest::qWait(50);
        Hold(letter, w.HoldMs);
        if (w.CtrlAfterMs > 0) QTest::qWait(w.CtrlAfterMs);
        ProgramX()->Key(XK_Control_L, false);
    }
    // The windows of a kind that the main window shows now.
    template <class Window>
    int Shown() const {
        int n = 0;
        for (Window* w : main->findChildren<Window*>())
            if (w->isVisible()) ++n;
        return n;
    }
    // Waits a moment for the windows of a kind to open (and for a second one
    // that should not), tells how many did and closes them; then waits out the
    // second after a dialog in which the hot keys rest.
    template <class Window>
    int CountAndClose() {
        QTest::qWaitFor([this] { return Shown<Window>() > 0; }, 1000);
        QTest::qWait(300);
        const int n = Shown<Window>();
        for (Window* w : main->findChildren<Window*>())
            if (w->isVisible()) w->close();
        QTest::qWait(1100);
        return n;
    }
    // Ctrl+R with R held HoldMs, three notes (Q, W, E), then Esc ends the take.
    void TakeWithCtrlR(int holdMs) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        ProgramX()->Key(XK_Control_L, true);
        Hold(XK_r, holdMs);
        ProgramX()->Key(XK_Control_L, false);
        ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
        ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
        for (unsigned long key : {XK_q, XK_w, XK_e}) {
            Hold(key, 150);
            QTest::qWait(100);
        }
        Hold(XK_Escape, 100);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, 10000));
    }
    static std::vector<std::int32_t> Notes(std::int32_t id) {
        std::vector<std::int32_t> notes;
        ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass->ForEachEventInOrder(
            [&](std::int32_t, double, std::int32_t type, std::int32_t, const EventData& data) {
                if (type == EventType_Note) notes.push_back(std::get<const NoteData*>(data)->Note);
                return true;
            });
        return notes;
    }
    void SetOverwrite(bool on) {
        if (RecordingOptions().OverwriteData == on) return;
        ASSERT_NO_FATAL_FAILURE(Choose({main->MenuTop(QStringLiteral("mnuRecordOptionsTop"))},
                                       Item("mnuRecordOptions_2")));
        ASSERT_TRUE(QTest::qWaitFor([on] { return RecordingOptions().OverwriteData == on; }, 5000));
    }
};

TEST_F(RunShortcutsSession, CtrlRRecordsOnlyTheNotesPlayedAfterItHeldShortOrLongAndTakeAfterTake) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPiano();
    ASSERT_NE(id, Const_NoValue);

    // Overwrite: each take replaces the last, whatever the hold of the R.
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(true));
    std::vector<std::int32_t> played;
    for (int holdMs : {60, 120, 150}) {
        SCOPED_TRACE(holdMs);
        ASSERT_NO_FATAL_FAILURE(TakeWithCtrlR(holdMs));
        const std::vector<std::int32_t> notes = Notes(id);
        EXPECT_EQ(notes.size(), 3u) << testing::PrintToString(notes);
        if (played.empty()) played = notes;
        EXPECT_EQ(notes, played) << "the same three keys, the same three notes";
    }
    ASSERT_EQ(played.size(), 3u);

    // Merge: two takes in a row add their three notes each, and nothing else.
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(false));
    for (std::size_t take = 1; take <= 2; ++take) {
        SCOPED_TRACE(take);
        ASSERT_NO_FATAL_FAILURE(TakeWithCtrlR(150));
        const std::vector<std::int32_t> notes = Notes(id);
        EXPECT_EQ(notes.size(), 3u + 3u * take) << testing::PrintToString(notes);
    }
}

// The keyboard repeating as a desktop's does, the first repeat 250 ms after the
// press, for as long as this lives.
class DesktopKeyRepeat {
public:
    DesktopKeyRepeat() {
        saved_ = ProgramX()->KeyRepeat(delay_, interval_);
        EXPECT_TRUE(ProgramX()->SetKeyRepeat(250, 30));
    }
    ~DesktopKeyRepeat() {
        if (saved_) ProgramX()->SetKeyRepeat(delay_, interval_);
    }
    DesktopKeyRepeat(const DesktopKeyRepeat&) = delete;
    DesktopKeyRepeat& operator=(const DesktopKeyRepeat&) = delete;

private:
    bool saved_ = false;
    unsigned delay_ = 0, interval_ = 0;
};

// Ctrl with M, Insert and Z in the keyboard pane, at the timings of the walks,
// on a desktop with a window manager and a key repeat of 250 ms (the letter
// held 400 ms repeats): each hot key runs once.
TEST_F(RunShortcutsSession, ACtrlHotKeyRunsOnceHoweverQuicklyCtrlFollowsItsLetterUp) {
    std::unique_ptr<XWindowManager> wm;
    if (XWindowManager::Available()) wm = std::make_unique<XWindowManager>(*ProgramX());
    const DesktopKeyRepeat repeat;
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPiano();
    ASSERT_NE(id, Const_NoValue);
    const auto inPane = [this] {
        ASSERT_NO_FATAL_FAILURE(Activate());
        main->KeyboardPane()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == main->KeyboardPane(); }, 2000));
    };

    // Ctrl+M: "Setup Metronome" opens the metronome set-up window.
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+M, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        CtrlWith(XK_m, w);
        EXPECT_EQ(CountAndClose<frmMetronomeSetup>(), 1);
    }
    // Ctrl+Insert: "Add new channel" opens the add-channel window.
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+Insert, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        CtrlWith(XK_Insert, w);
        EXPECT_EQ(CountAndClose<frmChannelWizard>(), 1);
    }
    // Ctrl+Z: "Undo last action" takes back one volume change of several.
    for (int volume = 10; volume <= 90; volume += 10) SendMsg(Msg_SetChannelVolume, id, volume);
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+Z, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        const std::int32_t before = UndoModule::UndoCount();
        CtrlWith(XK_z, w);
        QTest::qWaitFor([before] { return UndoModule::UndoCount() < before; }, 1000);
        QTest::qWait(300);
        EXPECT_EQ(UndoModule::UndoCount(), before - 1);
    }
}

// A take of the note row, Q to P, some of whose keys have hot keys of their own
// (R pans right, T opens the mark list, P the patch window): when it ends, the
// channel's pan, volume, mute and solo, the selected channel and the marks are
// as they were, and no window opened. The hot key pressed during the take
// before the notes, "+" of the number pad, plays nothing and runs once the take
// has ended.
TEST_F(RunShortcutsSession, TheNotesOfATakeRunNoHotKeyWhenItEndsAndAHotKeyThatPlayedNothingDoes) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPiano();
    ASSERT_NE(id, Const_NoValue);
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(true));
    const unsigned long row[] = {XK_q, XK_w, XK_e, XK_r, XK_t, XK_y, XK_u, XK_i, XK_o, XK_p};
    // The row plays notes; the number pad's "+" (key code 78) plays nothing.
    for (std::int32_t key = 16; key <= 25; ++key)
        ASSERT_EQ(KeyAssign[static_cast<std::size_t>(key)].Assigned, -1) << key;
    ASSERT_NE(KeyAssign[78].Assigned, -1);

    SendMsg(Msg_SetChannelPan, id, std::int32_t{0});  // "100% L"
    SendMsg(Msg_SetChannelVolume, id, std::int32_t{64});
    const std::int32_t slot = GetChannelIndex(id);
    const ChannelRecord& channel = ChannelTable[static_cast<std::size_t>(slot)];
    const std::int32_t volume = GetChannelVolume(id);
    const std::int16_t mute = channel.Mute, solo = channel.Solo;
    const double recStart = RecStartPos, recEnd = RecEndPos;
    const std::int32_t selected = CurrentPropertiesChannelID();
    ASSERT_EQ(selected, id);

    ASSERT_NO_FATAL_FAILURE(Activate());
    ProgramX()->Key(XK_Control_L, true);
    Hold(XK_r, 100);
    ProgramX()->Key(XK_Control_L, false);
    ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    // The recording keyboard takes the focus once the X server has mapped it,
    // which on a slow run comes after the take started: it has it before the
    // main window takes it back, or it takes it again from under the keys.
    ASSERT_TRUE(QTest::qWaitFor([this] { return HasFocus(main->RecPianoLayout()); }, 10000));
    // The main window active again, as after a click on it (or where a window
    // manager keeps the recording keyboard from taking the focus): the keys'
    // releases come to its keyboard pane.
    ASSERT_NO_FATAL_FAILURE(Activate());
    main->KeyboardPane()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == main->KeyboardPane(); }, 2000));
    ASSERT_TRUE(Recording());
    Hold(XK_KP_Add, 120);
    QTest::qWait(100);
    for (unsigned long key : row) {
        Hold(key, 120);
        QTest::qWait(60);
    }
    Hold(XK_Escape, 100);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, 10000));
    // "+" runs at the hot-key timer's next tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetChannelVolume(id) == std::min(volume + 10, 100); }, 3000))
        << GetChannelVolume(id);
    QTest::qWait(500);

    EXPECT_EQ(Notes(id).size(), std::size(row));
    EXPECT_EQ(channel.Pan, 0);
    EXPECT_EQ(GetChannelVolume(id), std::min(volume + 10, 100));
    EXPECT_EQ(channel.Mute, mute);
    EXPECT_EQ(channel.Solo, solo);
    EXPECT_EQ(CurrentPropertiesChannelID(), selected);
    EXPECT_EQ(RecStartPos, recStart);
    EXPECT_EQ(RecEndPos, recEnd);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != main.get() && w->isModal()) << w->objectName().toStdString();
    EXPECT_EQ(main->findChild<frmList*>(), nullptr);
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
}

}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
