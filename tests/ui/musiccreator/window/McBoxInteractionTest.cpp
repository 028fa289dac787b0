// The Music Creator window's event boxes under real clicks on its canvas: the
// selection, a drag with its outlines and placeholders, and the song key change
// through the key box, with the real part boxes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../../../model/ModelTestSupport.h"
#include "../../../musiccreator/McArrangerSong.h"
#include "../ArrangerWindowTest.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/WindowControls.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/MCTestPartBox.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::mc_box39 {
namespace {

// Offsets in a part's settings block: the chord root, and the bass's key root.
constexpr std::size_t kChordNoteAt = 0;
constexpr std::size_t kKeyRootAt = 170;

class BoxWindowTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        InitNoteNames();
    }
    void TearDown() override {
        MenuChecks.KeyboardTuning_MatchSongKey = false;
        KeyboardTuning = 0;
        ArrangerWindowTest::TearDown();
    }
    MCCanvasHost& Host() { return *window->CanvasHost(); }
    QWidget* Canvas() { return window->Canvas(); }
    // The proxy showing the event with this ID.
    MC_CtrlInterfaceClass& BoxOf(std::int32_t ID) {
        for (std::int32_t i = 0; i <= Host().EventBoxesLast; ++i)
            if (Host().EventBoxes[static_cast<std::size_t>(i)]->ID == ID) return *Host().EventBoxes[static_cast<std::size_t>(i)];
        throw std::runtime_error("no box");
    }
    QPoint Middle(std::int32_t ID) {
        const MC_CtrlInterfaceClass& b = BoxOf(ID);
        return {b.left + b.Width / 2, b.top + b.Height / 2};
    }
    bool Shown(std::int32_t ID) { return BoxOf(ID).Box()->Widget()->isVisible(); }
    void MoveTo(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(Canvas()->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &e);
    }
    static MCData& Event(std::int32_t ID) {
        for (MCData& e : MCSong.Events)
            if (e.Used != 0 && e.ID == ID) return e;
        throw std::runtime_error("no event");
    }
};

class TestBoxWindowTest : public BoxWindowTest {
protected:
    void SetUp() override {
        BoxWindowTest::SetUp();
        MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        PutLane(0, 0, 3, 0, 0);  // bass
        PutLane(1, 1, 0, 0, 1);  // drums
        PutEvent(0, 0, 0.0f, 2.0f, 100);
        PutEvent(1, 0, 4.0f, 2.0f, 101);
        PutEvent(2, 0, 8.0f, 4.0f, 102);
        PutEvent(3, 1, 0.0f, 4.0f, 103);
        window->Update_View();
    }
};

TEST_F(TestBoxWindowTest, ADragShowsOutlinesAndPlaceholdersAndMovesTheEventOnTheGridInOneStep) {
    const std::int32_t ppb = window->PixelsPerBeat();
    Event(100).Selected = -1;
    window->Update_View();
    Host().Preview.PreviewPlaying[1] = true;  // a part preview sounds
    const QPoint p = Middle(101);
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, p);
    EXPECT_FALSE(Host().CtrlIsPlaying());
    const std::int32_t delta = ppb * 14 / 10;  // 1.4 beats
    for (int i = 1; i <= 6; ++i) MoveTo(p + QPoint(delta * i / 6, 0));
    EXPECT_TRUE(Host().BoxDrag_Active);
    // The dragged event alone is selected; its outline follows the pointer.
    EXPECT_EQ(Event(100).Selected, 0);
    EXPECT_EQ(Event(101).Selected, -1);
    const std::vector<MCDragShape*>& outlines = window->BoxInteraction()->Shape1();
    ASSERT_GE(outlines.size(), 1u);
    EXPECT_TRUE(outlines[0]->isVisible());
    EXPECT_EQ(outlines[0]->objectName(), "Shape1_0");
    EXPECT_EQ(outlines[0]->geometry(), QRect(4 * ppb + delta, 0, 2 * ppb, window->GetTrackHeight(3)));
    // Placeholders stand for the three other shown boxes, which are hidden.
    std::size_t placeholders = 0;
    for (MCDragShape* s : window->BoxInteraction()->Shape2()) placeholders += s->isVisible() ? 1 : 0;
    EXPECT_EQ(placeholders, 3u);
    for (std::int32_t id : {100, 101, 102, 103}) EXPECT_FALSE(Shown(id)) << id;
    // A placeholder is hatched: grey lines on the canvas, not a grey fill.
    const QImage picture = window->grab().toImage();
    MCDragShape* placeholder = window->BoxInteraction()->Shape2()[0];
    const QRect inside = QRect(placeholder->mapTo(window.get(), QPoint(0, 0)), placeholder->size()).adjusted(4, 4, -4, -4);
    int grey = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) grey += picture.pixelColor(x, y) == QColor(192, 192, 192);
    EXPECT_GT(grey, inside.width() * inside.height() / 20);
    EXPECT_LT(grey, inside.width() * inside.height() / 2);
