// The run shortcuts and the hot keys as a user presses them: Melvora2 started
// on a private X server, keys pressed and let go through XTest with the timings
// hands type with.
// - Ctrl+R held down for a moment, three notes played on the PC keyboard, Esc:
//   the letter of the shortcut is still down when the recording takes the
//   keyboard, and must not be recorded.
// - A Ctrl hot key runs once, whichever of its keys is let go first, also in
//   the events editor.
// - Esc that ends a take reaches no window, however long it is held.
// - The keys that play during a recording run no hot key when it ends; a hot
//   key that played nothing still does.
// - Ctrl+P or Ctrl+R pressed again while a practice or a take runs leaves the
//   keyboard whole: Esc ends the run, a new practice plays, the hot keys run.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "input/KeyAccessTable.h"
#include "input/KeyboardClass.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "platform/midi/LoopbackMidi.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/ChannelRows.h"
#include "support/KeysReachingWindows.h"
#include "support/LoopbackSent.h"
#include "support/ProgramSession.h"
#include "support/RunAndRead.h"
#include "transport/ExportRendering.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/input/frmKeyAccess.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/program/QtUi.h"
#include "ui/program/frmList.h"
#include "ui/program/frmStatus.h"

namespace mvr::test {
namespace {

// How a hand plays Ctrl and a letter: Ctrl down, the letter down 50 ms later
// and held HoldMs, Ctrl up CtrlAfterMs after the letter (0: both let go at
// once; below 0: Ctrl let go first, as many hands do). Or `xdotool key
// ctrl+<letter>` as a desktop's scripts type it (Ctrl up a moment before the
// letter).
struct CtrlWalk {
    int HoldMs;
    int CtrlAfterMs;
    bool Xdotool = false;
};
const CtrlWalk kCtrlWalks[] = {{0, 0, true}, {80, -7}, {80, 20}, {80, 60}, {80, 200}, {80, 0}, {400, 20}};

std::string Describe(const CtrlWalk& w) {
    if (w.Xdotool) return "xdotool key ctrl+<key>";
    const std::string ctrl = w.CtrlAfterMs < 0 ? std::to_string(-w.CtrlAfterMs) + " ms before it"
                                               : std::to_string(w.CtrlAfterMs) + " ms after it";
    return "letter held " + std::to_string(w.HoldMs) + " ms, Ctrl up " + ctrl;
}

// A Ctrl hot key's letter: its X keysym and its name for xdotool.
struct CtrlLetter {
    unsigned long Keysym;
    const char* Name;
};
constexpr CtrlLetter kM{XK_m, "m"}, kZ{XK_z, "z"}, kInsert{XK_Insert, "Insert"}, kK{XK_k, "k"};
// The run shortcuts: Ctrl+P practice, Ctrl+R a take.
constexpr CtrlLetter kP{XK_p, "p"}, kR{XK_r, "r"};

// The recording keyboard takes the focus once the X server has mapped it,
// which on a slow run comes after the run started: a test that gives the
// keyboard to another window waits until it has had it, or it takes it again
// from under the keys. It may hold it only a moment, so every change of focus
// is heard from the moment this is made.
class RecordingKeyboardFocus {
public:
    explicit RecordingKeyboardFocus(frmMain& main)
        : main_(main),
          heard_(QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this](QWindow* now) {
              if (now != nullptr && now == main_.RecPianoLayout()->windowHandle()) came_ = true;
          })) {}
    ~RecordingKeyboardFocus() { QObject::disconnect(heard_); }
    RecordingKeyboardFocus(const RecordingKeyboardFocus&) = delete;
    RecordingKeyboardFocus& operator=(const RecordingKeyboardFocus&) = delete;

    // Whether it has had the focus, waiting 10 s at most.
    bool Came() const {
        return QTest::qWaitFor(
            [this] { return came_ || QGuiApplication::focusWindow() == main_.RecPianoLayout()->windowHandle(); },
            10000);
    }

private:
    frmMain& main_;
    bool came_ = false;
    QMetaObject::Connection heard_;
};

