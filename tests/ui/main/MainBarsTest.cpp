// The main window's top bar and left pane, driven as a user drives them: the
// controls in their places, the tempo box, the bars, the toolbars and their
// answers, the header labels, the hot keys of the panes, and one session from
// start to close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/Main.h"
#include "audio/AudioRecorder.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/PatternFiles.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "program/ChannelsListLogic.h"
#include "program/HotKeyRunner.h"
#include "program/MsgManager.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "support/ProgramFolder.h"
#include "support/QtWaits.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/SystemSoundFonts.h"
#include "support/Xvfb.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/controls/ControlsLogic.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/MCHelpPane.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmStartUp.h"
#include "ui/project/frmNewFile.h"
#include "ui/transport/frmRecorder.h"

using namespace mvr;
using test::ClickToolButton;

namespace {

constexpr std::int32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

bool Recording() { return MainRecorder() && MainRecorder()->Is_Recording; }

// The X display the session runs on when it runs under Xvfb, else none.
std::optional<std::string> SessionDisplay() {
    if (const char* d = std::getenv("MELVORA_TEST_DISPLAY")) return std::string(d);
    return std::nullopt;
}

struct MainBarsTest : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    // No X display (the keyboard library cannot open the keyboard), unless the
    // run on an X server below asks for its display.
    test::ScopedEnv display{"DISPLAY", SessionDisplay()};
    test::RecordingUi ui;
    std::unique_ptr<frmMain> main;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
        main.reset(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    }
    void TearDown() override {
        if (main) main->close();
        main.reset();
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }

