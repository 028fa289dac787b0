// The Music Creator window's event box menu and track menu driven as a user
// drives them: right clicks on the boxes and clicks on a row's "Options", the
// entries chosen with the keys, the "Select channel" list answered with
// clicks, under the program's dispatcher and undo stacks.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "../ArrangerWindowTest.h"
#include "../McSessionLanes.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/RecordingUi.h"
#include "support/UserClicks.h"
#include "ui/musiccreator/window/MCTestPartBox.h"
#include "ui/musiccreator/window/MCTrackMenus.h"
#include "ui/program/frmList.h"

namespace mvr::test::mc_track39 {
namespace {

// The chord root's offset in a part's settings block.
constexpr std::size_t kChordNoteAt = 0;

// Where a picture named Name goes (build/window-pictures/), on this platform.
QString PictureFile(const QString& Name) {
#ifdef MELVORA_WINDOW_PICTURES_DIR
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + Name + "-" + QGuiApplication::platformName() + ".png";
#else
    return {};
#endif
}

// Chooses the entry named Name in the popup menu that shows it next (a
// submenu opened from another popup included): Down until it is the active
// entry, then Return. It waits for such a popup for at most two seconds. With
// a Picture name, the open menu's picture is saved first, for a person to look at.
void ChooseNamedInNextPopup(const QString& Name, const QString& Picture = {}) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, Name, Picture] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* target = menu != nullptr ? menu->findChild<QAction*>(Name) : nullptr;
        if (target == nullptr || !menu->actions().contains(target)) {
            if (++*tries < 200) return;
            timer->stop();
            timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        for (int i = 0; i < 20 && menu->activeAction() != target; ++i) QTest::keyClick(menu, Qt::Key_Down);
        if (const QString file = PictureFile(Picture); !Picture.isEmpty() && !file.isEmpty()) {
            EXPECT_TRUE(menu->grab().save(file)) << file.toStdString();
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start(10);
}

class TrackMenusWindowTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Views().MusicCreator = window.get();  // in place of the recording stand-in
    }
    MCCanvasHost& Host() { return *window->CanvasHost(); }
    QPoint Middle(std::int32_t ID) {
        for (std::int32_t i = 0; i <= Host().EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& b = *Host().EventBoxes[static_cast<std::size_t>(i)];
            if (b.ID == ID) return {b.left + b.Width / 2, b.top + b.Height / 2};
        }
        throw std::runtime_error("no box");
    }
    static MCData& Event(std::int32_t Index) { return MCSong.Events[static_cast<std::size_t>(Index)]; }
    // A right click on the event's box, and the entry Entry of the menu it opens.
    void EventMenu(std::int32_t Index, const char* Entry, const QString& Picture = {}) {
        ChooseNamedInNextPopup(QString::fromLatin1(Entry), Picture);
        QTest::mouseClick(window->Canvas(), Qt::RightButton, {}, Middle(Event(Index).ID));
    }
    // A click on row Row's "Options", and the entry Entry of the track menu
    // (with SubEntry of the "Add events" submenu).
    void TrackMenu(int Row, const char* Entry, const char* SubEntry = nullptr, const QString& Picture = {}) {
        ChooseNamedInNextPopup(QString::fromLatin1(Entry), SubEntry ? QString() : Picture);
        if (SubEntry) ChooseNamedInNextPopup(QString::fromLatin1(SubEntry), Picture);
        auto* options = window->findChild<QWidget*>(QStringLiteral("wbButton1_%1").arg(Row));
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options, Qt::LeftButton);
    }
    // Where two song snapshots first differ ("" when they are the same).
    static std::string FirstDifference(const std::string& A, const std::string& B) {
        if (A == B) return "";
        const auto at = std::mismatch(A.begin(), A.end(), B.begin(), B.end());
        return "sizes " + std::to_string(A.size()) + ", " + std::to_string(B.size()) + "; first difference at byte " +
               std::to_string(at.first - A.begin());
    }
    static std::vector<std::string> Rows(const QListWidget* list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }

    RecordingUi ui;
};