class RunShortcutsSession : public ProgramSession {
protected:
    // The main window active again, as after a click on it. It must hold the
    // focus itself: a window counts as active while a window it owns has it.
    // The window system hands it the keyboard as it does for a click: the
    // program's own request is refused while the keyboard stays where the
    // user last put it, in another program's window or in none.
    void Activate() {
        main->activateWindow();
        ASSERT_TRUE(ProgramX()->FocusOn(main->windowHandle()->winId()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return HasFocus(main.get()); }, 5000))
            << "the main window did not take the keyboard; the X server gives it to window " << ProgramX()->FocusWindow();
    }
    // The channel's events editor, opened by a double click on its row.
    void OpenEventsEditor(std::int32_t id, EventsEditorCtrl*& editor) {
        ChannelsList* list = main->ChannelsPane();
        const QPoint row = ChannelRowPoint(*list, id);
        QTest::mouseClick(list, Qt::LeftButton, {}, row);
        QTest::mouseDClick(list, Qt::LeftButton, {}, row);
        QTest::mouseRelease(list, Qt::LeftButton, {}, row);
        editor = dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].EventsEditor.get());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 5000));
    }
    // The main window active, and the keyboard in one of its controls.
    void FocusOn(QWidget* control) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }, 2000));
    }
    // Ctrl, or another modifier (its keysym and its name for xdotool), with the letter.
    static void CtrlWith(const CtrlLetter& letter, const CtrlWalk& w, unsigned long modifier = XK_Control_L,
                         const char* modifierName = "ctrl") {
        if (w.Xdotool) {
            XdotoolKey(std::string(modifierName) + "+" + letter.Name);
            return;
        }
        ProgramX()->Key(modifier, true);
        QTest::qWait(50);
        if (w.CtrlAfterMs < 0) {
            ProgramX()->Key(letter.Keysym, true);
            QTest::qWait(w.HoldMs + w.CtrlAfterMs);
            ProgramX()->Key(modifier, false);
            QTest::qWait(-w.CtrlAfterMs);
            ProgramX()->Key(letter.Keysym, false);
            return;
        }
        HoldKey(letter.Keysym, w.HoldMs);
        if (w.CtrlAfterMs > 0) QTest::qWait(w.CtrlAfterMs);
        ProgramX()->Key(modifier, false);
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
        (void)QTest::qWaitFor([this] { return Shown<Window>() > 0; }, 1000);
        QTest::qWait(300);
        const int n = Shown<Window>();
        for (Window* w : main->findChildren<Window*>())
            if (w->isVisible()) w->close();
        QTest::qWait(1100);
        return n;
    }
    // The main window active, Ctrl+R with R held HoldMs: the take runs and
    // reads the X server's keyboard.
    void StartTakeWithCtrlR(int holdMs) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        ProgramX()->Key(XK_Control_L, true);
        HoldKey(XK_r, holdMs);
        ProgramX()->Key(XK_Control_L, false);
        ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
        ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    }
    // Ctrl+R with R held HoldMs, three notes (Q, W, E), then Esc ends the take
    // TailMs after the last. An overwriting take replaces only what lies within
    // its own span, and how late its clock starts after the take shows varies
    // with the machine's load: a long tail keeps the last take's notes inside it.
    void TakeWithCtrlR(int holdMs, int tailMs = 100) {
        ASSERT_NO_FATAL_FAILURE(StartTakeWithCtrlR(holdMs));
        for (unsigned long key : {XK_q, XK_w, XK_e}) {
            HoldKey(key, 150);
            QTest::qWait(100);
        }
        QTest::qWait(tailMs - 100);
        HoldKey(XK_Escape, 100);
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
    const std::int32_t id = AddPianoChannel();
    ASSERT_NE(id, Const_NoValue);

    // Overwrite: each take replaces the last, whatever the hold of the R.
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(true));
    std::vector<std::int32_t> played;
    for (int holdMs : {60, 120, 150}) {
        SCOPED_TRACE(holdMs);
        ASSERT_NO_FATAL_FAILURE(TakeWithCtrlR(holdMs, 2000));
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

// Ctrl with M, Insert and Z in the keyboard pane, at the timings of the walks,
// on a desktop with a window manager and a key repeat of 250 ms (the letter
// held 400 ms repeats): each hot key runs once, whichever of its keys is let go
// first, and the letter's own hot key (M switches the metronome) never runs.
// Shift and Alt go with a letter alike. The events editor hands the keys it
// does not use to the same hot keys.
TEST_F(RunShortcutsSession, ACtrlHotKeyRunsOnceWhicheverKeyIsLetGoFirst) {
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    const std::int32_t id = AddPianoChannel();
    ASSERT_NE(id, Const_NoValue);
    const auto inPane = [this] { ASSERT_NO_FATAL_FAILURE(FocusOn(main->KeyboardPane())); };

    // Ctrl+M: "Setup Metronome" opens the metronome set-up window; M alone
    // would switch the metronome.
    const auto setsUpTheMetronome = [this](const CtrlWalk& w) {
        const bool metronome = RecordingOptions().UseMetronome;
        ASSERT_NO_FATAL_FAILURE(CtrlWith(kM, w));
        EXPECT_EQ(CountAndClose<frmMetronomeSetup>(), 1);
        EXPECT_EQ(RecordingOptions().UseMetronome, metronome) << "M alone switched the metronome";
    };
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+M, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        ASSERT_NO_FATAL_FAILURE(setsUpTheMetronome(w));
    }
    // Ctrl+Insert: "Add new channel" opens the add-channel window.
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+Insert, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        ASSERT_NO_FATAL_FAILURE(CtrlWith(kInsert, w));
        EXPECT_EQ(CountAndClose<frmChannelWizard>(), 1);
    }
    // Ctrl+Z: "Undo last action" takes back one volume change of several.
    for (int volume = 5; volume <= 95; volume += 5) SendMsg(Msg_SetChannelVolume, id, volume);
    const auto undoesOne = [](const CtrlWalk& w) {
        const std::int32_t before = UndoModule::UndoCount();
        ASSERT_NO_FATAL_FAILURE(CtrlWith(kZ, w));
        (void)QTest::qWaitFor([before] { return UndoModule::UndoCount() < before; }, 1000);
        QTest::qWait(300);
        EXPECT_EQ(UndoModule::UndoCount(), before - 1);
    };
    for (const CtrlWalk& w : kCtrlWalks) {
        SCOPED_TRACE("Ctrl+Z, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inPane());
        ASSERT_NO_FATAL_FAILURE(undoesOne(w));
    }

    // Shift and Alt go with their letter alike: Shift+K and Alt+K, given to
    // turning the selected channel up and down (K alone runs nothing).
    for (KeyAccessEntry& e : KeyAccessTable()) {
        if (e.FunctionName == "Increase channel volume 10%") e.KeyCode = 'K', e.Shift = kShiftMask_Shift;
        if (e.FunctionName == "Decrease channel volume 10%") e.KeyCode = 'K', e.Shift = kShiftMask_Alt;
    }
    SendMsg(Msg_SetChannelVolume, id, 64);
    for (const CtrlWalk& w : {kCtrlWalks[0], kCtrlWalks[1], kCtrlWalks[2]}) {
        for (const auto& [modifier, name, step] : {std::tuple{XK_Shift_L, "shift", 10}, std::tuple{XK_Alt_L, "alt", -10}}) {
            SCOPED_TRACE(std::string(name) + "+K, " + Describe(w));
            ASSERT_NO_FATAL_FAILURE(inPane());
            const std::int32_t before = GetChannelVolume(id);
            ASSERT_NO_FATAL_FAILURE(CtrlWith(kK, w, modifier, name));
            (void)QTest::qWaitFor([&] { return GetChannelVolume(id) != before; }, 1000);
            QTest::qWait(300);
            EXPECT_EQ(GetChannelVolume(id), before + step);
        }
    }

    // The channel's events editor, opened by a double click on its row, with the keyboard.
    EventsEditorCtrl* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenEventsEditor(id, editor));
    const auto inEditor = [this, editor] { ASSERT_NO_FATAL_FAILURE(FocusOn(editor)); };
    for (const CtrlWalk& w : {kCtrlWalks[0], kCtrlWalks[1], kCtrlWalks[2]}) {
        SCOPED_TRACE("in the events editor, " + Describe(w));
        ASSERT_NO_FATAL_FAILURE(inEditor());
        ASSERT_NO_FATAL_FAILURE(setsUpTheMetronome(w));
        ASSERT_NO_FATAL_FAILURE(inEditor());
        ASSERT_NO_FATAL_FAILURE(undoesOne(w));
    }
}