    QWidget* Top() { return main->Picture2(); }
    QWidget* Left() { return main->Picture1(); }
    template <class T = QWidget>
    T* TopChild(const char* name) {
        return Top()->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    template <class T = QWidget>
    T* LeftChild(const char* name) {
        return Left()->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    // Presses a bar and lets it go where it reads Value (a bar narrower than
    // its range has values between two pixels: the pointer goes there).
    static void ReleaseBarAt(controls::CoolHBar* bar, std::int32_t Value) {
        ASSERT_NE(bar, nullptr);
        double x = 0.0;
        while (x < bar->width() && controls::hbar::ValueAt(x, bar->width(), bar->MaxValue()) < Value) x += 0.01;
        ASSERT_EQ(controls::hbar::ValueAt(x, bar->width(), bar->MaxValue()), Value);
        const QPointF local(x, bar->height() / 2.0);
        const QPointF global = QPointF(bar->mapToGlobal(QPoint(0, 0))) + local;
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
    // Types Text into the tempo box over what it holds, then Enter.
    void TypeTempo(const QString& Text) {
        QLineEdit* box = main->Text1();
        box->setFocus();
        box->selectAll();
        if (Text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, Text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    std::int32_t AddPiano(const std::string& Name) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, Name);
        main->ChannelsList1().AddNew_Channel(id, true);
        return id;
    }
};

// --- Layout ------------------------------------------------------------------------------------------

TEST_F(MainBarsTest, EveryControlOfBothPanesStandsAtItsPlaceAndSize) {
    EXPECT_EQ(Top()->height(), 55);
    EXPECT_EQ(Top()->y(), 0);
    EXPECT_EQ(Left()->width(), 231);
    EXPECT_EQ(main->KeyboardPane(), Top());
    struct Place {
        const char* name;
        QRect rect;  // a width and height of -1: not given, only the place is checked
    };
    const Place top[] = {
        {"CoolToolBar3", {0, 2, 351, 26}},    {"CoolToolBar6", {360, 2, 100, 26}}, {"Picture3", {488, 5, 113, 21}},
        {"Command2", {764, 4, 53, 49}},       {"LabelCPU", {824, 40, -1, -1}},
        {"Combo2", {204, 32, 69, 21}},        {"Label14", {276, 32, 17, 19}},
        {"CoolHBar3", {296, 40, 44, 11}},     {"Label15", {296, 28, -1, -1}},      {"Text1", {388, 33, 33, 19}},
        {"CoolToolBar4", {420, 32, 39, 22}},  {"Label13", {488, 35, -1, -1}},      {"CoolToolBar5", {540, 32, 21, 21}},
        {"CoolHBar1", {570, 40, 70, 13}},     {"CoolHBar2", {646, 40, 70, 13}},
    };
    for (const Place& p : top) {
        QWidget* w = TopChild(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->pos(), p.rect.topLeft()) << p.name;
        if (p.rect.width() >= 0) { EXPECT_EQ(w->size(), p.rect.size()) << p.name; }
    }
    // The recording device's list follows its label's whole caption, which a
    // font wider than the design's needs more room for, and ends where the
    // design ends it.
    QWidget* devices = TopChild("Combo1");
    ASSERT_NE(devices, nullptr);
    EXPECT_GE(devices->x(), 64);
    EXPECT_EQ(devices->geometry(), QRect(devices->x(), 32, 64 + 137 - devices->x(), 21));
    EXPECT_TRUE(test::ShowsWholeText(TopChild<QLabel>("LabelAudioInput")));
    // The length display follows its caption's whole "Length:", which a font
    // wider than the design's needs more room for, before the Music Creator button.
    QWidget* lengthBox = TopChild("Picture4");
    ASSERT_NE(lengthBox, nullptr);
    EXPECT_GE(lengthBox->x(), 644);
    EXPECT_EQ(lengthBox->geometry(), QRect(lengthBox->x(), 5, 113, 21));
    EXPECT_LT(lengthBox->geometry().right(), TopChild("Command2")->x());
    // The song key's "Set" is drawn whole in its picture (two pixels wider than
    // the design's 14 for it): no ink on its edges.
    const QImage set = TopChild<controls::CoolToolBar>("CoolToolBar5")->zImg(0);
    ASSERT_EQ(set.width(), 16);
    int first = set.width(), last = -1;
    for (int x = 0; x < set.width(); ++x)
        for (int y = 0; y < set.height(); ++y)
            if (const QColor c = set.pixelColor(x, y); c.alpha() > 128 && c.lightness() < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_GT(first, 0);
    EXPECT_LT(last, set.width() - 1);
    EXPECT_GE(last - first, 7) << "the word is drawn";
    // On the bar, every letter shows and stands clear of the button's outline:
    // the bar painted with the word and without it differs in the word's pixels
    // alone, all a pixel or more inside the outline.
    {
        auto* bar = TopChild<controls::CoolToolBar>("CoolToolBar5");
        int ink = 0;
        for (int x = 0; x < set.width(); ++x)
            for (int y = 0; y < set.height(); ++y) ink += set.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        std::int32_t x = 0, y = 0, w = 0, h = 0, special = 0;
        std::string caption;
        bar->GetButtonData(0, x, y, w, h, caption, special);
        const QImage with = bar->grab().toImage();
        QImage blank(set.size(), QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        bar->SetzImg(0, blank);
        const QImage without = bar->grab().toImage();
        bar->SetzImg(0, set);
        // Inside the outline (its lines on the button's edge pixels), a pixel clear of it.
        EXPECT_TRUE(test::InkInside(with, without, QRect(x, y, w, h).adjusted(2, 2, -2, -2), ink));
        EXPECT_TRUE(Top()->grab().save(test::WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR),
                                                                QStringLiteral("frmMain-top-bar"))));
    }

    const Place left[] = {
        {"CoolToolBar1", {92, 2, 133, 23}},  {"CoolToolBar2", {92, 30, 133, 23}},
        {"Label1", {4, 59, -1, -1}},         {"ClearSoloLabel", {78, 58, -1, -1}},
        {"ClearMuteLabel", {135, 58, -1, -1}}, {"ChannelsList1", {0, 76, 232, -1}},
    };
    for (const Place& p : left) {
        QWidget* w = LeftChild(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->pos(), p.rect.topLeft()) << p.name;
        if (p.rect.width() >= 0) EXPECT_EQ(w->width(), p.rect.width()) << p.name;
    }
    // The list fills the pane below its header, down to the video pane the
    // start-up shows (by default).
    QWidget* video = main->PictureVideoList();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(LeftChild("ChannelsList1")->height(), video->y() - 76);

    // The main toolbar's twelve buttons: 22 x 22 at y 1, with their tooltips.
    const struct {
        int index, x;
        const char* tip;
    } buttons[] = {{0, 2, "New file"},   {1, 26, "Open"},   {2, 50, "Save"},    {3, 94, "Rec"},
                   {4, 118, "Play"},     {5, 142, "Stop"},  {6, 174, "Rewind"}, {7, 198, "Back"},
                   {8, 222, "Foward"},   {9, 262, "Set up Project speed"},      {14, 300, "Undo last action"},
                   {15, 325, "Redo"}};
    controls::CoolToolBar* bar = main->CoolToolBar3();
    std::int32_t used = 0;
    for (std::int32_t i = 0; i < controls::CoolToolBar::Const_Max_Buttons; ++i) used += bar->ButtonIsUsed(i) ? 1 : 0;
    EXPECT_EQ(used, 12);
    for (const auto& b : buttons) {
        std::int32_t x, y, w, h, special;
        std::string caption;
        bar->GetButtonData(b.index, x, y, w, h, caption, special);
        EXPECT_EQ(QRect(x, y, w, h), QRect(b.x, 1, 22, 22)) << b.index;
        // The undo stacks write the captions of 14 and 15 at the start-up.
        if (b.index < 14) EXPECT_EQ(caption, b.tip) << b.index;
        EXPECT_FALSE(bar->zImg(b.index).isNull()) << b.index;
    }
    const char* optionTips[4] = {"Enable/Disable metronome (rec. only)", "Overwrite midi channels data (on rec.)",
                                 "View piano layout on playback (used with the selected channel)",
                                 "Scroll events editor (on playback)"};
    for (int i = 0; i < 4; ++i) {
        std::int32_t x, y, w, h, special;
        std::string caption;
        main->CoolToolBar6()->GetButtonData(i, x, y, w, h, caption, special);
        EXPECT_EQ(QRect(x, y, w, h), QRect(2 + 24 * i, 1, 22, 22)) << i;
        EXPECT_EQ(caption, optionTips[i]);
    }
    for (controls::CoolToolBar* octaves : {main->CoolToolBar1(), main->CoolToolBar2()}) {
        for (int i = 0; i < 6; ++i) {
            std::int32_t x, y, w, h, special;
            std::string caption;
            octaves->GetButtonData(i, x, y, w, h, caption, special);
            EXPECT_EQ(QRect(x, y, w, h), QRect(1 + 22 * i, 1, 20, 20));
            EXPECT_EQ(caption, std::to_string(i + 1));
        }
    }
    std::int32_t x, y, w, h, special;
    std::string caption;
    main->CoolToolBar4()->GetButtonData(1, x, y, w, h, caption, special);
    EXPECT_EQ(QRect(x, y, w, h), QRect(20, 2, 16, 16));
    EXPECT_EQ(caption, "-");
    main->CoolToolBar5()->GetButtonData(0, x, y, w, h, caption, special);
    EXPECT_EQ(QSize(w, h), QSize(16, 18));
    EXPECT_EQ(caption, "Set");

    // Texts and tooltips.
    auto* pos = Top()->findChild<QLabel*>("Label4");
    auto* length = Top()->findChild<QLabel*>("Label5");
    ASSERT_TRUE(pos && length);
    EXPECT_EQ(pos->toolTip(), "Bar-Beats / Minutes-Seconds");
    EXPECT_EQ(length->toolTip(), "Bar-Beats / Minutes-Seconds");
    EXPECT_EQ(TopChild<QLabel>("Label2")->text(), "Rec Speed:");
    EXPECT_EQ(TopChild<QLabel>("Label13")->text(), "C Major");
    EXPECT_EQ(TopChild<QLabel>("Label14")->text(), "m");
    EXPECT_EQ(TopChild<QLabel>("Label14")->toolTip(), "Mono (click to change)");
    EXPECT_EQ(TopChild<QLabel>("Label15")->text(), "Vol: 1.0");
    EXPECT_EQ(TopChild<QLabel>("LabelAudioInput")->text(), "Audio input:");
    EXPECT_EQ(main->Text1()->toolTip(), "This sets the speed of the song, a higher value means a faster beat");
    EXPECT_EQ(main->Text1()->text(), QString::number(SongBPM));
    EXPECT_EQ(main->CoolHBar3()->toolTip(), "Volume amplification");
    EXPECT_EQ(main->CoolHBar1()->toolTip(), "Change this value to have more precision when recording");
    EXPECT_EQ(main->CoolHBar1()->Value(), 100);
    EXPECT_EQ(main->CoolHBar3()->Value(), 50);
    EXPECT_EQ(TopChild<controls::wbButton>("Command2")->ToolTipTextLabel(), "Music creator");
    EXPECT_EQ(main->Command1()->text(), "Test");
    EXPECT_TRUE(main->Command1()->isHidden());
    EXPECT_EQ(LeftChild<QLabel>("Label1")->text(), "Channels list");
    EXPECT_EQ(LeftChild<QLabel>("ClearSoloLabel")->toolTip(), "Click to clear the solo status of all channels");
    EXPECT_EQ(LeftChild<QLabel>("ClearMuteLabel")->toolTip(), "Click to clear the mute status of all channels");
    EXPECT_TRUE(LeftChild("ClearSoloLabel")->isHidden());
    EXPECT_TRUE(LeftChild("ClearMuteLabel")->isHidden());
    // The Music Creator button, the tempo steps and the song key's "Set" work.
    EXPECT_TRUE(TopChild("CoolToolBar5")->isVisible());
    for (const char* ready : {"CoolToolBar4", "Command2", "CoolToolBar5"}) EXPECT_TRUE(TopChild(ready)->isEnabled()) << ready;
}

// A recording device whose name is wider than its list shows the name's start
// and "…" there (the list painted as a list showing that text), the whole name
// in the list's tooltip and whole in its popup.
TEST_F(MainBarsTest, ALongDeviceNameEndsInAnEllipsisAndShowsWholeInItsTooltipAndPopup) {
    auto* devices = TopChild<QComboBox>("Combo1");
    ASSERT_NE(devices, nullptr);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    const QString name = QStringLiteral("Monitor of Null Output");
    {
        // Listed and chosen as the start-up lists a device, without opening one.
        const QSignalBlocker quiet(devices);
        devices->addItem(name, 7);
        devices->setCurrentIndex(devices->count() - 1);
    }
    QStyleOptionComboBox opt;
    opt.initFrom(devices);
    const QRect field = devices->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, devices);
    ASSERT_GT(devices->fontMetrics().horizontalAdvance(name), field.width()) << "the name fits: nothing to check";
    const QString shown = devices->fontMetrics().elidedText(name, Qt::ElideRight, field.width() - 2);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    {
        QComboBox alike(Top());
        alike.setGeometry(devices->geometry());
        alike.addItem(shown);
        EXPECT_TRUE(test::PaintedAlike(devices->grab().toImage(), alike.grab().toImage(), field));
    }
    // The pointer resting on the list: its tooltip.
    QHelpEvent help(QEvent::ToolTip, field.center(), devices->mapToGlobal(field.center()));
    QApplication::sendEvent(devices, &help);
    MVR_WAIT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), name);
    QToolTip::hideText();
    // The open list shows the entry whole.
    devices->showPopup();
    QAbstractItemView* view = devices->view();
    MVR_WAIT_TRUE(view->isVisible());
    EXPECT_GT(view->viewport()->width(), view->fontMetrics().horizontalAdvance(name));
    devices->hidePopup();
}

