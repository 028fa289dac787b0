// The arranger's grid and chord ruler in the window, by real clicks on the
// chord labels and their "..." buttons: the grid behind the boxes, a chord from
// the bar chord menu reaching the Auto lanes through the dispatcher, bar
// selection, a bar drag with its undo step, and Esc during a drag.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "../../../musiccreator/McArrangerSong.h"
#include "../ArrangerWindowTest.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/ArrangerGrid.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/MCTestPartBox.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::mc_bars39 {
namespace {

// Triggers the named entry of the popup menu that opens next (waiting for it at
// most two seconds); an empty name closes the menu without a choice. The answer
// holds the name of the menu that opened (empty: none did).
std::shared_ptr<QString> ChooseInNextPopup(const QString& Entry) {
    auto opened = std::make_shared<QString>();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, Entry, opened] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++*tries < 200) return;
        timer->stop();
        timer->deleteLater();
        if (!menu) return;
        *opened = menu->objectName();
        QAction* a = Entry.isEmpty() ? nullptr : menu->findChild<QAction*>(Entry);
        menu->close();
        if (a) a->trigger();
    });
    timer->start(10);
    return opened;
}

class ChordRulerWindowTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        InitNoteNames();
        InitChordTypes();
        Global_MC_ShowHelp = 1;
        MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Views().MusicCreator = window.get();  // in place of the recording stand-in
        ASSERT_EQ(window->PixelsPerBeat(), 24);
        window->Update_View();
    }
    QLabel* Label(int j) const { return window->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(j)); }
    // A click in the middle of the label showing Bar (the view starts at beat 0).
    void ClickBar(int Bar, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {}) {
        QLabel* l = Label(Bar);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->property("Tag").toInt(), Bar);
        QTest::mouseClick(l, Button, Keys, QPoint(l->width() / 2, l->height() / 2));
    }
    static std::set<int> SelectedBars() {
        std::set<int> out;
        for (std::size_t b = 0; b < MCSong.Bars.size(); ++b)
            if (MCSong.Bars[b].Selected != 0) out.insert(static_cast<int>(b));
        return out;
    }
    static std::uint32_t Back(const QWidget* w) { return static_cast<std::uint32_t>(w->property("BackColor").toInt()); }

};

TEST_F(ChordRulerWindowTest, TheGridAndTheChordLabelsFollowTheSong) {
    MCSong.Bars[1].ChordNote = 9;
    MCSong.Bars[1].ChordType = 1;
    MCSong.Bars[1].HasChord = -1;
    window->Update_View();
    EXPECT_EQ(Label(0)->text(), "--");
    EXPECT_EQ(Label(1)->text(), "Am");
    EXPECT_EQ(Label(1)->geometry(), QRect(96, MCChordRuler::kLabelTop, 96, MCChordRuler::kLabelHeight));
    EXPECT_EQ(Label(1)->font().pointSize(), 12);
    QPushButton* dots = window->findChild<QPushButton*>("Command1_1");
    ASSERT_NE(dots, nullptr);
    EXPECT_TRUE(dots->isVisible());
    EXPECT_EQ(dots->geometry().right(), Label(1)->geometry().right());
    // One line a beat on the canvas, behind the boxes, the bar lines dark.
    const std::vector<QFrame*>& grid = window->ChordRuler()->GridLines();
    ASSERT_GT(grid.size(), 8u);
    EXPECT_EQ(grid[4]->x(), 96);
    EXPECT_EQ(Back(grid[4]), arranger::kBarLineColour);
    EXPECT_EQ(Back(grid[5]), arranger::kLightLineColour);
    EXPECT_EQ(grid[0]->parentWidget(), window->Canvas());
    EXPECT_EQ(grid[0]->height(), window->Canvas()->height());
}

TEST_F(ChordRulerWindowTest, AChordFromTheBarChordMenuGivesTheAutoLanesTheirEvents) {
    PutLane(0, 0, 3, 0, 0);  // bass, Auto on
    MCSong.Channels[0].Auto = -1;
    PutLane(1, 1, 4, 0, 1);  // piano, Auto off
    window->Update_View();
    QPushButton* dots = window->findChild<QPushButton*>("Command1_2");
    ASSERT_NE(dots, nullptr);
    const auto opened = ChooseInNextPopup(QStringLiteral("mnuChordSel_6"));  // Am in C major
    QTest::mouseClick(dots, Qt::LeftButton);
    EXPECT_EQ(*opened, "mnuChordSelTop");
    EXPECT_EQ(window->ChordRuler()->Logic.MenuBarN, 2);
    EXPECT_EQ(MCSong.Bars[2].HasChord, -1);
    EXPECT_EQ(MCSong.Bars[2].ChordNote, 9);
    EXPECT_EQ(MCSong.Bars[2].ChordType, 1);
    EXPECT_EQ(Label(2)->text(), "Am");
    const std::int32_t e = arranger::FindEventByID(MCSong.IDCounter - 1);
    ASSERT_GE(e, 0);
    const MCData& ev = MCSong.Events[static_cast<std::size_t>(e)];
    EXPECT_EQ(ev.TrackID, 0);
    EXPECT_EQ(ev.StartTime, 8.0f);
    EXPECT_EQ(ev.Length, 4.0f);
    EXPECT_EQ(ev.CtrlData[0], 9);  // the block's chord root
    EXPECT_EQ(std::count_if(MCSong.Events.begin(), MCSong.Events.end(), [](const MCData& d) { return d.Used != 0; }), 1);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo change chord");
    EXPECT_TRUE(window->isEnabled());
    // The chord shows in a box on the canvas.
    EXPECT_EQ(window->CanvasHost()->EventBoxesLast, 0);
}

