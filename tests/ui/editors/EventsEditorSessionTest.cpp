// The events editor as a user finds it: Melvora2's start-up on a private X
// server (Qt's xcb platform), driven with real clicks and keys. A MIDI file is
// imported from the File menu; a double click on a channel's row opens its
// editor with the notes; a note dragged up two rows comes back with Edit > Undo;
// playback turns the editor's pages; keys recorded with "Scroll events editor"
// off, then "Rewind", put the play line at beat 0 in this editor and in a
// hidden played channel's one; the editor closed and opened again from the row
// menu is as it was; the project saved, a new one made and the saved one opened
// again brings back the overlays and the grid.
//
// A second run goes through the editor's command surface and the volume curve:
// the zoom and marks boxes, Home, a note and a QChord from the toolbar, a
// rubber band, Ctrl+X and Ctrl+V, "Volume" > "80" from a label's menu undone
// and redone from the Edit menu, an audition by double click; then "View
// Volume Map" on the row shows the curve with the notes behind it, where a
// point is added from the menu, dragged, deleted and brought back with Undo,
// and the window closed and opened again is as it was.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <X11/keysym.h>

#include <filesystem>
#include <memory>
#include <map>
#include <set>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyboardClass.h"
#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "model/PanVol_Class.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/ChannelRows.h"
#include "support/MidiFileBytes.h"
#include "support/ProgramSession.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/automation/PanVolCtrl.h"
#include "ui/editors/automation/frmPanVolEditor.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"
#include "ui/project/frmNewFile.h"

using namespace mvr;

namespace {

using test::Chunk;
using test::NoteTrack;
using test::TempoTrack;

// Two channels at 240 beats a minute: a melody (with a last note at beat 60, so
// that playback turns pages) and a bass.
std::string SmallMidiFile() {
    test::MidiBytes file;
    Chunk(file, "MThd", {0, 1, 0, 3, 0, 192});
    Chunk(file, "MTrk", TempoTrack(240));
    Chunk(file, "MTrk", NoteTrack(0, {{0.0, 1.0, 60}, {1.0, 1.0, 64}, {2.0, 2.0, 67}, {60.0, 1.0, 72}}));
    Chunk(file, "MTrk", NoteTrack(1, {{0.0, 4.0, 48}, {8.0, 4.0, 55}}));
    return std::string(file.begin(), file.end());
}

// The notes of a channel: (start, key) pairs.
std::multiset<std::pair<double, int>> NotesOf(std::int32_t slot) {
    std::multiset<std::pair<double, int>> out;
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(i, start, type, id, data);
        if (type == EventType_Note) out.insert({start, std::get<const NoteData*>(data)->Note});
    }
    return out;
}
// The slot of the channel holding a note of this key; -1 for none.
std::int32_t SlotWithKey(int key) {
    for (std::int32_t s = 0; s < kUserChannelSlots; ++s)
        if (ChannelSlotInUse(s) && ChannelObjects[static_cast<std::size_t>(s)].ChannelClass)
            for (const auto& n : NotesOf(s))
                if (n.second == key) return s;
    return -1;
}
EventsEditorCtrl* EditorOf(std::int32_t slot) {
    if (slot < 0) return nullptr;
    return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
}
frmEventsEditor* WindowOf(std::int32_t slot) {
    EventsEditorCtrl* c = EditorOf(slot);
    return c ? qobject_cast<frmEventsEditor*>(EditorFrameOf(c)) : nullptr;
}
// The label the editor draws for the record of this event, or nullptr.
const DrawnItem* LabelOf(const EventsEditorCtrl& ed, std::int32_t eventID) {
    const std::int32_t rec = ed.ViewRecords.FindByID(eventID);
    for (const DrawnItem& d : ed.Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::EventLabel && d.Tag == rec) return &d;
    return nullptr;
}
std::set<std::int32_t> SelectedIDs(const EventsEditorCtrl& ed) {
    std::set<std::int32_t> ids;
    ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) ids.insert(r.EventID);
    });
    return ids;
}

