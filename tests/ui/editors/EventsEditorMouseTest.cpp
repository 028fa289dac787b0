// The events editor window under the real mouse, offscreen: the windows the
// main window's view factory makes, the real dispatcher and undo stacks, and
// QTest presses, moves, releases and keys on the control. Each gesture is
// checked on the channel's event list, the messages sent and the undo steps.
// Also here: the drag timers the control runs (on a clock the test moves) and
// the caption widths it measures in the drawn fonts.

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTimerEvent>
#include <algorithm>
#include <memory>

#include "EditorFrame.h"
#include "editors/events/EditTestSupport.h"
#include "input/KeyAccessTable.h"
#include "model/GlobalChannelsManager.h"
#include "platform/time/Clock.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace mvr::test {
namespace {

constexpr double kBeatTolerance = 1e-6;

// One tick of a running timer, as its interval's end gives it.
void Fire(QTimer* timer) {
    ASSERT_TRUE(timer->isActive()) << timer->objectName().toStdString();
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

class EventsMouseTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        area = OpenEditorFrame(frame);
        channel = NewChannel();
        ctrl = dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(channel))].EventsEditor.get());
        ASSERT_NE(ctrl, nullptr);
        window = qobject_cast<frmEventsEditor*>(EditorFrameOf(ctrl));
        ASSERT_NE(window, nullptr);
        window->resize(720, 520);
        QApplication::processEvents();
        ctrl->SnapOn = 0;
        ctrl->TimerClock = [this] { return clockMs; };
    }
    void TearDown() override {
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        EditTest::TearDown();
    }

    // The events as a load leaves them, with these selected.
    void Show(std::initializer_list<std::int32_t> selected) {
        ctrl->LoadData_From_ChannelClass();
        for (std::int32_t id : selected) ctrl->ViewRecords.Edit(ctrl->ViewRecords.FindByID(id)).Selected = -1;
        ctrl->Update_View();
    }
    std::vector<std::int32_t> Selected() const {
        std::vector<std::int32_t> out;
        ctrl->ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected) out.push_back(r.EventID);
        });
        std::sort(out.begin(), out.end());
        return out;
    }
    // A point inside the event's label, in the control's pixels.
    QPoint At(std::int32_t id, int dx, int dy) const {
        const std::int32_t index = ctrl->ViewRecords.FindByID(id);
        for (const DrawnItem& it : ctrl->Items[DrawnPane::NoteArea])
            if (it.Kind == DrawnKind::EventLabel && it.Tag == index)
                return ctrl->NoteAreaOrigin() + QPoint(it.X + dx, it.Y + dy);
        ADD_FAILURE() << "no label for event " << id;
        return {};
    }
    // Press at `from`, move by each step with the button held, release there.
    void Drag(QPoint from, std::initializer_list<QPoint> steps, Qt::KeyboardModifiers release = {},
              Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(ctrl, button, {}, from);
        for (const QPoint& s : steps) {
            from += s;
            QTest::mouseMove(ctrl, from);
        }
        QTest::mouseRelease(ctrl, button, release, from);
    }
    double StartOf(std::int32_t id) { return CC().GetEventSlot(CC().GetEvent_I(id)).StartTime; }
    double LengthOf(std::int32_t id) { return CC().GetEvent_Length(CC().GetEvent_I(id)); }
    std::int32_t NoteNumber(std::int32_t id) { return NoteOf(CC(), id)->Note; }
    std::size_t Events() { return ChainSlots(CC()).size(); }
    int VisibleOutlines() const {
        return static_cast<int>(std::count_if(ctrl->MoveShape.begin(), ctrl->MoveShape.end(),
                                              [](const auto& s) { return s.Visible; }));
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    EventsEditorCtrl* ctrl = nullptr;
    frmEventsEditor* window = nullptr;
    std::int32_t clockMs = 100000;
};

// --- The drag timers -------------------------------------------------------------------------

