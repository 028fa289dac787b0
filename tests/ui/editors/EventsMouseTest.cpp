// The events editor's empty note area, keys and auditions, offscreen with real
// clicks, drags and keys on editors the main window's view factory made under
// the real dispatcher: the delayed play position, the double click on another
// channel's outline, the rubber band, the shortcut keys and the auditions, the
// latter heard on a loopback MIDI device standing in for the output.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>

#include "EditorFrame.h"
#include "editors/events/EditTestSupport.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "editors/EditorServices.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "transport/Player_Recorder.h"
#include "transport/TransportCommands.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

// A Music Creator part standing in for the engine's: it sounds one note while
// it plays and writes what it is asked into the log.
class StandInPart : public MCPartPlayer {
public:
    void SetMuteStatus(std::int16_t) override {}
    StandInPart(Strings& log, std::int32_t note) : log_(log), note_(note) {}
    ~StandInPart() override { log_.push_back("released " + std::to_string(note_)); }
    void SetStyle(std::int32_t Style) override { log_.push_back("style " + std::to_string(Style)); }
    void SetClassParams(double Start, double Length, std::int32_t ChannelI, bool RecMode) override {
        channel_ = ChannelI;
        log_.push_back("params " + Num(Start) + " " + Num(Length) + " " + std::to_string(ChannelI) +
                       (RecMode ? " rec" : ""));
    }
    void LoadData(const std::array<std::uint8_t, 201>& Block) override {
        log_.push_back("data " + std::to_string(Block[0]));
    }
    bool Play(double) override {
        if (!sounding_) Channel_NoteOn(channel_, note_, 77, false);
        sounding_ = true;
        return true;
    }
    void MuteActiveNotes() override {
        log_.push_back("mute " + std::to_string(note_));
        if (sounding_) Channel_NoteOff(channel_, note_, 100, false);
        sounding_ = false;
    }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override { return List; }

private:
    Strings& log_;
    std::int32_t note_;
    std::int32_t channel_ = -1;
    bool sounding_ = false;
};

class EventsMouseTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        InitNoteNames();
        Global_Notation = 0;
        ResetClipboards();
        area = OpenEditorFrame(frame);
        RecordEditorMessages(sent);
        // What sounds reaches a loopback MIDI device.
        loop = std::make_unique<midi::LoopbackMidi>(1, 0);
        use = std::make_unique<midi::ScopedBackend>(*loop);
        OpenOutputDevice(0, true);
    }
    void TearDown() override {
        FinishRunsNow();
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        PartPlayers().NewMCPart = nullptr;
        ResetOutputDevices();
        ResetGCMMidi();
        use.reset();
        loop.reset();
        ResetClipboards();
        UndoDispatcherTest::TearDown();
    }

    static EventsEditorCtrl* CtrlOf(std::int32_t id) {
        return dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].EventsEditor.get());
    }
    static frmEventsEditor* WindowOf(std::int32_t id) {
        return qobject_cast<frmEventsEditor*>(EditorFrameOf(CtrlOf(id)));
    }
    // A MIDI channel whose editor shows on the test's clock, 700 x 500, the
    // note area scrolled so that its y 950 lies at the container's top.
    EventsEditorCtrl* Open(std::int32_t id) {
        EventsEditorCtrl* c = CtrlOf(id);
        c->TimerClock = [this] { return ms; };
        c->ShowEditor();
        WindowOf(id)->resize(700, 500);
        QApplication::processEvents();
        c->VScroll1.Value = -950;
        c->VScroll1_Change();
        c->Update_View();
        return c;
    }
    // A point of the control at note-area x (of the visible part) and y.
    static QPoint P(const EventsEditorCtrl* c, int x, int y) {
        return {x, EventsEditorCtrl::kToolbarHeight + c->NoteAreaTop + y};
    }
    // Moves the test's clock on and runs the timers that are due, as the
    // editor's 10 ms pump does.
    void Advance(EventsEditorCtrl* c, int by) {
        ms += by;
        c->RunDueTimers();
    }
    // An editor with the focus, for keys as the window system delivers them.
    EventsEditorCtrl* OpenForKeys() {
        Init_KeyAccessTable();
        RegisterMainWindow(nullptr, nullptr, nullptr);  // the program's watch of the window system's keys
        KeyAccessRequest = KeyAccessRequestRecord{};
        KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
        EventsEditorCtrl* c = Open(NewChannel());
        c->setFocus();
        return c;
    }
    // A key event as the window system delivers it: to the window, at a time of its own.
    static void Deliver(EventsEditorCtrl* c, QEvent::Type type, Qt::Key key, quint64 time) {
        QKeyEvent e(type, key, Qt::NoModifier, 0, 0, 0);
        e.setTimestamp(time);
        QApplication::sendEvent(c->window()->windowHandle(), &e);
    }
    void DoubleClick(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(w, Qt::LeftButton, mods, at);
        QTest::mouseDClick(w, Qt::LeftButton, mods, at);
        QTest::mouseRelease(w, Qt::LeftButton, mods, at);
    }
    void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        const QPoint mid = (from + to) / 2;
        for (QPoint p : {mid, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                             mods);
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
    }
    // The label's point a few pixels into it.
    static QPoint OnLabel(const EventsEditorCtrl* c, std::int32_t eventID) {
        const std::int32_t i = c->ViewRecords.FindByID(eventID);
        const auto box = c->EventsEditorModel::LabelRect(i);
        return P(c, box.X + 3, box.Y + 5);
    }

    std::int32_t AddNote(std::int32_t id, double start, std::uint8_t note, double length = 1.0,
                         std::uint8_t velocity = 100) {
        const NoteData n{note, velocity, length};
        return CCOf(id).GetEvent_ID(CCOf(id).AddNewEvent(EventType_Note, start, &n, false));
    }
    std::int32_t AddQChord(std::int32_t id, double start, std::uint8_t first, double length, std::uint8_t volume) {
        QChordData q;
        q.Count = 3;
        q.SetNameText("C");
        q.Length = length;
        q.Root = static_cast<std::uint8_t>(first % 12);
        q.Notes = {first, static_cast<std::uint8_t>(first + 4), static_cast<std::uint8_t>(first + 7), 0, 0, 0};
        q.Volume = volume;
        q.Octave = 4;
        return CCOf(id).GetEvent_ID(CCOf(id).AddNewEvent(EventType_QChord, start, &q, false));
    }
    std::int32_t AddMC(std::int32_t id, double start, std::uint8_t root, std::uint8_t style) {
        MCEventData m;
        m.ChordNote = root;
        m.Length = 4.0;
        m.Style = style;
        m.Used = -1;
        m.CtrlData[0] = root;
        return CCOf(id).GetEvent_ID(CCOf(id).AddNewEvent(EventType_MCEvent, start, &m, false));
    }
    std::int32_t AddPatch(std::int32_t id, double start) {
        return CCOf(id).GetEvent_ID(CCOf(id).AddNewEvent(EventType_PatchChange, start, 3, false));
    }
    static void Reload(EventsEditorCtrl* c) {
        c->LoadData_From_ChannelClass();
        c->Update_View();
    }
    Strings SentWith(int code) const {
        Strings out;
        for (const auto& s : sent)
            if (s.rfind(std::to_string(code) + "(", 0) == 0) out.push_back(s);
        return out;
    }
    // The notes the output received: "on <note> <velocity>" / "off <note> <velocity>".
    Strings Heard() const {
        Strings out;
        for (const auto& m : loop->Sent()) {
            const int status = static_cast<int>(m.message & 0xF0);
            const int note = static_cast<int>((m.message >> 8) & 0xFF), vel = static_cast<int>((m.message >> 16) & 0xFF);
            if (status == 0x90) out.push_back("on " + std::to_string(note) + " " + std::to_string(vel));
            if (status == 0x80) out.push_back("off " + std::to_string(note) + " " + std::to_string(vel));
        }
        return out;
    }
    static int Count(std::int32_t id) {
        int n = 0;
        CCOf(id).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t, const EventData&) {
            ++n;
            return true;
        });
        return n;
    }
    static std::vector<std::int32_t> Selected(const EventsEditorCtrl* c) {
        std::vector<std::int32_t> ids;
        c->ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected != 0) ids.push_back(r.EventID);
        });
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    Strings sent;
    std::int32_t ms = 500000;
    std::unique_ptr<midi::LoopbackMidi> loop;
    std::unique_ptr<midi::ScopedBackend> use;
};

