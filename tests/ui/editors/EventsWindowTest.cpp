// The events editor window and its control, offscreen: the windows the view
// factory makes in a frame for the channel table, hiding on the user's close,
// the run hook, the hot keys, the client-area rule, the overlay jump, and the
// control's painting, label mouse and scroll bars over hand-filled item lists.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <map>
#include <memory>

#include "EditorFrame.h"
#include "support/TextFits.h"
#include "base/NoteNames.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelClass.h"
#include "model/ChannelViewFakes.h"
#include "model/GlobalChannelsManager.h"
#include "platform/ui/VirtualKeys.h"
#include "transport/RunServices.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test {
namespace {

class EventsWindowTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        area = OpenEditorFrame(frame);
        KeyAccessRequest = KeyAccessRequestRecord{};
    }
    void TearDown() override {
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        ChannelTableTest::TearDown();
    }
    static EventsEditorCtrl* CtrlOf(std::int32_t slot) {
        return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
    }
    static frmEventsEditor* WindowOf(std::int32_t slot) {
        EventsEditorCtrl* c = CtrlOf(slot);
        return c ? qobject_cast<frmEventsEditor*>(EditorFrameOf(c)) : nullptr;
    }
    static std::int32_t Midi(const std::string& name, bool hidden = false) {
        return AddChannel(GetFreeChannelID(), false, -1, hidden, name);
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
};

TEST_F(EventsWindowTest, TheFactoryMakesEachChannelsWindowInTheFrameAndTheRunsFindIt) {
    ASSERT_NE(Views().Factory, nullptr);
    ASSERT_TRUE(RunViews().EventsEditorOf);
    const std::int32_t lead = Midi("  Lead ");
    const std::int32_t bass = Midi("Bass", true);  // loads and imports make them hidden
    const std::int32_t audio = AddAudio("Voice");
    ASSERT_EQ(area->subWindowList().size(), 2);  // an audio channel gets no window yet

    for (std::int32_t slot : {lead, bass}) {
        frmEventsEditor* w = WindowOf(slot);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->mdiArea(), area);
        EXPECT_EQ(w->EventsEditorCtrl1(), CtrlOf(slot));
        EXPECT_EQ(w->ChannelID(), IDOf(slot));
        EXPECT_EQ(CtrlOf(slot)->CC, ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get());
        EXPECT_EQ(CtrlOf(slot)->Setup, &ChannelObjects[static_cast<std::size_t>(slot)].EditorSetup);
        EXPECT_EQ(run::EventsEditorOf(slot), static_cast<RunEditorView*>(CtrlOf(slot)));
    }
    EXPECT_EQ(WindowOf(lead)->windowTitle(), QStringLiteral("Midi events Editor [Lead]"));
    EXPECT_EQ(WindowOf(bass)->windowTitle(), QStringLiteral("Midi events Editor [Bass]"));
    EXPECT_TRUE(WindowOf(lead)->isVisible());
    EXPECT_TRUE(run::EventsEditorOf(lead)->IsVisible());
    EXPECT_FALSE(WindowOf(bass)->isVisible());
    EXPECT_FALSE(run::EventsEditorOf(bass)->IsVisible());
    EXPECT_EQ(run::EventsEditorOf(audio), nullptr);
    EXPECT_EQ(run::EventsEditorOf(-1), nullptr);
    EXPECT_EQ(run::EventsEditorOf(kUserChannelSlots), nullptr);
    EXPECT_EQ(run::EventsEditorOf(50), nullptr);

    // Deleting the channel releases its editor and the window goes with it.
    QPointer<frmEventsEditor> gone = WindowOf(lead);
    RemoveChannel(IDOf(lead));
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(run::EventsEditorOf(lead), nullptr);
    // A load or undo that makes the channel's editor again replaces the window.
    QPointer<frmEventsEditor> old = WindowOf(bass);
    CreateChannelEditor(bass, true);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(WindowOf(bass), nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Taken back: no factory, no hook, and new channels get no window.
    RemoveEditorWindows();
    EXPECT_EQ(Views().Factory, nullptr);
    EXPECT_FALSE(RunViews().EventsEditorOf);
    EXPECT_EQ(CtrlOf(Midi("Late")), nullptr);
}

