// The audio editor window offscreen, under the program's own wiring: the
// controls of its design where they belong, its caption, its life with the
// channel (the user's close hides it, the channel's deletion and the program's
// close end it), the resize rule and the merged redraw, the keys, and the
// element widgets that mirror the editor's lanes.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <tuple>

#include "AudioEditorWindowFixture.h"
#include "model/TempoChangeClass.h"
#include "platform/ui/VirtualKeys.h"
#include "support/TextFits.h"
#include "ui/controls/CoolToolBar.h"

namespace mvr::test {
namespace {

using Window = AudioEditorWindowTest;

QColor PixelOf(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// Chooses entry `index` of a box as the user does: opens its list and clicks the entry.
void Choose(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QApplication::processEvents();
}

TEST_F(Window, EveryControlOfTheDesignLiesAtItsPlaceWithItsCaptionTooltipAndColour) {
    frmAudioEditor* e = EditorOf(NewAudioChannel("Voice"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectName(), QStringLiteral("frmAudioEditor"));
    EXPECT_EQ(e->size(), QSize(760, 523));

    // The design's places; the load's resize to the client area of 760 x 523
    // then moves and sizes the lane area, the rulers' widths and the scroll bars.
    struct Place {
        const char* name;
        QRect rect;  // in the window's client area; height -1: not checked
    };
    const Place places[] = {
        {"CoolToolBar1", {0, 0, 424, 23}},  {"Line5", {424, 0, 1, 33}},     {"Combo3", {428, 0, 81, -1}},
        {"Line1", {0, 23, 761, 1}},
        {"Picture2", {2, 24, 738, 17}},     {"Picture3", {2, 40, 738, 13}}, {"Picture1", {0, 52, 740, 451}},
        {"VScroll1", {742, 52, 17, 451}},   {"HScroll1", {0, 505, 740, 17}},
    };
    for (const Place& p : places) {
        auto* w = e->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        const QRect r(w->mapTo(e, QPoint(0, 0)), w->size());
        EXPECT_EQ(r.topLeft(), p.rect.topLeft()) << p.name;
        EXPECT_EQ(r.width(), p.rect.width()) << p.name;
        if (p.rect.height() >= 0) EXPECT_EQ(r.height(), p.rect.height()) << p.name;
    }
    // The labels and the boxes' texts.
    auto* label1 = e->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* label4 = e->findChild<QLabel*>(QStringLiteral("Label4"));
    ASSERT_TRUE(label1 && label4);
    EXPECT_EQ(label1->text(), QStringLiteral("H. Zoom:"));
    EXPECT_EQ(label1->pos(), QPoint(512, 4));
    EXPECT_EQ(label4->text(), QStringLiteral("V. Zoom:"));
    EXPECT_EQ(e->Combo3()->currentText(), QStringLiteral("Marks"));
    // The zoom boxes at the design's places (53 wide at 564 and 672, "V. Zoom:"
    // at 624) unless the font that stands in needs more room: then each label
    // shows its whole caption, each box its widest entry, one after the other
    // within the window.
    EXPECT_TRUE(ShowsWholeText(label1));
    EXPECT_TRUE(ShowsWholeText(label4));
    const std::tuple<QComboBox*, int, QLabel*> boxes[] = {{e->Combo1(), 564, label1}, {e->Combo2(), 672, label4}};
    for (const auto& [box, designX, label] : boxes) {
        ASSERT_EQ(box->count(), 13);
        EXPECT_EQ(box->itemText(0), QStringLiteral("400 %"));
        EXPECT_EQ(box->itemText(12), QStringLiteral("40 %"));
        EXPECT_EQ(box->currentText(), QStringLiteral("100 %"));
        EXPECT_GE(box->x(), designX);
        EXPECT_GE(box->width(), 53);
        EXPECT_GT(box->x(), label->geometry().right());
        for (int i = 0; i < box->count(); ++i) EXPECT_TRUE(ShowsWholeText(box, box->itemText(i)));
    }
    EXPECT_GE(label4->x(), 624);
    EXPECT_GT(label4->x(), e->Combo1()->geometry().right());
    EXPECT_LE(e->Combo2()->geometry().right(), e->width() - 1);
    EXPECT_EQ(e->PixelsPerBeat, 14.0);
    EXPECT_EQ(e->LaneHeight, 100);
    EXPECT_EQ(e->Picture2()->toolTip(), QStringLiteral("Time Rule"));
    EXPECT_EQ(e->Picture3()->toolTip(), QStringLiteral("Bar Rule"));

    // The lane surface inside the lane area, 10000 high; the marks strip at its foot.
    EXPECT_EQ(e->Picture4()->parentWidget()->parentWidget(), e->Picture1());
    EXPECT_EQ(e->Picture4()->geometry(), QRect(0, 0, e->Layout.Picture4Width, 10000));
    EXPECT_EQ(e->Picture5()->parentWidget(), e->Picture4()->parentWidget());
    EXPECT_EQ(e->Picture5()->geometry(), QRect(0, 449 - 15 + 1, 738, 15));

    // The scroll bars' steps and the two timers.
    EXPECT_EQ(e->VScroll1Bar()->singleStep(), 20);
    EXPECT_EQ(e->VScroll1Bar()->pageStep(), 100);
    EXPECT_EQ(e->HScroll1Bar()->singleStep(), 1);
    EXPECT_EQ(e->HScroll1Bar()->pageStep(), 1);
    for (const char* name : {"ScrollTimer", "UpdateViewTimer"}) {
        auto* t = e->findChild<QTimer*>(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->interval(), 500) << name;
    }
    EXPECT_FALSE(e->ScrollTimer()->isActive());

    // The toolbar's 16 buttons: index, tooltip and left edge, all 20 x 20 at top 1.
    controls::CoolToolBar* bar = e->CoolToolBar1();
    EXPECT_EQ(bar->BackColor2(), 224 | (224 << 8) | (229 << 16));
    const std::pair<int, const char*> buttons[16] = {
        {2, "Split"}, {32, "Fade in"}, {54, "Fade out"}, {76, "Crossfade"}, {106, "Change volume"},
        {188, "Cut"}, {210, "Copy"},   {232, "Paste"},   {262, "Delete"},   {292, "Rec"},
        {314, "Play"}, {336, "Stop"},  {366, "View grid"}, {388, "Align to grid"}, {136, "Undo"}, {158, "Redo"}};
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(bar->ButtonIsUsed(i)) << i;
        std::int32_t x = 0, y = 0, w = 0, h = 0, special = 0;
        std::string caption;
        bar->GetButtonData(i, x, y, w, h, caption, special);
        EXPECT_EQ(x, buttons[i].first) << i;
        EXPECT_EQ(caption, buttons[i].second) << i;
        EXPECT_EQ(QRect(x, y, w, h).size(), QSize(20, 20)) << i;
        EXPECT_EQ(y, 1) << i;
        EXPECT_FALSE(bar->zImg(i).isNull()) << i;
    }

    // The colours of the window, the rulers, the lanes and the marks strip.
    EXPECT_EQ(PixelOf(e, QPoint(740, 30)), QColor(212, 208, 208));
    EXPECT_EQ(PixelOf(e->Picture2(), QPoint(5, 3)), QColor(192, 192, 192));
    EXPECT_EQ(PixelOf(e->Picture3(), QPoint(5, 1)), QColor(224, 224, 224));
    EXPECT_EQ(PixelOf(e->Picture5(), QPoint(e->Picture5()->width() - 3, 7)), QColor(208, 210, 223));
    EXPECT_EQ(PixelOf(e->Picture4(), QPoint(e->Picture4()->width() - 3, 5000)), QColor(224, 224, 227));
    EXPECT_EQ(PixelOf(e, QPoint(200, 23)), QColor(64, 64, 64));
    EXPECT_EQ(PixelOf(e, QPoint(424, 10)), QColor(128, 128, 128));
}

TEST_F(Window, TheChannelsEditorIsAChildWindowOfTheFrameWhoseCaptionFollowsTheChannelsName) {
    const std::int32_t id = NewAudioChannel();
    frmAudioEditorFrame* f = FrameOf(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mdiArea(), area);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Editor(), EditorOf(id));
    EXPECT_EQ(EditorOf(id)->ChannelID, id);
    EXPECT_EQ(EditorOf(id)->CC, &CCOf(id));
    EXPECT_EQ(f->windowTitle().toStdString(), "Audio Editor [" + text::TrimBlanks(Rec(GetChannelIndex(id)).Name) + "]");

    SendMsg(Msg_SetChannelName, id, std::string("Vocals"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Audio Editor [Vocals]"));
    EXPECT_EQ(EditorOf(id)->Caption, "Audio Editor [Vocals]");

    // A load makes the editors hidden.
    const std::int32_t hidden = NewAudioChannel("Hidden", true);
    ASSERT_NE(FrameOf(hidden), nullptr);
    EXPECT_FALSE(FrameOf(hidden)->isVisible());
    EXPECT_FALSE(EditorOf(hidden)->Visible);
}

TEST_F(Window, TheCloseBoxHidesAndOpeningTheEditorAgainShowsItWithItsZoomScrollAndSelection) {
    const std::int32_t id = NewAudioChannel("Guitar");
    frmAudioEditor* e = EditorOf(id);
    const std::int32_t file = ToneFile(500);
    const std::int32_t clip = AddClip(id, 2.0, 0, file, 500);
    AddClip(id, 300.0, 1, file, 500);  // a song long enough to scroll
    Choose(e->Combo1(), 4);           // 175 %
    EXPECT_EQ(e->PixelsPerBeat, 24.0);
    Choose(e->Combo2(), 11);  // 50 %
    EXPECT_EQ(e->LaneHeight, 50);
    ASSERT_TRUE(e->HScroll1Bar()->isEnabled());
    QTest::mouseClick(e->HScroll1Bar(), Qt::LeftButton, {},
                      QPoint(e->HScroll1Bar()->width() - 5, e->HScroll1Bar()->height() / 2));
    EXPECT_EQ(e->ViewStartBeat, 1);
    const std::int32_t r = RecordOf(e, clip);
    ASSERT_GE(r, 0);
    e->ClipViews[static_cast<std::size_t>(r)].Selected = -1;

    frmAudioEditorFrame* f = FrameOf(id);
    QAction* close = nullptr;
    for (QAction* a : f->systemMenu()->actions())
        if (a->text().remove('&').startsWith(QStringLiteral("Close"))) close = a;
    ASSERT_NE(close, nullptr);
    QPointer<frmAudioEditorFrame> alive(f);
    close->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(EditorOf(id), e);

    // "Open Events Editor" of the channel list.
    f->showMinimized();
    f->hide();
    ShowChannelEditor(id);
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    EXPECT_EQ(area->activeSubWindow(), f);
    EXPECT_EQ(e->PixelsPerBeat, 24.0);
    EXPECT_EQ(e->Combo1()->currentText(), QStringLiteral("175 %"));
    EXPECT_EQ(e->LaneHeight, 50);
    EXPECT_EQ(e->ViewStartBeat, 1);
    EXPECT_EQ(e->HScroll1Bar()->value(), 1);
    EXPECT_EQ(e->ClipViews[static_cast<std::size_t>(RecordOf(e, clip))].Selected, -1);

    // The program's own close goes through.
    SetProgramClosing(true);
    f->close();
    EXPECT_FALSE(f->isVisible());
    SetProgramClosing(false);
}

TEST_F(Window, DeletingTheChannelUnloadsTheEditorAndTheFrameGoingFirstLeavesTheChannelWithout) {
    const std::int32_t a = NewAudioChannel("A");
    const std::int32_t b = NewAudioChannel("B");
    ASSERT_EQ(area->subWindowList().size(), 2);
    // The channel list finds the editor's child window for the focus and the Windows menu.
    EXPECT_EQ(EditorFrameOf(dynamic_cast<QWidget*>(ChannelObjects[static_cast<std::size_t>(GetChannelIndex(a))]
                                                      .AudioEditor.get())),
              FrameOf(a));
    QPointer<frmAudioEditorFrame> gone = FrameOf(a);
    QPointer<frmAudioEditor> goneEditor = EditorOf(a);
    SendMsg(Msg_DeleteChannel, a);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(goneEditor.isNull());
    EXPECT_EQ(area->subWindowList().size(), 1);

    // A load that makes the channel's editor again replaces the window.
    QPointer<frmAudioEditorFrame> old = FrameOf(b);
    CreateChannelEditor(GetChannelIndex(b), true);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(FrameOf(b), nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);

    frame.reset();  // the frame's windows go with it
    EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(GetChannelIndex(b))].AudioEditor, nullptr);
    RemoveChannel(b);  // nothing left to release
}

TEST_F(Window, AResizeUnder100PixelsKeepsTheLayoutAndFiveResizesGiveOneRedraw) {
    frmAudioEditor* e = EditorOf(NewAudioChannel("Size"));
    SetClient(e, 600, 400);
    EXPECT_EQ(e->HScroll1Bar()->geometry(), QRect(0, 382, 580, 17));
    EXPECT_EQ(e->VScroll1Bar()->geometry(), QRect(582, 52, 17, 328));
    EXPECT_EQ(e->Picture1()->geometry(), QRect(0, 52, 580, 328));
    EXPECT_EQ(e->Picture2()->width(), 578);
    EXPECT_EQ(e->Picture3()->width(), 578);
    EXPECT_EQ(e->Picture4()->width(), 578);
    EXPECT_EQ(e->Picture5()->geometry(), QRect(0, 326 - 15 + 1, 578, 15));
    EXPECT_EQ(e->findChild<QWidget*>(QStringLiteral("Line1"))->width(), 601);

    for (const QSize& small : {QSize(99, 300), QSize(300, 99), QSize(60, 60)}) {
        SetClient(e, small.width(), small.height());
        EXPECT_EQ(e->HScroll1Bar()->geometry(), QRect(0, 382, 580, 17)) << small.width() << "x" << small.height();
        EXPECT_EQ(e->Picture1()->geometry(), QRect(0, 52, 580, 328));
        EXPECT_EQ(e->Layout.ClientWidth, 600);
    }

    // Five resizes: the redraw waits for the timer, which the last one restarted.
    if (e->UpdateViewTimer()->isActive()) Fire(e->UpdateViewTimer());
    const std::int32_t before = e->UpdateViewCalls;
    for (int k = 0; k < 5; ++k) SetClient(e, 620 + 10 * k, 420 + 5 * k);
    EXPECT_EQ(e->UpdateViewCalls, before);
    ASSERT_TRUE(e->UpdateViewTimer()->isActive());
    Fire(e->UpdateViewTimer());
    EXPECT_EQ(e->UpdateViewCalls, before + 1);
    EXPECT_FALSE(e->UpdateViewTimer()->isActive());
    EXPECT_EQ(e->Picture1()->width(), 660 - 18 - 2);
}

TEST_F(Window, AKeyTypedInAZoomOrMarksBoxRunsNoHotKeyAndOneReleasedOverTheLanesDoes) {
    frmAudioEditor* e = EditorOf(NewAudioChannel("Keys"));
    QLineEdit* zoomText = e->Combo1()->lineEdit();
    ASSERT_NE(zoomText, nullptr);
    for (QComboBox* box : {e->Combo1(), e->Combo2()}) {
        KeyAccessRequest = KeyAccessRequestRecord{};
        box->setFocus();
        QTest::keyClick(box->lineEdit(), Qt::Key_F5);
        EXPECT_EQ(KeyAccessRequest.KeyCode, 0) << box->objectName().toStdString();
    }
    // Over the lanes a released key becomes the main window's pending hot key.
    KeyAccessRequest = KeyAccessRequestRecord{};
    KeyAccessRequest.EntryI = 5;
    QTest::keyClick(e->Picture4(), Qt::Key_F5);
    EXPECT_EQ(KeyAccessRequest.KeyCode, ui::VirtualKeyFromQtKey(Qt::Key_F5, false));
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);
    // Nor in the marks box: typing there belongs to the box too.
    KeyAccessRequest = KeyAccessRequestRecord{};
    QTest::keyClick(e->Combo3()->lineEdit(), Qt::Key_F6);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);