TEST_F(EventsMouseTest, AClickSetsThePlayPosition200msLaterAndDuringARunOnceItEnds) {
    EventsEditorCtrl* c = Open(NewChannel());
    c->SnapOn = -1;
    c->Settings().GridDivision = 4;
    ASSERT_EQ(c->ScrollX, 0);

    // 30 px at 100 %: 2.14 beats, floored to the quarter.
    QTest::mouseClick(c, Qt::LeftButton, {}, P(c, 30, 1200));
    EXPECT_TRUE(c->TimerPump()->isActive());
    Advance(c, 199);
    EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty());
    Advance(c, 1);
    EXPECT_EQ(SentWith(Msg_SetPlayPos), Strings{"1102(d:2)"});
    EXPECT_EQ(PlayPos, 2.0);
    EXPECT_FALSE(c->TimerPump()->isActive());

    // During a run the position waits for its end.
    sent.clear();
    auto playing = std::make_shared<bool>(true);
    const auto wired = ChannelServices().IsSongPlaying;
    ChannelServices().IsSongPlaying = [playing] { return *playing; };
    QTest::mouseClick(c, Qt::LeftButton, {}, P(c, 60, 1200));
    Advance(c, 200);
    Advance(c, 5000);
    EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty());
    *playing = false;
    Advance(c, 200);
    EXPECT_EQ(SentWith(Msg_SetPlayPos), Strings{"1102(d:4.25)"});
    ChannelServices().IsSongPlaying = wired;

    // A double click on the empty area still sets it; a drag does not.
    sent.clear();
    DoubleClick(c, P(c, 30, 1200));
    Advance(c, 200);
    EXPECT_EQ(SentWith(Msg_SetPlayPos), Strings{"1102(d:2)"});
    sent.clear();
    Drag(c, P(c, 100, 1200), P(c, 140, 1230));
    Advance(c, 400);
    EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty());
}

TEST_F(EventsMouseTest, ADoubleClickOnAnOutlineOpensTheLeftmostChannelsEditorAtTheSameView) {
    const std::int32_t later = NewChannel(), earlier = NewChannel(), own = NewChannel();
    AddNote(later, 2.0, 60, 4.0);
    AddNote(earlier, 1.0, 60, 4.0);
    EventsEditorCtrl* c = Open(own);
    c->CView_SetChannels({later, earlier});
    frmEventsEditor* source = WindowOf(own);
    source->showMaximized();
    QApplication::processEvents();
    c->VScroll1.Value = -1000;
    c->VScroll1_Change();

    // Beat 3.5 on note 60's row lies on both outlines.
    const QPoint both = P(c, 49, (127 - 60) * 18 + 5);
    DoubleClick(c, both);
    EXPECT_EQ(c->LastExtChannelEventClicked.ChannelID, earlier);
    EXPECT_EQ(c->LastExtChannelEventClicked.VScrollValue, -1000);
    EXPECT_EQ(c->LastExtChannelEventClicked.CurPosX, c->ScrollX);
    EventsEditorCtrl* other = CtrlOf(earlier);
    EXPECT_EQ(area->activeSubWindow(), WindowOf(earlier));
    EXPECT_TRUE(WindowOf(earlier)->isVisible());
    EXPECT_TRUE(WindowOf(earlier)->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(other->CurZoom, c->CurZoom);
    EXPECT_EQ(other->ScrollX, c->ScrollX);
    // The first click's play position is cancelled.
    Advance(c, 400);
    EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty());

    // From a normal window: the other opens at its place and size. Past the
    // later channel's outline alone, that one is found.
    WindowOf(earlier)->showNormal();
    source->showNormal();
    source->setGeometry(20, 10, 640, 420);
    area->setActiveSubWindow(source);
    QApplication::processEvents();
    DoubleClick(c, P(c, 84, (127 - 60) * 18 + 5));  // beat 6
    EXPECT_EQ(c->LastExtChannelEventClicked.ChannelID, later);
    EXPECT_EQ(area->activeSubWindow(), WindowOf(later));
    EXPECT_EQ(WindowOf(later)->geometry(), source->geometry());

    // The channel deleted meanwhile (its outline still drawn): nothing opens.
    RemoveChannel(earlier);
    area->setActiveSubWindow(source);
    DoubleClick(c, both);
    EXPECT_EQ(c->LastExtChannelEventClicked.ChannelID, earlier);
    EXPECT_EQ(area->activeSubWindow(), source);
    Advance(c, 400);
    EXPECT_TRUE(SentWith(Msg_SetPlayPos).empty());
}

