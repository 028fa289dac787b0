// The events editor's toolbar row offscreen, with real clicks on a channel's
// editor window under the real dispatcher: the 14 buttons at their places with
// their tooltips and pictures, the shared length and grid menus, the help page,
// the Time Properties dialog, the zoom box and the overlay chooser.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <memory>

#include "EditorFrame.h"
#include "model/UndoModule.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/RecordingUi.h"
#include "support/WindowControls.h"
#include "ui/channels/frmSelChannelsView.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/program/frmHTMLView.h"
#include "ui/support/frmContainer.h"

namespace mvr::test {
namespace {

// Drives one channel's toolbar with mouse events and checks the outcome in the channel's event
// list, the undo captions and the editor's own state. SetUp opens a frame, makes the channel and
// shows the editor control found in that channel's slot. The tests then press buttons by index
// through ClickButton, take menus and their entries from the shared frmContainer, and read the
// stored events back. Those menus belong to the container and not to the fixture, so TearDown has
// to hide them before the next test.
class EventsToolbarWindowTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        area = OpenEditorFrame(frame);
        InstallEditorOverlayChooser();
        channel = NewChannel();
        // NewChannel gives an ID, while ChannelObjects is indexed by slot, hence the
        // GetChannelIndex step. The cast yields null if the slot holds no events editor, and the
        // assertion then ends SetUp before ctrl is used.
        ctrl = dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(channel))].EventsEditor.get());
        ASSERT_NE(ctrl, nullptr);
        ctrl->ShowEditor();
        // Wide enough for the whole button row: the rightmost button starts at 356 and is 20 wide,
        // so it ends at 376.
        EditorFrameOf(ctrl)->resize(800, 500);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Closes what a test left open, such as the help page or a dialog. The frame is spared
        // because it is destroyed further down, and menus are hidden separately.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame.get() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
        for (QMenu* m : {frmContainer::Instance().Menu(frmContainer::SharedMenu::SetUpAddNoteLength),
                         frmContainer::Instance().Menu(frmContainer::SharedMenu::AlignToGrid)})
            m->hide();
        EventsEditorCtrl::OverlayChooser() = nullptr;
        // The channels release their editors while the frame still stands; ctrl dangles from here
        // on.
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        // processEvents does not promise to handle deleteLater requests, so they are flushed here
        // for all objects; otherwise widgets of this test could live on into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoDispatcherTest::TearDown();
    }
    ChannelClass& CC() { return CCOf(channel); }
    // Presses the centre of a button, in the bar's own coordinates: button 0 at x 2, y 1, sized 20
    // x 20, is hit at (12, 11).
    void ClickButton(std::int32_t index, Qt::MouseButton button = Qt::LeftButton) {
        controls::CoolToolBar* bar = ctrl->ToolBar();
        std::int32_t x, y, w, h, special;
        std::string caption;
        bar->GetButtonData(index, x, y, w, h, caption, special);
        const QPoint p(x + w / 2, y + h / 2);
        // The first move lands one pixel to the right so that the second is a real change of
        // position, even when the pointer already rests on this button from an earlier click.
        QTest::mouseMove(bar, p + QPoint(1, 0));
        QTest::mouseMove(bar, p);
        QTest::mouseClick(bar, button, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    QMenu* SharedMenu(frmContainer::SharedMenu which) { return frmContainer::Instance().Menu(which); }
    QAction* Entry(const char* name) { return frmContainer::Instance().Item(QString::fromLatin1(name)); }
    // Walks the linked event list until a negative index ends it. Anything that is not a note is
    // read as a chord, so the channel may hold only these two kinds. The result follows list
    // order, which is why a caller comparing several lengths sorts them first.
    std::vector<double> Lengths() {
        std::vector<double> out;
        for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s)) {
            double start = 0;
            std::int32_t type = -1, id = 0;
            EventData data;
            CC().ReadEvent(s, start, type, id, data);
            out.push_back(type == EventType_Note ? std::get<const NoteData*>(data)->Length
                                                 : std::get<const QChordData*>(data)->Length);
        }
        return out;
    }
    // Chooses entry `row` of a box's list with the mouse.
    static void ChooseFromBox(QComboBox* box, int row) {
        // The list has to be open and laid out before visualRect can tell where the row lies. That
        // rectangle is in viewport coordinates, so the click goes to the viewport and not to the
        // view.
        box->showPopup();
        QApplication::processEvents();
        QAbstractItemView* view = box->view();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    std::int32_t channel = 0;
    // Borrowed: the channel's slot in ChannelObjects owns the editor.
    EventsEditorCtrl* ctrl = nullptr;
    RecordingUi ui;
};