// "Keyboard Access" gives a function the key and the modifiers held with it,
// whichever of the two is let go first: Ctrl+J typed by `xdotool key ctrl+j`
// or by a hand that lets Ctrl go first is Ctrl+J, not J.
TEST_F(RunShortcutsSession, KeyboardAccessAssignsTheCtrlHeldWithTheKeyWhicheverIsLetGoFirst) {
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    const CtrlLetter kJ{XK_j, "j"};
    std::int32_t entry = -1;
    for (std::int32_t i = 0; i < kKeyAccessEntries; ++i)
        if (KeyAccessTable()[static_cast<std::size_t>(i)].FunctionName == "Center channel Pan") entry = i;
    ASSERT_GE(entry, 0);
    const KeyAccessEntry original = KeyAccessTable()[static_cast<std::size_t>(entry)];
    for (const CtrlWalk& w : {kCtrlWalks[0], kCtrlWalks[1], kCtrlWalks[2]}) {
        SCOPED_TRACE("Ctrl+J, " + Describe(w));
        KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(entry)];
        e.KeyCode = original.KeyCode;
        e.Shift = original.Shift;
        auto* window = qobject_cast<frmKeyAccess*>(ShowKeyAccessWindow());
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return HasFocus(window); }, 5000));
        auto* list = window->findChild<QListWidget*>(QStringLiteral("List1"));
        auto* assign = window->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_TRUE(list && assign);
        const std::int32_t row = window->Logic().RowOfEntry(entry);
        ASSERT_GE(row, 0);
        list->setCurrentRow(row);
        QTest::mouseClick(assign, Qt::LeftButton);
        ASSERT_TRUE(window->Logic().Assigning());
        const std::size_t shown = ui.messages.size();
        ASSERT_NO_FATAL_FAILURE(CtrlWith(kJ, w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.messages.size() > shown; }, 5000));
        EXPECT_EQ(ui.messages.back().text, "Key assigned");
        EXPECT_EQ(e.KeyCode, 'J');
        EXPECT_EQ(e.Shift, kShiftMask_Ctrl) << "the key was given without the Ctrl held with it";
        const QPointer<frmKeyAccess> closing(window);
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }, 5000));
    }
    KeyAccessTable()[static_cast<std::size_t>(entry)].KeyCode = original.KeyCode;
    KeyAccessTable()[static_cast<std::size_t>(entry)].Shift = original.Shift;
}