TEST_F(EventsMouseTest, TheRubberBandSelectsByItsModifiersAndShowsWhileDragged) {
    const std::int32_t id = NewChannel();
    const std::int32_t high = AddNote(id, 2.0, 70);   // label top 1026
    const std::int32_t low = AddNote(id, 6.0, 68);    // label top 1062
    const std::int32_t far = AddNote(id, 20.0, 68);   // outside the band's time
    EventsEditorCtrl* c = Open(id);
    Reload(c);
    c->ViewRecords.Edit(c->ViewRecords.FindByID(far)).Selected = -1;

    // Drawn from the lower right up to the left: the band's top is 1 px below
    // the higher label's top, which is thus not caught.
    QTest::mousePress(c, Qt::LeftButton, {}, P(c, 100, 1070));
    QMouseEvent move(QEvent::MouseMove, QPointF(P(c, 20, 1027)), QPointF(c->mapToGlobal(P(c, 20, 1027))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    ASSERT_TRUE(c->selShape.Visible);
    EXPECT_EQ(c->selShape.X, 20);
    EXPECT_EQ(c->selShape.Y, 1027);
    EXPECT_EQ(c->selShape.W, 80);
    EXPECT_EQ(c->selShape.H, 43);
    const QImage shown = c->grab().toImage();
    EXPECT_EQ(shown.pixelColor(P(c, 60, 1027)), QColor(0, 0, 128));
    QTest::mouseRelease(c, Qt::LeftButton, {}, P(c, 20, 1027));
    EXPECT_FALSE(c->selShape.Visible);
    EXPECT_EQ(Selected(c), std::vector<std::int32_t>{low});

    // The higher label's top is 1026, the lower one's 1062.
    struct Case {
        const char* what;
        Qt::KeyboardModifiers mods;
        int top, bottom;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"Shift adds", Qt::ShiftModifier, 1000, 1040, {high, low}},
        {"Ctrl inverts", Qt::ControlModifier, 1000, 1070, {}},
        {"Ctrl inverts what it holds", Qt::ControlModifier, 1050, 1090, {low}},
        {"Shift and Ctrl: as plain", Qt::ShiftModifier | Qt::ControlModifier, 1000, 1040, {high}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Drag(c, P(c, 100, k.bottom), P(c, 20, k.top), k.mods);
        std::vector<std::int32_t> expected = k.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Selected(c), expected);
    }
}

TEST_F(EventsMouseTest, TheShortcutKeysRunTheirCommandsAndHandTheRestToTheMainWindow) {
    Init_KeyAccessTable();
    Strings editMenu;
    HotKeyHooks().mnuEdit_Click = [&](std::int32_t i) { editMenu.push_back("edit " + std::to_string(i)); };
    KeyAccessRequest = KeyAccessRequestRecord{};
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    const std::int32_t id = NewChannel();
    const std::int32_t a = AddNote(id, 2.0, 60), b = AddNote(id, 3.0, 62);
    EventsEditorCtrl* c = Open(id);
    Reload(c);
    for (std::int32_t e : {a, b}) c->ViewRecords.Edit(c->ViewRecords.FindByID(e)).Selected = -1;
    c->setFocus();

    // Ctrl+C waits 50 ms, then copies.
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(c->KeyPressTimer.Enabled);
    Advance(c, 49);
    EXPECT_TRUE(Clipboards[0]->Clipboard_Is_Empty);
    Advance(c, 1);
    EXPECT_FALSE(Clipboards[0]->Clipboard_Is_Empty);
    EXPECT_EQ(c->MainHotKeyRuns, 0);

    // Ctrl+X cuts, Ctrl+V pastes at the left edge, Delete deletes: each one step.
    QTest::keyClick(c, Qt::Key_X, Qt::ControlModifier);
    Advance(c, 50);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo cut events");
    EXPECT_EQ(Count(id), 0);
    QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
    Advance(c, 50);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo paste events");
    EXPECT_EQ(Count(id), 2);
    c->ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) { c->ViewRecords.Edit(i).Selected = -1; });
    QTest::keyClick(c, Qt::Key_Delete);
    Advance(c, 50);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo delete events");
    EXPECT_EQ(Count(id), 0);

    // Right and Left: 5000 beats' pixels, held in the scroll bar's range.
    c->HScroll1 = {true, 0, 100000, 100, 10, 50};
    c->HScroll1_Change();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::int32_t expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, {}, 70100},           {Qt::Key_Right, {}, 100000}, {Qt::Key_Left, {}, 30000},
        {Qt::Key_4, Qt::KeypadModifier, 0},   {Qt::Key_6, Qt::KeypadModifier, 70000},
        {Qt::Key_Home, {}, 0},                {Qt::Key_End, {}, 100000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        QTest::keyClick(c, k.key, k.mods);
        Advance(c, 50);
        EXPECT_EQ(c->HScroll1.Value, k.expected);
        EXPECT_EQ(c->ScrollX, k.expected);
    }
    // Disabled: Right does nothing, not even in the main window.
    c->HScroll1.Enabled = false;
    QTest::keyClick(c, Qt::Key_Right);
    Advance(c, 50);
    EXPECT_EQ(c->HScroll1.Value, 100000);
    EXPECT_EQ(c->MainHotKeyRuns, 0);

    // Shift+Delete and Ctrl+Delete reach the main window's hot keys at once.
    QTest::keyClick(c, Qt::Key_Delete, Qt::ShiftModifier);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 1);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);  // run and cleared
    QTest::keyClick(c, Qt::Key_Delete, Qt::ControlModifier);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 2);
    EXPECT_EQ(editMenu, Strings{"edit 7"});  // "Delete Channel"

    // Space plays from the left edge when the play position is out of view
    // (the empty song then plays nothing).
    c->HScroll1.Enabled = true;
    c->Update_HScrollBar();
    PlayPos = 50.0;
    sent.clear();
    QTest::keyClick(c, Qt::Key_Space);
    Advance(c, 50);
    EXPECT_EQ(SentWith(Msg_SetPlayPos), Strings{"1102(d:0)"});
    EXPECT_EQ(PlayPos, 0.0);
    FinishRunsNow();
    ResetHotKeyRunner();
    ResetKeyAccessTable();
}