TEST_F(EventsToolbarWindowTest, TheFourteenButtonsStandAtTheirPlacesWithTooltipsAndPictures) {
    struct Case {
        std::int32_t index, x;
        const char* tooltip;
    };
    // Ordered from left to right, not by index: Undo and Redo, 12 and 13, stand between 2 and 3.
    // Neighbours in a group are 22 apart, as 2 and 24; a wider step, as 24 to 54, separates
    // groups.
    const Case cases[] = {
        {0, 2, "Add note (Right Click to change the default length)"},
        {1, 24, "Add Chord (Right Click to change the default length)"},
        {2, 54, "Time Properties"},
        {12, 84, "Undo"},
        {13, 106, "Redo"},
        {3, 136, "Cut"},
        {4, 158, "Copy"},
        {5, 180, "Paste"},
        {6, 210, "Delete selected events"},
        {7, 252, "Record"},
        {8, 274, "Play from current position"},
        {9, 296, "Stop"},
        {10, 330, "Align to grid"},
        {11, 356, "Help"},
    };
    controls::CoolToolBar* bar = ctrl->ToolBar();
    ASSERT_EQ(bar, ctrl->findChild<controls::CoolToolBar*>("CoolToolBar1"));
    std::vector<QImage> pictures;
    int used = 0;
    // The upper bound is itself a valid index. A total of 14, together with the check of each row
    // below, means that no button outside the table is in use.
    for (std::int32_t i = 0; i <= controls::CoolToolBar::Const_Max_Buttons; ++i) used += bar->ButtonIsUsed(i);
    EXPECT_EQ(used, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(bar->ButtonIsUsed(c.index));
        std::int32_t x, y, w, h, special;
        std::string caption;
        bar->GetButtonData(c.index, x, y, w, h, caption, special);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, 1);
        EXPECT_EQ(w, 20);
        EXPECT_EQ(h, 20);
        EXPECT_EQ(caption, c.tooltip);
        // The picture: 20 x 20, drawn, and unlike every other one.
        const QImage picture = bar->zImg(c.index);
        ASSERT_EQ(picture.size(), QSize(20, 20));
        int inked = 0;
        for (int py = 0; py < 20; ++py)
            for (int px = 0; px < 20; ++px) inked += qAlpha(picture.pixel(px, py)) > 0;
        EXPECT_GT(inked, 20);
        // Comparing with the earlier pictures only still covers each pair once, 91 comparisons for
        // 14 buttons.
        for (const QImage& other : pictures) EXPECT_NE(picture, other);
        pictures.push_back(picture);
        // Pointing at the button shows its tooltip.
        const QPoint at(x + 10, y + 10);
        // Sending the help event directly avoids waiting for the hover delay. The tooltip text is
        // global to the application, so each button has to replace the one before.
        QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &help);
        EXPECT_EQ(QToolTip::text().toStdString(), c.tooltip);
    }
    QToolTip::hideText();
}