TEST_F(MainBarsTest, TheLengthAndThePositionShowWhatTheSongAndTheTransportWrite) {
    auto* pos = Top()->findChild<QLabel*>("Label4");
    auto* length = Top()->findChild<QLabel*>("Label5");
    main->SongWindowSet().Recorder()->UpdateTimeDisplay(9.0);
    EXPECT_EQ(pos->text(), main->SongWindowSet().Recorder()->TimeText());
    EXPECT_NE(pos->text(), "0 : 0 : 0");
    const QString before = length->text();
    const std::int32_t id = AddPiano("Long");
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 4.0;
    SendMsg(Msg_AddEvent, id, EventType_Note, 40.0, &n);
    SendMsg(Msg_AddEventsDone);
    EXPECT_NE(length->text(), before);
    // The transport's speed option renames the speed label.
    SendMsg(Msg_SetUseRecSpeed, true);
    EXPECT_EQ(TopChild<QLabel>("Label2")->text(), "Rec/Play Speed:");
    SendMsg(Msg_SetUseRecSpeed, false);
    EXPECT_EQ(TopChild<QLabel>("Label2")->text(), "Rec Speed:");
}

TEST_F(MainBarsTest, TheVideoPanelSitsOnTheLeftPanesBottomEdgeAndTheListFillsTheRestAbove) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QWidget* video = main->PictureVideoList();
    ASSERT_NE(video, nullptr);
    QWidget* list = LeftChild("ChannelsList1");
    video->show();
    main->Picture1_Resize();
    EXPECT_EQ(video->geometry(), QRect(0, Left()->height() - 113, 230, 113));
    EXPECT_EQ(list->geometry(), QRect(0, 76, 232, video->y() - 76));
    // A taller window: the panel follows the bottom edge.
    main->resize(main->width(), main->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(video->y(), Left()->height() - 113);
    EXPECT_EQ(list->height(), video->y() - 76);
    // Its "X" gives the list the whole pane again.
    QTest::mouseClick(video->findChild<QWidget*>("wbButton3"), Qt::LeftButton);
    EXPECT_TRUE(video->isHidden());
    EXPECT_EQ(list->height(), Left()->height() - 76);
    // A pane too short for a list row leaves the list as it was.
    const int before = list->height();
    video->show();
    Left()->resize(231, 150);
    EXPECT_EQ(video->y(), 150 - 113);
    EXPECT_EQ(list->height(), before);
}