// A key held until the window system's repeat comes as a release and a press
// (one time, not marked as a repeat): the editor's shortcut waits for the real
// release, and runs once.
TEST_F(EventsMouseTest, AKeyStillHeldRunsNoShortcutUntilLetGo) {
    EventsEditorCtrl* c = OpenForKeys();
    Deliver(c, QEvent::KeyPress, Qt::Key_R, 2000);
    Deliver(c, QEvent::KeyRelease, Qt::Key_R, 2300);
    Deliver(c, QEvent::KeyPress, Qt::Key_R, 2300);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 0);
    Deliver(c, QEvent::KeyRelease, Qt::Key_R, 2600);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 1);
    ResetHotKeyRunner();
    ResetKeyAccessTable();
}

// The release of a key that played in a run, let go after the run, runs
// neither the editor's shortcut nor a hot key; pressed again, the key is a key
// like others.
TEST_F(EventsMouseTest, AKeyThatPlayedInARunRunsNoShortcut) {
    EventsEditorCtrl* c = OpenForKeys();
    PlayedKeys_RunStarted();
    Deliver(c, QEvent::KeyPress, Qt::Key_R, 1000);
    MarkKeyPlayed(19);  // R's key code: the run played its note
    PlayedKeys_RunEnded();
    Deliver(c, QEvent::KeyRelease, Qt::Key_R, 1200);
    EXPECT_FALSE(c->KeyPressTimer.Enabled);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 0);
    Deliver(c, QEvent::KeyPress, Qt::Key_R, 2000);
    Deliver(c, QEvent::KeyRelease, Qt::Key_R, 2080);
    Advance(c, 50);
    EXPECT_EQ(c->MainHotKeyRuns, 1);
    ResetHotKeyRunner();
    ResetKeyAccessTable();
}