TEST_F(EventsMouseTest, AMovesAutoScrollStepsFiftyPixelsAtMostEvery200msOfTheControlsClock) {
    ctrl->Use_Global_Song_MaxLength = false;
    const std::int32_t a = AddNoteEvent(2.0, 60, 40.0);
    AddNoteEvent(300.0, 60, 1.0);  // a song long enough to scroll
    Show({a});
    ASSERT_TRUE(ctrl->HScroll1.Enabled);
    QTimer* timer = ctrl->MoveEventsScrollTimer();
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_FALSE(timer->isActive());

    const QPoint press = At(a, 4, 5);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, press);
    QTest::mouseMove(ctrl, press + QPoint(16, 0));
    EXPECT_FALSE(timer->isActive());  // the threshold step moves nothing
    // 12 px from the right edge of the note area.
    const QPoint edge(ctrl->NoteAreaWidth() - 12, press.y());
    QTest::mouseMove(ctrl, edge);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(VisibleOutlines(), 1);

    struct Tick {
        std::int32_t advance;  // ms since the tick before
        std::int32_t scrollX;
    };
    for (const Tick t : {Tick{0, 50}, Tick{150, 50}, Tick{51, 100}, Tick{200, 100}, Tick{1, 150}}) {
        clockMs += t.advance;
        Fire(timer);
        EXPECT_EQ(ctrl->ScrollX, t.scrollX) << t.advance;
        EXPECT_EQ(ctrl->HScroll1Bar()->Value(), t.scrollX);
    }
    // The outlines keep their place in the window while the view scrolls under them.
    EXPECT_EQ(VisibleOutlines(), 1);

    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, edge);
    EXPECT_FALSE(timer->isActive());
    // The move counts the scrolled pixels.
    const std::int32_t pixels = edge.x() - press.x() + 150;
    EXPECT_NEAR(StartOf(a), 2.0 + pixels * ctrl->CurZoom, kBeatTolerance);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
}

TEST_F(EventsMouseTest, AResizeScrollsWithItsOwnTimerAndTheCopyModeLabelGoesAfterTwoSeconds) {
    ctrl->Use_Global_Song_MaxLength = false;
    const std::int32_t a = AddNoteEvent(2.0, 60, 2.0), b = AddNoteEvent(4.0, 62, 1.0);
    AddNoteEvent(300.0, 60, 1.0);
    Show({a, b});

    // The resize: pressed in the grab zone, dragged to the right edge.
    QTest::mouseMove(ctrl, At(a, 25, 5));
    ASSERT_EQ(ctrl->ResizeArmed, -1);
    const QPoint press = At(a, 25, 5);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, press);
    const QPoint edge(ctrl->NoteAreaWidth() - 10, press.y());
    QTest::mouseMove(ctrl, edge);
    QTimer* resize = ctrl->ResizeEventsScrollTimer();
    ASSERT_TRUE(resize->isActive());
    EXPECT_EQ(resize->interval(), 200);
    EXPECT_FALSE(ctrl->MoveEventsScrollTimer()->isActive());
    const std::int32_t widthBefore = ctrl->MoveShape[0].W;
    Fire(resize);
    EXPECT_EQ(ctrl->ScrollX, 50);
    EXPECT_EQ(ctrl->MoveShape[0].W, widthBefore + 50);  // the outlines follow the scrolled pointer
    clockMs += 100;
    Fire(resize);
    EXPECT_EQ(ctrl->ScrollX, 50);
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, edge);
    EXPECT_FALSE(resize->isActive());
    const double added = (edge.x() - press.x() + 50) * ctrl->CurZoom;
    EXPECT_NEAR(LengthOf(a), 2.0 + added, kBeatTolerance);
    EXPECT_NEAR(LengthOf(b), 1.0 + added, kBeatTolerance);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo resize events");

    // Ctrl during a time move: red outlines and "Copy Mode" for 2000 ms.
    ctrl->HScroll1.Value = 0;
    ctrl->HScroll1_Change();
    ctrl->ItemsChanged();
    const QPoint from = At(b, 4, 5);
    QTest::mouseMove(ctrl, from);  // out of the grab zone
    ASSERT_EQ(ctrl->ResizeArmed, 0);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, from);
    QTest::mouseMove(ctrl, from + QPoint(16, 0));
    QTest::mouseMove(ctrl, from + QPoint(30, 0));
    QTimer* copyMode = ctrl->CopyModeTimer();
    EXPECT_FALSE(copyMode->isActive());
    QTest::keyPress(ctrl, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(copyMode->isActive());
    EXPECT_EQ(copyMode->interval(), 2000);
    ASSERT_TRUE(ctrl->CopyModeLabelVisible);
    // The label is painted in red 30 px below the visible top of the note area.
    const auto RedPixels = [&] {
        const QImage img = ctrl->grab().toImage();
        const int top = EventsEditorCtrl::kToolbarHeight + 30;
        int red = 0;
        for (int y = top; y < top + 15; ++y)
            for (int x = 0; x < 120; ++x) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    EXPECT_GT(RedPixels(), 10);
    Fire(copyMode);
    EXPECT_FALSE(copyMode->isActive());
    EXPECT_FALSE(ctrl->CopyModeLabelVisible);
    EXPECT_EQ(RedPixels(), 0);
    // Ctrl let go before the button: a plain move.
    QTest::keyRelease(ctrl, Qt::Key_Control, {});
    const std::size_t events = Events();
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, from + QPoint(30, 0));
    EXPECT_EQ(Events(), events);
    EXPECT_NEAR(StartOf(b), 4.0 + 30 * ctrl->CurZoom, kBeatTolerance);
}