// --- The tempo box --------------------------------------------------------------------------------

// (What the box takes and refuses, as every tempo box: BoxesAndButtonsTest.)
TEST_F(MainBarsTest, TheTempoBoxSendsOnlyANewTempoAndLeavingItActsAsEnter) {
    TypeTempo(QStringLiteral("122"));
    EXPECT_EQ(SongBPM, 122);
    // The current tempo is only rewritten: no tempo message.
    TempoChanged = false;
    TypeTempo(QStringLiteral("0122"));
    EXPECT_EQ(main->Text1()->text(), "122");
    EXPECT_FALSE(TempoChanged);
    TypeTempo(QStringLiteral("90"));
    EXPECT_TRUE(TempoChanged);
    EXPECT_EQ(SongBPM, 90);

    // Leaving the box sets what it holds.
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, 3000));
    QTest::mouseClick(main->Text1(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), main->Text1());
    main->Text1()->selectAll();
    QTest::keyClicks(main->Text1(), "250");
    QTest::mouseClick(Top(), Qt::LeftButton, {}, QPoint(740, 30));
    EXPECT_EQ(QApplication::focusWidget(), Top());
    EXPECT_EQ(main->Text1()->text(), "250");
    EXPECT_EQ(SongBPM, 250);
}

// --- The bars -----------------------------------------------------------------------------------------

TEST_F(MainBarsTest, TheSpeedBarHoldsTheRecordingSpeedFrom20) {
    controls::CoolHBar* bar = main->CoolHBar1();
    const auto ticked = [&] {
        std::vector<int> on;
        for (int i = 0; i < 6; ++i) {
            auto* item = main->findChild<QAction*>(QStringLiteral("menuRecSpeed_%1").arg(i));
            EXPECT_NE(item, nullptr) << i;
            if (item && item->isChecked()) on.push_back(i);
        }
        return on;
    };
    // (The bar's pixels are 100 / 68 apart: 4 is the nearest a pointer gets to 5.)
    ReleaseBarAt(bar, 4);
    EXPECT_EQ(bar->Value(), 20);
    EXPECT_EQ(RecordingOptions().RecSpeedPercent, 20);
    EXPECT_EQ(ticked(), std::vector<int>{0});  // "20%"
    ReleaseBarAt(bar, 60);
    EXPECT_EQ(bar->Value(), 60);
    EXPECT_EQ(RecordingOptions().RecSpeedPercent, 60);
    EXPECT_TRUE(ticked().empty());
    // A speed item sets the bar and ticks alone.
    main->findChild<QAction*>(QStringLiteral("menuRecSpeed_3"))->trigger();  // "70%"
    EXPECT_EQ(bar->Value(), 70);
    EXPECT_EQ(RecordingOptions().RecSpeedPercent, 70);
    EXPECT_EQ(ticked(), std::vector<int>{3});
    // A speed hot key moves the bar, which the recorder's speed follows.
    RunHotKeyFunctionNow("Increase Rec speed 10 %");
    EXPECT_EQ(bar->Value(), 80);
    EXPECT_EQ(RecordingOptions().RecSpeedPercent, 80);
    EXPECT_EQ(ticked(), std::vector<int>{4});
    RunHotKeyFunctionNow("Set Rec speed to 100%");
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(RecordingOptions().RecSpeedPercent, 100);
    EXPECT_EQ(ticked(), std::vector<int>{5});
}

TEST_F(MainBarsTest, TheAmplificationBarSetsTheRecordingGainAndItsLabel) {
    const struct {
        int value;
        double gain;
        const char* label;
    } cases[] = {{0, 0.5, "Vol: 0.5"}, {50, 1.0, "Vol: 1.0"}, {75, 2.0, "Vol: 2.0"}, {100, 3.0, "Vol: 3.0"}};
    for (const auto& c : cases) {
        // 75 lies between two pixels of the 44-pixel bar: the bar reports it as a drag would.
        if (c.value == 75)
            Q_EMIT main->CoolHBar3()->Changed(75);
        else
            ReleaseBarAt(main->CoolHBar3(), c.value);
        EXPECT_EQ(main->Label15()->text(), c.label) << c.value;
        EXPECT_DOUBLE_EQ(AudioInputGain, c.gain) << c.value;
    }
}