struct EventsEditorSession : test::ProgramSession {
    void SetUp() override {
        test::ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShippedTemplate("default.mvr"));
    }

    // The row of the channel list showing this channel; -1 for none.
    std::int32_t RowOf(std::int32_t channelID) { return test::ChannelRow(*main->ChannelsPane(), channelID); }
    QPoint RowPoint(std::int32_t channelID) { return test::ChannelRowPoint(*main->ChannelsPane(), channelID); }
    // File > Import > "Midi file..." of the small tune: its melody and bass
    // channels come with hidden editors.
    void ImportTune() {
        const std::string midi = dir.Write("songs/tune.mid", SmallMidiFile());
        ui.fileAnswers = {midi};
        Choose({main->FileMenu(), main->ImportMenu()}, main->ImportMenu()->findChild<QAction*>("mnu_ImportMidi"));
        ASSERT_TRUE(QTest::qWaitFor([] { return SlotWithKey(72) >= 0 && SlotWithKey(48) >= 0; }, 10000))
            << testing::PrintToString(ui.Texts());
    }
    // A double click on the channel's row opens its editor, which is then given this place.
    void OpenFromRow(std::int32_t slot, QRect place) {
        const std::int32_t id = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
        frmEventsEditor* window = WindowOf(slot);
        ASSERT_NE(window, nullptr);
        ChannelsList* list = main->ChannelsPane();
        ASSERT_GE(RowOf(id), 0);
        const QPoint row = RowPoint(id);
        QTest::mouseClick(list, Qt::LeftButton, {}, row);
        QTest::mouseDClick(list, Qt::LeftButton, {}, row);
        QTest::mouseRelease(list, Qt::LeftButton, {}, row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), window);
        window->showNormal();
        window->setGeometry(place);
        // The resize redraw comes half a second after the last size change.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !EditorOf(slot)->ResizeRedrawPending; }, 5000));
    }
    // The vertical bar's keys until its value lies between low and high, as a user scrolls.
    static void ScrollToRows(EventsEditorCtrl* ed, int low, int high) {
        QScrollBar* bar = ed->VScroll1Bar();
        bar->setFocus();
        while (bar->value() < low && bar->value() < bar->maximum()) QTest::keyClick(bar, Qt::Key_PageDown);
        while (bar->value() > high && bar->value() > 0) QTest::keyClick(bar, Qt::Key_Up);
        ASSERT_EQ(ed->NoteAreaTop, -bar->value());
    }
    // A right click on the channel's row, then a click on the row menu's entry.
    void ChooseInRowMenu(std::int32_t channelID, RowMenuItem item) {
        ChannelsList* list = main->ChannelsPane();
        QTest::mouseClick(list, Qt::RightButton, {}, RowPoint(channelID));
        QMenu* rowMenu = list->ChannelPropertiesMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowMenu->isVisible(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(ClickEntry(rowMenu, list->RowMenuAction(item)));
    }
    // A click on a shown popup menu's entry (a submenu's entry: hovered open first).
    static void ClickEntry(QMenu* menu, QAction* entry) {
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Holds a key down across the keyboard's polls, then lets it go.
    void Press(unsigned long keysym) {
        test::ProgramX()->Key(keysym, true);
        QTest::qWait(150);
        test::ProgramX()->Key(keysym, false);
        QTest::qWait(150);
    }
};

TEST_F(EventsEditorSession, ImportEditPlayRecordReopenAndReload) {
    ASSERT_NO_FATAL_FAILURE(Start());

    // File > Import > "Midi file...".
    ASSERT_NO_FATAL_FAILURE(ImportTune());
    const std::int32_t melody = SlotWithKey(72), bass = SlotWithKey(48);
    ASSERT_NE(melody, bass);
    const std::int32_t melodyID = ChannelTable[static_cast<std::size_t>(melody)].ChannelID;
    const std::int32_t bassID = ChannelTable[static_cast<std::size_t>(bass)].ChannelID;
    EventsEditorCtrl* ed = EditorOf(melody);
    frmEventsEditor* window = WindowOf(melody);
    ASSERT_TRUE(ed && window);
    EXPECT_FALSE(window->isVisible());  // an import makes them hidden
    ASSERT_TRUE(EditorOf(bass) && WindowOf(bass));
    EXPECT_FALSE(WindowOf(bass)->isVisible());

    // A double click on the melody's row opens its editor with its notes.
    ChannelsList* list = main->ChannelsPane();
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(melody, QRect(10, 10, 520, 420)));
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(melody)].ChannelClass;
    std::int32_t e64 = 0;
    bool found64 = false;
    for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(i, start, type, id, data);
        if (type == EventType_Note && std::get<const NoteData*>(data)->Note == 64) {
            e64 = id;
            found64 = true;
        }
    }
    ASSERT_TRUE(found64);
    // The note's row brought into view with the vertical bar, as a user scrolls.
    const int rowTop = (127 - 64) * 18;
    ScrollToRows(ed, rowTop - 150, rowTop - 60);
    std::int32_t labels = 0;
    for (const DrawnItem& d : ed->Items[DrawnPane::NoteArea]) labels += d.Kind == DrawnKind::EventLabel;
    EXPECT_EQ(labels, 3);  // the last note lies beyond the view
    const DrawnItem* label = LabelOf(*ed, e64);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Tooltip, "E4 Vol: 100");
    EXPECT_EQ(label->Y, rowTop);
    {
        const QImage shown = ed->grab().toImage();
        EXPECT_EQ(shown.pixelColor(ed->NoteAreaOrigin() + QPoint(label->X + 1, label->Y + 1)),
                  QColor(255, 192, 255));
    }

    // The note dragged up two rows with the mouse: one undo step; Edit > Undo puts it back.
    const std::int32_t steps = UndoModule::UndoCount();
    const QPoint press = ed->NoteAreaOrigin() + QPoint(label->X + 4, label->Y + 7);
    QTest::mouseMove(ed, press);
    QTest::mouseClick(ed, Qt::LeftButton, {}, press);  // selected first
    ASSERT_EQ(SelectedIDs(*ed), std::set<std::int32_t>{e64});
    QTest::mousePress(ed, Qt::LeftButton, {}, press);
    for (int dy = 4; dy <= 36; dy += 4) QTest::mouseMove(ed, press - QPoint(0, dy));
    QTest::mouseRelease(ed, Qt::LeftButton, {}, press - QPoint(0, 36));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesOf(melody).count({1.0, 66}) == 1; }, 5000))
        << "down " << ed->LastDown.Index << "," << ed->LastDown.X << "," << ed->LastDown.Y << " move " << ed->LastMove.Index << "," << ed->LastMove.Button << "," << ed->LastMove.Y << " up " << ed->LastUp.Index << "," << ed->LastUp.Y << " w " << label->W << " " << testing::PrintToString(NotesOf(melody)) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(NotesOf(melody).count({1.0, 64}), 0u);
    EXPECT_EQ(UndoModule::UndoCount(), steps + 1);
    ASSERT_NE(LabelOf(*ed, e64), nullptr);
    EXPECT_EQ(LabelOf(*ed, e64)->Y, (127 - 66) * 18);
    Choose({main->findChild<QMenu*>("mnuEditTop")}, Item("mnuEdit_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesOf(melody).count({1.0, 64}) == 1; }, 5000))
        << testing::PrintToString(NotesOf(melody));
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    ASSERT_NE(LabelOf(*ed, e64), nullptr);
    EXPECT_EQ(LabelOf(*ed, e64)->Y, rowTop);

    // Play with "Scroll events editor" on: the editor turns its page.
    if (!RecordingOptions().ScrollEventsEditor) test::ClickToolButton(main->CoolToolBar6(), 3);
    ASSERT_TRUE(RecordingOptions().ScrollEventsEditor);
    const std::int32_t page = ed->ContainerWidth - 50;
    // On a heavily loaded machine a click can reach the bar before the program
    // takes it; one that started nothing within a few seconds is given again.
    for (int attempt = 0; attempt < 3 && !IsPlaying; ++attempt) {
        test::ClickToolButton(main->CoolToolBar3(), 4);  // Play
        (void)QTest::qWaitFor([] { return IsPlaying; }, 4000);  // checked once the attempts are over
    }
    ASSERT_TRUE(IsPlaying) << testing::PrintToString(ui.Texts());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ed->ScrollX >= page; }, 30000)) << ed->ScrollX;
    EXPECT_EQ(ed->ScrollX % page, 0);
    EXPECT_TRUE(ed->TimePosLine.Visible);
    EXPECT_GE(ed->TimePosLine.X, 0);
    EXPECT_LE(ed->TimePosLine.X, ed->ContainerWidth);
    test::ClickToolButton(main->CoolToolBar3(), 5);  // Stop
    ASSERT_TRUE(QTest::qWaitFor([] { return !IsPlaying && !IsBusy(); }, 10000));

    // Back to the song's start in the editor (its scroll bar's Home key), the
    // play position a few beats on, then keys recorded with "Scroll events
    // editor" off into the melody's channel.
    QScrollBar* hbar = ed->HScroll1Bar()->HScroll1();
    for (int click = 0; click < 60 && ed->ScrollX > 0; ++click) {
        // Pages left on the track while far, then steps with the left arrow.
        const QPoint at(ed->ScrollX > 100 ? hbar->width() / 4 : 4, hbar->height() / 2);
        QTest::mouseClick(hbar, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->ScrollX == 0; }, 5000)) << ed->ScrollX;
    test::ClickToolButton(main->CoolToolBar3(), 8);  // Foward
    ASSERT_TRUE(QTest::qWaitFor([] { return PlayPos > 0.0; }, 5000));
    const double from = PlayPos;
    test::ClickToolButton(main->CoolToolBar6(), 3);
    ASSERT_FALSE(RecordingOptions().ScrollEventsEditor);
    QTest::mouseClick(list, Qt::LeftButton, {}, RowPoint(melodyID));  // the channel recorded
    const std::size_t before = NotesOf(melody).size();
    test::ClickToolButton(main->CoolToolBar3(), 3);  // Rec
    ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    for (unsigned long key : {XK_q, XK_w, XK_e}) Press(key);
    // The recording keyboard stands over the main window: out of the toolbar's way.
    if (QWidget* piano = main->RecPianoLayout())
        piano->move(main->frameGeometry().left(), main->frameGeometry().top() + 400);
    QApplication::processEvents();
    test::ClickToolButton(main->CoolToolBar3(), 5);  // Stop
    ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NotesOf(melody).size() >= before + 3; }, 5000))
        << NotesOf(melody).size() << " notes after recording, " << before << " before";
    EventsEditorCtrl* hidden = EditorOf(bass);
    EXPECT_FALSE(WindowOf(bass)->isVisible());
    for (EventsEditorCtrl* e : {ed, hidden}) {
        EXPECT_EQ(e->TimePosActive, 0);
        EXPECT_DOUBLE_EQ(e->SongPos, from);
    }
    // "Rewind": the line goes to beat 0 here and in the hidden played channel's editor.
    test::ClickToolButton(main->CoolToolBar3(), 6);
    ASSERT_TRUE(QTest::qWaitFor([] { return PlayPos == 0.0; }, 5000));
    for (EventsEditorCtrl* e : {ed, hidden}) {
        EXPECT_DOUBLE_EQ(e->SongPos, 0.0);
        EXPECT_TRUE(e->TimePosLine.Visible);
        EXPECT_EQ(e->TimePosLine.X, e->TimeToViewX(0.0));
        EXPECT_EQ(e->ScrollX, 0);
    }
    EXPECT_EQ(ed->Items[DrawnPane::Container].back().Kind, DrawnKind::PlayLine);
    EXPECT_EQ(ed->Items[DrawnPane::Container].back().X, 0);

    // A note selected with a click and the view scrolled down a step; the
    // close box hides the editor; the row menu's "Open Events Editor" brings it
    // back as it was.
    const DrawnItem* first = nullptr;
    for (const DrawnItem& d : ed->Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::EventLabel && ed->ViewRecords[d.Tag].StartTime == 2.0) first = &d;
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(ed, Qt::LeftButton, {}, ed->NoteAreaOrigin() + QPoint(first->X + 5, first->Y + 7));
    QTest::keyClick(ed->VScroll1Bar(), Qt::Key_Down);
    const std::set<std::int32_t> selected = SelectedIDs(*ed);
    EXPECT_EQ(selected.size(), 1u);
    const double zoom = ed->CurZoom;
    const std::int32_t scrollX = ed->ScrollX, top = ed->NoteAreaTop;
    test::ClickCloseBox(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isHidden(); }, 5000));
    ASSERT_EQ(WindowOf(melody), window) << "the close box closed the editor for good";
    ASSERT_EQ(list->RowMenuAction(RowMenuItem::EventsEditor)->text(), QStringLiteral("Open Events Editor"));
    ASSERT_NO_FATAL_FAILURE(ChooseInRowMenu(melodyID, RowMenuItem::EventsEditor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_EQ(EditorOf(melody), ed);
    EXPECT_EQ(ed->CurZoom, zoom);
    EXPECT_EQ(ed->ScrollX, scrollX);
    EXPECT_EQ(ed->NoteAreaTop, top);
    EXPECT_EQ(ed->VScroll1Bar()->value(), -top);
    EXPECT_EQ(SelectedIDs(*ed), selected);

    // The bass overlaid and a grid of 1/8 (the overlay chooser's answer and the
    // grid setting as the toolbar will give them), saved with File > Save.
    ed->CView_SetChannels({bassID});
    ed->Settings().GridDivision = 8;
    const std::string saved = (dir / "songs") + "/tune.mvr";
    ui.fileAnswers = {saved};
    Choose({main->FileMenu()}, Item("mnu_File_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(saved) && !ProjectChanged; }, 10000))
        << testing::PrintToString(ui.Texts());

    // File > New with the default template: the editors go.
    const QPointer<frmEventsEditor> gone = window;
    Choose({main->FileMenu()}, Item("mnu_File_0"));
    frmNewFile* newFile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (newFile = main->findChild<frmNewFile*>()) != nullptr; }, 5000));
    auto* templates = newFile->findChild<QListWidget*>("File1");
    ASSERT_NE(templates, nullptr);
    ASSERT_GT(templates->count(), 0);
    const QRect item = templates->visualItemRect(templates->item(0));
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseClick(newFile->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 10000)) << "the new project kept the old editors";
    EXPECT_EQ(SlotWithKey(72), -1);

    // File > Open of the saved project: its editors (hidden) draw the bass's
    // outlines and snap to 1/8.
    ui.fileAnswers = {saved};
    Choose({main->FileMenu()}, Item("mnu_File_1"));
    ASSERT_TRUE(QTest::qWaitFor([] { return SlotWithKey(72) >= 0 && SlotWithKey(48) >= 0; }, 10000))
        << testing::PrintToString(ui.Texts());
    const std::int32_t reloaded = SlotWithKey(72);
    EventsEditorCtrl* again = EditorOf(reloaded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Setup->CView_GetTotalChannels(), 1);
    std::int16_t used = 0;
    std::int32_t overlaid = 0;
    for (std::int32_t i = 0; i < kOverlaySlots && used == 0; ++i) again->Setup->CView_GetData(i, used, overlaid);
    EXPECT_EQ(overlaid, ChannelTable[static_cast<std::size_t>(SlotWithKey(48))].ChannelID);
    EXPECT_EQ(again->GridDivisionNow(), 8);
    EXPECT_DOUBLE_EQ(again->SnapToGrid(1.2), 1.125);
    // Opened with a double click on its row, it shows the bass's notes as outlines.
    const std::int32_t againID = ChannelTable[static_cast<std::size_t>(reloaded)].ChannelID;
    ASSERT_GE(RowOf(againID), 0);
    const QPoint againRow = RowPoint(againID);
    QTest::mouseClick(list, Qt::LeftButton, {}, againRow);
    QTest::mouseDClick(list, Qt::LeftButton, {}, againRow);
    QTest::mouseRelease(list, Qt::LeftButton, {}, againRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowOf(reloaded) && WindowOf(reloaded)->isVisible(); }, 5000));
    const auto outlines = [&] {
        std::int32_t n = 0;
        for (const DrawnItem& d : again->Items[DrawnPane::NoteArea]) n += d.Kind == DrawnKind::Outline;
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return outlines() == 2; }, 5000)) << outlines();
}

