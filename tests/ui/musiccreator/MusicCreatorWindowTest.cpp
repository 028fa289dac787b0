// The Music Creator window offscreen under the real dispatcher and undo stacks,
// driven with real clicks and keys: start-up zoom, lanes from the add-channel
// dialog, the track panel's rows, the tempo box, the ruler and its menus, the
// marks list, the play cursor, the deferred redraw and closing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "program/HotKeyRunner.h"
#include "ArrangerWindowTest.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/TextFits.h"
#include "support/UserClicks.h"
#include "support/WindowControls.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/wbButton.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/MCHelpPane.h"
#include "ui/support/frmContainer.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::mc_win {
namespace {

// What the window system sends when the user closes a window from its title bar.
void QWindowSystemInterfaceClose(QWindow* Window) {
    QCloseEvent e;
    QGuiApplication::sendEvent(Window, &e);
}

class MusicCreatorWindowTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        Global_MC_ShowHelp = 1;
        InitNewFileSettings();
        window = std::make_unique<frmMusicCreator>(nullptr, 96.0, 96.0);
        Views().MusicCreator = window.get();
        window->Now = [this] { return clock; };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->Update_View();
    }

    template <class T = QWidget>
    T* Child(const char* Name) const {
        T* w = window->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    // Adds a lane through "Add channel": the dialog's row Style, then "Add".
    void AddThroughDialog(int Style) {
        QTest::mouseClick(Child<QPushButton>("Command3"), Qt::LeftButton);
        auto* dialog = window->findChild<frmMC_AddChannel*>();
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->List1();
        const QRect row = list->visualItemRect(list->item(Style));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::int32_t LaneCount() const { return arranger::UsedLaneCount(); }
    ChannelRecord& ChannelOfLane(std::size_t Lane) {
        return ChannelTable[static_cast<std::size_t>(GetChannelIndexEx(MCSong.Channels[Lane].ChannelID, false))];
    }
    // The strip x of a beat at the window's scale and view.
    std::int32_t XOfBeat(double Beat) const {
        return static_cast<std::int32_t>(std::lround((Beat - window->ViewStartBeat()) * window->PixelsPerBeat()));
    }
    std::int32_t UndoDepth() const { return UndoModule::UndoCount(); }

    std::int64_t clock = 5000;
};

TEST_F(MusicCreatorWindowTest, TheZoomListOffersTwelveEntriesAndTheScreenScalesTheStart) {
    auto* zoom = Child<QComboBox>("Combo4");
    ASSERT_EQ(zoom->count(), 12);
    EXPECT_EQ(zoom->itemText(0), "2000 %");
    EXPECT_EQ(zoom->itemText(11), "120 %");
    EXPECT_EQ(zoom->currentText(), "175 %");
    EXPECT_EQ(window->PixelsPerBeat(), 24);
    // "200 %" is one up, "120 %" the last.
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Up);
    EXPECT_EQ(window->PixelsPerBeat(), 28);
    for (int i = 0; i < 3; ++i) QTest::keyClick(zoom, Qt::Key_Down);
    EXPECT_EQ(window->PixelsPerBeat(), 17);

    frmMusicCreator wide(nullptr, 120.0, 120.0);
    EXPECT_EQ(wide.PixelsPerBeat(), 30);
    EXPECT_EQ(wide.findChild<QComboBox*>("Combo4")->currentText(), "214%");
}

// Started minimised, the window paints nothing (without a window manager it is
// mapped all the same); restored, it paints again, and so does a later restore.
TEST_F(MusicCreatorWindowTest, MinimisedItPaintsNothingAndRestoredItPaints) {
    struct PaintCounter : QObject {
        QWidget* top = nullptr;
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* w = qobject_cast<QWidget*>(o);
            if (e->type() == QEvent::Paint && w != nullptr && w->window() == top) ++paints;
            return false;
        }
    } counter;
    counter.top = window.get();
    qApp->installEventFilter(&counter);
    window->hide();
    window->ShowAtStartUp(1);
    EXPECT_EQ(window->WindowState(), 1);
    EXPECT_FALSE(window->updatesEnabled());
    window->Update_View();
    QTest::qWait(200);
    EXPECT_EQ(counter.paints, 0);
    for (int round = 0; round < 2; ++round) {
        window->ShowNormalAndFocus();
        EXPECT_EQ(window->WindowState(), 0);
        EXPECT_TRUE(window->updatesEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
        window->showMinimized();
        EXPECT_FALSE(window->updatesEnabled());
        counter.paints = 0;
    }
    qApp->removeEventFilter(&counter);
}