    // Esc stops the auto-scroll timer.
    e->ScrollTimer()->start();
    QTest::keyClick(e->Picture4(), Qt::Key_Escape);
    EXPECT_FALSE(e->ScrollTimer()->isActive());
}

TEST_F(Window, TheLanesShowTheirElementsAsChildWidgetsNamedAfterTheirArrays) {
    const std::int32_t id = NewAudioChannel("Lanes");
    frmAudioEditor* e = EditorOf(id);
    // No clips: two lanes "Take 1" and "Take 2".
    auto* take0 = e->findChild<QLabel*>(QStringLiteral("TakeLabel_0"));
    auto* take1 = e->findChild<QLabel*>(QStringLiteral("TakeLabel_1"));
    ASSERT_TRUE(take0 && take1);
    EXPECT_EQ(take0->parentWidget(), e->Picture4());
    EXPECT_EQ(take0->text(), QStringLiteral("Take 1"));
    EXPECT_EQ(take1->text(), QStringLiteral("Take 2"));
    EXPECT_EQ(take1->y(), 102);
    EXPECT_TRUE(take1->isVisible());
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("TakeLabel_2")), nullptr);

    // One clip on take 2: four lanes, and its clip view in lane 2 at its beat.
    const std::int32_t clip = AddClip(id, 4.0, 2, ToneFile(1000), 1000);
    auto* take3 = e->findChild<QLabel*>(QStringLiteral("TakeLabel_3"));
    ASSERT_NE(take3, nullptr);
    EXPECT_EQ(take3->text(), QStringLiteral("Take 4"));
    EXPECT_TRUE(take3->isVisible());
    WavViewCtrl* view = ViewOf(e, clip);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), e->Picture4());
    EXPECT_TRUE(view->objectName().startsWith(QStringLiteral("WavView_")));
    const ClipViewRecord& record = e->ClipViews[static_cast<std::size_t>(RecordOf(e, clip))];
    EXPECT_EQ(view->geometry(), QRect(56, 204, static_cast<int>(std::nearbyint(record.LengthBeats * 14)), 100));
    EXPECT_DOUBLE_EQ(record.LengthBeats, TimeMS_To_TimePos(TimePos_To_TimeMS(4.0) + 1000) - 4.0);

    // The take band lies behind the lanes' clips in the played take's lane.
    QWidget* band = e->findChild<QWidget*>(QStringLiteral("SelTakeShape"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->parentWidget(), e->Picture4());
    EXPECT_EQ(band->y(), 0);
    EXPECT_EQ(band->height(), 102);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(PixelOf(e->Picture4(), QPoint(300, 50)), QColor(172, 198, 181));

    // The separator lines of a lane.
    QWidget* line1 = e->findChild<QWidget*>(QStringLiteral("TakeLine1_0"));
    QWidget* line2 = e->findChild<QWidget*>(QStringLiteral("TakeLine2_0"));
    ASSERT_TRUE(line1 && line2);
    EXPECT_EQ(line1->y(), 100);
    EXPECT_EQ(line2->y(), 101);
    EXPECT_EQ(PixelOf(e->Picture4(), QPoint(300, 100)), QColor(124, 146, 175));
    EXPECT_EQ(PixelOf(e->Picture4(), QPoint(300, 101)), QColor(99, 105, 114));

    // A take label's click makes its take the played one: the band moves.
    QTest::mouseClick(take1, Qt::LeftButton);
    EXPECT_EQ(Rec(GetChannelIndex(id)).Take, 1);
    EXPECT_EQ(band->y(), 102);
}

}  // namespace
}  // namespace mvr::test