TEST_F(EventsToolbarWindowTest, ClicksAddEventsWithTheLengthChosenFromTheRightClickMenu) {
    ClickButton(0);
    EXPECT_EQ(Lengths(), std::vector<double>{4.0});
    ClickButton(0, Qt::RightButton);
    QMenu* menu = SharedMenu(frmContainer::SharedMenu::SetUpAddNoteLength);
    ASSERT_TRUE(menu->isVisible());
    // The right click only opens the menu; the single event is still the one from the left click.
    EXPECT_EQ(Lengths().size(), 1u);
    for (int i = 0; i < 7; ++i) {
        QAction* item = Entry(("mnu_SetUpAddNoteLength_" + std::to_string(i)).c_str());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isChecked(), i == 0) << i;
    }
    // "1/4 beats", clicked in the menu.
    QAction* quarter = Entry("mnu_SetUpAddNoteLength_4");
    // actionGeometry is relative to the menu, so the menu itself receives the click. Entry 4 is
    // the fifth length, after 4, 2, 1/1 and 1/2 beats.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quarter).center());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(ctrl->NewNoteLengthNow(), 0.25);
    ClickButton(0);
    ClickButton(1);
    std::vector<double> lengths = Lengths();
    std::sort(lengths.begin(), lengths.end());
    // The first note keeps its 4.0 and the new note takes the chosen 0.25, while the chord is
    // expected at 1.0.
    EXPECT_EQ(lengths, (std::vector<double>{0.25, 1.0, 4.0}));
    // Undo and redo from the toolbar.
    ClickButton(12);
    EXPECT_EQ(Lengths().size(), 2u);
    ClickButton(13);
    EXPECT_EQ(Lengths().size(), 3u);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add chord");
}

TEST_F(EventsToolbarWindowTest, TheGridMenuTicksNoneAndItsChoiceTurnsSnapOn) {
    // Snap is switched off first, because the menu ticks "None" only in that state. The flag uses
    // 0 for off and -1 for on.
    ctrl->SnapOn = 0;
    ClickButton(10);
    QMenu* menu = SharedMenu(frmContainer::SharedMenu::AlignToGrid);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(Entry("Mnu_AlignToGridEvEd_0")->isChecked());
    // The numbering skips from 0 to 2. Entries 2 to 6 run from 1/1 to 1/16 beats, so entry 5 is
    // 1/8 and sets a grid division of 8.
    for (int i = 2; i <= 6; ++i) EXPECT_FALSE(Entry(("Mnu_AlignToGridEvEd_" + std::to_string(i)).c_str())->isChecked());
    QAction* eighth = Entry("Mnu_AlignToGridEvEd_5");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(eighth).center());
    QApplication::processEvents();
    EXPECT_EQ(ctrl->SnapOn, -1);
    EXPECT_EQ(ctrl->GridDivisionNow(), 8);
    // Opening the menu again is what shows the ticks brought up to date.
    ClickButton(10);
    EXPECT_TRUE(eighth->isChecked());
    EXPECT_FALSE(Entry("Mnu_AlignToGridEvEd_0")->isChecked());
    // Dismissed: nothing changes.
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ctrl->SnapOn, -1);
}