// Started minimised, as the program starts it, the window leaves the grid and
// the rulers of a new song to its first showing; restored, they stand as in a
// window that was open all along.
TEST_F(MusicCreatorWindowTest, StartedMinimisedItDrawsItsRulersWhenRestored) {
    const auto rulers = [](const QWidget& w) {
        QStringList seen;
        for (const char* name : {"BeatNLabel_", "Line1_", "Label1_", "Command1_", "Label9_", "TempoLabel_", "gridLines_"})
            for (int i = 0;; ++i) {
                const auto* c = w.findChild<QWidget*>(QStringLiteral("%1%2").arg(name).arg(i));
                if (c == nullptr) break;
                if (!c->isVisibleTo(&w)) continue;
                const auto* label = qobject_cast<const QLabel*>(c);
                seen << QStringLiteral("%1%2 %3 %4,%5 %6x%7")
                            .arg(name).arg(i).arg(label ? label->text() : QString())
                            .arg(c->x()).arg(c->y()).arg(c->width()).arg(c->height());
            }
        return seen;
    };
    frmMusicCreator late(nullptr, 96.0, 96.0);
    late.ShowAtStartUp(1);
    late.ShowNewSong();
    EXPECT_EQ(late.findChild<QWidget*>("BeatNLabel_0"), nullptr);
    EXPECT_EQ(late.findChild<QWidget*>("Label1_0"), nullptr);
    late.ShowNormalAndFocus();
    ASSERT_EQ(late.size(), window->size());
    const QStringList open = rulers(*window);
    EXPECT_FALSE(open.isEmpty());
    EXPECT_EQ(rulers(late), open);
}

TEST_F(MusicCreatorWindowTest, AddChannelMakesLanesNamesThemAndSwitchesTheHelpPage) {
    window->LoadHelp_BasedOnChannels();
    EXPECT_EQ(window->HelpPage(), "intro.html");
    AddThroughDialog(0);
    ASSERT_EQ(LaneCount(), 1);
    EXPECT_EQ(window->HelpPage(), "basics.html");
    EXPECT_EQ(QString::fromStdString(ChannelOfLane(0).Name).trimmed(), "MC Drums");
    EXPECT_EQ(ChannelOfLane(0).OutputIndex, 9);
    EXPECT_EQ(Child<QLabel>("Label7_0")->text(), "Drums");
    EXPECT_TRUE(Child("Shape3_0")->isVisible());

    AddThroughDialog(1);
    AddThroughDialog(1);
    ASSERT_EQ(LaneCount(), 3);
    EXPECT_EQ(Child<QLabel>("Label7_2")->text(), "Clean Guitar 2");
    // A second drums lane is refused without a word.
    const std::size_t shown = ui.messages.size();
    AddThroughDialog(0);
    EXPECT_EQ(LaneCount(), 3);
    EXPECT_EQ(ui.messages.size(), shown);
    // Rows stand beside their lanes: drums 150 high, the guitar 120, 4 between.
    EXPECT_EQ(Child("Shape3_1")->y(), 154);
    EXPECT_EQ(Child("Shape3_2")->y(), 278);
    EXPECT_TRUE(window->isEnabled());

    // Undoing the last "add MC channel" takes lane and channel away.
    const std::int32_t id = MCSong.Channels[2].ChannelID;
    UndoModule::Undo();
    EXPECT_EQ(LaneCount(), 2);
    EXPECT_EQ(GetChannelIndexEx(id, false), -1);
    window->Update_View();
    EXPECT_FALSE(Child("Shape3_2")->isVisible());
}

TEST_F(MusicCreatorWindowTest, AFifthDistortedGuitarIsRefusedAndTheHelpStays) {
    for (int i = 0; i < 4; ++i) AddThroughDialog(2);
    ASSERT_EQ(LaneCount(), 4);
    window->SetHelpFile("intro.html");
    AddThroughDialog(2);
    EXPECT_EQ(LaneCount(), 4);
    ASSERT_FALSE(ui.messages.empty());
    const std::string& text = ui.messages.back().text;
    EXPECT_EQ(text.rfind("Can't create more than 4 channels using the", 0), 0u) << text;
    EXPECT_NE(text.find("\r\ndistorted guitar style"), std::string::npos) << text;
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(window->HelpPage(), "intro.html");
}