TEST_F(EventsMouseTest, ANoteAuditionSoundsAtItsVelocityNotLiveAndEndsAfter1500ms) {
    const std::int32_t id = NewChannel();
    const std::int32_t first = AddNote(id, 2.0, 60, 1.0, 90), second = AddNote(id, 4.0, 64, 1.0, 70);
    EventsEditorCtrl* c = Open(id);
    Reload(c);
    c->VScroll1.Value = -1000;
    c->VScroll1_Change();
    loop->ClearSent();

    DoubleClick(c, OnLabel(c, first));
    EXPECT_EQ(Heard(), Strings{"on 60 90"});
    Advance(c, 1499);
    EXPECT_EQ(Heard(), Strings{"on 60 90"});
    Advance(c, 1);
    EXPECT_EQ(Heard(), (Strings{"on 60 90", "off 60 100"}));

    // A second note within 1500 ms ends the first at once.
    loop->ClearSent();
    DoubleClick(c, OnLabel(c, first));
    Advance(c, 700);
    DoubleClick(c, OnLabel(c, second));
    EXPECT_EQ(Heard(), (Strings{"on 60 90", "off 60 100", "on 64 70"}));
    Advance(c, 1500);
    EXPECT_EQ(Heard(), (Strings{"on 60 90", "off 60 100", "on 64 70", "off 64 100"}));

    // Not live: while the event player plays, the output drops it.
    loop->ClearSent();
    const auto live = LiveNoteCounts;
    ThreadEngineRunning = true;
    DoubleClick(c, OnLabel(c, first));
    ThreadEngineRunning = false;
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(LiveNoteCounts, live);
    Advance(c, 1500);

    // No audition follows a drag.
    loop->ClearSent();
    QTest::mouseClick(c, Qt::LeftButton, {}, OnLabel(c, second));  // selected, so that it can be dragged
    Drag(c, OnLabel(c, second), OnLabel(c, second) + QPoint(60, 0));
    ASSERT_EQ(SentWith(Msg_EventStartDone).size(), 1u);
    Reload(c);
    QTest::mouseDClick(c, Qt::LeftButton, {}, OnLabel(c, second));
    QTest::mouseRelease(c, Qt::LeftButton, {}, OnLabel(c, second));
    Advance(c, 2000);
    EXPECT_TRUE(Heard().empty());
    // A patch change plays nothing.
    const std::int32_t patch = AddPatch(id, 1.0);
    Reload(c);
    c->ClickAllowed = -1;
    c->ReleaseButton = 1;
    c->Label1_DblClick(c->ViewRecords.FindByID(patch));
    Advance(c, 2000);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(c->TimersRunning());

    // The program ending (the frame's windows going) ends a note still sounding.
    DoubleClick(c, OnLabel(c, first));
    frame.reset();
    EXPECT_EQ(Heard(), (Strings{"on 60 90", "off 60 100"}));
}