// Both menus open as the toolbar opens them, their pictures taken: each entry's
// caption is drawn as text at the menu's own font, as wide and as tall as that
// font draws it (not shrunk into a 16-pixel picture).
TEST_F(EventsToolbarWindowTest, TheLengthAndGridMenusShowEachCaptionAtTheMenusFont) {
    struct Case {
        std::int32_t button;
        Qt::MouseButton mouse;
        frmContainer::SharedMenu menu;
        std::vector<const char*> captions;
    };
    const Case cases[] = {
        {0, Qt::RightButton, frmContainer::SharedMenu::SetUpAddNoteLength,
         {"4 beats", "2 beats", "1/1 beats", "1/2 beats", "1/4 beats", "1/8 beats", "1/16 beats"}},
        {10, Qt::LeftButton, frmContainer::SharedMenu::AlignToGrid,
         {"None", "1/1 beats", "1/2 beats", "1/4 beats", "1/8 beats", "1/16 beats"}},
    };
    for (const Case& c : cases) {
        ClickButton(c.button, c.mouse);
        QMenu* menu = SharedMenu(c.menu);
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // A highlighted row would have a different ground and text colour and upset the lightness
        // test for ink.
        menu->setActiveAction(nullptr);
        // The rows' geometry is used below as pixel positions in this image, which holds at a
        // device pixel ratio of 1.
        const QImage shot = menu->grab().toImage();
        const QString file = QStringLiteral(MELVORA_PICTURES_DIR "/events-toolbar-") + menu->objectName() + ".png";
        QDir().mkpath(QStringLiteral(MELVORA_PICTURES_DIR));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        const QFontMetrics fm(menu->font());
        const int gap = fm.horizontalAdvance(QLatin1Char(' ')) + 3;  // the widest blank inside a caption
        std::vector<const char*> shown;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            // The null stays if the caption matches no expected one, so an unknown entry makes the
            // final comparison fail.
            shown.push_back(nullptr);
            const QString caption = a->text();
            for (const char* expected : c.captions)
                if (caption == QLatin1String(expected)) shown.back() = expected;
            const QRect r = menu->actionGeometry(a);
            // Ink: pixels well apart from the row's white ground.
            const auto ink = [&](int x, int y) { return QColor(shot.pixel(x, y)).lightness() < 160; };
            // Both arrays are indexed by the menu's x, not by the offset in the row, and hold the
            // first and last inked y of a column. A column with no ink keeps -1.
            std::vector<int> top(static_cast<std::size_t>(r.right() + 1), -1), bottom = top;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (ink(x, y)) {
                        if (top[static_cast<std::size_t>(x)] < 0) top[static_cast<std::size_t>(x)] = y;
                        bottom[static_cast<std::size_t>(x)] = y;
                    }
            // The caption is the last run of ink, from its right end back to a blank wider than a space.
            int right = r.right();
            while (right > r.left() && top[static_cast<std::size_t>(right)] < 0) --right;
            int left = right;
            // Scans leftwards, moving the left end at each inked column. With a 4-pixel space the
            // gap is 7: a blank of 7 columns still belongs to the caption, and the eighth ends the
            // scan before any tick or icon further left.
            for (int x = right, blank = 0; x > r.left() && blank <= gap; --x) {
                if (top[static_cast<std::size_t>(x)] >= 0) {
                    left = x;
                    blank = 0;
                } else {
                    ++blank;
                }
            }
            // Started at the opposite ends so that the first inked column replaces both.
            int high = r.bottom(), low = r.top();
            for (int x = left; x <= right; ++x)
                if (top[static_cast<std::size_t>(x)] >= 0) {
                    high = std::min(high, top[static_cast<std::size_t>(x)]);
                    low = std::max(low, bottom[static_cast<std::size_t>(x)]);
                }
            const int width = fm.horizontalAdvance(caption);
            // The advance width includes the blank margins of the outer letters, which leave no
            // ink, hence the tolerance.
            EXPECT_NEAR(right - left + 1, width, 4) << caption.toStdString();
            EXPECT_GE(low - high + 1, fm.capHeight() - 1) << caption.toStdString();
        }
        // This compares pointers, not text. It works because shown was filled with the very
        // pointers held in c.captions, and it checks number and order too.
        EXPECT_EQ(shown, c.captions);
        // A popup left open would take the next case's click on the toolbar.
        menu->hide();
        QApplication::processEvents();
    }
}

TEST_F(EventsToolbarWindowTest, HelpAndTimePropertiesOpenFromTheToolbar) {
    ClickButton(11);
    frmHTMLView* help = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->CurrentFile().endsWith("/help/window-events editor.html")) << help->CurrentFile().toStdString();
    help->close();

    // Without a selection: the warning, no dialog.
    ClickButton(2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ctrl->frmTimePropertiesOBJ(), nullptr);

    // Three notes selected: one start for all.
    for (double t : {1.0, 2.0, 5.0}) {
        const NoteData n{60, 100, 1.0};
        CC().AddNewEvent(EventType_Note, t, &n, false);
    }
    // The notes went straight into the channel, so the editor's records must be reloaded before
    // they can be selected.
    ctrl->LoadData_From_ChannelClass();
    // The callback's record is read-only, so the selection is written through Edit, with -1
    // meaning selected.
    ctrl->ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord&) { ctrl->ViewRecords.Edit(i).Selected = -1; });
    ClickButton(2);
    auto* dialog = qobject_cast<frmEvEd_TimePosProperties*>(ctrl->frmTimePropertiesOBJ());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The earliest start, 1.0, is shown as bar and beat, both counted from 1 with four beats to
    // the bar. The "2:1" typed below is therefore (2 - 1) * 4 + 0 = 4.0.
    EXPECT_EQ(dialog->Text2(0)->text(), "1:2.0");
    dialog->Text2(0)->setFocus();
    // Selecting the old text first makes the typing replace it.
    QTest::keyClick(dialog->Text2(0), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->Text2(0), "2:1");
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    QApplication::processEvents();
    for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s))
        EXPECT_DOUBLE_EQ(CC().GetEventSlot(s).StartTime, 4.0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change events time properties");
}