TEST_F(EventsWindowTest, TheFrameGoingFirstLeavesTheChannelsWithoutEditors) {
    const std::int32_t a = Midi("A");
    const std::int32_t b = Midi("B", true);
    frame.reset();  // the frame's windows go with it
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(a)].EventsEditor, nullptr);
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(b)].EventsEditor, nullptr);
    EXPECT_EQ(run::EventsEditorOf(a), nullptr);
    RemoveChannel(IDOf(a));  // nothing left to release
}

TEST_F(EventsWindowTest, TheCloseBoxHidesAndOpeningAgainShowsTheSameEditor) {
    const std::int32_t slot = Midi("Piano");
    frmEventsEditor* w = WindowOf(slot);
    EventsEditorCtrl* ctrl = CtrlOf(slot);
    ASSERT_NE(w, nullptr);
    ctrl->CurZoom = 0.00357142859;
    ctrl->ScrollX = 140;
    EventViewRecord rec;
    rec.EventID = 9;
    rec.Selected = -1;
    ctrl->ViewRecords.Store(3, rec);
    ChannelObjects[static_cast<std::size_t>(slot)].EditorSetup.CView_AddChannel(77);

    // The window menu's Close is the close box's close.
    QAction* close = nullptr;
    for (QAction* a : w->systemMenu()->actions())
        if (a->text().remove('&').startsWith(QStringLiteral("Close"))) close = a;
    ASSERT_NE(close, nullptr);
    QPointer<frmEventsEditor> alive(w);
    close->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ctrl->IsVisible());
    EXPECT_EQ(CtrlOf(slot), ctrl);

    // Minimised before, it comes back in the normal state with everything it had.
    w->showMinimized();
    w->hide();
    ShowChannelEditor(IDOf(slot));
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    EXPECT_EQ(area->activeSubWindow(), w);
    EXPECT_EQ(CtrlOf(slot), ctrl);
    EXPECT_EQ(ctrl->CurZoom, 0.00357142859);
    EXPECT_EQ(ctrl->ScrollX, 140);
    EXPECT_EQ(ctrl->ViewRecords[3].Selected, -1);
    EXPECT_EQ(ctrl->ViewRecords.FindByID(9), 3);
    EXPECT_EQ(ctrl->Setup->CView_GetTotalChannels(), 1);

    // The program's own close goes through.
    SetProgramClosing(true);
    w->close();
    EXPECT_FALSE(w->isVisible());
    SetProgramClosing(false);
}

TEST_F(EventsWindowTest, AKeyReleasedInTheWindowBecomesTheMainWindowsHotKeyButNotInItsBoxes) {
    const std::int32_t slot = Midi("Keys");
    EventsEditorCtrl* ctrl = CtrlOf(slot);
    KeyAccessRequest.EntryI = 5;
    QKeyEvent shiftF5(QEvent::KeyRelease, Qt::Key_F5, Qt::ShiftModifier);
    QApplication::sendEvent(ctrl, &shiftF5);
    EXPECT_EQ(KeyAccessRequest.KeyCode, ui::VirtualKeyFromQtKey(Qt::Key_F5, false));
    EXPECT_EQ(KeyAccessRequest.Shift, 1);
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);

    KeyAccessRequest = KeyAccessRequestRecord{};
    QLineEdit* zoomText = ctrl->Combo1()->lineEdit();
    ASSERT_NE(zoomText, nullptr);
    QTest::keyRelease(zoomText, Qt::Key_F5);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);
}

