// The arranger's bar menu, bar chord menu and free-space menu in the window,
// driven as a user drives them: right clicks on the chord labels and on the
// canvas, the "..." buttons, the menus' entries chosen with the keys, the input
// box and question answered, and the chord dialog's own clicks; and pictures
// of the three menus open, offscreen and on an X server.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "../../../musiccreator/McArrangerSong.h"
#include "../ArrangerWindowTest.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/window/BarCommands.h"
#include "support/QtWaits.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/UserClicks.h"
#include "ui/musiccreator/window/MCBarMenus.h"
#include "ui/musiccreator/window/MCTestPartBox.h"
#include "ui/musiccreator/window/frmMC_SetChord.h"

namespace mvr::test::mc_bar39 {
namespace {

// Takes a picture of the popup menu that opens next (waiting for it at most two
// seconds) and closes it without a choice. The picture stays null when none opens.
std::shared_ptr<QImage> PictureOfNextPopup() {
    auto picture = std::make_shared<QImage>();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, picture] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++*tries < 200) return;
        timer->stop();
        timer->deleteLater();
        if (!menu) return;
        *picture = menu->grab().toImage();
        menu->close();
    });
    timer->start(10);
    return picture;
}

QString PictureFile(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

constexpr const char* kMenuPictures[] = {"mc-bar-menu", "mc-chord-menu", "mc-free-space-menu", "mc-bar-menus-window"};

class BarMenusWindowTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        InitNoteNames();
        InitChordTypes();
        arranger::ResetArrangerClipboard();
        MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Views().MusicCreator = window.get();  // in place of the recording stand-in
        ASSERT_EQ(window->PixelsPerBeat(), 24);
    }
    void TearDown() override {
        arranger::ResetArrangerClipboard();
        ArrangerWindowTest::TearDown();
    }
    QLabel* Label(int j) const { return window->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(j)); }
    // A right click on the label of Bar (the view starts at beat 0), choosing the
    // bar menu's entry `downs` arrow presses down.
    void BarMenu(int Bar, int downs) {
        QLabel* l = Label(Bar);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->property("Tag").toInt(), Bar);
        ChooseInNextPopup(downs);
        QTest::mouseClick(l, Qt::RightButton, {}, QPoint(l->width() / 2, l->height() / 2));
    }
    // The "..." button of Bar, choosing the chord menu's entry `downs` arrow presses down.
    void ChordMenu(int Bar, int downs) {
        auto* dots = window->findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(Bar));
        ASSERT_NE(dots, nullptr);
        ASSERT_TRUE(dots->isVisible());
        ChooseInNextPopup(downs);
        QTest::mouseClick(dots, Qt::LeftButton);
    }
    static std::int32_t BarChord(int Bar) {
        const BarsData& b = MCSong.Bars[static_cast<std::size_t>(Bar)];
        return b.HasChord == 0 ? -1 : b.ChordNote;
    }
    static float StartOf(std::int32_t ID) {
        const std::int32_t e = arranger::FindEventByID(ID);
        return e < 0 ? -1.0f : MCSong.Events[static_cast<std::size_t>(e)].StartTime;
    }

    RecordingUi ui;
};