// Every event of a channel: (start, kind, key or first note, volume).
using EventRow = std::tuple<double, std::int32_t, int, int>;
std::multiset<EventRow> EventsOf(std::int32_t slot) {
    std::multiset<EventRow> out;
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(i, start, type, id, data);
        if (type == EventType_Note) {
            const NoteData* n = std::get<const NoteData*>(data);
            out.insert({start, type, n->Note, n->Velocity});
        } else if (type == EventType_QChord) {
            const QChordData* q = std::get<const QChordData*>(data);
            out.insert({start, type, q->Notes[0], q->Volume});
        }
    }
    return out;
}
// The label top of each note and QChord, by event ID.
std::map<std::int32_t, std::pair<double, std::pair<double, int>>> SpansOf(std::int32_t slot) {
    std::map<std::int32_t, std::pair<double, std::pair<double, int>>> out;  // ID -> (start, (end, top))
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(i, start, type, id, data);
        if (type == EventType_Note) {
            const NoteData* n = std::get<const NoteData*>(data);
            out[id] = {start, {start + n->Length, (127 - n->Note) * 18}};
        } else if (type == EventType_QChord) {
            const QChordData* q = std::get<const QChordData*>(data);
            out[id] = {start, {start + q->Length, (127 - q->Notes[0]) * 18 + 8}};
        }
    }
    return out;
}
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(EventsEditorSession, ToolbarBoxesMenusBandKeysAuditionAndTheVolumeCurve) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ImportTune());
    const std::int32_t melody = SlotWithKey(72);
    const std::int32_t melodyID = ChannelTable[static_cast<std::size_t>(melody)].ChannelID;
    ASSERT_NO_FATAL_FAILURE(OpenFromRow(melody, QRect(10, 10, 640, 420)));
    EventsEditorCtrl* ed = EditorOf(melody);
    const auto waitCaption = [](const std::string& caption) {
        return QTest::qWaitFor([&] { return UndoModule::UndoCaptionText() == caption; }, 5000);
    };

    // The zoom box: "200 %", 28 pixels a beat, the left edge still at beat 0.
    ASSERT_NO_FATAL_FAILURE(test::ChooseInCombo(ed->Combo1(), QStringLiteral("200 %")));
    EXPECT_EQ(ed->ZoomComboText, "200 %");
    EXPECT_NEAR(1.0 / ed->CurZoom, 28.0, 1e-3);
    EXPECT_EQ(ed->ScrollX, 0);

    // A mark at beat 30 (as the marks window adds one) is listed in the marks
    // box; choosing it brings the mark to the left edge.
    SendMsg(Msg_AddMark, 30.0, -1.0, std::string("Coda"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->Combo2()->findText("Coda") >= 0; }, 5000));
    ASSERT_NO_FATAL_FAILURE(test::ChooseInCombo(ed->Combo2(), QStringLiteral("Coda")));
    EXPECT_NEAR(ed->ScrollX * ed->CurZoom, 30.0, ed->CurZoom);
    // Home, a shortcut key, goes back to the song's start.
    ed->setFocus();
    QTest::keyClick(ed, Qt::Key_Home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->ScrollX == 0; }, 5000)) << ed->ScrollX;

    // Rows 70 and down in view; a note and a QChord added from the toolbar.
    ASSERT_NO_FATAL_FAILURE(ScrollToRows(ed, (127 - 70) * 18 - 40, (127 - 70) * 18 - 10));
    auto* toolbar = dynamic_cast<controls::CoolToolBar*>(ed->CoolToolBar1());
    ASSERT_NE(toolbar, nullptr);
    const std::size_t before = EventsOf(melody).size();
    test::ClickToolButton(toolbar, 0);
    ASSERT_TRUE(waitCaption("Undo add note")) << UndoModule::UndoCaptionText();
    test::ClickToolButton(toolbar, 1);
    ASSERT_TRUE(waitCaption("Undo add chord")) << UndoModule::UndoCaptionText();
    ASSERT_EQ(EventsOf(melody).size(), before + 2);
    bool chord = false;
    for (const EventRow& e : EventsOf(melody)) chord = chord || std::get<1>(e) == EventType_QChord;
    EXPECT_TRUE(chord);

    // A rubber band drawn up and left from the free area right of them, over
    // the open rows, selects what it holds.
    const int bandTop = -ed->NoteAreaTop + EventsEditorCtrl::kBarRuleTop + EventsEditorCtrl::kBarRuleHeight + 20;
    const int bandBottom = -ed->NoteAreaTop + ed->ContainerHeight - EventsEditorCtrl::kMarksStripHeight - 20;
    const QPoint from = ed->NoteAreaOrigin() + QPoint(210, bandBottom), to = ed->NoteAreaOrigin() + QPoint(20, bandTop);
    ASSERT_LT(ed->LabelItemAt(from), 0);
    QTest::mouseMove(ed, from);
    QTest::mousePress(ed, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 4; ++k) QTest::mouseMove(ed, from + (to - from) * k / 4);
    QTest::mouseRelease(ed, Qt::LeftButton, {}, to);
    std::set<std::int32_t> inside;
    for (const auto& [id, span] : SpansOf(melody)) {
        const double t1 = 20 * ed->CurZoom, t2 = 210 * ed->CurZoom;
        const double s = span.first, e = span.second.first;
        const int top = span.second.second;
        if (((s >= t1 && s <= t2) || (e >= t1 && e <= t2) || (s <= t1 && e >= t2)) && top >= bandTop && top <= bandBottom)
            inside.insert(id);
    }
    ASSERT_GE(inside.size(), 5u) << "the melody's three notes, the toolbar's note and QChord";
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedIDs(*ed) == inside; }, 5000));

    // Ctrl+X cuts them, Ctrl+V pastes them back at the left edge (beat 0, where
    // the earliest lay): each one step; the copies are selected.
    const std::multiset<EventRow> all = EventsOf(melody);
    QTest::keyClick(ed, Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(waitCaption("Undo cut events")) << UndoModule::UndoCaptionText();
    EXPECT_EQ(EventsOf(melody).size(), all.size() - inside.size());
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitCaption("Undo paste events")) << UndoModule::UndoCaptionText();
    EXPECT_EQ(EventsOf(melody), all);
    const std::set<std::int32_t> pasted = SelectedIDs(*ed);
    EXPECT_EQ(pasted.size(), inside.size());

    // Their volume from the menu of a selected label: "Volume" > "80", one step,
    // undone and redone from the Edit menu.
    const auto volumes = [&] {
        std::multiset<int> v;
        const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(melody)].ChannelClass;
        for (std::int32_t id : pasted) {
            double start = 0;
            std::int32_t type = 0, eventID = 0;
            EventData data;
            cc.ReadEvent(cc.GetEvent_I(id), start, type, eventID, data);
            v.insert(type == EventType_Note ? std::get<const NoteData*>(data)->Velocity
                                            : std::get<const QChordData*>(data)->Volume);
        }
        return v;
    };
    const std::vector<int> eighty(pasted.size(), 80);
    const std::multiset<int> allEighty(eighty.begin(), eighty.end());
    const std::multiset<int> volumesBefore = volumes();
    const DrawnItem* label = LabelOf(*ed, *pasted.begin());
    ASSERT_NE(label, nullptr);
    QTest::mouseMove(ed, ed->NoteAreaOrigin() + QPoint(label->X + 3, label->Y + 5));
    QTest::mouseClick(ed, Qt::RightButton, {}, ed->NoteAreaOrigin() + QPoint(label->X + 3, label->Y + 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->PopupMenu() && ed->PopupMenu()->isVisible(); }, 5000));
    QMenu* menu = ed->PopupMenu();
    QMenu* volume = nullptr;
    for (QMenu* sub : menu->findChildren<QMenu*>())
        if (sub->menuAction()->text() == QStringLiteral("Volume")) volume = sub;
    ASSERT_NE(volume, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickEntry(menu, volume->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume->isVisible(); }, 5000));
    QAction* entry80 = nullptr;
    for (QAction* a : volume->actions())
        if (a->text() == QStringLiteral("80")) entry80 = a;
    ASSERT_NO_FATAL_FAILURE(ClickEntry(volume, entry80));
    ASSERT_TRUE(waitCaption("Undo change events volume")) << UndoModule::UndoCaptionText();
    EXPECT_EQ(volumes(), allEighty);
    Choose({main->findChild<QMenu*>("mnuEditTop")}, Item("mnuEdit_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumes() == volumesBefore; }, 5000));
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo change events volume");
    Choose({main->findChild<QMenu*>("mnuEditTop")}, Item("mnuEdit_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumes() == allEighty; }, 5000));

    // A double click on a note auditions it: it sounds, then ends by itself.
    std::int32_t note64 = 0;
    bool found64 = false;
    for (std::int32_t id : pasted)
        for (const auto& [sid, span] : SpansOf(melody))
            if (sid == id && span.second.second == (127 - 64) * 18) {
                note64 = id;
                found64 = true;
            }
    ASSERT_TRUE(found64);
    const DrawnItem* label64 = LabelOf(*ed, note64);
    ASSERT_NE(label64, nullptr);
    const QPoint on64 = ed->NoteAreaOrigin() + QPoint(label64->X + 3, label64->Y + 5);
    QTest::mouseMove(ed, on64);
    QTest::mouseClick(ed, Qt::LeftButton, {}, on64);
    QTest::mouseDClick(ed, Qt::LeftButton, {}, on64);
    QTest::mouseRelease(ed, Qt::LeftButton, {}, on64);
    EXPECT_TRUE(ed->Audition.NoteSounding);
    EXPECT_EQ(ed->Audition.AuditionNote, 64);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ed->Audition.NoteSounding; }, 5000));

    // "View Volume Map" on the melody's row: its output's volume curve, the
    // melody's notes drawn behind it.
    const std::int32_t output = ChannelTable[static_cast<std::size_t>(melody)].OutputIndex;
    ASSERT_NO_FATAL_FAILURE(ChooseInRowMenu(melodyID, RowMenuItem::VolMap));
    PanVolCtrl* curveEd = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            curveEd = dynamic_cast<PanVolCtrl*>(OutputVolumeEditors[static_cast<std::size_t>(output)].Editor.get());
            return curveEd && curveEd->isVisible();
        },
        5000));
    auto* curveWindow = qobject_cast<frmPanVolEditor*>(EditorFrameOf(curveEd));
    ASSERT_NE(curveWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(curveWindow));
    EXPECT_TRUE(curveEd->ShowCC);
    EXPECT_EQ(curveEd->CC, ChannelObjects[static_cast<std::size_t>(melody)].ChannelClass.get());
    EXPECT_GT(std::count_if(curveEd->AreaItems.begin(), curveEd->AreaItems.end(),
                            [](const CurveItem& i) { return i.Kind == CurveItemKind::NoteLine; }),
              0);
    const PanVol_Class& curve = OutputVolumeMaps[static_cast<std::size_t>(output)];
    const auto pointCount = [&] {
        std::size_t n = 0;
        for (std::int32_t i = PanVol_Class::Get_FirstPoint_I(); i >= 0 && n < 100000; i = curve.Get_Point_NextI(i)) ++n;
        return n;
    };
    const std::size_t points = pointCount();
    const auto caption = [](CurveEdit e) { return "Undo " + Lower(UndoCaptionOf(CurveTarget::OutputVolume, e)); };

    // "Add Point" from the free area's menu, at the clicked time and value 40.
    const QPoint free(150, PanVolEditorModel::kAreaTop + 127 - 40);
    QTest::mouseMove(curveEd, free);
    QTest::mouseClick(curveEd, Qt::RightButton, {}, free);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curveEd->PopMnu_FreeAreaClick()->isVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ClickEntry(curveEd->PopMnu_FreeAreaClick(), curveEd->PopMnu_FreeAreaClick()->actions()[0]));
    ASSERT_TRUE(waitCaption(caption(CurveEdit::Add))) << UndoModule::UndoCaptionText();
    ASSERT_EQ(pointCount(), points + 1);
    const double added = curveEd->XToTime(150);
    const auto pointAt = [&](double t) -> const MapViewPoint* {
        for (std::int32_t i = 0; i <= curveEd->LastPointIndex; ++i)
            if (std::abs(curveEd->MapViewPoints[static_cast<std::size_t>(i)].TimePos - t) < 1e-9)
                return &curveEd->MapViewPoints[static_cast<std::size_t>(i)];
        return nullptr;
    };
    ASSERT_NE(pointAt(added), nullptr);
    EXPECT_EQ(pointAt(added)->Value, 40);

    // Selected with a click, dragged 20 rows up: value 60, one step.
    QPoint handle = curveEd->PointOf(*pointAt(added));
    QTest::mouseClick(curveEd, Qt::LeftButton, {}, handle);
    ASSERT_TRUE(pointAt(added)->Selected);
    QTest::mousePress(curveEd, Qt::LeftButton, {}, handle);
    for (int dy = 5; dy <= 20; dy += 5) {
        QMouseEvent move(QEvent::MouseMove, QPointF(handle - QPoint(0, dy)),
                         QPointF(curveEd->mapToGlobal(handle - QPoint(0, dy))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(curveEd, &move);
    }
    QTest::mouseRelease(curveEd, Qt::LeftButton, {}, handle - QPoint(0, 20));
    ASSERT_TRUE(waitCaption(caption(CurveEdit::Move))) << UndoModule::UndoCaptionText();
    ASSERT_NE(pointAt(added), nullptr);
    EXPECT_EQ(pointAt(added)->Value, 60);

    // "Delete" from the point's menu; Edit > Undo brings it back at 60.
    handle = curveEd->PointOf(*pointAt(added));
    QTest::mouseMove(curveEd, handle);
    QTest::mouseClick(curveEd, Qt::RightButton, {}, handle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curveEd->PopMnu_PointClick()->isVisible(); }, 5000));
    QAction* del = nullptr;
    for (QAction* a : curveEd->PopMnu_PointClick()->actions())
        if (a->text() == QStringLiteral("Delete")) del = a;
    ASSERT_NO_FATAL_FAILURE(ClickEntry(curveEd->PopMnu_PointClick(), del));
    ASSERT_TRUE(waitCaption(caption(CurveEdit::Delete))) << UndoModule::UndoCaptionText();
    EXPECT_EQ(pointCount(), points);
    EXPECT_EQ(pointAt(added), nullptr);
    Choose({main->findChild<QMenu*>("mnuEditTop")}, Item("mnuEdit_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointCount() == points + 1; }, 5000));
    ASSERT_NE(pointAt(added), nullptr);
    EXPECT_EQ(pointAt(added)->Value, 60);

    // The close box hides the curve window; "View Volume Map" shows it again as it was.
    QTest::mouseClick(curveEd, Qt::LeftButton, {}, handle);
    const std::vector<MapViewPoint> kept(curveEd->MapViewPoints.begin(),
                                         curveEd->MapViewPoints.begin() + curveEd->LastPointIndex + 1);
    const double zoom = curveEd->CurZoom;
    const std::int32_t scrollX = curveEd->ScrollX;
    test::ClickCloseBox(curveWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curveWindow->isHidden(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ChooseInRowMenu(melodyID, RowMenuItem::VolMap));
    ASSERT_TRUE(QTest::qWaitFor([&] { return curveWindow->isVisible(); }, 5000));
    EXPECT_EQ(OutputVolumeEditors[static_cast<std::size_t>(output)].Editor.get(), curveEd);
    EXPECT_EQ(curveEd->CurZoom, zoom);
    EXPECT_EQ(curveEd->ScrollX, scrollX);
    EXPECT_EQ(std::vector<MapViewPoint>(curveEd->MapViewPoints.begin(),
                                        curveEd->MapViewPoints.begin() + curveEd->LastPointIndex + 1),
              kept);
}

}  // namespace

int main(int argc, char** argv) { return test::RunProgramTests(argc, argv); }