// The row above the notes at the window's first size, at the font in use: the
// zoom box at the right edge lies over neither the marks box (it covered its
// arrow) nor the cursor read-out between them, which holds its caption and a
// reading far into a song; the marks box's arrow is painted as the box paints
// it alone.
TEST_F(EventsWindowTest, AtItsFirstSizeTheZoomBoxCoversNeitherTheMarksBoxNorTheReadOut) {
    InitNoteNames();  // as the start-up does: the read-out names the notes
    const std::int32_t slot = Midi("Piano");
    ShowChannelEditor(IDOf(slot));
    frmEventsEditor* w = WindowOf(slot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EventsEditorCtrl* ctrl = w->EventsEditorCtrl1();
    QComboBox* marks = ctrl->Combo2();
    QComboBox* zoom = ctrl->Combo1();
    QLabel* readout = ctrl->referenceLabel();
    EXPECT_EQ(zoom->geometry().right(), ctrl->width() - 1);
    EXPECT_FALSE(zoom->geometry().intersects(marks->geometry()));
    EXPECT_TRUE(ShowsWholeText(marks));
    for (int i = 0; i < zoom->count(); ++i) EXPECT_TRUE(ShowsWholeText(zoom, zoom->itemText(i)));
    for (const char* reading : {"Time: Note:", "999:4.75 - C#9"}) EXPECT_TRUE(ShowsWholeText(readout, reading));
    EXPECT_LT(marks->geometry().right(), readout->x());
    EXPECT_LT(readout->geometry().bottom(), EventsEditorCtrl::kToolbarHeight);  // within the row
    // The arrow of the marks box as the window shows it.
    QStyleOptionComboBox opt;
    opt.initFrom(marks);
    opt.editable = marks->isEditable();
    const QRect arrow = marks->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, marks);
    EXPECT_TRUE(PaintedAlike(ctrl->grab(marks->geometry()).toImage(), marks->grab().toImage(), arrow));
    QDir().mkpath(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR));
    EXPECT_TRUE(w->grab().save(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR "/frmEventsEditor-first-size.png")));
}

TEST_F(EventsWindowTest, TheControlFillsTheClientAreaExceptBelow100WideOr80High) {
    frmEventsEditor* w = WindowOf(Midi("Size"));
    EventsEditorCtrl* ctrl = w->EventsEditorCtrl1();
    const QSize frameExtra = w->size() - w->Client()->size();
    const auto Client = [&](int width, int height) {
        w->resize(QSize(width, height) + frameExtra);
        QApplication::processEvents();
        ASSERT_EQ(w->Client()->size(), QSize(width, height));
    };
    struct Case {
        int width, height;
        QSize expected;
    };
    const Case cases[] = {
        {600, 400, {600, 400}},
        {90, 300, {600, 300}},   // too narrow: the width stays
        {300, 70, {300, 300}},   // too low: the height stays
        {101, 81, {101, 81}},
        {100, 80, {101, 81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Client(c.width, c.height);
        EXPECT_EQ(ctrl->size(), c.expected);
        EXPECT_EQ(ctrl->pos(), QPoint(0, 0));
    }
}

// What a hidden editor shows, by event: its records and, for those in view, its labels.
struct ShownEvent {
    double Start, Length;
    std::int32_t Top;
    std::string Caption;
    std::int16_t Selected;
    bool Labelled;
    std::int32_t LabelX, LabelW;
    bool operator==(const ShownEvent&) const = default;
};
void PrintTo(const ShownEvent& e, std::ostream* os) {
    *os << e.Start << "+" << e.Length << " top " << e.Top << " '" << e.Caption << "' sel " << e.Selected
        << (e.Labelled ? " label x " : " no label ") << e.LabelX << " w " << e.LabelW;
}
std::map<std::int32_t, ShownEvent> ShownEvents(const EventsEditorModel& ed) {
    std::map<std::int32_t, ShownEvent> shown;
    ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        shown[r.EventID] = {r.StartTime, r.Length, r.Top, r.Caption, r.Selected, false, 0, 0};
    });
    for (const DrawnItem& d : ed.Items[DrawnPane::NoteArea]) {
        if (d.Kind != DrawnKind::EventLabel) continue;
        ShownEvent& e = shown.at(ed.ViewRecords[d.Tag].EventID);
        EXPECT_FALSE(e.Labelled) << "a second label for event " << ed.ViewRecords[d.Tag].EventID;
        e.Labelled = true;
        e.LabelX = d.X;
        e.LabelW = d.W;
    }
    return shown;
}