// --- The toolbars -------------------------------------------------------------------------------------

TEST_F(MainBarsTest, DuringARunOnlyStopAndThePositionButtonsAct) {
    const std::int32_t id = AddPiano("Piano");
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 64.0;
    ChannelObjects[0].ChannelClass->AddNewEvent(EventType_Note, 0.0, &n, false);
    SendMsg(Msg_SelectChannel, id);
    SendMsg(Msg_SetChannelName, id, std::string("Renamed"));  // an undo step
    const std::int32_t steps = UndoModule::UndoCount();
    ASSERT_GE(steps, 0);

    ClickToolButton(main->CoolToolBar3(), 4);  // Play
    ASSERT_TRUE(IsPlaying);
    // The song's tempo and the recording input cannot change meanwhile.
    EXPECT_FALSE(main->Text1()->isEnabled());
    EXPECT_FALSE(main->Combo1()->isEnabled());
    EXPECT_FALSE(main->Combo2()->isEnabled());
    EXPECT_FALSE(main->CoolToolBar4()->Enabled());
    // Nor the channel's plug-in chain: the panel's "Add" and "Remove" are off.
    auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
    ASSERT_NE(panel, nullptr);
    const auto vstButton = [panel](const char* name) {
        return panel->findChild<controls::wbButton*>(QString::fromLatin1(name));
    };
    ASSERT_TRUE(vstButton("wbAddVSTButton") && vstButton("wbDeleteVst"));
    EXPECT_FALSE(vstButton("wbAddVSTButton")->Enabled());
    EXPECT_FALSE(vstButton("wbDeleteVst")->Enabled());
    for (std::int32_t i : {0, 1, 2, 3, 4, 9, 14, 15}) ClickToolButton(main->CoolToolBar3(), i);
    QApplication::processEvents();
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    EXPECT_EQ(main->findChild<frmNewFile*>(), nullptr);
    EXPECT_EQ(main->findChild<frmMetronomeSetup*>(), nullptr);
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_FALSE(Recording());
    // The position buttons move the play position during the run.
    PendingSeekPos = -1.0;
    ClickToolButton(main->CoolToolBar3(), 8);
    EXPECT_NE(PendingSeekPos, -1.0);
    ClickToolButton(main->CoolToolBar3(), 5);  // Stop
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->Text1()->isEnabled(); }, 3000));
    EXPECT_TRUE(main->Combo1()->isEnabled());
    EXPECT_TRUE(main->CoolToolBar4()->Enabled());
    EXPECT_TRUE(vstButton("wbAddVSTButton")->Enabled());
    EXPECT_TRUE(vstButton("wbDeleteVst")->Enabled());

    // Afterwards they act again: undo, and the metronome set-up.
    ClickToolButton(main->CoolToolBar3(), 14);
    EXPECT_EQ(UndoModule::UndoCount(), steps - 1);
    EXPECT_EQ(ChannelTable[0].Name.substr(0, 6), "Piano ");
    ClickToolButton(main->CoolToolBar3(), 15);
    EXPECT_EQ(ChannelTable[0].Name.substr(0, 8), "Renamed ");
    ClickToolButton(main->CoolToolBar3(), 6);
    EXPECT_EQ(PlayPos, 0.0);
    ClickToolButton(main->CoolToolBar3(), 8);
    EXPECT_EQ(PlayPos, 8.0);
    ClickToolButton(main->CoolToolBar3(), 7);
    EXPECT_EQ(PlayPos, 0.0);
    ClickToolButton(main->CoolToolBar3(), 9);
    auto* metronome = main->findChild<frmMetronomeSetup*>();
    ASSERT_NE(metronome, nullptr);
    metronome->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainBarsTest, ARecordOptionButtonSendsTheBoxInvertedAndTheAnswerSwitchesItsPictureAndBox) {
    auto* metronomeBox = main->SongWindowSet().Recorder()->findChild<QCheckBox*>("Check4");
    auto* overwriteBox = main->SongWindowSet().Recorder()->findChild<QCheckBox*>("Check2");
    ASSERT_TRUE(metronomeBox && overwriteBox);
    // A new project ticks the metronome.
    ASSERT_TRUE(RecordingOptions().UseMetronome);
    EXPECT_TRUE(metronomeBox->isChecked());
    EXPECT_EQ(main->CoolToolBar6()->zImg(0).size(), QSize(20, 20));
    auto* metronomeItem = main->findChild<QAction*>(QStringLiteral("mnuMetronome_0"));
    ASSERT_NE(metronomeItem, nullptr);
    EXPECT_TRUE(metronomeItem->isChecked());
    ClickToolButton(main->CoolToolBar6(), 0);
    EXPECT_FALSE(RecordingOptions().UseMetronome);
    EXPECT_FALSE(metronomeBox->isChecked());
    EXPECT_FALSE(metronomeItem->isChecked());
    EXPECT_EQ(main->CoolToolBar6()->zImg(0).size(), QSize(22, 22));
    ClickToolButton(main->CoolToolBar6(), 0);
    EXPECT_TRUE(RecordingOptions().UseMetronome);
    EXPECT_TRUE(metronomeBox->isChecked());
    EXPECT_TRUE(metronomeItem->isChecked());
    EXPECT_EQ(main->CoolToolBar6()->zImg(0).size(), QSize(20, 20));

    const bool overwrite = RecordingOptions().OverwriteData;
    ClickToolButton(main->CoolToolBar6(), 1);
    EXPECT_EQ(RecordingOptions().OverwriteData, !overwrite);
    EXPECT_EQ(main->findChild<QAction*>(QStringLiteral("mnuRecordOptions_2"))->isChecked(), !overwrite);
    EXPECT_EQ(overwriteBox->isChecked(), !overwrite);
    EXPECT_EQ(main->CoolToolBar6()->zImg(1).size(), overwrite ? QSize(22, 22) : QSize(20, 20));
    const bool piano = RecordingOptions().ViewPianoLayout;
    ClickToolButton(main->CoolToolBar6(), 2);
    EXPECT_EQ(RecordingOptions().ViewPianoLayout, !piano);
    const bool scroll = RecordingOptions().ScrollEventsEditor;
    ClickToolButton(main->CoolToolBar6(), 3);
    EXPECT_EQ(RecordingOptions().ScrollEventsEditor, !scroll);
}