// --- Caption widths --------------------------------------------------------------------------

TEST_F(EventsMouseTest, CaptionsAreAsWideAsTheirFontsDrawThem) {
    EXPECT_EQ(ctrl->TextWidth(DrawnFont::Label, "C4 Vol: 100"),
              QFontMetrics(controls::LabelSansFont()).horizontalAdvance(QStringLiteral("C4 Vol: 100")));
    EXPECT_EQ(ctrl->TextWidth(DrawnFont::BoldLabel, "BPM: 120"),
              QFontMetrics(controls::BoldLabelSansFont()).horizontalAdvance(QStringLiteral("BPM: 120")));
    EXPECT_EQ(ctrl->TextWidth(DrawnFont::Label, ""), 0);

    // The bar numbers of the rule.
    ctrl->UpdateTimeRule();
    int numbers = 0;
    const QFontMetrics label(controls::LabelSansFont());
    for (DrawnPane pane : {DrawnPane::TimeRule, DrawnPane::BarRule})
        for (const DrawnItem& it : ctrl->Items[pane]) {
            if (it.Kind != DrawnKind::BarNumber) continue;
            ++numbers;
            EXPECT_EQ(it.W, label.horizontalAdvance(QString::fromStdString(it.Caption))) << it.Caption;
        }
    EXPECT_GT(numbers, 3);

    // A mark begun left of the view pins its label at 2 px while more than its
    // measured width + 20 px of it is in view.
    const std::string name = "Chorus Wide";
    const int measured = QFontMetrics(controls::MarkSerifFont()).horizontalAdvance(QString::fromStdString(name));
    EXPECT_EQ(ctrl->TextWidth(DrawnFont::Mark, name), measured);
    const auto LabelX = [&](int inView) {
        MarkRecord& m = MarksTable[0];
        m.InUse = -1;
        m.Name = name;
        m.Colour = 0x80FF80;
        m.StartPos = -100 * ctrl->CurZoom;  // 100 px left of the view
        m.EndPos = inView * ctrl->CurZoom;
        ctrl->UpdateMarksView();
        for (const DrawnItem& it : ctrl->Items[DrawnPane::MarksStrip])
            if (it.Kind == DrawnKind::MarkLabel && it.Tag == 0) {
                EXPECT_EQ(it.W, measured);
                return it.X;
            }
        ADD_FAILURE() << "no mark label";
        return -1;
    };
    EXPECT_EQ(LabelX(measured + 21), 2);
    EXPECT_EQ(LabelX(measured + 20), 20 - 2);
    MarksTable[0] = MarkRecord{};
}