TEST_F(BarMenusWindowTest, TheBarChordAndFreeSpaceMenusEditTheSong) {
    PutLane(0, 0, 3, 0, 0);  // bass, Auto off, lane from y 0 to 120
    PutEvent(0, 0, 0.0f, 4.0f, 500);
    PutEvent(1, 0, 4.0f, 4.0f, 501);
    PutEvent(2, 0, 8.0f, 4.0f, 502);
    for (int b = 0; b <= 2; ++b) {
        MCSong.Bars[static_cast<std::size_t>(b)].ChordNote = static_cast<std::uint8_t>(2 * b);
        MCSong.Bars[static_cast<std::size_t>(b)].HasChord = -1;
    }
    window->Update_View();
    const std::int32_t steps = UndoModule::UndoCount();

    // Bar 1's menu, "Paste" disabled: "Copy" is the second entry the keys reach.
    ASSERT_NO_FATAL_FAILURE(BarMenu(1, 2));
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardKind, arranger::ClipboardKind_Bars);
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    // Bar 4's menu: "Paste" puts bar 1 and its event there.
    ASSERT_NO_FATAL_FAILURE(BarMenu(4, 1));
    EXPECT_EQ(BarChord(4), 2);
    EXPECT_EQ(Label(4)->text(), "D");
    EXPECT_EQ(MCSong.Bars[4].Selected, -1);  // the pasted record was the selected bar
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo paste");
    const std::int32_t pasted = MCSong.IDCounter - 1;
    EXPECT_EQ(StartOf(pasted), 16.0f);

    // The chord menu of bar 2: "Insert free bar" (its tenth entry), two steps.
    const std::int32_t beforeInsert = UndoModule::UndoCount();
    ASSERT_NO_FATAL_FAILURE(ChordMenu(2, 10));
    EXPECT_EQ(UndoModule::UndoCount(), beforeInsert + 2);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo add free bar");
    EXPECT_EQ(BarChord(2), -1);
    EXPECT_EQ(BarChord(3), 4);
    EXPECT_EQ(StartOf(502), 12.0f);
    EXPECT_EQ(Label(2)->text(), "--");

    // "Insert multiple bars..." at bar 0 answered 3.
    ui.textAnswers.push_back("3");
    ASSERT_NO_FATAL_FAILURE(ChordMenu(0, 11));
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].title, "Insert multiple bars");
    EXPECT_EQ(ui.inputs[0].prompt, "Number of bars: ");
    EXPECT_EQ(StartOf(500), 12.0f);
    EXPECT_EQ(BarChord(3), 0);
    // Answered 21: nothing.
    ui.textAnswers.push_back("21");
    const std::string song = arranger::MCSnapshotBytes();
    ASSERT_NO_FATAL_FAILURE(ChordMenu(0, 11));
    EXPECT_EQ(arranger::MCSnapshotBytes(), song);

    // "--" on bar 3 (event 500) answered No: the chord goes, the event stays.
    ui.answers.push_back(ui::Answer::No);
    ASSERT_NO_FATAL_FAILURE(ChordMenu(3, 1));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Delete bar's events ?");
    EXPECT_EQ(BarChord(3), -1);
    EXPECT_EQ(StartOf(500), 12.0f);
    EXPECT_EQ(Label(3)->text(), "--");
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo change chord");

    // "Delete bar" on bar 3: event 501 (bar 4) moves into its place.
    ASSERT_NO_FATAL_FAILURE(ChordMenu(3, 12));
    EXPECT_EQ(StartOf(500), -1.0f);
    EXPECT_EQ(StartOf(501), 12.0f);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo delete bar");

    // "More chords..." on bar 4 (bar 3 has D now): the dialog offers D to play,
    // and its chord goes to bar 4.
    ASSERT_EQ(BarChord(3), 2);
    ASSERT_NO_FATAL_FAILURE(ChordMenu(4, 9));
    frmMC_SetChord* dialog = window->BarMenus()->ChordDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* previous = dialog->findChild<QPushButton*>(QStringLiteral("Command2"));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->text(), "Play previous (D)");
    EXPECT_TRUE(previous->isEnabled());
    const QList<QListWidgetItem*> g = dialog->List1()->findItems(QStringLiteral("G"), Qt::MatchExactly);
    ASSERT_EQ(g.size(), 1);
    QTest::mouseClick(dialog->List1()->viewport(), Qt::LeftButton, {}, dialog->List1()->visualItemRect(g[0]).center());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    MVR_WAIT_EQ(BarChord(4), 7);
    EXPECT_EQ(Label(4)->text(), "G");
    EXPECT_TRUE(window->isEnabled());

    // A right click on free space in the lane at beat 2 (the lane's first event
    // now starts at 12): "Add new event" adds one of the set-up size there.
    ASSERT_EQ(StartOf(501), 12.0f);
    const std::int32_t added = MCSong.IDCounter;
    ChooseInNextPopup(1);
    QTest::mouseClick(window->Canvas(), Qt::RightButton, {}, QPoint(2 * 24 + 5, 60));
    ASSERT_GE(arranger::FindEventByID(added), 0);
    const MCData& e = MCSong.Events[static_cast<std::size_t>(arranger::FindEventByID(added))];
    EXPECT_EQ(e.StartTime, 2.0f);
    EXPECT_EQ(e.Length, static_cast<float>(window->NewEventLength()));
    EXPECT_EQ(e.TrackID, 0);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo add event");
    // With bars on the clipboard the menu offered no "Paste".
    auto* paste = window->BarMenus()->FreeSpaceMenu()->findChild<QAction*>(QStringLiteral("mnuFreeSpace_2"));
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled());

    // Its box shows on the canvas.
    bool shown = false;
    for (std::int32_t i = 0; i <= window->CanvasHost()->EventBoxesLast; ++i)
        shown = shown || window->CanvasHost()->EventBoxes[static_cast<std::size_t>(i)]->ID == added;
    EXPECT_TRUE(shown);

    // Bar 3's menu, "Paste" enabled: "Cut" (the second entry) takes bar 3 (D,
    // event 501) onto the clipboard; then "Delete" (the fourth) on bar 0 goes
    // through the dispatcher, which records a second step.
    ASSERT_NO_FATAL_FAILURE(BarMenu(3, 2));
    EXPECT_EQ(StartOf(501), -1.0f);
    EXPECT_EQ(BarChord(3), 7);  // bar 4's G moved down
    EXPECT_EQ(StartOf(502), 16.0f);
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardLastBar, 0);
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardBars[0].ChordNote, 2);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo cut bar(s)");
    const std::int32_t beforeDelete = UndoModule::UndoCount();
    ASSERT_NO_FATAL_FAILURE(BarMenu(0, 4));
    EXPECT_EQ(UndoModule::UndoCount(), beforeDelete + 2);
    EXPECT_EQ(window->ToolbarButtonCaption(0), "Undo delete bar");
    EXPECT_EQ(StartOf(added), -1.0f);  // the event added in bar 0
}