// Esc held briefly, or a second with a desktop's key repeat, ends a take: the
// run took the key, and neither its repeats nor its release reach a window
// once the take has ended (no window takes the run's Esc for its own). A new
// press of Esc does reach the main window.
TEST_F(RunShortcutsSession, EscThatEndsATakeReachesNoWindowUntilItIsPressedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    ASSERT_NE(AddPianoChannel(), Const_NoValue);
    for (int holdMs : {100, 1000}) {
        SCOPED_TRACE("Esc held " + std::to_string(holdMs) + " ms");
        ASSERT_NO_FATAL_FAILURE(StartTakeWithCtrlR(100));
        const KeysReachingWindows esc(Qt::Key_Escape, [] { return !Recording(); });
        ASSERT_TRUE(HoldKeyUntil(XK_Escape, holdMs, [] { return !Recording() && !IsBusy(); }));
        QTest::qWait(500);
        EXPECT_EQ(esc.Count, 0) << "Esc presses and releases that reached a window after the take ended";
    }
    ASSERT_NO_FATAL_FAILURE(Activate());
    const KeysReachingWindows esc(Qt::Key_Escape, [] { return true; });
    HoldKey(XK_Escape, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return esc.Count >= 2; }, 5000)) << esc.Count;
}

// A take of the note row, Q to P, some of whose keys have hot keys of their own
// (R pans right, T opens the mark list, P the patch window): when it ends, the
// channel's pan, volume, mute and solo, the selected channel and the marks are
// as they were, and no window opened. The hot key pressed during the take
// before the notes, "+" of the number pad, plays nothing and runs once the take
// has ended.
TEST_F(RunShortcutsSession, TheNotesOfATakeRunNoHotKeyWhenItEndsAndAHotKeyThatPlayedNothingDoes) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPianoChannel();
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

    // The recording keyboard has had the focus before the main window takes it back.
    const RecordingKeyboardFocus keyboardFocus(*main);
    ASSERT_NO_FATAL_FAILURE(StartTakeWithCtrlR(100));
    ASSERT_TRUE(keyboardFocus.Came());
    // The main window active again, as after a click on it (or where a window
    // manager keeps the recording keyboard from taking the focus): the keys'
    // releases come to its keyboard pane.
    ASSERT_NO_FATAL_FAILURE(FocusOn(main->KeyboardPane()));
    ASSERT_TRUE(Recording());
    HoldKey(XK_KP_Add, 120);
    QTest::qWait(100);
    for (unsigned long key : row) {
        HoldKey(key, 120);
        QTest::qWait(60);
    }
    HoldKey(XK_Escape, 100);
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