TEST_F(MainBarsTest, TheOctaveButtonsMarkTheOctaveAlsoAfterANewOrLoadedProject) {
    const auto marked = [](controls::CoolToolBar* bar) {
        const auto& s = bar->Model().SelectedShape();
        return s.visible ? (s.rect.x - 1) / 22 : -1;
    };
    EXPECT_EQ(marked(main->CoolToolBar1()), 3);
    EXPECT_EQ(marked(main->CoolToolBar2()), 3);
    ClickToolButton(main->CoolToolBar1(), 1);
    EXPECT_EQ(NotesOctave, 1);
    EXPECT_EQ(marked(main->CoolToolBar1()), 1);
    EXPECT_EQ(main->CoolToolBar1()->Model().SelectedShape().border, Bgr(83, 115, 83));
    EXPECT_EQ(main->CoolToolBar1()->Model().SelectedShape().fill, Bgr(181, 189, 183));
    ClickToolButton(main->CoolToolBar2(), 5);
    EXPECT_EQ(QChordsOctave, 5);
    EXPECT_EQ(marked(main->CoolToolBar2()), 5);
    EXPECT_EQ(main->CoolToolBar2()->Model().SelectedShape().border, Bgr(159, 61, 61));
    EXPECT_EQ(main->CoolToolBar2()->Model().SelectedShape().fill, Bgr(222, 179, 178));

    const std::string path = dir / "octaves.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, true, false));
    NewProject();
    EXPECT_EQ(marked(main->CoolToolBar1()), 3);
    EXPECT_EQ(marked(main->CoolToolBar2()), 3);
    ASSERT_TRUE(LoadProject_From_File(path, false, false));
    EXPECT_EQ(marked(main->CoolToolBar1()), 1);
    EXPECT_EQ(marked(main->CoolToolBar2()), 5);
    // The recorder's F-keys and the hot keys go through the same buttons.
    run::NotesOctaveButton(4);
    EXPECT_EQ(marked(main->CoolToolBar1()), 4);
    EXPECT_EQ(NotesOctave, 4);
}

// --- Labels and buttons -----------------------------------------------------------------------------

TEST_F(MainBarsTest, MonoAndStereoSwitchWithTheirColoursAndTooltips) {
    QLabel* label = main->Label14();
    ASSERT_TRUE(RunViews().RecordingInputMono);
    EXPECT_TRUE(RunViews().RecordingInputMono());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(208, 210, 223));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(label->text(), "s");
    EXPECT_EQ(label->toolTip(), "Stereo (click to change)");
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(208, 210, 223));
    EXPECT_FALSE(RunViews().RecordingInputMono());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(label->text(), "m");
    EXPECT_EQ(label->toolTip(), "Mono (click to change)");
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(177, 183, 220));
    EXPECT_TRUE(RunViews().RecordingInputMono());
}

TEST_F(MainBarsTest, ClearSoloAndClearMuteShowWhileAChannelInUseHasTheStateAndClearIt) {
    auto* solo = LeftChild<QLabel>("ClearSoloLabel");
    auto* mute = LeftChild<QLabel>("ClearMuteLabel");
    const std::int32_t a = AddPiano("A");
    const std::int32_t b = AddPiano("B");
    // A free slot's flags count for nothing.
    ChannelTable[50].Solo = -1;
    ChannelTable[50].Mute = -1;
    main->ChannelSoloChanged();
    main->ChannelMuteChanged();
    EXPECT_TRUE(solo->isHidden());
    EXPECT_TRUE(mute->isHidden());

    SendMsg(Msg_SoloOn, a);
    SendMsg(Msg_SoloOn, b);
    SendMsg(Msg_MuteOn, b);
    EXPECT_FALSE(solo->isHidden());
    EXPECT_FALSE(mute->isHidden());
    SendMsg(Msg_SoloOff, a);
    EXPECT_FALSE(solo->isHidden());
    QTest::mouseClick(solo, Qt::LeftButton);
    EXPECT_TRUE(solo->isHidden());
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(b))].Solo, 0);
    EXPECT_EQ(ChannelTable[50].Solo, -1);  // a free slot is left alone
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(mute->isHidden());
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(b))].Mute, 0);
    ChannelTable[50] = ChannelRecord{};
}

TEST_F(MainBarsTest, TheHeaderButtonsShowHelpAndHideThePane) {
    main->show();
    ASSERT_TRUE(Left()->isVisible());
    QTest::mouseClick(LeftChild("wbButton2"), Qt::LeftButton);
    frmHTMLView* help = frmHTMLView::Instance(main.get());
    EXPECT_TRUE(help->isVisible());
    help->hide();
    QTest::mouseClick(LeftChild("wbButton1"), Qt::LeftButton);
    EXPECT_FALSE(Left()->isVisible());
    EXPECT_TRUE(Top()->isVisible());
    Left()->show();
    EXPECT_TRUE(Left()->isVisible());
}