TEST_F(MusicCreatorWindowTest, TheRowsSwitchesAndBarsSendTheirMessages) {
    AddThroughDialog(3);  // bass
    AddThroughDialog(1);  // clean guitar
    ASSERT_EQ(LaneCount(), 2);
    ChannelRecord& bass = ChannelOfLane(0);

    QTest::mouseClick(Child("MuteLabel_0"), Qt::LeftButton);
    EXPECT_EQ(bass.Mute, -1);
    EXPECT_EQ(Child<QLabel>("MuteLabel_0")->property("BackColor").toInt(), 0xC0FFC0);
    QTest::mouseClick(Child("SoloLabel_0"), Qt::LeftButton);
    EXPECT_EQ(bass.Solo, -1);
    EXPECT_EQ(Child<QLabel>("SoloLabel_0")->property("BackColor").toInt(), 0xC0FFFF);
    QTest::mouseClick(Child("MuteLabel_0"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>("MuteLabel_0")->property("BackColor").toInt(), 0xE0E0E0);

    // A right click on the pan bar: one "Change pan" step and the centre.
    auto* pan = Child<controls::NHScrollbar>("NHScrollbar1_0");
    bass.Pan = 10;
    const std::int32_t before = UndoDepth();
    QTest::mouseClick(pan, Qt::RightButton, {}, QPoint(20, 7));
    EXPECT_EQ(UndoDepth(), before + 1);
    EXPECT_EQ(bass.Pan, 64);
    EXPECT_EQ(pan->Value(), 64);
    // A drag: one step at the press, none while moving.
    QTest::mousePress(pan, Qt::LeftButton, {}, QPoint(10, 7));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 7), QPointF(100, 7), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(pan, &move);
    QTest::mouseRelease(pan, Qt::LeftButton, {}, QPoint(100, 7));
    EXPECT_EQ(UndoDepth(), before + 2);
    EXPECT_GT(bass.Pan, 64);
    // A pan change from elsewhere moves the lane's bar.
    SendMsg(Msg_SetChannelPan, MCSong.Channels[1].ChannelID, 30);
    EXPECT_EQ(Child<controls::NHScrollbar>("NHScrollbar1_1")->Value(), 30);

    // The volume bar sends its percent x 1.27 when released.
    auto* vol = Child<controls::CoolHBar>("CoolHBar1_0");
    QTest::mouseClick(vol, Qt::LeftButton, {}, QPoint(vol->width() / 2, 7));
    EXPECT_NEAR(GetChannelVolume(bass.ChannelID), vol->Value(), 1);

    // "Auto" flips and shows it.
    QTest::mouseClick(Child("Label10_0"), Qt::LeftButton);
    EXPECT_EQ(MCSong.Channels[0].Auto, 0);
    EXPECT_FALSE(Child<QLabel>("Label10_0")->font().bold());
    QTest::mouseClick(Child("Label10_0"), Qt::LeftButton);
    EXPECT_EQ(MCSong.Channels[0].Auto, -1);
}

TEST_F(MusicCreatorWindowTest, UpAndDownSwapRowsAndStopAtTheEnds) {
    AddThroughDialog(0);
    AddThroughDialog(3);
    AddThroughDialog(4);
    const auto names = [this] {
        return Child<QLabel>("Label7_0")->text() + "," + Child<QLabel>("Label7_1")->text() + "," +
               Child<QLabel>("Label7_2")->text();
    };
    ASSERT_EQ(names(), "Drums,Bass Guitar,Piano");
    QTest::mouseClick(Child("wbButton2_0"), Qt::LeftButton);  // up on the top row
    EXPECT_EQ(names(), "Drums,Bass Guitar,Piano");
    QTest::mouseClick(Child("wbButton4_2"), Qt::LeftButton);  // down on the bottom row
    EXPECT_EQ(names(), "Drums,Bass Guitar,Piano");
    QTest::mouseClick(Child("wbButton2_2"), Qt::LeftButton);
    EXPECT_EQ(names(), "Drums,Piano,Bass Guitar");
    QTest::mouseClick(Child("wbButton4_0"), Qt::LeftButton);
    EXPECT_EQ(names(), "Piano,Drums,Bass Guitar");
    // "Options" opens the track menu.
    EXPECT_TRUE(Child("wbButton1_0")->isVisible());
    EXPECT_TRUE(Child("wbButton1_0")->isEnabled());
}

TEST_F(MusicCreatorWindowTest, WhileBusyThePatchButtonDoesNothing) {
    AddThroughDialog(3);
    ChannelServices().IsSongPlaying = [] { return true; };
    QTest::mouseClick(Child("wbButton3_0"), Qt::LeftButton);
    EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
    QTest::mouseClick(Child("MuteLabel_0"), Qt::LeftButton);
    EXPECT_EQ(ChannelOfLane(0).Mute, -1);
    ChannelServices().IsSongPlaying = nullptr;
    // Otherwise the list opens for the lane's channel; its modality, not a
    // disabled window, keeps the input from the arranger.
    QTest::mouseClick(Child("wbButton3_0"), Qt::LeftButton);
    frmPatchSelectionWin* list = SharedPatchSelectionWin();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChannelID, ChannelOfLane(0).ChannelID);
    EXPECT_TRUE(window->isEnabled());
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
}

TEST_F(MusicCreatorWindowTest, TheToolbarPlaysStopsAndSetsUpAndWaitsWhileBusy) {
    auto* bar = Child<controls::CoolToolBar>("CoolToolBar3");
    std::vector<std::string> calls;
    HotKeyHooks().Button_Play = [&](bool) { calls.push_back("play"); };
    HotKeyHooks().Button_Stop = [&] { calls.push_back("stop"); };
    // "Play from" without marks plays from where the song stands.
    ClickToolButton(bar, 6);
    ClickToolButton(bar, 7);
    ChannelServices().IsSongPlaying = [] { return true; };
    ClickToolButton(bar, 6);
    ClickToolButton(bar, 7);
    ClickToolButton(bar, 8);
    ChannelServices().IsSongPlaying = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"play", "play", "stop"}));
    HotKeyHooks().Button_Play = nullptr;
    HotKeyHooks().Button_Stop = nullptr;

    // "Set up": "Align to grid" > "1/4 beats", then "New events size" > "1/2 beats".
    const auto choose = [&](int Submenu, int Downs) {
        ClickToolButton(bar, 3);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        popup->setActiveAction(popup->actions().at(Submenu));
        QTest::keyClick(popup, Qt::Key_Right);
        QWidget* sub = QApplication::activePopupWidget();
        ASSERT_NE(sub, popup);
        // The submenu opens on its first entry.
        for (int i = 0; i < Downs; ++i) QTest::keyClick(sub, Qt::Key_Down);
        QTest::keyClick(sub, Qt::Key_Return);
    };
    choose(0, 2);
    EXPECT_DOUBLE_EQ(window->GridStep(), 0.25);
    choose(1, 3);
    EXPECT_DOUBLE_EQ(window->NewEventLength(), 0.5);
    EXPECT_DOUBLE_EQ(window->GridStep(), 0.25);
}