// The session with a loopback MIDI device as its output (the settings' MIDI
// device 0), on which the notes a run plays are heard; the window events that a
// run's set-up lets run (timers, paints) run as the program's own seam runs them.
class RunKeysDuringARun : public RunShortcutsSession {
protected:
    void SetUp() override {
        RunShortcutsSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        WriteSettingsAfterFirstRun(dir, "Global_MidiSetup_OutDevice=0\n");
        ui.onProcessEvents = [this] { windowEvents.ProcessEvents(); };
    }
    // The notes that began to sound since the last call, drums apart (the metronome's clicks).
    std::vector<std::string> NotesHeard() {
        std::vector<std::string> notes;
        for (const std::string& m : TakeSentNotes(loop))
            if (m[0] == '9' && m[1] != '9' && m.substr(6) != "00") notes.push_back(m.substr(3, 2));
        return notes;
    }
    // Each key held, 120 ms at a time, until a note of it sounds; the notes heard.
    std::vector<std::string> NotesOfKeys(std::initializer_list<unsigned long> keys) {
        NotesHeard();
        std::vector<std::string> heard;
        for (unsigned long key : keys) {
            const std::size_t before = heard.size();
            EXPECT_TRUE(HoldKeyUntil(key, 120, [&] {
                for (const std::string& n : NotesHeard()) heard.push_back(n);
                return heard.size() > before;
            })) << "the key " << key << " played nothing";
        }
        return heard;
    }
    // The run's shortcut as `xdotool key ctrl+<letter>` types it.
    static void Shortcut(const CtrlLetter& letter) { CtrlWith(letter, kCtrlWalks[0]); }
    // Esc ends the run on, whichever it is.
    static void EscEndsTheRun() {
        const auto ended = [] { return !Recording() && !PracticeRecorderRecording() && !IsBusy(); };
        ASSERT_TRUE(HoldKeyUntil(XK_Escape, 100, ended)) << "Esc did not end the run";
    }

    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend useLoop{loop};
    QtUi windowEvents;
};

// Ctrl+P or Ctrl+R typed while a practice or a take runs, as the run's own key:
// Ctrl+P during practice starts it anew, Ctrl+R during practice is refused with
// its message, and during a take either is ignored. Esc then ends the run, a new
// practice plays Q W E R T, and the hot keys run again (L pans the channel
// left, F3 chooses the third octave for the notes).
TEST_F(RunKeysDuringARun, ARunsShortcutPressedDuringARunLeavesTheKeyboardWhole) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPianoChannel();
    ASSERT_NE(id, Const_NoValue);
    const ChannelRecord& channel = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))];
    const struct {
        const char* what;
        const CtrlLetter& starts;  // kP: a practice, kR: a take
        const CtrlLetter& again;
    } cases[] = {{"Ctrl+P during practice", kP, kP},
                 {"Ctrl+R during a take", kR, kR},
                 {"Ctrl+P during a take", kR, kP},
                 {"Ctrl+R during practice", kP, kR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool practice = &c.starts == &kP;
        const auto runs = [practice] { return practice ? PracticeRecorderRecording() : Recording(); };
        ASSERT_NO_FATAL_FAILURE(Activate());
        ASSERT_NO_FATAL_FAILURE(Shortcut(c.starts));
        ASSERT_TRUE(QTest::qWaitFor(runs, 10000)) << testing::PrintToString(ui.Texts());
        const RecorderClass* run = (practice ? PracticeRecorder() : MainRecorder()).get();
        ui.messages.clear();

        ASSERT_NO_FATAL_FAILURE(Shortcut(c.again));
        if (practice && &c.again == &kP) {
            // A new practice in place of the old (made while the old one was
            // there, so never at its address).
            const auto anew = [run] { return PracticeRecorder().get() != run && PracticeRecorderRecording(); };
            EXPECT_TRUE(QTest::qWaitFor(anew, 5000));
        } else if (practice) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !ui.messages.empty(); }, 5000));
            EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You need to close the Practice window to start recording"});
        } else {
            QTest::qWait(500);
            EXPECT_EQ(MainRecorder().get(), run);
            EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
        }
        EXPECT_TRUE(runs());
        EXPECT_FALSE(Recording() && PracticeRecorderRecording()) << "a take and a practice at once";
        ASSERT_NO_FATAL_FAILURE(EscEndsTheRun());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !main->RecPianoLayout()->isVisible(); }, 5000));

        // A new practice: Q W E R T sound, five notes.
        ASSERT_NO_FATAL_FAILURE(Activate());
        ASSERT_NO_FATAL_FAILURE(Shortcut(kP));
        ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 10000));
        const std::vector<std::string> heard = NotesOfKeys({XK_q, XK_w, XK_e, XK_r, XK_t});
        EXPECT_EQ(heard.size(), 5u) << testing::PrintToString(heard);
        EXPECT_EQ(std::set<std::string>(heard.begin(), heard.end()).size(), heard.size())
            << testing::PrintToString(heard);
        ASSERT_NO_FATAL_FAILURE(EscEndsTheRun());

        // The hot keys run in the keyboard pane.
        ASSERT_NO_FATAL_FAILURE(FocusOn(main->KeyboardPane()));
        SendMsg(Msg_SetChannelPan, id, std::int32_t{64});
        EXPECT_TRUE(HoldKeyUntil(XK_l, 80, [&] { return channel.Pan != 64; }));
        EXPECT_EQ(channel.Pan, 58);
        NotesOctave = 0;
        EXPECT_TRUE(HoldKeyUntil(XK_F3, 80, [] { return NotesOctave != 0; }));
        EXPECT_EQ(NotesOctave, 2);
    }
}