#ifdef MELVORA_WINDOW_PICTURES_DIR
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/frmMusicCreator-box-drag.png")));
#endif
    // Past the next box (two beats away) the outline stops.
    MoveTo(p + QPoint(5 * ppb, 0));
    EXPECT_EQ(outlines[0]->x(), 6 * ppb);
    MoveTo(p + QPoint(delta, 0));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, p + QPoint(delta, 0));
    EXPECT_FLOAT_EQ(Event(101).StartTime, 5.0f);  // 5.4 on the one-beat grid
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
    EXPECT_FALSE(outlines[0]->isVisible());
    for (std::int32_t id : {100, 101, 102, 103}) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_EQ(BoxOf(101).left, 5 * ppb);
    // A press without a drag records nothing.
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, Middle(101));
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo move events");
    EXPECT_EQ(UndoModule::UndoCount(), 0);
}

TEST_F(TestBoxWindowTest, ClicksAndRightClicksSelectTheBoxes) {
    std::vector<std::pair<std::int32_t, bool>> menus;
    window->BoxInteraction()->ShowEventMenu = [&](std::int32_t i, bool tpl) { menus.emplace_back(i, tpl); };
    const auto selectedLook = [&](std::int32_t id) { return dynamic_cast<MCTestPartBox*>(BoxOf(id).Box())->Selected(); };
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, Middle(100));
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::ControlModifier, Middle(102));
    EXPECT_EQ(Event(100).Selected + Event(102).Selected, -2);
    EXPECT_TRUE(selectedLook(100));
    EXPECT_TRUE(selectedLook(102));
    EXPECT_FALSE(selectedLook(101));
    // On a selected event the menu is for the whole selection.
    Event(102).IsTemplate = -1;
    QTest::mouseClick(Canvas(), Qt::RightButton, {}, Middle(102));
    EXPECT_EQ(Event(100).Selected, -1);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], std::make_pair(2, true));
    // On another it selects that one alone first.
    QTest::mouseClick(Canvas(), Qt::RightButton, {}, Middle(103));
    EXPECT_EQ(Event(100).Selected + Event(102).Selected, 0);
    EXPECT_EQ(Event(103).Selected, -1);
    EXPECT_FALSE(selectedLook(100));
    EXPECT_TRUE(selectedLook(103));
    EXPECT_EQ(window->BoxInteraction()->Drag.CtrlMenuEventI, 3);
}