// The header at the window's first size, in the font in use: each label's text
// and each list's longest entry are whole, and no control covers the next one.
TEST_F(MusicCreatorWindowTest, TheHeaderShowsItsTextsAndListsWhole) {
    const char* row[] = {"CoolToolBar3", "Label8", "Text1",  "Command4_0", "Command4_1",
                         "Label3",       "Combo1", "Combo3", "Label4",     "Combo4"};
    for (std::size_t i = 0; i + 1 < std::size(row); ++i)
        EXPECT_LT(Child(row[i])->geometry().right(), Child(row[i + 1])->x()) << row[i] << " covers " << row[i + 1];
    for (const char* name : {"Label8", "Label3", "Label4"}) EXPECT_TRUE(ShowsWholeText(Child(name)));
    for (const char* name : {"Combo1", "Combo3", "Combo4"}) {
        auto* list = Child<QComboBox>(name);
        for (int i = 0; i < list->count(); ++i) EXPECT_TRUE(ShowsWholeText(list, list->itemText(i)));
    }
    EXPECT_LE(Child("Combo4")->geometry().right(), window->width());
    EXPECT_EQ(Child<QComboBox>("Combo4")->currentText(), "175 %");
}

// "Delete" has nothing to do: it is drawn greyed, and the pointer neither
// highlights nor clicks it.
TEST_F(MusicCreatorWindowTest, TheToolbarsDeleteIsDisabled) {
    auto* bar = Child<controls::CoolToolBar>("CoolToolBar3");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->ButtonEnabled(5));
    for (std::int32_t i : {0, 1, 2, 3, 4, 6, 7, 8}) EXPECT_TRUE(bar->ButtonEnabled(i)) << i;
    std::int32_t clicks = 0;
    QObject::connect(bar, &controls::CoolToolBar::ButtonClicked, bar, [&](std::int32_t) { ++clicks; });
    ClickToolButton(bar, 5);
    EXPECT_EQ(bar->Model().HoverIndex(), -1);
    EXPECT_EQ(clicks, 0);
    const QImage greyed = bar->grab().toImage();
    bar->SetButtonEnabled(5, true);
    EXPECT_NE(bar->grab().toImage(), greyed);
    ClickToolButton(bar, 5);
    EXPECT_EQ(clicks, 1);
}

// Each toolbar button is drawn whole: none lies over another ("Set up" once
// covered half of "Delete"), and the bar paints each as it paints it alone.
TEST_F(MusicCreatorWindowTest, TheToolbarShowsEachButtonWhole) {
    auto* bar = Child<controls::CoolToolBar>("CoolToolBar3");
    ASSERT_NE(bar, nullptr);
    const auto place = [](const controls::CoolToolBar& b, std::int32_t i) {
        std::int32_t x = 0, y = 0, w = 0, h = 0, special = 0;
        std::string caption;
        b.GetButtonData(i, x, y, w, h, caption, special);
        return QRect(x, y, w, h);
    };
    const QImage shown = bar->grab().toImage();
    int buttons = 0;
    for (std::int32_t i = 0; i <= controls::CoolToolBar::Const_Max_Buttons; ++i) {
        if (!bar->ButtonIsUsed(i)) continue;
        ++buttons;
        SCOPED_TRACE(i);
        const QRect room = place(*bar, i);
        EXPECT_TRUE(bar->rect().contains(room));
        for (std::int32_t j = 0; j <= controls::CoolToolBar::Const_Max_Buttons; ++j)
            if (j != i && bar->ButtonIsUsed(j)) EXPECT_FALSE(room.intersects(place(*bar, j))) << "button " << j;
        controls::CoolToolBar alone;
        alone.InitProperties();
        alone.resize(bar->size());
        std::int32_t x = 0, y = 0, w = 0, h = 0, special = 0;
        std::string caption;
        bar->GetButtonData(i, x, y, w, h, caption, special);
        alone.AddButton(i, x, y, w, h, caption, special);
        alone.SetzImg(i, bar->zImg(i));
        alone.SetButtonEnabled(i, bar->ButtonEnabled(i));
        EXPECT_TRUE(PaintedAlike(shown, alone.grab().toImage(), room));
    }
    EXPECT_EQ(buttons, 9);
}