TEST_F(EventsToolbarWindowTest, TheZoomBoxKeepsTheLeftEdgesBeat) {
    // The scroll range then comes from this channel's own length, and the note at 300 makes it
    // long enough for the positions used here.
    ctrl->Use_Global_Song_MaxLength = false;
    const NoteData n{60, 100, 1.0};
    CC().AddNewEvent(EventType_Note, 300.0, &n, false);
    ctrl->LoadData_From_ChannelClass();
    ctrl->Update_HScrollBar();
    ctrl->HScroll1.Value = 14 * 20;
    // Writing the Value field alone notifies nobody, so the change handler is called by hand.
    ctrl->HScroll1_Change();
    QComboBox* zoom = ctrl->Combo1();
    ASSERT_EQ(zoom->count(), static_cast<int>(ctrl->ZoomComboItems.size()));
    EXPECT_EQ(zoom->currentText(), "100 %");
    const int row = zoom->findText("200 %");
    ASSERT_GE(row, 0);
    ChooseFromBox(zoom, row);
    // Twice the zoom doubles the distance of a beat from the start, so 280 pixels become 560 for
    // the same left edge. The visible bar must follow as well.
    EXPECT_EQ(ctrl->ScrollX, 28 * 20);
    EXPECT_EQ(ctrl->HScroll1Bar()->Value(), 28 * 20);
    EXPECT_EQ(zoom->currentText(), "200 %");
}

TEST_F(EventsToolbarWindowTest, TheOverlayChooserConfirmedWithNothingChosenLeavesNoOverlays) {
    const std::int32_t a = NewChannel(), b = NewChannel();
    ctrl->CView_SetChannels({a, b});
    QTest::mouseClick(ctrl->Command1(), Qt::LeftButton);
    auto* chooser = qobject_cast<frmSelChannelsView*>(ctrl->frmSelChannelsViewOBJ());
    ASSERT_NE(chooser, nullptr);
    // The editor's own channel is left out of the list, so a and b are its rows 0 and 1.
    EXPECT_EQ(chooser->SkipChannelID, channel);
    auto* list = chooser->findChild<QListWidget*>("List1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedItems().size(), 2);
    Click(chooser, "cmdDeselectAll");
    Click(chooser, "cmdOk");
    QApplication::processEvents();
    for (const OverlaySlot& s : ctrl->Setup->Overlays) EXPECT_EQ(s.Used, 0);

    // Chosen again with one channel: that one is overlaid.
    QTest::mouseClick(ctrl->Command1(), Qt::LeftButton);
    // The chooser and its list are fetched anew after reopening, as the earlier pointers may no
    // longer be valid.
    chooser = qobject_cast<frmSelChannelsView*>(ctrl->frmSelChannelsViewOBJ());
    ASSERT_NE(chooser, nullptr);
    list = chooser->findChild<QListWidget*>("List1");
    EXPECT_TRUE(list->selectedItems().empty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    Click(chooser, "cmdOk");
    QApplication::processEvents();
    std::vector<std::int32_t> overlaid;
    // Only slots marked as used count; row 1 was clicked, so b alone is expected.
    for (const OverlaySlot& s : ctrl->Setup->Overlays)
        if (s.Used != 0) overlaid.push_back(s.ChannelID);
    EXPECT_EQ(overlaid, std::vector<std::int32_t>{b});
}

}  // namespace
}  // namespace mvr::test