TEST_F(EventsMouseTest, QChordAndMusicCreatorAuditionsEndOnTimeAndEndBeforeTheyAreReplaced) {
    Strings parts;
    std::int32_t nextNote = 40;
    PartPlayers().NewMCPart = [&] { return std::make_unique<StandInPart>(parts, nextNote++); };
    NewChannel();
    NewChannel();
    const std::int32_t id = NewChannel();  // on an output of its own
    const std::int32_t chord = AddQChord(id, 2.0, 60, 16.0, 80);
    const std::int32_t mc1 = AddMC(id, 20.0, 2, 1), mc2 = AddMC(id, 30.0, 4, 3);
    EventsEditorCtrl* c = Open(id);
    Reload(c);
    loop->ClearSent();

    // The QChord: its notes at its volume on the first tick, all ended after 2 s.
    const std::int32_t ci = c->ViewRecords.FindByID(chord);
    c->VScroll1.Value = -std::max(0, c->ViewRecords[ci].Top - 200);
    c->VScroll1_Change();
    DoubleClick(c, OnLabel(c, chord));
    Advance(c, 10);
    const Strings ons = Heard();
    ASSERT_EQ(ons.size(), 3u);
    for (const auto& s : ons) EXPECT_EQ(s.substr(0, 3), "on ") << s;
    for (const auto& s : ons) EXPECT_EQ(s.substr(s.size() - 3), " 80") << s;
    Advance(c, 1990);
    EXPECT_EQ(Heard().size(), 3u);
    Advance(c, 10);
    const Strings all = Heard();
    ASSERT_EQ(all.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string note = ons[i].substr(3, ons[i].find(' ', 3) - 3);
        EXPECT_NE(std::find(all.begin() + 3, all.end(), "off " + note + " 100"), all.end()) << note;
    }
    EXPECT_FALSE(c->QchordOffTimer.Enabled);

    // A Music Creator part: at most 8 s, set up from its event.
    loop->ClearSent();
    c->HScroll1 = {true, 0, 100000, 0, 10, 50};
    for (std::int32_t mc : {mc1, mc2}) {
        const std::int32_t i = c->ViewRecords.FindByID(mc);
        c->HScroll1.Value = c->TimeToPixel(c->ViewRecords[i].StartTime) - 40;
        c->HScroll1_Change();
        c->VScroll1.Value = -std::max(0, c->ViewRecords[i].Top - 200);
        c->VScroll1_Change();
        if (mc == mc1) {
            DoubleClick(c, OnLabel(c, mc));
            Advance(c, 10);
            EXPECT_EQ(parts, (Strings{"style 1", "params 20 4 " + std::to_string(GetChannelIndex(id)), "data 2"}));
            EXPECT_EQ(Heard(), Strings{"on 40 77"});
            Advance(c, 7980);
            EXPECT_TRUE(c->MCPlayerTimer.Enabled);
            Advance(c, 10);
            EXPECT_FALSE(c->MCPlayerTimer.Enabled);
            EXPECT_EQ(parts.back(), "mute 40");
            EXPECT_EQ(Heard(), (Strings{"on 40 77", "off 40 100"}));
            parts.clear();
            loop->ClearSent();
            DoubleClick(c, OnLabel(c, mc));
            Advance(c, 10);
        } else {
            // A new part replaces the running one after ending its notes.
            DoubleClick(c, OnLabel(c, mc));
            ASSERT_GE(parts.size(), 7u);
            EXPECT_EQ(parts[0], "released 40");
            EXPECT_EQ(parts[4], "mute 41");
            EXPECT_EQ(parts[5], "released 41");
            EXPECT_EQ(parts[6], "style 3");
            Advance(c, 10);
            EXPECT_EQ(Heard(), (Strings{"on 41 77", "off 41 100", "on 42 77"}));
        }
    }

    // The channel deleted while a note and a part sound: both end on its
    // output, and nothing sounds afterwards.
    const std::int32_t note = AddNote(id, 31.0, 72);
    Reload(c);
    const std::int32_t ni = c->ViewRecords.FindByID(note);
    c->VScroll1.Value = -std::max(0, c->ViewRecords[ni].Top - 200);
    c->VScroll1_Change();
    DoubleClick(c, OnLabel(c, note));
    loop->ClearSent();
    parts.clear();
    const std::uint32_t midiChannel = static_cast<std::uint32_t>(ChannelOutputNumber(GetChannelIndex(id)) % 16);
    ASSERT_NE(midiChannel, 0u);
    SendMsg(Msg_DeleteChannel, id);
    const Strings ended = Heard();
    EXPECT_NE(std::find(ended.begin(), ended.end(), "off 72 100"), ended.end());
    EXPECT_NE(std::find(ended.begin(), ended.end(), "off 42 100"), ended.end());
    for (const auto& m : loop->Sent())
        if ((m.message & 0xF0) == 0x80) { EXPECT_EQ(m.message & 0x0F, midiChannel); }
    EXPECT_NE(std::find(parts.begin(), parts.end(), "mute 42"), parts.end());
    loop->ClearSent();
    ms += 10000;
    QTest::qWait(30);
    EXPECT_TRUE(Heard().empty());
}

}  // namespace
}  // namespace mvr::test