// A lane's pan read-out stands beside the bar, the fill and the centre mark:
// each of its texts is whole, and so is the bar; and "Patch:" runs under no
// patch button.
TEST_F(MusicCreatorWindowTest, ALanesPanReadOutIsWholeWhereverTheBarStands) {
    AddThroughDialog(3);
    auto* pan = Child<controls::NHScrollbar>("NHScrollbar1_0");
    ASSERT_NE(pan, nullptr);
    // The captions before the bars are whole too; the patch button keeps the
    // design's right end, the bars their places.
    for (const char* name : {"Label6_0", "Label5_0", "Label2_0"}) EXPECT_TRUE(ShowsWholeText(Child(name)));
    EXPECT_EQ(Child("wbButton3_0")->geometry().right(), 161);
    EXPECT_EQ(Child("NHScrollbar1_0")->geometry(), QRect(40, Child("Label2_0")->y(), 122, 15));
    for (const std::int32_t value : {64, 0, 127, 70, 58}) {
        SCOPED_TRACE(value);
        SendMsg(Msg_SetChannelPan, ChannelOfLane(0).ChannelID, value);
        ASSERT_NEAR(pan->Value(), value, 1);
        ASSERT_TRUE(pan->ReadoutShown());
        ASSERT_FALSE(pan->ReadoutText().isEmpty());
        const QImage painted = pan->grab().toImage();
        EXPECT_TRUE(DrawnTextUncovered(painted, pan->ReadoutArea(), Qt::AlignCenter, pan->ReadoutText(),
                                       controls::DefaultControlFont(), pan->palette().color(QPalette::WindowText),
                                       controls::ToQColor(static_cast<std::uint32_t>(pan->BackColor()))));
        EXPECT_TRUE(PaintedWhole(painted, QRect(pan->BarLeft(), 0, controls::pan::kBarWidth, pan->height()),
                                 controls::ToQColor(static_cast<std::uint32_t>(pan->BarColor()))));
    }
}

// A lane's row shows its texts whole at the font in use: the patch name on its
// button ("29 - Overdrive Guitar" lost its first and last letters), drawn
// smaller where it needs but legible, and "Options" inside their outlines, a
// pixel clear of them; "Auto", bold or not, within the row, clear of "Options".
TEST_F(MusicCreatorWindowTest, ALanesRowShowsItsTextsWhole) {
    // The new lanes' patches, named as a General MIDI font names them.
    struct KeptPatches {
        std::vector<PatchEntry> List = MelodicPatchList;
        ~KeptPatches() { MelodicPatchList = List; }
    } kept;
    ASSERT_GT(MelodicPatchList.size(), 29u);
    MelodicPatchList[29] = PatchEntry{"Overdrive Guitar", 29, 0, 0};
    MelodicPatchList[25] = PatchEntry{"Acoustic Guitar (steel)", 25, 0, 0};
    AddThroughDialog(2);
    AddThroughDialog(1);
    ASSERT_EQ(LaneCount(), 2);
    for (const char* lane : {"0", "1"}) {
        SCOPED_TRACE(lane);
        const auto child = [&](const char* name) { return Child((std::string(name) + "_" + lane).c_str()); };
        auto* patch = static_cast<controls::wbButton*>(child("wbButton3"));
        EXPECT_TRUE(patch->Caption() == "29 - Overdrive Guitar" || patch->Caption() == "25 - Acoustic Guitar (steel)")
            << patch->Caption().toStdString();
        EXPECT_TRUE(CaptionInkInside(patch, 7));
        auto* options = static_cast<controls::wbButton*>(child("wbButton1"));
        EXPECT_EQ(options->Caption(), "Options");
        EXPECT_TRUE(CaptionInkInside(options, 7));
        auto* autoLabel = static_cast<QLabel*>(child("Label10"));
        // On (bold) and, after a click, off.
        for (int click = 0; click < 2; ++click) {
            EXPECT_EQ(autoLabel->font().bold(), click == 0);
            EXPECT_TRUE(ShowsWholeText(autoLabel));
            QTest::mouseClick(autoLabel, Qt::LeftButton);
        }
        EXPECT_LT(options->geometry().right(), autoLabel->x());
        EXPECT_LT(autoLabel->x() + autoLabel->fontMetrics().horizontalAdvance(autoLabel->text()),
                  child("Shape3")->geometry().right());
    }
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab(QRect(0, 0, 180, 400)).save(folder + QStringLiteral("/frmMusicCreator-lanes.png")));
}

TEST_F(MusicCreatorWindowTest, PlayFromAMarkStartsJustBeforeIt) {
    SendMsg(Msg_AddMark, 0.0, -1.0, std::string("Start"));
    SendMsg(Msg_AddMark, 8.0, -1.0, std::string("Verse"));
    std::vector<double> playedFrom;
    HotKeyHooks().Button_Play = [&](bool) { playedFrom.push_back(PlayPos); };
    auto* bar = Child<controls::CoolToolBar>("CoolToolBar3");
    ChooseInNextPopup(2);
    ClickToolButton(bar, 7);
    ChooseInNextPopup(1);
    ClickToolButton(bar, 7);
    HotKeyHooks().Button_Play = nullptr;
    ASSERT_EQ(playedFrom.size(), 2u);
    EXPECT_DOUBLE_EQ(playedFrom[0], 7.9);
    EXPECT_DOUBLE_EQ(playedFrom[1], 0.0);
}