TEST_F(MainBarsTest, TheCpuReadOutIsBlankWithAMidiDevice) {
    auto* cpu = TopChild<QLabel>("LabelCPU");
    ASSERT_NE(DirectXOutputActive, 0);
    main->Tmr_CpuUsage_Timer();
    EXPECT_TRUE(cpu->text().startsWith("CPU Usage: ")) << cpu->text().toStdString();
    EXPECT_TRUE(cpu->text().endsWith(" %"));
    const std::int32_t was = DirectXOutputActive;
    DirectXOutputActive = 0;
    main->Tmr_CpuUsage_Timer();
    EXPECT_TRUE(cpu->text().isEmpty());
    DirectXOutputActive = was;
}

TEST_F(MainBarsTest, AWindowTitledMusicCreatorInFrontTurnsTheButtonOrangeWithinASecond) {
    auto* button = TopChild<controls::wbButton>("Command2");
    main->show();
    QWidget creator;
    creator.setWindowTitle("Music Creator");
    creator.show();
    creator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&creator));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->BackColor() == 8438015; }, 1500));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->BackColor() == controls::kSysButtonFace; }, 1500));
}

TEST_F(MainBarsTest, TheMusicCreatorButtonBringsTheWindowAndPutsItAwayWhenInFront) {
    auto* button = TopChild<controls::wbButton>("Command2");
    auto* creator = dynamic_cast<QWidget*>(Views().MusicCreator);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->windowTitle(), "Music Creator");
    main->show();
    // The start-up opened it minimised (the setting's default).
    EXPECT_TRUE(creator->isMinimized());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(creator->isMinimized());
    EXPECT_TRUE(creator->isVisible());
    // The window itself takes the focus (Qt already calls it active while its
    // owner, the main window, has the focus).
    MVR_WAIT_TRUE(QApplication::activeWindow() == creator);
    main->Tmr_CheckFocus_Timer();
    ASSERT_EQ(button->BackColor(), 8438015);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(creator->isMinimized());
}

// With the settings of a program that has run once (the help pane on), the
// Music Creator starts minimised; brought up, it shows its help pane at once,
// and "Show help" hides the pane and shows it again.
TEST_F(MainBarsTest, TheMusicCreatorShowsItsHelpPaneTheFirstTimeItComesUp) {
    auto* creator = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
    ASSERT_NE(creator, nullptr);
    ASSERT_NE(Global_MC_ShowHelp, 0);
    main->show();
    ASSERT_TRUE(creator->isMinimized());
    QTest::mouseClick(TopChild<controls::wbButton>("Command2"), Qt::LeftButton);
    ASSERT_FALSE(creator->isMinimized());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator));
    EXPECT_TRUE(creator->HelpPane()->isVisible());
    auto* bar = creator->findChild<controls::CoolToolBar*>(QStringLiteral("CoolToolBar3"));
    // Beside the main window: the pointer's moves go to the first window under it.
    creator->move(main->frameGeometry().right() + 20, main->y());
    ClickToolButton(bar, 2);
    EXPECT_FALSE(creator->HelpPane()->isVisible());
    ClickToolButton(bar, 2);
    EXPECT_TRUE(creator->HelpPane()->isVisible());
}

// A damaged pattern file that a part player met is told as a warning once the
// program is idle.
TEST_F(MainBarsTest, ADamagedPatternFileAPlayerMetIsToldAsAWarning) {
    ResetDamagedPatternNotices();
    const std::string text =
        "The drum pattern \"/p/Drums/rock\" is damaged: its pattern length is 0. It plays as an empty pattern.";
    const std::size_t before = ui.messages.size();
    NoteDamagedPattern(text);
    MVR_WAIT_TRUE(ui.messages.size() > before);
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_EQ(ui.messages.back().text, text);
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);
}

// --- Hot keys ----------------------------------------------------------------------------------------

TEST_F(MainBarsTest, AKeyReleasedInTheTopBarRunsItsHotKeyAndOneReleasedInTheTempoBoxNone) {
    // "Select Notes octave: 3" on F9.
    KeyAccessEntry* entry = nullptr;
    for (KeyAccessEntry& e : KeyAccessTable())
        if (e.FunctionName == "Select Notes octave: 3") entry = &e;
    ASSERT_NE(entry, nullptr);
    entry->KeyCode = 0x78;
    entry->Shift = 0;
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    const auto pressAndRelease = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F9, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };
    for (QWidget* typing : {static_cast<QWidget*>(main->Text1()), static_cast<QWidget*>(main->Combo1()),
                            static_cast<QWidget*>(main->Combo2())}) {
        NotesOctave = 0;
        main->GlobalKeyPressTimer()->start();
        pressAndRelease(typing);
        EXPECT_FALSE(main->GlobalKeyPressTimer()->isActive()) << typing->objectName().toStdString();
        QTest::qWait(250);
        EXPECT_EQ(NotesOctave, 0) << typing->objectName().toStdString();
    }
    for (QWidget* pane : {Top(), Left(), TopChild("Picture3"), TopChild("Picture4")}) {
        NotesOctave = 0;
        pressAndRelease(pane);
        EXPECT_TRUE(QTest::qWaitFor([] { return NotesOctave == 2; }, 3000)) << pane->objectName().toStdString();
    }
    EXPECT_EQ(main->CoolToolBar1()->Model().SelectedShape().rect.x, 45);
}