TEST_F(TrackMenusWindowTest, TheEventMenuAndTheTrackMenuWorkByClicksAndKeys) {
    ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*window, 3));
    ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*window, 3));
    const std::int32_t first = 0, second = 1;
    ASSERT_EQ(MCSong.Channels[first].Style + MCSong.Channels[second].Style, 6);
    const std::int32_t a = arranger::AddMCEvent(first, 0, 4), b = arranger::AddMCEvent(first, 4, 4);
    Event(a).CtrlData.fill(7);
    Event(b).CtrlData.fill(1);
    Event(b).CtrlData[kChordNoteAt] = 9;
    window->Update_View();

    // "Use as template" on a, with its tick afterwards; no undo step.
    const std::int32_t steps = UndoModule::UndoCount();
    QAction* use = window->TrackMenus()->EventMenu()->findChild<QAction*>(QStringLiteral("mnuCtrl_RClick_0"));
    ASSERT_NE(use, nullptr);
    EventMenu(a, "mnuCtrl_RClick_0");
    EXPECT_EQ(Event(a).IsTemplate, -1);
    EXPECT_TRUE(use->isChecked());
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    // b (right-clicked, so selected alone) takes the template's settings and keeps its chord.
    EventMenu(b, "mnuCtrl_RClick_1", QStringLiteral("mc-event-menu"));
    EXPECT_FALSE(use->isChecked());
    EXPECT_EQ(Event(b).Selected, -1);
    EXPECT_EQ(Event(b).CtrlData[kChordNoteAt], 9);
    EXPECT_EQ(Event(b).CtrlData[100], 7);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change event(s) settings");

    // "Events from channel" on the second lane: the list of the lanes, without modality.
    TrackMenu(1, "mnuTrackOptions_2", "mnuTrkOpAddEvents_2", QStringLiteral("mc-track-menu-add-events"));
    frmList* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = window->TrackMenus()->ChannelList()) && list->isVisible(); }, 5000));
    EXPECT_EQ(window->TrackOptionsTarget, second);
    EXPECT_EQ(window->AddEventsMode, 2);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Select channel"));
    EXPECT_EQ(Rows(list->List1()), (std::vector<std::string>{"Bass Guitar", "Bass Guitar 2"}));
    EXPECT_EQ(list->windowModality(), Qt::NonModal);
    EXPECT_TRUE(window->isEnabled());
    if (const QString file = PictureFile(QStringLiteral("mc-select-channel")); !file.isEmpty()) {
        EXPECT_TRUE(list->grab().save(file)) << file.toStdString();
    }
    auto* ok = list->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please select a channel");
    const QPointer<frmList> alive(list);
    QListWidget* rows = list->List1();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull() || !alive->isVisible(); }, 5000));
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add events from channel");
    std::vector<float> starts;
    for (const MCData& d : MCSong.Events)
        if (d.Used != 0 && d.TrackID == MCSong.Channels[second].TrackID) starts.push_back(d.StartTime);
    EXPECT_EQ(starts, (std::vector<float>{0, 4}));

    // "Delete Channel" on the second lane: No keeps it; Yes takes it and its channel.
    const std::int32_t id = MCSong.Channels[second].ChannelID;
    const std::string before = arranger::MCSnapshotBytes();
    ui.answers = {ui::Answer::No};
    TrackMenu(1, "mnuTrackOptions_0", nullptr, QStringLiteral("mc-track-menu"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Delete channel ?");
    EXPECT_EQ(ui.messages[1].title, "Bass Guitar 2");
    EXPECT_EQ(FirstDifference(arranger::MCSnapshotBytes(), before), "");
    ui.answers = {ui::Answer::Yes};
    TrackMenu(1, "mnuTrackOptions_0");
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo delete mc channel");
    EXPECT_EQ(MCSong.Channels[second].Used, 0);
    EXPECT_LT(GetChannelIndexEx(id, false), 0);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("wbButton1_1"))->isVisible());
    UndoModule::Undo();
    EXPECT_EQ(FirstDifference(arranger::MCSnapshotBytes(), before), "");
    EXPECT_GE(GetChannelIndexEx(id, false), 0);

    // "All missing events" on the second lane: the chord of bar 2 gives it its event there.
    MCSong.Bars[2].HasChord = -1;
    MCSong.Bars[2].ChordNote = 9;
    MCSong.Bars[2].ChordType = 1;
    TrackMenu(1, "mnuTrackOptions_2", "mnuTrkOpAddEvents_0");
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add missing events");
    starts.clear();
    for (const MCData& d : MCSong.Events)
        if (d.Used != 0 && d.TrackID == MCSong.Channels[second].TrackID) {
            starts.push_back(d.StartTime);
            if (d.StartTime == 8.0f) {
                EXPECT_EQ(d.CtrlData[kChordNoteAt], 9);
            }
        }
    EXPECT_EQ(starts, (std::vector<float>{0, 4, 8}));
    // "Select bars events" on the first lane with bar 1 selected: b alone, the bar unselected.
    for (MCData& d : MCSong.Events) d.Selected = 0;
    MCSong.Bars[1].Selected = -1;
    TrackMenu(0, "mnuTrackOptions_8");
    std::vector<std::int32_t> selected;
    for (std::size_t i = 0; i < MCSong.Events.size(); ++i)
        if (MCSong.Events[i].Used != 0 && MCSong.Events[i].Selected != 0) selected.push_back(static_cast<std::int32_t>(i));
    EXPECT_EQ(selected, (std::vector<std::int32_t>{b}));
    EXPECT_EQ(MCSong.Bars[1].Selected, 0);

    // "Delete" on b: the event is gone.
    window->Update_View();
    EventMenu(b, "mnuCtrl_RClick_6");
    EXPECT_EQ(Event(b).Used, 0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo delete event(s)");
}

}  // namespace
}  // namespace mvr::test::mc_track39