// The real part boxes: the key box moves every part, on screen or not, the
// chord ruler and the MIDI notes, and the keyboard follows the song key.
class KeyWindowTest : public BoxWindowTest {
protected:
    void SetUp() override {
        BoxWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
};

TEST_F(KeyWindowTest, TheKeyBoxTransposesTheWholeSongAndTheWindowsOwnSettingOnlyMovesTheKeyboard) {
    const std::int32_t midi = NewChannel();
    ChannelClass& cc = CCOf(midi);
    const std::int32_t note = cc.GetEvent_ID(AddNote(cc, 0.0, 72));
    PutLane(0, 0, 3, 0, 0);  // bass
    PutLane(1, 1, 4, 0, 1);  // piano
    PutEvent(0, 0, 0.0f, 4.0f, 100);
    PutEvent(1, 0, 2000.0f, 4.0f, 101);  // far off screen
    PutEvent(2, 1, 0.0f, 4.0f, 102);
    for (std::int32_t id : {100, 101, 102}) Event(id).CtrlData[kChordNoteAt] = 0;
    MCSong.Bars[0] = BarsData{9, 1, -1, 0, 0};
    MCSong.Bars[1] = BarsData{4, 0, 0, 0, 0};  // no chord
    window->Update_View();
    MenuChecks.KeyboardTuning_MatchSongKey = true;
    const std::int32_t steps = UndoModule::UndoCount();

    auto* combo1 = Child<QComboBox>(window.get(), "Combo1");
    ASSERT_NE(combo1, nullptr);
    combo1->setFocus();
    QTest::keyClick(combo1, Qt::Key_Down);
    QTest::keyClick(combo1, Qt::Key_Down);  // C, C#, D: two steps of one semitone
    EXPECT_EQ(MCSong.KeyNote, 2);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change song key");
    EXPECT_EQ(UndoModule::UndoCount(), steps + 2);
    for (std::int32_t id : {100, 101, 102}) EXPECT_EQ(Event(id).CtrlData[kChordNoteAt], 2) << id;
    EXPECT_EQ(Event(101).CtrlData[kKeyRootAt], 2);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 11);
    EXPECT_EQ(MCSong.Bars[0].ChordType, 1);
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 4);
    EXPECT_EQ(NoteOf(cc, note)->Note, 74);
    EXPECT_TRUE(views.Has("main.SetSongKeyText(D Major)"));
    EXPECT_EQ(KeyboardTuning, 2);
    EXPECT_EQ(combo1->currentIndex(), 2);
    // The mode box: D major to D minor moves everything up 3 (F major's signature).
    auto* combo3 = Child<QComboBox>(window.get(), "Combo3");
    ASSERT_NE(combo3, nullptr);
    combo3->setFocus();
    QTest::keyClick(combo3, Qt::Key_Down);
    EXPECT_EQ(MCSong.KeyMode, 1);
    for (std::int32_t id : {100, 101, 102}) EXPECT_EQ(Event(id).CtrlData[kChordNoteAt], 5) << id;
    EXPECT_EQ(Event(101).CtrlData[kKeyRootAt], 5);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 2);
    EXPECT_EQ(NoteOf(cc, note)->Note, 77);
    EXPECT_TRUE(views.Has("main.SetSongKeyText(D Minor)"));
    EXPECT_EQ(KeyboardTuning, 5);

    // A loaded song's key shown by the window: nothing moves, the keyboard follows.
    MCSong.KeyNote = 9;
    MCSong.KeyMode = 1;
    window->Update_View();
    EXPECT_EQ(KeyboardTuning, 0);  // A minor: C
    EXPECT_EQ(UndoModule::UndoCount(), steps + 3);
    EXPECT_EQ(MCSong.Bars[0].ChordNote, 2);
    EXPECT_EQ(NoteOf(cc, note)->Note, 77);
    // Without "Match song key" the keyboard stays.
    MenuChecks.KeyboardTuning_MatchSongKey = false;
    KeyboardTuning = 5;
    MCSong.KeyNote = 4;
    window->Update_View();
    QTest::keyClick(combo1, Qt::Key_Up);
    EXPECT_EQ(KeyboardTuning, 5);
    EXPECT_EQ(MCSong.KeyNote, 3);
}

}  // namespace
}  // namespace mvr::test::mc_box39