TEST_F(ChordRulerWindowTest, ClicksOnTheLabelsSelectARunOfBars) {
    ClickBar(2);
    ClickBar(3);
    ClickBar(4);
    EXPECT_EQ(SelectedBars(), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(Back(Label(3)), arranger::kSelectedChordLabelColour);
    EXPECT_EQ(Back(Label(1)), arranger::kChordLabelColour);
    ClickBar(3);  // the middle of the run
    EXPECT_TRUE(SelectedBars().empty());
    EXPECT_EQ(Back(Label(3)), arranger::kChordLabelColour);
    ClickBar(1);
    ClickBar(3, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(SelectedBars(), (std::set<int>{1, 2, 3}));
    // A right click on another bar selects it alone and opens the bar menu.
    const auto opened = ChooseInNextPopup(QString());
    ClickBar(0, Qt::RightButton);
    EXPECT_EQ(*opened, "mnuBarRightClickTop");
    EXPECT_EQ(SelectedBars(), (std::set<int>{0}));
    EXPECT_EQ(window->ChordRuler()->Logic.MenuBarN, 0);
}

TEST_F(ChordRulerWindowTest, DraggingALabelMovesTheSelectedBarsAndEscPutsThemBack) {
    for (int b = 0; b <= 4; ++b) {
        MCSong.Bars[static_cast<std::size_t>(b)].ChordNote = static_cast<std::uint8_t>(b);
        MCSong.Bars[static_cast<std::size_t>(b)].HasChord = -1;
    }
    PutLane(0, 0, 3, 0, 0);
    PutEvent(0, 0, 8.0f, 4.0f, 500);
    PutEvent(1, 0, 4.5f, 2.0f, 501);
    window->Update_View();
    ClickBar(2);
    ClickBar(3);
    const std::int32_t steps = UndoModule::UndoCount();

    QLabel* pressed = Label(2);
    const QPoint at(pressed->width() / 2, 5);
    QTest::mousePress(pressed, Qt::LeftButton, {}, at);
    QTest::mouseMove(pressed, at - QPoint(40, 0));
    QTest::mouseMove(pressed, at - QPoint(100, 0));  // one bar left
    EXPECT_FALSE(pressed->isVisible());  // the pressed label keeps its place, hidden
    // The bars go on in the next labels: label 3 shows bar 2, now with bar 3's chord.
    EXPECT_EQ(Label(3)->property("Tag").toInt(), 2);
    EXPECT_EQ(Label(3)->text().toStdString(), arranger::BarChordCaption(MCSong.Bars[2]));
    EXPECT_EQ(Label(3)->x(), 192);
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, at - QPoint(100, 0));
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 2);
    EXPECT_EQ(MCSong.Bars[2].ChordNote, 3);
    EXPECT_EQ(MCSong.Bars[3].ChordNote, 1);
    EXPECT_EQ(MCSong.Events[0].StartTime, 4.0f);
    EXPECT_EQ(MCSong.Events[1].StartTime, 12.5f);
    EXPECT_EQ(SelectedBars(), (std::set<int>{1, 2}));  // the release after a drag is no click
    EXPECT_EQ(UndoModule::UndoCount(), steps + 1);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo undo move bars");

    // Esc during a drag: the bars back, the step kept, the tempo as it was.
    const std::int32_t dragSteps = UndoModule::UndoCount();
    window->findChild<QLineEdit*>("Text1")->setText("120");
    QLabel* again = Label(1);
    QTest::mousePress(again, Qt::LeftButton, {}, at);
    QTest::mouseMove(again, at + QPoint(200, 0));
    EXPECT_EQ(MCSong.Bars[3].ChordNote, 2);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 2);
    EXPECT_EQ(MCSong.Bars[3].ChordNote, 1);
    EXPECT_EQ(MCSong.Events[0].StartTime, 4.0f);
    QTest::mouseMove(again, at + QPoint(300, 0));  // the rest of the press moves nothing
    EXPECT_EQ(MCSong.Bars[1].ChordNote, 2);
    QTest::mouseRelease(again, Qt::LeftButton, {}, at + QPoint(300, 0));
    EXPECT_EQ(window->findChild<QLineEdit*>("Text1")->text(), "120");
    EXPECT_EQ(UndoModule::UndoCount(), dragSteps + 1);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo undo move bars");
    EXPECT_TRUE(Label(1)->isVisible());
}

}  // namespace
}  // namespace mvr::test::mc_bars39