TEST_F(MusicCreatorWindowTest, ATempoLabelsRightClickOpensTheSharedTempoMenuOnItsChange) {
    SendMsg(Msg_AddTempoChange, 4.0, 100);
    window->Update_View();
    std::int32_t id = 0, bpm = 0;
    double beat = 0;
    ASSERT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    const std::int32_t other = id ^ 1;  // another ID (IDs count up from the lowest number)
    mnuTempoWorkID = other;
    QTest::mouseClick(Child("TempoLabel_0"), Qt::LeftButton);
    EXPECT_EQ(mnuTempoWorkID, other);
    QTest::mouseClick(Child("TempoLabel_0"), Qt::RightButton);
    EXPECT_EQ(mnuTempoWorkID, id);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, frmContainer::Instance().Menu(frmContainer::SharedMenu::TempoProperties_Top));
    popup->close();
}

// (What the box takes and refuses, as every tempo box: BoxesAndButtonsTest.)
TEST_F(MusicCreatorWindowTest, TheTempoBoxAndItsButtonsHoldTheTempoWithin30And250) {
    auto* box = Child<QLineEdit>("Text1");
    struct Case {
        const char* Typed;
        std::int32_t Bpm;
    };
    // A tempo out of range and a word are refused: the box keeps the song's tempo.
    for (const Case& c : {Case{"100", 100}, Case{"300", 100}, Case{"word", 100}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.Typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(SongBPM, c.Bpm) << c.Typed;
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.Bpm)) << c.Typed;
    }
    QTest::mouseClick(Child<QPushButton>("Command4_0"), Qt::LeftButton);
    EXPECT_EQ(SongBPM, 104);
    QTest::mouseClick(Child<QPushButton>("Command4_1"), Qt::LeftButton);
    EXPECT_EQ(SongBPM, 100);
    // Esc is no tempo key.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(SongBPM, 100);
    EXPECT_EQ(box->text().toStdString(), "100");
}

TEST_F(MusicCreatorWindowTest, RulerClicksSetThePlayPositionAndItsMenuAddsTemposAndMarks) {
    QWidget* ruler = window->Ruler();
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(XOfBeat(7.6), 10));
    EXPECT_DOUBLE_EQ(PlayPos, 8.0);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(XOfBeat(7.4), 10));
    EXPECT_DOUBLE_EQ(PlayPos, 4.0);

    // "Add new tempo change..." at beat 16: 300 becomes 250; at beat 20 blanks become 30.
    ui.textAnswers = {std::string("300")};
    ChooseInNextPopup(2);
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(16), 10));
    ASSERT_FALSE(ui.inputs.empty());
    EXPECT_EQ(ui.inputs.back().title, "Add new tempo change");
    std::int32_t id = 0, bpm = 0;
    double beat = 0;
    ASSERT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    EXPECT_DOUBLE_EQ(beat, 16.0);
    EXPECT_EQ(bpm, 250);
    ui.textAnswers = {std::string("   ")};
    ChooseInNextPopup(2);
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(8), 10));
    ASSERT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    EXPECT_DOUBLE_EQ(beat, 8.0);
    EXPECT_EQ(bpm, 30);
    // The tempo labels show both changes.
    window->Update_View();
    EXPECT_EQ(Child<QLabel>("TempoLabel_0")->text(), "BPM: 30");
    EXPECT_EQ(Child<QLabel>("TempoLabel_1")->text(), "BPM: 250");

    // "Add new mark...": blanks add nothing, "Verse" a point mark at the beat.
    ui.textAnswers = {std::string("  ")};
    ChooseInNextPopup(1);
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(8), 10));
    EXPECT_EQ(MarksCount, 0);
    ui.textAnswers = {std::string("Verse")};
    ChooseInNextPopup(1);
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(8), 10));
    ASSERT_EQ(MarksTable[0].InUse, -1);
    EXPECT_EQ(MarksTable[0].Name, "Verse");
    EXPECT_DOUBLE_EQ(MarksTable[0].StartPos, 8.0);
    EXPECT_DOUBLE_EQ(MarksTable[0].EndPos, -1.0);
    EXPECT_EQ(Child<QLabel>("Label9_0")->text(), "Verse");
}

TEST_F(MusicCreatorWindowTest, SettingTheEndOfThePreviousMarkChangesTheProjectWithoutUndo) {
    SendMsg(Msg_AddMark, 4.0, -1.0, std::string("Intro"));
    QWidget* ruler = window->Ruler();
    // Before every mark the entry reads "--" and cannot be chosen.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        const QAction* entry = menu->actions().at(3);
        EXPECT_EQ(entry->text(), "Set end of previous mark: --");
        EXPECT_FALSE(entry->isEnabled());
        menu->close();
    });
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(4), 10));

    ProjectChanged = false;
    const std::int32_t steps = UndoDepth();
    ChooseInNextPopup(3);
    QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(12), 10));
    EXPECT_EQ(window->RulerPrevMarkIndex, 0);
    EXPECT_DOUBLE_EQ(MarksTable[0].EndPos, 12.0);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(UndoDepth(), steps);
}