// --- Gestures with the real mouse ------------------------------------------------------------

TEST_F(EventsMouseTest, ClicksSelectAddToggleAndARightClickSelectsAnUnselectedEventAlone) {
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(4.0, 62), c = AddNoteEvent(6.0, 64, 4.0);
    struct Case {
        const char* what;
        std::initializer_list<std::int32_t> before;
        std::int32_t clicked;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        QPoint moved;  // with the button down, before the release
        std::vector<std::int32_t> after;
    };
    const Case cases[] = {
        {"plain", {b}, a, Qt::LeftButton, {}, {}, {a}},
        {"Shift adds", {a}, b, Qt::LeftButton, Qt::ShiftModifier, {}, {a, b}},
        {"Ctrl takes off", {a, b}, a, Qt::LeftButton, Qt::ControlModifier, {}, {b}},
        {"Ctrl adds", {b}, a, Qt::LeftButton, Qt::ControlModifier, {}, {a, b}},
        {"Shift+Ctrl is plain", {a, b}, c, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, {}, {c}},
        {"10 down and 15 across start nothing", {a, b, c}, c, Qt::LeftButton, {}, {15, 10}, {c}},
        {"right on an unselected one", {a, b}, c, Qt::RightButton, {}, {}, {c}},
        {"right on a selected one", {a, b}, a, Qt::RightButton, {}, {}, {a, b}},
    };
    const int steps = Steps();
    sent.clear();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Show(k.before);
        const QPoint p = At(k.clicked, 4, 2);
        QTest::mousePress(ctrl, k.button, k.keys, p);
        if (!k.moved.isNull()) QTest::mouseMove(ctrl, p + k.moved);
        QTest::mouseRelease(ctrl, k.button, k.keys, p + k.moved);
        EXPECT_EQ(Selected(), k.after);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps);
    EXPECT_NEAR(StartOf(a), 2.0, kBeatTolerance);
    EXPECT_EQ(NoteNumber(c), 64);
}