// Ctrl+P in the events editor, the P held until Esc has ended the practice
// and let go after Ctrl: its release reaches the editor without its press,
// which the shortcut took. It is the shortcut's and runs nothing: no patch
// window (P's own hot key) opens, no practice starts again, nothing else runs.
TEST_F(RunKeysDuringARun, TheLetterOfCtrlPLetGoInTheEventsEditorRunsNoHotKey) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPianoChannel();
    ASSERT_NE(id, Const_NoValue);
    EventsEditorCtrl* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenEventsEditor(id, editor));
    const auto inEditor = [this, editor] { ASSERT_NO_FATAL_FAILURE(FocusOn(editor)); };
    ASSERT_NO_FATAL_FAILURE(inEditor());

    const RecordingKeyboardFocus keyboardFocus(*main);
    ProgramX()->Key(XK_Control_L, true);
    QTest::qWait(50);
    ProgramX()->Key(XK_p, true);
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_TRUE(keyboardFocus.Came());
    ASSERT_NO_FATAL_FAILURE(inEditor());
    ASSERT_NO_FATAL_FAILURE(EscEndsTheRun());
    // The end of the practice gave the keyboard pane the focus: the editor again.
    ASSERT_NO_FATAL_FAILURE(inEditor());
    const KeysReachingWindows p(Qt::Key_P, [editor] { return QApplication::focusWidget() == editor; });
    ProgramX()->Key(XK_Control_L, false);
    QTest::qWait(50);
    ProgramX()->Key(XK_p, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Count > 0; }, 5000)) << "the release of P reached no window";

    // The hot-key timers have had their time.
    QTest::qWait(1500);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr)
        << QApplication::activeModalWidget()->metaObject()->className();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<frmPatchSelectionWin*>(w) != nullptr) << "the patch window opened";
    EXPECT_FALSE(PracticeRecorderRecording()) << "a practice started again";
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
}

// Ctrl+R typed during a practice brings up, over it, the warning that the
// practice must close first: a real box on the X server. Esc closes it as
// Enter does, and the practice goes on (the key that closed the box plays
// nothing in it): its keys sound, and the next Esc ends it.
TEST_F(RunKeysDuringARun, EscOnAWarningOverAPracticeClosesTheWarningAndThePracticeGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(AddPianoChannel(), Const_NoValue);
    // The warnings are real boxes on the X server, for the user's keys to answer.
    ui.onShowMessage = [this](const ui::Message& message) { return windowEvents.ShowMessage(message); };
    // Enter first: the Esc that ends that practice goes to no window of the
    // program, and must not keep the next Esc from the next box.
    for (const char* answer : {"Return", "Escape"}) {
        SCOPED_TRACE(std::string("the box answered with ") + answer);
        ASSERT_NO_FATAL_FAILURE(Activate());
        ASSERT_NO_FATAL_FAILURE(Shortcut(kP));
        ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 10000));
        ui.messages.clear();
        // The box waits in its own loop under the command that showed it: the
        // key is typed from inside that wait, once the box has the focus.
        bool typed = false;
        QTimer boxWatch;
        boxWatch.setInterval(50);
        QObject::connect(&boxWatch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || typed) return;
            typed = true;
            SettleFocusOn(*box);
            XdotoolKey(answer);
            // A box the key left open is closed here, so that its wait ends.
            const QPointer<QMessageBox> open(box);
            if (!QTest::qWaitFor([&open] { return open.isNull() || !open->isVisible(); }, 3000)) {
                ADD_FAILURE() << "the warning stayed open after " << answer;
                if (open) open->done(QMessageBox::Ok);
            }
        });
        boxWatch.start();
        ASSERT_NO_FATAL_FAILURE(Shortcut(kR));
        ASSERT_TRUE(QTest::qWaitFor([&] { return typed && QApplication::activeModalWidget() == nullptr; }, 10000))
            << "the warning did not come, or did not go";
        boxWatch.stop();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You need to close the Practice window to start recording"});
        QTest::qWait(500);
        ASSERT_TRUE(PracticeRecorderRecording()) << "the key that closed the warning ended the practice";

        const std::vector<std::string> heard = NotesOfKeys({XK_q, XK_w, XK_e});
        EXPECT_EQ(heard.size(), 3u) << testing::PrintToString(heard);
        if (answer == std::string("Return")) {
            // This practice's Esc goes to another program's window (none has
            // the keyboard), where the run still reads it.
            ASSERT_TRUE(ProgramX()->FocusNowhere());
        }
        ASSERT_NO_FATAL_FAILURE(EscEndsTheRun());
    }
}