// A window never shown leaves its records and drawing for later; whatever the
// dispatcher changed in between, what it shows when read or shown is what an
// editor built at once over the list shows.
TEST_F(EventsWindowTest, AHiddenEditorBuiltWhenFirstNeededShowsWhatOneBuiltAtOnceShows) {
    const std::int32_t slot = Midi("Bass", true);
    EventsEditorCtrl* ctrl = CtrlOf(slot);
    ASSERT_NE(ctrl, nullptr);
    ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    for (int k = 0; k < 60; ++k) {
        const NoteData n{static_cast<std::uint8_t>(40 + k % 30), 100, 0.5 + (k % 3) * 0.25};
        cc.AddNewEvent(EventType_Note, k * 0.5, &n);
    }
    const auto idAt = [&](double start) {
        for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
            double t = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (cc.ReadEvent(i, t, type, id, data) >= 0 && t == start) return id;
        }
        return -1;
    };
    ctrl->Resize(533, 320);  // as the window's first resize will
    ctrl->LoadData_From_ChannelClass();
    ctrl->Update_View();
    ASSERT_TRUE(ctrl->ViewRecords.BuildPending());
    ASSERT_TRUE(ctrl->ViewPending);

    // The dispatcher's order: the list changes, then the editor hears of it.
    const std::int32_t deleted = idAt(3.0), moved = idAt(4.0);
    cc.DeleteEvent(deleted, -1);
    ctrl->EventDeleted(deleted);
    cc.Set_Event_StartTime(moved, 2.75, Const_NoValueD, -1);
    ctrl->EventMoved(moved, 2.75, Const_NoValueD);
    cc.ReSort_StartTime();
    const NoteData added{90, 64, 1.0};
    ctrl->AddEvent(0, cc.AddNewEvent(EventType_Note, 1.25, &added), false, false);
    ctrl->Update_View();  // the rules, marks and markers of a redraw, left for later too
    ctrl->UpdateTimeRule();
    ctrl->LoadMarks();
    EXPECT_TRUE(ctrl->ViewRecords.BuildPending());
    EXPECT_TRUE(ctrl->ViewPending);
    // A selected added event needs the records now; the drawing still waits.
    const NoteData picked{30, 80, 2.0};
    const std::int32_t pickedAt = cc.AddNewEvent(EventType_Note, 6.0, &picked);
    ctrl->AddEvent(0, pickedAt, false, true);
    EXPECT_FALSE(ctrl->ViewRecords.BuildPending());
    EXPECT_TRUE(ctrl->ViewPending);

    EventsEditorModel atOnce;
    atOnce.CC = &cc;
    atOnce.Use_Global_Song_MaxLength = ctrl->Use_Global_Song_MaxLength;
    atOnce.Resize(533, 320);
    atOnce.LoadData_From_ChannelClass();
    atOnce.ViewRecords.SetSelected(atOnce.ViewRecords.FindByID(cc.GetEvent_ID(pickedAt)), -1);
    atOnce.Update_View();

    const auto expected = ShownEvents(atOnce);
    EXPECT_EQ(expected.count(deleted), 0u);
    EXPECT_EQ(expected.at(moved).Start, 2.75);
    const auto shownHidden = ShownEvents(*ctrl);  // read while hidden
    EXPECT_EQ(shownHidden.size(), expected.size());
    for (const auto& [id, e] : expected) {
        const auto it = shownHidden.find(id);
        ASSERT_NE(it, shownHidden.end()) << id;
        EXPECT_EQ(it->second, e) << id;
    }
    EXPECT_FALSE(ctrl->ViewPending);
    ASSERT_FALSE(WindowOf(slot)->isVisible());

    // A redraw while hidden waits again; shown, the editor draws its labels and
    // its boxes are ready.
    ctrl->HScroll1_Change();
    EXPECT_TRUE(ctrl->ViewPending);
    ctrl->ShowEditor();
    ASSERT_TRUE(WindowOf(slot)->isVisible());
    EXPECT_FALSE(ctrl->ViewPending);
    std::int32_t labels = 0;
    for (const auto& [id, e] : ShownEvents(*ctrl)) labels += e.Labelled;
    EXPECT_GT(labels, 0);
    EXPECT_EQ(ctrl->Combo2()->currentText(), QStringLiteral("Marks"));
    EXPECT_TRUE(ctrl->Combo1()->isEditable());
}