TEST_F(EventsMouseTest, TheRightClickChoosesItsMenuByTheSelectedKinds) {
    const std::int32_t n1 = AddNoteEvent(2.0, 60, 1.0, 90), n2 = AddNoteEvent(4.0, 61, 1.0, 90);
    const std::int32_t n3 = AddNoteEvent(6.0, 59, 1.0, 70);
    const std::int32_t q = AddQChordEvent(8.0, 62, 1.0, 90);
    const std::int32_t mc = AddMCEvent(10.0, 7, 3);  // on row 55
    using Menu = EventsEditorModel::EventMenu;
    struct Case {
        const char* what;
        std::initializer_list<std::int32_t> selected;
        std::int32_t clicked;
        Menu menu;
        std::int32_t volume;
        bool volumeEnabled;
    };
    const Case cases[] = {
        {"notes at one volume", {n1, n2}, n1, Menu::Note, 90, true},
        {"notes at two volumes", {n1, n3}, n3, Menu::Note, -1, true},
        {"a note and a QChord at one volume", {n1, q}, q, Menu::Various, 90, true},
        {"a QChord alone, selected by the click", {n1}, q, Menu::QChord, 90, true},
        {"a Music Creator event with a note", {n1, mc}, mc, Menu::Various, -1, false},
        {"a Music Creator event alone", {}, mc, Menu::MCEvent, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Show(k.selected);
        ctrl->MenuRequests.clear();
        QTest::mouseClick(ctrl, Qt::RightButton, {}, At(k.clicked, 4, 5));
        ASSERT_EQ(ctrl->MenuRequests.size(), 1u);
        EXPECT_EQ(ctrl->MenuRequests[0].Menu, k.menu);
        if (k.menu != Menu::MCEvent) { EXPECT_EQ(ctrl->MenuRequests[0].CommonVolume, k.volume); }
        EXPECT_EQ(ctrl->MenuRequests[0].VolumeEnabled, k.volumeEnabled);
    }
}

TEST_F(EventsMouseTest, TwoNotesDraggedUpTwoRowsAreOneMoveEventsStep) {
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(3.0, 62), c = AddNoteEvent(5.0, 58);
    Show({a, b});
    const int steps = Steps();
    sent.clear();
    const QPoint press = At(a, 4, 5);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, press);
    QTest::mouseMove(ctrl, press + QPoint(0, -12));
    QTest::mouseMove(ctrl, press + QPoint(0, -36));
    EXPECT_EQ(VisibleOutlines(), 2);
    EXPECT_TRUE(ctrl->RefLinesVisible);
    // The outlines are painted as black borders two rows up, over an empty row.
    const auto& outline = ctrl->MoveShape[0];
    const QImage img = ctrl->grab().toImage();
    const QPoint corner = ctrl->NoteAreaOrigin() + QPoint(outline.X, outline.Y);
    EXPECT_EQ(img.pixelColor(corner + QPoint(outline.W / 2, 0)), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(corner + QPoint(outline.W / 2, 7)), ctrl->palette().color(QPalette::Base));
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, press + QPoint(0, -36));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
    EXPECT_EQ(SentWith(Msg_SetEventNote).size(), 2u);
    EXPECT_EQ(SentWith(Msg_EventNoteDone), std::vector<std::string>{"1023(" + std::to_string(channel) + ")"});
    EXPECT_EQ(NoteNumber(a), 62);
    EXPECT_EQ(NoteNumber(b), 64);
    EXPECT_EQ(NoteNumber(c), 58);
    EXPECT_EQ(ctrl->ViewRecords[ctrl->ViewRecords.FindByID(a)].Top, (127 - 62) * 18);
    EXPECT_EQ(VisibleOutlines(), 0);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{a, b}));  // committed: no click

    // Undo puts them back.
    UndoModule::Undo();
    EXPECT_EQ(NoteOf(CCOf(channel), a)->Note, 60);
}