TEST_F(MusicCreatorWindowTest, AMarkLabelsMenuRecoloursOrDeletesItsMark) {
    SendMsg(Msg_AddMark, 2.0, 6.0, std::string("Intro"));
    SendMsg(Msg_AddMark, 8.0, -1.0, std::string("Verse"));
    auto* label = Child<QLabel>("Label9_1");
    ASSERT_EQ(label->text(), "Verse");
    // "Change Mark color...": the dialog starts at the mark's colour; cancelling changes nothing.
    MarksTable[1].Colour = 0x112233;
    ui.colorAnswers = {std::nullopt};
    ChooseInNextPopup(1);
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(ui.colorDialogs.size(), 1u);
    EXPECT_EQ(ui.colorDialogs[0].initial, 0x112233u);
    EXPECT_EQ(MarksTable[1].Colour, 0x112233);
    ui.colorAnswers = {std::uint32_t{0xC86414}};
    ChooseInNextPopup(1);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(MarksTable[1].Colour, 0xC86414);
    // Its frame takes 30 off each part of the colour.
    EXPECT_EQ(Child("Shape6_1")->property("BorderColor").toInt(), 0xAA4600);
    // "Delete Mark".
    ChooseInNextPopup(2);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(MarksTable[1].InUse, 0);
    EXPECT_FALSE(Child("Label9_1")->isVisible());
    EXPECT_EQ(Child<QComboBox>("Combo2")->count(), 1);
}

TEST_F(MusicCreatorWindowTest, BarNumbersPassTheirClicksToTheRuler) {
    QTest::mouseClick(Child("BeatNLabel_3"), Qt::LeftButton, {}, QPoint(1, 3));
    EXPECT_DOUBLE_EQ(PlayPos, 12.0);
    EXPECT_EQ(Child<QLabel>("BeatNLabel_3")->text(), "4");
}

TEST_F(MusicCreatorWindowTest, TheLanesAndThePanelScrollTogether) {
    for (int style : {0, 1, 2, 3}) AddThroughDialog(style);
    auto* bar = Child<QScrollBar>("VScroll1");
    ASSERT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 150 + 3 * 120 + 16 - Child("Picture5")->height());
    bar->setValue(50);
    EXPECT_EQ(Child("Picture2")->y(), -50);
    EXPECT_EQ(window->Canvas()->y(), -50);
    // Back to fewer lanes than the frame holds: off, and both back at the top.
    UndoModule::Undo();
    UndoModule::Undo();
    window->Update_View();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(Child("Picture2")->y(), 0);
    EXPECT_EQ(window->Canvas()->y(), 0);
}

// The song's operations reach the window: a longer song widens the scroll
// range, a new song narrows it and puts the view back at its start.
TEST_F(MusicCreatorWindowTest, TheSongsOperationsSetTheScrollRange) {
    auto* bar = Child<QScrollBar>("HScroll1");
    const std::int32_t shortSong = bar->maximum();
    EXPECT_LT(shortSong, 40);
    arranger::SetLastBar(30);
    arranger::UpdateHScrollRange();
    EXPECT_EQ(bar->maximum(), shortSong + 80);
    EXPECT_TRUE(bar->isEnabled());
    bar->setValue(60);
    EXPECT_EQ(window->ViewStartBeat(), 60);
    InitNewFileSettings();
    EXPECT_EQ(bar->maximum(), shortSong);
    EXPECT_EQ(window->ViewStartBeat(), 0);
}

TEST_F(MusicCreatorWindowTest, PickingAMarkScrollsToItAndMovesThePlayPosition) {
    // Bars 0..30 in use: the view can reach beat 40.
    arranger::SetLastBar(30);
    arranger::UpdateHScrollRange();
    SendMsg(Msg_AddMark, 40.0, -1.0, std::string("Chorus"));
    SendMsg(Msg_AddMark, 8.0, -1.0, std::string("Verse"));
    auto* marks = Child<QComboBox>("Combo2");
    ASSERT_EQ(marks->count(), 2);
    EXPECT_EQ(marks->itemText(0), "Verse");
    marks->setFocus();
    QTest::keyClick(marks, Qt::Key_Down);
    QTest::keyClick(marks, Qt::Key_Down);
    EXPECT_EQ(window->ViewStartBeat(), 40);
    EXPECT_DOUBLE_EQ(PlayPos, 40.0);

    // The list refilled (a mark added, as a project's load refills it too)
    // still shows "Chorus". The user scrolls back and moves the play position;
    // then the box loses the focus, to the tempo box or to another program's
    // window: that chooses nothing, and the view and the position stay.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    marks->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->lineEdit()->hasFocus(); }, 5000));
    SendMsg(Msg_AddMark, 16.0, -1.0, std::string("Bridge"));
    ASSERT_EQ(marks->count(), 3);
    ASSERT_EQ(marks->currentText(), "Chorus");
    Child<QScrollBar>("HScroll1")->setValue(0);
    SendMsg(Msg_SetPlayPos, 4.0);
    QTest::mouseClick(Child<QLineEdit>("Text1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !marks->lineEdit()->hasFocus(); }, 5000));
    EXPECT_EQ(window->ViewStartBeat(), 0);
    EXPECT_DOUBLE_EQ(PlayPos, 4.0);
    marks->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->lineEdit()->hasFocus(); }, 5000));
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !marks->lineEdit()->hasFocus(); }, 5000));
    EXPECT_EQ(window->ViewStartBeat(), 0);
    EXPECT_DOUBLE_EQ(PlayPos, 4.0);
    // A choice from the list is still one.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(marks, QStringLiteral("Verse")));
    EXPECT_EQ(window->ViewStartBeat(), 8);
    EXPECT_DOUBLE_EQ(PlayPos, 8.0);
}