TEST_F(EventsWindowTest, AnOverlayJumpOpensTheOtherEditorOverThisOneAtItsView) {
    const std::int32_t from = Midi("From");
    const std::int32_t to = Midi("To", true);
    frmEventsEditor* source = WindowOf(from);
    frmEventsEditor* target = WindowOf(to);

    // The other editor's scroll ranges, as its last resize and redraw left them.
    CtrlOf(to)->HScroll1.Max = 1000;
    CtrlOf(to)->VScroll1.Max = -1945;
    // From a maximised editor the other opens maximised.
    source->showMaximized();
    ASSERT_TRUE(source->windowState() & Qt::WindowMaximized);
    CtrlOf(from)->ExtChannelEventClicked(0.00357142859, -500, 240, IDOf(to));
    QApplication::processEvents();
    EXPECT_TRUE(target->isVisible());
    EXPECT_TRUE(target->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(area->activeSubWindow(), target);
    EventsEditorCtrl* other = CtrlOf(to);
    EXPECT_EQ(other->CurZoom, 0.00357142859);
    EXPECT_EQ(other->HScroll1.Value, 240);
    EXPECT_EQ(other->VScroll1.Value, -500);
    EXPECT_EQ(other->VScroll1Bar()->value(), 500);
    EXPECT_EQ(other->HScroll1Bar()->Value(), 240);
    EXPECT_FALSE(other->SkipResizeRedraw);

    // From a normal one, exactly over it.
    source->showNormal();
    target->showNormal();
    source->setGeometry(30, 20, 420, 310);
    CtrlOf(from)->ExtChannelEventClicked(0.0714285746, 0, 0, IDOf(to));
    QApplication::processEvents();
    EXPECT_FALSE(target->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    EXPECT_EQ(target->geometry(), source->geometry());
    EXPECT_EQ(other->CurZoom, 0.0714285746);

    // A channel deleted meanwhile: nothing.
    const std::int32_t gone = IDOf(to);
    RemoveChannel(gone);
    area->setActiveSubWindow(source);
    CtrlOf(from)->ExtChannelEventClicked(0.0714285746, 0, 0, gone);
    EXPECT_EQ(area->activeSubWindow(), source);
}

// --- The control alone, over hand-filled item lists -----------------------------------------

DrawnItem Label(std::int32_t tag, int x, int y, int w, Rgb fill, std::string caption = {}) {
    DrawnItem i;
    i.Kind = DrawnKind::EventLabel;
    i.X = x;
    i.Y = y;
    i.W = w;
    i.H = 15;
    i.Fill = fill;
    i.Border = {0, 0, 0};
    i.Text = {0, 0, 0};
    i.Font = DrawnFont::Label;
    i.Caption = std::move(caption);
    i.Tooltip = i.Caption;
    i.Tag = tag;
    return i;
}

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

class EventsCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctrl = std::make_unique<EventsEditorCtrl>();
        ctrl->resize(600, 400);
        ctrl->show();
        QApplication::processEvents();
        ctrl->NoteAreaTop = -1000;  // note-area y 1206 lies at control y 230
    }
    int Y(int noteAreaY) const { return EventsEditorCtrl::kToolbarHeight + ctrl->NoteAreaTop + noteAreaY; }
    std::unique_ptr<EventsEditorCtrl> ctrl;
};