TEST_F(EventsMouseTest, TheDeletionQuestionAnsweredNoKeepsTheNotesAndTheStep) {
    const std::int32_t low = AddNoteEvent(2.0, 1);
    Show({low});
    // Scrolled to the bottom rows with the scroll bar.
    ctrl->VScroll1Bar()->setValue(ctrl->VScroll1Bar()->maximum());
    ASSERT_EQ(ctrl->NoteAreaTop, ctrl->VScroll1.Max);
    const std::string question =
        "1 event(s) will be deleted (the range of the notes\r\nmust be between 0-127)\r\nContinue ?";

    // Two rows down from note 1: asked, No; the step stays recorded.
    const int steps = Steps();
    ui.answers.push_back(ui::Answer::No);
    sent.clear();
    Drag(At(low, 4, 5), {{0, 11}, {0, 25}});
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(NoteNumber(low), 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
    EXPECT_TRUE(SentWith(Msg_SetEventNote).empty());
    EXPECT_TRUE(SentWith(Msg_EventNoteDone).empty());
    // One row down: nothing asked, note 0.
    Drag(At(low, 4, 5), {{0, 11}, {0, 7}});
    EXPECT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(NoteNumber(low), 0);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(VisibleOutlines(), 0);
}

TEST_F(EventsMouseTest, ASnappedTimeMoveLandsThePressedEventOnTheGridAndKeepsTheOthersDistance) {
    ctrl->SnapOn = -1;
    ctrl->Settings().GridDivision = 4;
    const std::int32_t a = AddNoteEvent(2.0, 60), b = AddNoteEvent(3.1, 62);
    Show({a, b});
    sent.clear();
    // 20 px at 14 px a beat: 3.43 lands on 3.5.
    Drag(At(a, 4, 5), {{16, 0}, {4, 0}});
    EXPECT_DOUBLE_EQ(StartOf(a), 3.5);
    EXPECT_NEAR(StartOf(b), 4.6, kBeatTolerance);
    EXPECT_EQ(SentWith(Msg_SetEventStart).size(), 2u);
    EXPECT_EQ(SentWith(Msg_EventStartDone).size(), 1u);
    EXPECT_EQ(ctrl->ViewRecords[ctrl->ViewRecords.FindByID(a)].StartTime, 3.5);
}

TEST_F(EventsMouseTest, CtrlAtTheReleaseLeavesSelectedCopiesAndEscapeTurnsTheReleaseIntoAClick) {
    // a's label is 56 px wide: the release after Escape below still lies over it.
    const std::int32_t a = AddNoteEvent(2.0, 60, 4.0), b = AddNoteEvent(4.0, 64), c = AddNoteEvent(9.0, 40);
    Show({c});
    ctrl->Copy_SelectedEvents_To_Clipboard();
    const ClipboardClass* ordinary = Clipboards[0].get();
    ctrl->ClearSelection();
    Show({a, b});
    // 28 px are 2 beats.
    Drag(At(a, 4, 5), {{16, 0}, {12, 0}}, Qt::ControlModifier);
    EXPECT_NEAR(StartOf(a), 4.0, kBeatTolerance);
    EXPECT_NEAR(StartOf(b), 6.0, kBeatTolerance);
    std::vector<double> copies;
    for (std::int32_t id : Selected()) copies.push_back(StartOf(id));
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(Events(), 5u);
    EXPECT_EQ(Clipboards[0].get(), ordinary);
    EXPECT_EQ(ChainSlots(ordinary->CC).size(), 1u);
    EXPECT_EQ(ClipboardIndex, 0);

    // Escape during a move: the outlines go, the release is a click.
    ctrl->ClearSelection();
    Show({a, b});
    const int steps = Steps();
    sent.clear();
    const QPoint press = At(a, 4, 5);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, press);
    QTest::mouseMove(ctrl, press + QPoint(16, 0));
    QTest::mouseMove(ctrl, press + QPoint(26, 0));
    ASSERT_EQ(VisibleOutlines(), 2);
    ASSERT_TRUE(ctrl->MoveEventsScrollTimer()->isActive());
    KeyAccessRequest.DialogClosedTime = 0;
    QTest::keyClick(ctrl, Qt::Key_Escape);
    EXPECT_EQ(VisibleOutlines(), 0);
    // The main window's hot keys pause from now on.
    EXPECT_NE(KeyAccessRequest.DialogClosedTime, 0);
    EXPECT_LE(std::abs(clock::TickCount32() - KeyAccessRequest.DialogClosedTime), 1000);
    EXPECT_FALSE(ctrl->MoveEventsScrollTimer()->isActive());
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, press + QPoint(26, 0));
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{a});
    EXPECT_NEAR(StartOf(a), 4.0, kBeatTolerance);
}