// The exports as a user meets them: the song on one piano channel, a note on
// every beat, exported through the synthesizer; the window events that the
// export lets run run as the program's own seam runs them.
class ExportSession : public RunShortcutsSession {
protected:
    void SetUp() override {
        RunShortcutsSession::SetUp();
        ui.onProcessEvents = [this] { windowEvents.ProcessEvents(); };
    }
    QtUi windowEvents;

    // A piano channel with a note on each of `beats` beats; the song's length in seconds.
    double SongOfBeats(int beats) {
        const std::int32_t id = AddPianoChannel();
        EXPECT_NE(id, Const_NoValue);
        if (id == Const_NoValue) return 0.0;
        ChannelClass& channel = *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass;
        for (int beat = 0; beat < beats; ++beat) {
            NoteData n;
            n.Note = static_cast<std::uint8_t>(60 + beat % 12);
            n.Velocity = 100;
            n.Length = 0.5;
            channel.AddNewEvent(0, beat, EventData(&n));
        }
        SendMsg(Msg_UpdateSongLength);
        return TimePos_To_SongMs(SongLength) / 1000.0;
    }
    // File > Export to > the item, answered with `path`; returns once the item's
    // command has ended.
    void Export(const char* item, const std::string& path) {
        ui.fileAnswers = {path};
        ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu(), main->ExportMenu()}, Item(item)));
        ASSERT_TRUE(QTest::qWaitFor([] { return !ExportRunning && !IsBusy(); }, 60000));
    }
    // The length of an audio file as ffprobe reads it, in seconds; -1 when it
    // cannot read the file.
    static double Seconds(const std::string& path) {
        int status = 0;
        const std::string out =
            RunAndRead("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'", &status);
        return status == 0 && !out.empty() ? std::atof(out.c_str()) : -1.0;
    }
    // The middle of the main toolbar's Play on the screen.
    QPoint PlayButton() const { return main->CoolToolBar3()->mapToGlobal(QPoint(118 + 11, 1 + 11)); }
    // The progress window, while it shows.
    static frmStatus* ShownProgress() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<frmStatus*>(w); status != nullptr && status->isVisible()) return status;
        return nullptr;
    }
    // The export of File > Export to > `item` into `name`, with Esc typed (and
    // the disabled main window's Play clicked) once its progress window has the
    // keyboard: the file is valid and much shorter than the song of `song` s,
    // and the click played nothing.
    void EscEndsTheExport(const char* item, const char* name, double song) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        // Acts on the X server from inside the export's loop without letting
        // window events run itself: the export alone decides what they reach.
        bool pressed = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            frmStatus* progress = ShownProgress();
            if (pressed || progress == nullptr || !ExportRunning) return;
            if (!HasFocus(progress) || ProgramX()->TopLevelOf(ProgramX()->FocusWindow()) !=
                                           ProgramX()->TopLevelOf(progress->windowHandle()->winId()))
                return;
            pressed = true;
            ProgramX()->Click(PlayButton().x(), PlayButton().y());
            QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        });
        watch.start();
        const std::string path = dir / name;
        ASSERT_NO_FATAL_FAILURE(Export(item, path));
        watch.stop();
        ASSERT_TRUE(pressed) << "the progress window never had the focus";
        const double seconds = Seconds(path);
        EXPECT_GT(seconds, 0.0) << "not a valid file";
        EXPECT_LT(seconds, song / 2) << "Esc did not stop the export of a song of " << song << " s";
        QTest::qWait(300);
        EXPECT_FALSE(IsBusy()) << "the click on the disabled window's Play played the song";
        EXPECT_EQ(ShownProgress(), nullptr);
    }
};