TEST_F(EventsCtrlTest, ThePanesAndItemsArePaintedInStackingOrderWithThePlayLineVisibleOverLabels) {
    DrawnItem shadow;
    shadow.Kind = DrawnKind::Shadow;
    shadow.X = 32, shadow.Y = 1210, shadow.W = 14, shadow.H = 15;
    shadow.Fill = {192, 192, 192};
    shadow.Border = {160, 160, 160};
    const Rgb pink{255, 192, 255};
    DrawnItem outline;  // another channel's event: its border only
    outline.Kind = DrawnKind::Outline;
    outline.X = 300, outline.Y = 1206, outline.W = 40, outline.H = 15;
    outline.Border = {124, 146, 175};
    outline.Opaque = false;
    ctrl->Items[DrawnPane::NoteArea] = {outline, shadow, Label(0, 28, 1206, 14, pink),
                                        Label(1, 100, 1206, 90, {255, 255, 255}, "C4 Vol: 100"),
                                        Label(2, 200, 1001, 40, pink)};  // under the time rule
    DrawnItem line;
    line.Kind = DrawnKind::PlayLine;
    line.Style = DrawnStyle::InvertLine;
    line.X = 35, line.Y = 0, line.W = 0, line.H = 400;
    line.Border = {0, 0, 192};
    ctrl->Items[DrawnPane::Container] = {line};
    const QImage img = ctrl->grab().toImage();
    const QColor back = ctrl->palette().color(QPalette::Base);

    EXPECT_EQ(At(img, 30, Y(1213)), QColor(255, 192, 255));  // the label
    EXPECT_EQ(At(img, 28, Y(1213)), QColor(0, 0, 0));        // its border
    EXPECT_EQ(At(img, 44, Y(1222)), QColor(192, 192, 192));  // the shadow, 4 px right and below
    EXPECT_EQ(At(img, 60, Y(1213)), back);
    EXPECT_EQ(At(img, 300, Y(1213)), QColor(124, 146, 175));
    EXPECT_EQ(At(img, 339, Y(1220)), QColor(124, 146, 175));
    EXPECT_EQ(At(img, 320, Y(1213)), back);
    // The play line: its own colour on the background, a contrasting one over a label.
    const auto NotXor = [](QColor src, QColor dst) {
        return QColor(255 - (src.red() ^ dst.red()), 255 - (src.green() ^ dst.green()),
                      255 - (src.blue() ^ dst.blue()));
    };
    EXPECT_EQ(At(img, 35, Y(1100)), NotXor(QColor(0, 0, 192), back));
    EXPECT_EQ(At(img, 35, Y(1213)), NotXor(QColor(0, 0, 192), QColor(255, 192, 255)));
    EXPECT_NE(At(img, 35, Y(1213)), QColor(255, 192, 255));
    // The caption is written on the white label.
    int dark = 0;
    for (int x = 102; x < 188; ++x)
        for (int y = Y(1208); y < Y(1219); ++y) dark += At(img, x, y).lightness() < 128;
    EXPECT_GT(dark, 10);
    // The rules and the marks strip lie over the note area.
    const int container = EventsEditorCtrl::kToolbarHeight;
    EXPECT_EQ(At(img, 210, container + 5), QColor(192, 192, 192));
    EXPECT_EQ(At(img, 300, container + 20), QColor(224, 224, 224));
    const int containerHeight = 400 - EventsEditorCtrl::kToolbarHeight - EventsEditorCtrl::kScrollBarSize;
    EXPECT_EQ(At(img, 300, container + containerHeight - 5), QColor(208, 210, 223));
    // The scroll bars sit right and below.
    EXPECT_EQ(ctrl->VScroll1Bar()->geometry(), QRect(583, 24, 17, containerHeight));
    EXPECT_EQ(ctrl->HScroll1Bar()->geometry(), QRect(0, 383, 583, 17));
    EXPECT_EQ(ctrl->Command1()->geometry(), QRect(583, 383, 17, 17));
    EXPECT_EQ(ctrl->Combo1()->geometry().right(), 599);
}