// A key typed into a list or box of the Music Creator window belongs to it:
// M, L and Enter there neither switch the metronome off, nor move the selected
// channel's pan, nor start the song. With the ruler clicked, M is the
// metronome's hot key again.
TEST_F(MainBarsTest, KeysTypedIntoTheMusicCreatorsListsAndBoxesRunNoHotKey) {
    main->show();
    const std::int32_t id = AddPiano("Piano");
    SendMsg(Msg_SelectChannel, id);
    auto* creator = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
    ASSERT_NE(creator, nullptr);
    creator->ShowNormalAndFocus();
    MVR_WAIT_TRUE(QApplication::activeWindow() == creator);
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    const auto pan = [id] { return ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].Pan; };
    const std::uint8_t panBefore = pan();
    const bool metronome = RecordingOptions().UseMetronome;
    // The key and mode lists, the zoom and marks lists, the help topics and the BPM box.
    for (const char* name : {"Combo1", "Combo3", "Combo4", "Combo2", "Combo5", "Text1"}) {
        auto* control = creator->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        control->setFocus();
        QWidget* typed = QApplication::focusWidget();
        ASSERT_TRUE(typed == control || control->isAncestorOf(typed)) << name;
        for (const Qt::Key key : {Qt::Key_M, Qt::Key_L, Qt::Key_L, Qt::Key_Return}) {
            QTest::keyClick(typed, key);
            EXPECT_FALSE(main->GlobalKeyPressTimer()->isActive()) << name << " key " << key;
        }
        EXPECT_EQ(RecordingOptions().UseMetronome, metronome) << name;
        EXPECT_EQ(pan(), panBefore) << name;
        EXPECT_FALSE(KeyPressRunFuncTimer().Started) << name;
        EXPECT_FALSE(IsBusy()) << name;
    }
    // A click on the ruler takes the keys out of the box.
    QTest::mouseClick(creator->Ruler(), Qt::LeftButton, {}, QPoint(5, 40));
    ASSERT_EQ(QApplication::focusWidget(), creator->Ruler());
    QTest::keyClick(creator->Ruler(), Qt::Key_M);
    MVR_WAIT_TRUE(RecordingOptions().UseMetronome != metronome);
    EXPECT_EQ(pan(), panBefore);
    EXPECT_FALSE(IsBusy());
}

// --- As a user finds it --------------------------------------------------------------------------------

// Start, add a piano channel, type 120 in the tempo box, tick the metronome with
// its toggle, record with the toolbar, stop, undo with the toolbar, save with
// the toolbar, close.
TEST_F(MainBarsTest, ASessionDrivenFromTheBars) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ChannelsList* pane = main->ChannelsPane();
    QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(15, 30));
    QMenu* sub = pane->AddNewChannelSubmenu();
    ASSERT_NE(sub, nullptr);
    for (QAction* a : sub->actions())
        if (a->text() == QString::fromUtf8(AddMenuText(2))) a->trigger();  // "Piano style (default)"
    pane->AddChannelMenu()->hide();
    QApplication::processEvents();
    ASSERT_EQ(ChannelCount, 1) << testing::PrintToString(ui.Texts());
    const std::int32_t id = ChannelTable[0].ChannelID;
    SendMsg(Msg_SelectChannel, id);

    TypeTempo(QStringLiteral("120"));
    EXPECT_EQ(SongBPM, 120);
    if (RecordingOptions().UseMetronome) ClickToolButton(main->CoolToolBar6(), 0);
    ASSERT_FALSE(RecordingOptions().UseMetronome);
    ClickToolButton(main->CoolToolBar6(), 0);
    EXPECT_TRUE(RecordingOptions().UseMetronome);

    const std::int32_t steps = UndoModule::UndoCount();
    ClickToolButton(main->CoolToolBar3(), 3);  // Rec
    ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, test::kQtWaitMs)) << testing::PrintToString(ui.Texts());
    QTest::qWait(50);
    // The recording keyboard stands over the main window: out of the toolbar's way.
    main->RecPianoLayout()->move(main->frameGeometry().left(), main->frameGeometry().top() + 400);
    QApplication::processEvents();
    ClickToolButton(main->CoolToolBar3(), 5);  // Stop
    ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, test::kQtWaitMs))
        << Recording() << IsBusy() << " active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none")
        << " popup: " << (QApplication::activePopupWidget() != nullptr) << " modal: "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle().toStdString() : "none")
        << testing::PrintToString(ui.Texts());
    EXPECT_EQ(UndoModule::UndoCount(), steps + 1);  // "Recording"
    ClickToolButton(main->CoolToolBar3(), 14);  // Undo
    EXPECT_EQ(UndoModule::UndoCount(), steps);

    const std::string path = dir / "session.mvr";
    ui.fileAnswers.push_back(path);
    ClickToolButton(main->CoolToolBar3(), 2);  // Save: no path yet, so Save as
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(fs::ToPath(path)));
    EXPECT_FALSE(ProjectChanged);

    main->close();
    EXPECT_TRUE(main->Unloaded());
    // Nothing asked at the close: the project was saved.
    EXPECT_TRUE(ui.Texts().empty() || ui.Texts().back() != "File has changed. Save changes ?");
}

// The same session on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(MainBarsOnXvfb, TheSessionRunsOnAnXServer) {
    if (const std::string why = test::WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    test::RerunOnXvfb("MainBarsTest.ASessionDrivenFromTheBars", 1, "MELVORA_TEST_DISPLAY={display}");
}

}  // namespace