TEST_F(BarMenusWindowTest, PicturesOfTheBarChordAndFreeSpaceMenus) {
    PutLane(0, 0, 3, 0, 0);
    PutEvent(0, 0, 4.0f, 4.0f, 500);
    for (int b = 0; b <= 3; ++b) {
        MCSong.Bars[static_cast<std::size_t>(b)].ChordNote = static_cast<std::uint8_t>(5 * b % 12);
        MCSong.Bars[static_cast<std::size_t>(b)].HasChord = -1;
    }
    window->Update_View();
    const std::int32_t steps = UndoModule::UndoCount();
    const auto save = [](const QImage& picture, const char* name) {
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.save(PictureFile(QString::fromLatin1(name)))) << name;
    };
    QLabel* bar1 = Label(1);
    ASSERT_NE(bar1, nullptr);
    auto picture = PictureOfNextPopup();
    QTest::mouseClick(bar1, Qt::RightButton, {}, bar1->rect().center());
    save(*picture, kMenuPictures[0]);
    picture = PictureOfNextPopup();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1_2")), Qt::LeftButton);
    save(*picture, kMenuPictures[1]);
    picture = PictureOfNextPopup();
    QTest::mouseClick(window->Canvas(), Qt::RightButton, {}, QPoint(12 * 24, 60));
    save(*picture, kMenuPictures[2]);
    // Closing the menus chose nothing.
    EXPECT_EQ(MCSong.Bars[1].Selected, -1);
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    save(window->grab().toImage(), kMenuPictures[3]);
}

// The same pictures on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(McBarMenusPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("BarMenusWindowTest.Pictures*", 1);
    for (const char* name : kMenuPictures) {
        const QString file = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR) + "/" + name + "-xcb.png";
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}

}  // namespace
}  // namespace mvr::test::mc_bar39