TEST_F(EventsCtrlTest, ALabelsMouseGoesToTheTopmostLabelInItsOwnPixelsWithTheScreenPointer) {
    const Rgb c{255, 192, 255};
    ctrl->Items[DrawnPane::NoteArea] = {Label(5, 50, 1206, 60, c), Label(7, 80, 1206, 60, c),
                                        Label(9, 300, 1001, 40, c)};  // under the time rule
    const QPoint overlap(90, Y(1211));
    EXPECT_EQ(ctrl->LabelItemAt(overlap), 1);
    EXPECT_EQ(ctrl->LabelItemAt(QPoint(310, Y(1005))), -1);
    EXPECT_EQ(ctrl->LabelItemAt(QPoint(400, Y(1211))), -1);

    QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::ShiftModifier, overlap);
    EXPECT_EQ(ctrl->LastDown.Index, 7);
    EXPECT_EQ(ctrl->LastDown.Button, 1);
    EXPECT_EQ(ctrl->LastDown.Shift, 1);
    EXPECT_EQ(ctrl->LastDown.X, 10);
    EXPECT_EQ(ctrl->LastDown.Y, 5);
    const QPoint screen = ctrl->mapToGlobal(overlap);
    EXPECT_EQ(ctrl->PointerScreenX, screen.x());
    EXPECT_EQ(ctrl->PointerScreenY, screen.y());
    const QPoint origin = ctrl->mapToGlobal(QPoint(0, Y(0)));
    EXPECT_EQ(ctrl->NoteAreaScreenX, origin.x());
    EXPECT_EQ(ctrl->NoteAreaScreenY, origin.y());

    // The pressed label keeps the mouse: a move and a release far away still go to it.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), ctrl->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.get(), &move);
    EXPECT_EQ(ctrl->LastMove.Index, 7);
    EXPECT_EQ(ctrl->LastMove.Button, 1);
    EXPECT_EQ(ctrl->LastMove.X, 220);
    EXPECT_EQ(ctrl->LastMove.Y, 300 - Y(1206));
    EXPECT_EQ(ctrl->PointerScreenX, ctrl->mapToGlobal(QPoint(300, 300)).x());
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(ctrl->LastUp.Index, 7);
    EXPECT_EQ(ctrl->LastClick.Index, -1);  // released off the label: no click

    // A click on the lower label where it shows; a right click too.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(ctrl.get(), b, Qt::ControlModifier, QPoint(60, Y(1210)));
        EXPECT_EQ(ctrl->LastUp.Index, 5);
        EXPECT_EQ(ctrl->LastClick.Index, 5);
        EXPECT_EQ(ctrl->LastClick.Button, b == Qt::LeftButton ? 1 : 2);
        EXPECT_EQ(ctrl->LastClick.Shift, 2);
        EXPECT_EQ(ctrl->LastClick.X, 10);
    }
    // No button: the hover test of the label under the pointer.
    QTest::mouseMove(ctrl.get(), QPoint(130, Y(1210)));
    EXPECT_EQ(ctrl->LastMove.Index, 7);
    EXPECT_EQ(ctrl->LastMove.Button, 0);
    EXPECT_EQ(ctrl->LastMove.X, 50);
    // A press beside the labels or on the rule reaches no label.
    ctrl->LastDown = {};
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, {}, QPoint(400, Y(1211)));
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, {}, QPoint(310, Y(1005)));
    EXPECT_EQ(ctrl->LastDown.Index, -1);
}

TEST_F(EventsCtrlTest, TheScrollBarsShowTheLogicsStateAndTheUsersScrollingReachesIt) {
    ctrl->VScroll1 = {true, 0, -1945, -972, 32, 50};
    ctrl->HScroll1 = {true, 0, 500, 100, 10, 50};
    ctrl->ItemsChanged();
    QScrollBar* v = ctrl->VScroll1Bar();
    EXPECT_TRUE(v->isEnabled());
    EXPECT_EQ(v->minimum(), 0);
    EXPECT_EQ(v->maximum(), 1945);  // 0 at the top, as the logic's 0
    EXPECT_EQ(v->value(), 972);
    EXPECT_EQ(ctrl->HScroll1Bar()->max(), 500);
    EXPECT_EQ(ctrl->HScroll1Bar()->Value(), 100);
    EXPECT_EQ(ctrl->VScroll1.Value, -972);  // mirroring does not come round again

    // The user scrolls down one step and right one step with the arrows.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->width() / 2, v->height() - 4));
    EXPECT_EQ(v->value(), 1004);
    EXPECT_EQ(ctrl->VScroll1.Value, -1004);
    QScrollBar* h = ctrl->HScroll1Bar()->HScroll1();
    QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(h->width() - 4, h->height() / 2));
    EXPECT_EQ(ctrl->HScroll1.Value, 110);

    ctrl->VScroll1.Enabled = false;
    ctrl->HScroll1.Enabled = false;
    ctrl->ItemsChanged();
    EXPECT_FALSE(v->isEnabled());
    EXPECT_FALSE(ctrl->HScroll1Bar()->Enabled());
}

TEST(EventsEditorFonts, TheDesignFacesMapToMetricCompatibleOnes) {
    struct Case {
        QFont font;
        QStringList faces;
        int pixels;
        bool bold;
    };
    const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    const QStringList serif{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                            QStringLiteral("Tinos")};
    const Case cases[] = {{controls::LabelSansFont(), sans, 11, false},
                          {controls::BoldLabelSansFont(), sans, 11, true},
                          {controls::MarkSerifFont(), serif, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces.front().toStdString());
        const QFontInfo info(c.font);
        EXPECT_TRUE(c.faces.contains(info.family())) << info.family().toStdString();
        EXPECT_EQ(info.pixelSize(), c.pixels);
        EXPECT_EQ(info.bold(), c.bold);
    }
}

}  // namespace
}  // namespace mvr::test