TEST_F(EventsMouseTest, ARowMoveAtTheBottomEdgeScrollsThirtyPixelsAStepAndCountsTheScroll) {
    const std::int32_t a = AddNoteEvent(2.0, 60);
    Show({a});
    QTimer* timer = ctrl->MoveEventsScrollTimer();
    const QPoint press = At(a, 4, 5);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, press);
    QTest::mouseMove(ctrl, press + QPoint(0, 11));
    const QPoint edge(press.x(), ctrl->ContainerRect().bottom() - 10);
    QTest::mouseMove(ctrl, edge);
    ASSERT_TRUE(timer->isActive());
    const std::int32_t top = ctrl->NoteAreaTop;
    // The pointer held still: the steps go on, and the outline follows the rows
    // scrolled under it.
    const std::int32_t outlineY = ctrl->MoveShape[0].Y;
    for (const auto& [advance, scrolled] : {std::pair{0, 30}, std::pair{200, 30}, std::pair{1, 60}}) {
        clockMs += advance;
        Fire(timer);
        EXPECT_EQ(ctrl->NoteAreaTop, top - scrolled) << advance;
        EXPECT_EQ(ctrl->VScroll1Bar()->value(), -(top - scrolled));
    }
    // Each tick first replays the step at the pointer: the outline is where the
    // 60 px scrolled before this tick put the pointer.
    clockMs += 201;
    Fire(timer);
    EXPECT_EQ(ctrl->NoteAreaTop, top - 90);
    const std::int32_t dy = edge.y() - press.y();
    EXPECT_EQ(ctrl->MoveShape[0].Y, outlineY + 18 * ((dy + 60) / 18 - dy / 18));
    const std::int32_t rows = (dy + 90) / 18;
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, edge);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(NoteNumber(a), 60 - rows);
}

TEST_F(EventsMouseTest, AMoveBeforeTheSongStartAsksYesDeletesAndEventsOutOfViewMoveToo) {
    const std::int32_t a = AddNoteEvent(0.5, 60), b = AddNoteEvent(3.0, 62), far = AddNoteEvent(200.0, 64);
    Show({a, b, far});
    ASSERT_EQ(ctrl->ViewRecords.FindByID(far) >= 0, true);
    ui.answers.push_back(ui::Answer::Yes);
    // 14 px left: one beat.
    Drag(At(b, 4, 5), {{-16, 0}, {2, 0}});
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "1 event(s) will be deleted (the start of the events\r\ncan't be less than 1:0:0)\r\n"
                              "Continue ?"});
    EXPECT_LT(CC().GetEvent_I(a), 0);
    EXPECT_EQ(ctrl->ViewRecords.FindByID(a), -1);
    EXPECT_NEAR(StartOf(b), 2.0, kBeatTolerance);
    EXPECT_NEAR(StartOf(far), 199.0, kBeatTolerance);
    EXPECT_EQ(Events(), 2u);
}

TEST_F(EventsMouseTest, APressInTheGrabZoneResizesWhicheverWayTheMouseGoes) {
    const std::int32_t a = AddNoteEvent(1.0, 60, 2.0), b = AddNoteEvent(1.0, 62, 5.0), p = AddPatchEvent(0.0, 2);
    Show({a, b, p});
    // 28 px wide: the zone starts beyond x 20.
    QTest::mouseMove(ctrl, At(a, 20, 5));
    EXPECT_EQ(ctrl->ResizeArmed, 0);
    EXPECT_NE(ctrl->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(ctrl, At(a, 21, 5));
    EXPECT_EQ(ctrl->ResizeArmed, -1);
    EXPECT_EQ(ctrl->cursor().shape(), Qt::SizeHorCursor);
    sent.clear();
    const int steps = Steps();
    // Up and left: still a resize, held at 4 px for the shortest.
    Drag(At(a, 21, 5), {{-10, -30}, {-90, -40}});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo resize events");
    EXPECT_NEAR(LengthOf(a), 2.0 - 24 * ctrl->CurZoom, 1e-9);
    EXPECT_NEAR(LengthOf(b), 5.0 - 24 * ctrl->CurZoom, 1e-9);
    EXPECT_EQ(SentWith(Msg_SetEventLength).size(), 2u);
    EXPECT_EQ(SentWith(Msg_EventLengthDone).size(), 1u);
    EXPECT_NEAR(StartOf(a), 1.0, kBeatTolerance);
    EXPECT_EQ(NoteNumber(a), 60);
    EXPECT_DOUBLE_EQ(ctrl->ViewRecords[ctrl->ViewRecords.FindByID(a)].Length, LengthOf(a));
}

}  // namespace
}  // namespace mvr::test