TEST_F(MusicCreatorWindowTest, ThePlayCursorFollowsAndScrollsOnlyWhenAsked) {
    AddThroughDialog(3);
    const auto& segments = window->PosShapes();
    ASSERT_EQ(segments.size(), 2u);
    window->UpdatePlayPos(10.5, false);
    EXPECT_EQ(segments[0]->x(), 252);
    EXPECT_TRUE(segments[1]->isVisible());
    EXPECT_EQ(window->LastPlayPos(), 10);
    // With a box under the cursor the segment above the lane is 4 pixels high.
    window->ShownBoxes = [] { return std::vector<arranger::BoxSpan>{{0, 240, 48}}; };
    window->UpdatePlayPos(10.5, false);
    EXPECT_EQ(segments[0]->height(), 4);
    window->ShownBoxes = nullptr;
    window->UpdatePlayPos(10.5, false);
    EXPECT_EQ(segments[0]->height(), 124);

    // Bars 0..30 in use: the view can follow the cursor there.
    arranger::SetLastBar(30);
    arranger::UpdateHScrollRange();
    const std::int32_t far = window->ViewStartBeat() + window->Viewport()->width() / 24 + 10;
    window->UpdatePlayPos(far, false);
    EXPECT_FALSE(segments[0]->isVisible());
    EXPECT_EQ(window->ViewStartBeat(), 0);
    window->UpdatePlayPos(far, true);
    EXPECT_EQ(window->ViewStartBeat(), far);
    // The "Scroll on Playback" box is what the runs pass.
    QTest::mouseClick(Child<QCheckBox>("Check2"), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(window->ScrollOnPlayback());
}

TEST_F(MusicCreatorWindowTest, RedrawsWaitForTheSongArraysAndResizesRedrawOnce) {
    MCSong.Events.clear();
    window->Update_View();
    auto* timer = window->findChild<QTimer*>("ResizeTimer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    InitNewFileSettings();
    // The retry comes more than 250 ms after the stamp (now + 1000 ms).
    clock += 1200;
    window->ResizeTimer1_Timer();
    EXPECT_TRUE(timer->isActive());
    clock += 100;
    window->ResizeTimer1_Timer();
    EXPECT_FALSE(timer->isActive());

    // A burst of resizes: one redraw after the last has rested 250 ms.
    window->resize(800, 520);
    clock += 100;
    window->resize(820, 540);
    window->ResizeTimer1_Timer();
    EXPECT_TRUE(timer->isActive());
    clock += 251;
    window->ResizeTimer1_Timer();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MusicCreatorWindowTest, ShowHelpTogglesThePaneAndTheUsersCloseMinimises) {
    const bool shown = window->HelpShown();
    EXPECT_EQ(window->HelpPane()->isVisible(), shown);
    QTest::mouseClick(window->HelpPane()->wbButton5(), Qt::LeftButton);
    EXPECT_FALSE(window->HelpShown());
    EXPECT_FALSE(window->HelpPane()->isVisible());

    // The title bar's close minimises; the window stays with its state.
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QWindowSystemInterfaceClose(handle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 1000));
    EXPECT_FALSE(window->HelpShown());
}

// A picture of the window with three lanes, two marks and two tempo changes,
// for a person to look at.
TEST_F(MusicCreatorWindowTest, PictureOfTheWindow) {
    for (int style : {0, 3, 1}) AddThroughDialog(style);
    SendMsg(Msg_AddMark, 0.0, 8.0, std::string("Intro"));
    SendMsg(Msg_AddMark, 8.0, -1.0, std::string("Verse"));
    SendMsg(Msg_AddTempoChange, 4.0, 100);
    SendMsg(Msg_AddTempoChange, 12.0, 140);
    window->Update_View();
    window->UpdatePlayPos(6.0, false);
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(Child<QLabel>("TempoLabel_1")->text(), "BPM: 140");
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/frmMusicCreator.png")));
}

}  // namespace
}  // namespace mvr::test::mc_win