// Esc, as `xdotool key Escape` types it, while a WAV or a WMA export of a song
// of minutes shows its progress window: the export ends early with a valid
// file much shorter than the song. A click on the disabled main window's Play
// meanwhile does nothing, then or later, and the program plays afterwards.
TEST_F(ExportSession, EscInTheProgressWindowEndsTheExportWithAValidShorterFile) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const double song = SongOfBeats(2400);
    ASSERT_GT(song, 1200.0);
    for (const auto& [item, name] : {std::pair{"mnu_ExporttoWav", "cut.wav"}, std::pair{"mnu_ExporttoWMA", "cut.wma"}}) {
        SCOPED_TRACE(item);
        ASSERT_NO_FATAL_FAILURE(EscEndsTheExport(item, name, song));
    }
    // The program plays, from a click on Play.
    ASSERT_NO_FATAL_FAILURE(Activate());
    PlayPos = 0.0;
    ASSERT_TRUE(ProgramX()->Click(PlayButton().x(), PlayButton().y()));
    EXPECT_TRUE(QTest::qWaitFor([] { return IsBusy() && PlayPos > 1.0; }, 10000)) << "the song does not play";
    Transport_Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsBusy(); }, 10000));
}

// A practice ended by Esc while another program's window had the keyboard (the
// run reads the key, no window of the program hears it): the first Esc in the
// progress window of the next export still ends it.
TEST_F(ExportSession, EscEndsTheExportAfterAPracticeWhoseEscNoWindowHeard) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const double song = SongOfBeats(2400);
    ASSERT_NO_FATAL_FAILURE(Activate());
    XdotoolKey("ctrl+p");
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_TRUE(ProgramX()->FocusNowhere());
    const auto ended = [] { return !PracticeRecorderRecording() && !IsBusy(); };
    ASSERT_TRUE(HoldKeyUntil(XK_Escape, 100, ended)) << "Esc did not end the practice";
    ASSERT_NO_FATAL_FAILURE(EscEndsTheExport("mnu_ExporttoWav", "cut.wav", song));
}

// While a practice runs, each export item refuses with a warning and asks for
// no file; once the practice has ended, the WAV export is the one made before
// it, with nothing of the practice's notes in it.
TEST_F(ExportSession, TheExportsRefuseWhileAPracticeRunsAndHoldNothingOfIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_GT(SongOfBeats(4), 0.0);
    const std::string before = dir / "before.wav";
    ASSERT_NO_FATAL_FAILURE(Export("mnu_ExporttoWav", before));
    ASSERT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());

    ASSERT_NO_FATAL_FAILURE(Activate());
    ASSERT_NO_FATAL_FAILURE(CtrlWith(kP, kCtrlWalks[0]));
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 10000));
    for (const auto& [item, name] : {std::pair{"mnu_ExporttoWav", "during.wav"}, std::pair{"mnu_ExporttoWMA", "during.wma"},
                                     std::pair{"mnu_ExporttoMidi", "during.mid"}}) {
        SCOPED_TRACE(item);
        ui.messages.clear();
        const std::size_t dialogs = ui.fileDialogs.size();
        ASSERT_NO_FATAL_FAILURE(Export(item, dir / name));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You need to close the Practice window to export"});
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
        EXPECT_EQ(ui.fileDialogs.size(), dialogs) << "a file dialog opened";
        EXPECT_FALSE(std::filesystem::exists(dir / name));
        EXPECT_TRUE(PracticeRecorderRecording());
    }
    for (unsigned long key : {XK_q, XK_w, XK_e}) HoldKey(key, 120);
    ASSERT_TRUE(HoldKeyUntil(XK_Escape, 100, [] { return !PracticeRecorderRecording() && !IsBusy(); }));

    ui.messages.clear();
    const std::string after = dir / "after.wav";
    ASSERT_NO_FATAL_FAILURE(Export("mnu_ExporttoWav", after));
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
    const std::string a = RunAndRead("sox '" + before + "' -t raw -e signed -b 16 -L - 2>/dev/null");
    const std::string b = RunAndRead("sox '" + after + "' -t raw -e signed -b 16 -L - 2>/dev/null");
    ASSERT_GT(a.size(), 44100u * 4);
    EXPECT_TRUE(a == b) << "the export after the practice differs from the one before it";
}
}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
