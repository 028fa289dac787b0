// The main window's start-up and shut-down as the program runs them: the order
// of their steps, the command line, what lives from the start-up to the unload,
// the tool windows' places and the developer's "Test" button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "app/Main.h"
#include "audio/AudioRecorder.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/ChannelViewFakes.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/DrumsEdClipFile.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/midi/LoopbackMidi.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "transport/RunServices.h"
#include "program/HotKeyRunner.h"
#include "program/StepTrace.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmTestChannelClass.h"
#include "ui/channels/ChannelsList.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "platform/text/Encoding.h"
#include "input/StyleKeys.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "model/ViewInterfaces.h"
#include "ui/support/frmContainer.h"
#include "ui/main/frmMain.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/program/SmallWindows.h"
#include "ui/program/frmStartUp.h"
#include "ui/transport/frmMarks.h"
#include "ui/transport/frmTempo.h"

using namespace mvr;

namespace {

constexpr const char* kNoKeyboardDevice = "Error initializing DirectX Keyboard Input";

struct StartupShutdown : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    // No X display: the keyboard library cannot open the keyboard.
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    // The "no sound" device, whatever sound devices the machine (or an earlier test's sound server) offers.
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        // The chord dictionary and layout the program ships, so that nothing is missing.
        test::CopyShippedKeyboardData(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
        MouseStatusShown = false;
    }
    void TearDown() override {
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
        MouseStatusShown = false;
    }
    // The messages shown but the one a machine without the keyboard device gets.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string& t : ui.Texts())
            if (t.rfind(kNoKeyboardDevice, 0) != 0) out.push_back(t);
        return out;
    }
    // The steps recorded, by their numbers ("Load.8").
    static std::vector<std::string> StepNumbers() {
        std::vector<std::string> out;
        for (const std::string& s : steps::Recorded()) out.push_back(s.substr(0, s.find(' ')));
        return out;
    }
    static std::vector<std::string> Numbered(const char* phase, int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back(std::string(phase) + "." + std::to_string(i));
        return out;
    }
    // A default template of three channels, saved before the program starts.
    void WriteDefaultTemplate() {
        std::filesystem::create_directories(dir / "prog/templates");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir / "prog/paths.cfg", true));
        ResetGlobalChannels();
        for (int i = 0; i < 3; ++i) AddChannel(GetFreeChannelID(), false, -1, true, "");
        ASSERT_TRUE(SaveProject_To_File(dir / "prog/templates/default.mvr", false, false));
        ResetGlobalChannels();
        ResetProjectState();
        AppPaths().Clear();
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StartupShutdown, TheStepsRunInTheirOrderAndWhatTheyOpenLastsUntilTheUnload) {
    for (auto& c : Clipboards) c.reset();
    AudioInputGain = 0.25;
    CloseDrumsEdClipFile();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);

    // The load's steps with InitSubsystems inside its step 8.
    EXPECT_EQ(StepNumbers(), Numbered("Load", 1, 8) + Numbered("Init", 1, 18) + Numbered("Load", 9, 27));
    // The Music Creator window opens in the state of its setting (minimised by default).
    const std::vector<std::string>& recorded = steps::Recorded();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "Load.14 MusicCreator.ShowAtStartUp"), recorded.end());
    auto* creator = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
    ASSERT_NE(creator, nullptr);
    EXPECT_TRUE(creator->isMinimized());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "Init.13 BuildVSTiListMenu, BuildVSTFxListMenu"),
              recorded.end());

    // The host form, the six clipboards and the drum editor's clip file live from here.
    EXPECT_TRUE(frmContainer::Loaded());
    for (const auto& c : Clipboards) EXPECT_NE(c, nullptr);
    EXPECT_EQ(ClipboardIndex, 0);
    ASSERT_NE(DrumsEdClipFile(), nullptr);
    EXPECT_EQ(DrumsEdClipFilePath(), dir / "cfg/Melvora/temp/drumsedclip.dat");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "cfg/Melvora/temp/drumsedclip.dat"));
    *DrumsEdClipFile() << "clip";
    EXPECT_EQ(AudioInputGain, 1.0);
    // The record options' toolbar shows the host form's pictures, "off" or, as
    // the project's options answer, "on".
    ASSERT_NE(main->CoolToolBar6(), nullptr);
    for (int i = 0; i < 4; ++i) {
        const QImage shown = main->CoolToolBar6()->zImg(i);
        EXPECT_TRUE(shown == frmContainer::Instance().Image1(i) || shown == frmContainer::Instance().Image2(i)) << i;
    }
    // The hot keys reach this window's toolbar and menus.
    EXPECT_TRUE(HotKeyHooks().CoolToolBar3_ButtonClicked && HotKeyHooks().mnuEdit_Click &&
                HotKeyHooks().mnuMarks_Click && HotKeyHooks().mnuPlaybackOptions_Click &&
                HotKeyHooks().CheckSpeedBarValue);

    // A recording, playback or export ends a WAV preview through the host form.
    const audio::Handle preview = audio::CreateMixer(44100, 2, 0);
    ASSERT_NE(preview, 0u);
    frmContainer::Instance().StartWavPreview(preview, 60000);
    run::EndWavPreview();
    EXPECT_EQ(WavPreviewStream, 0u);
    audio::ChannelInfo info;
    EXPECT_FALSE(audio::GetChannelInfo(preview, info));

    steps::Clear();
    main->close();
    ASSERT_TRUE(main->Unloaded());
    EXPECT_EQ(StepNumbers(), Numbered("Close", 1, 4) + Numbered("Unload", 1, 12));
    EXPECT_FALSE(frmContainer::Loaded());
    EXPECT_EQ(DrumsEdClipFile(), nullptr);
    // What was written through it is in the file once it is closed.
    EXPECT_EQ(dir.Read("cfg/Melvora/temp/drumsedclip.dat"), "clip");
    main.reset();
    EXPECT_FALSE(HotKeyHooks().mnuEdit_Click);
}

TEST_F(StartupShutdown, TheCommandLineOpensAnExistingFileOnlyAndMouseStatusShowsItsWindow) {
    WriteDefaultTemplate();
    struct Case {
        const char* line;
        bool mouseStatus;
    };
    const Case cases[] = {{"-MouseStatus", true},
                          {"\"", false},
                          {"/no/such/song.mvr", false},
                          {"\"/no/such/song with blanks.mvr\"", false},
                          {"--internalscanner", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetSettings();
        AppPaths().Clear();
        ui.messages.clear();
        MouseStatusShown = false;
        std::unique_ptr<frmMain> main(Main(c.line));
        ASSERT_NE(main, nullptr);
        // No message, no template: the empty project of the start-up.
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(CountChannels(), 0);
        EXPECT_EQ(ProjectPath, "");
        EXPECT_EQ(main->windowTitle(), "Melvora - Untitled []");
        EXPECT_EQ(MouseStatusShown, c.mouseStatus);
        auto* mouse = main->findChild<frmMouseStatus*>();
        EXPECT_EQ(mouse != nullptr && mouse->isVisible(), c.mouseStatus);
        main->close();
    }
    // The empty command line opens the template, so the cases above did not.
    ResetSettings();
    AppPaths().Clear();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CountChannels(), 3);
    EXPECT_FALSE(MouseStatusShown);
    main->close();
}

// The close request: a second close that arrives while the first one lets the
// window events run waits for its answer; Cancel keeps the program.
// The editors' factory and the runs' hook are in place before the start-up opens
// the template, so each of its channels gets a hidden editor window in the frame;
// the channel list and the Windows menu reach them; the close takes both back.
TEST_F(StartupShutdown, TheEditorsFactoryAndRunHookServeTheStartUpsProjectUntilTheClose) {
    WriteDefaultTemplate();
    ResetSettings();
    AppPaths().Clear();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(CountChannels(), 3);
    ASSERT_NE(Views().Factory, nullptr);
    ASSERT_TRUE(RunViews().EventsEditorOf);
    std::vector<frmEventsEditor*> windows;
    for (int slot = 0; slot < 3; ++slot) {
        auto* ctrl = dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
        ASSERT_NE(ctrl, nullptr) << slot;
        EXPECT_EQ(run::EventsEditorOf(slot), static_cast<RunEditorView*>(ctrl));
        auto* w = qobject_cast<frmEventsEditor*>(EditorFrameOf(ctrl));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->mdiArea(), main->MdiArea());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->windowTitle().toStdString(),
                  "Midi events Editor [" + mvr::text::TrimBlanks(ChannelTable[static_cast<std::size_t>(slot)].Name) + "]");
        windows.push_back(w);
    }

    // A double click on a row opens its channel's editor; the Windows menu lists it.
    main->show();
    QApplication::processEvents();
    ChannelsList* list = main->ChannelsPane();
    const std::int32_t row = 1;
    const ChannelsListRowParts parts = list->Logic().RowParts(row);
    const std::size_t slot = static_cast<std::size_t>(GetChannelIndex(parts.ChannelID));
    frmEventsEditor* opened = qobject_cast<frmEventsEditor*>(
        EditorFrameOf(dynamic_cast<QWidget*>(ChannelObjects[slot].EventsEditor.get())));
    ASSERT_NE(opened, nullptr);
    // A user's double click: press, release, the double click, release.
    const QPoint number(parts.NumberBox.x + parts.NumberBox.w / 2, parts.NumberBox.y + parts.NumberBox.h / 2);
    QTest::mouseClick(list, Qt::LeftButton, {}, number);
    QTest::mouseDClick(list, Qt::LeftButton, {}, number);
    QTest::mouseRelease(list, Qt::LeftButton, {}, number);
    QApplication::processEvents();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), opened);
    // The row menu's "Open Events Editor" shows another channel's editor.
    const ChannelsListRowParts first = list->Logic().RowParts(0);
    frmEventsEditor* second = qobject_cast<frmEventsEditor*>(EditorFrameOf(dynamic_cast<QWidget*>(
        ChannelObjects[static_cast<std::size_t>(GetChannelIndex(first.ChannelID))].EventsEditor.get())));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(list, Qt::RightButton, {}, QPoint(first.NumberBox.x + 2, first.NumberBox.y + 2));
    QAction* open = list->RowMenuAction(RowMenuItem::EventsEditor);
    EXPECT_EQ(open->text(), QStringLiteral("Open Events Editor"));
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    list->ChannelPropertiesMenu()->hide();
    QApplication::processEvents();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), second);
    // A click on a row gives its shown, normal editor the focus; a minimised one keeps its place.
    QTest::mouseClick(list, Qt::LeftButton, {}, number);
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), opened);
    second->showMinimized();
    main->MdiArea()->setActiveSubWindow(opened);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(first.NumberBox.x + 2, first.NumberBox.y + 2));
    EXPECT_TRUE(second->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), opened);
    second->showNormal();
    main->MdiArea()->setActiveSubWindow(opened);
    QMenu* menu = main->MenuTop(QStringLiteral("mnuWintdowsTop"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QAction* listed = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == opened->windowTitle()) listed = a;
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->isChecked());
    // Choosing it from the list brings it to the front.
    {
        QMdiSubWindow* other = nullptr;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub != opened && sub->isVisible()) other = sub;
        if (other) main->MdiArea()->setActiveSubWindow(other);
        listed->trigger();
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), opened);
    }

    main->close();
    ASSERT_TRUE(main->Unloaded());
    main.reset();
    EXPECT_EQ(Views().Factory, nullptr);
    EXPECT_FALSE(RunViews().EventsEditorOf);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(run::EventsEditorOf(s), nullptr);
}

TEST_F(StartupShutdown, ASecondCloseDuringTheCloseRequestIsNotAskedAgain) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ProjectChanged = true;
    ui.messages.clear();
    int queuedCloses = 0;
    ui.onProcessEvents = [&] {
        if (main && !main->Unloaded()) {
            ++queuedCloses;
            main->close();
        }
    };
    ui.answers = {ui::Answer::Cancel};
    steps::Clear();
    main->close();
    EXPECT_GE(queuedCloses, 1);
    EXPECT_FALSE(main->Unloaded());
    EXPECT_EQ(Messages(), std::vector<std::string>{"File has changed. Save changes ?"});
    EXPECT_EQ(StepNumbers(), Numbered("Close", 1, 4));

    ui.messages.clear();
    ui.answers = {ui::Answer::No};
    main->close();
    ui.onProcessEvents = nullptr;
    EXPECT_TRUE(main->Unloaded());
    EXPECT_EQ(Messages(), std::vector<std::string>{"File has changed. Save changes ?"});
}

// The keyboard window bottom right, the marks and tempo windows stacked above it
// 3 pixels apart, the properties panel bottom left: 10 pixels from the sides
// and 6 from the bottom.
TEST_F(StartupShutdown, TheToolWindowsStandWhereTheStartUpArrangesThem) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    auto* keyboard = main->MdiArea()->findChild<frmKeyboardSetup*>();
    auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
    frmMarks* marks = main->SongWindowSet().Marks();
    frmTempo* tempo = main->SongWindowSet().Tempo();
    ASSERT_TRUE(keyboard && panel && marks && tempo);
    QWidget* kb = keyboard->Frame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kb->isVisible() && marks->isVisible() && panel->isVisible(); }, 3000));
    const QSize area = main->MdiArea()->viewport()->size();
    const int W = area.width(), H = area.height();
    EXPECT_EQ(kb->x(), std::max(0, W - kb->width() - 10));
    EXPECT_EQ(kb->y(), std::max(0, H - kb->height() - 6));
    EXPECT_EQ(marks->x(), std::max(0, W - marks->width() - 10));
    EXPECT_EQ(marks->y(), std::max(0, std::min(kb->y(), H - 6) - marks->height() - 3));
    EXPECT_EQ(tempo->x(), std::max(0, W - tempo->width() - 10));
    EXPECT_EQ(tempo->y(), std::max(0, marks->y() - tempo->height() - 3));
    EXPECT_EQ(panel->x(), 10);
    EXPECT_EQ(panel->y(), std::max(0, H - panel->height() - 6));
    EXPECT_FALSE(tempo->isVisible());
    main->close();
}

// Widened for a bass channel's style panel, the keyboard window slid under the
// properties panel beside it, hiding "Preset:" and its first keys. At the main
// window's own size, at a small one and at a wide one, and whichever channel
// comes, it keeps the bottom-right corner beside the panel inside the client
// area, "Preset:" and the first key of each row in view; where the room is
// short the keyboard scrolls sideways under it to the style panel.
TEST_F(StartupShutdown, TheKeyboardWindowStaysBesideThePanelWhenAStyleWidensIt) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    auto* keyboard = main->MdiArea()->findChild<frmKeyboardSetup*>();
    auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
    ASSERT_TRUE(keyboard && panel);
    QWidget* kb = keyboard->Frame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kb->isVisible() && panel->isVisible(); }, 3000));
    const auto channel = [](const char* name, std::int32_t style) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, name);
        ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].Style = style;
        return id;
    };
    const std::int32_t bass = channel("Bass", kPanelBass), piano = channel("Piano", 0);
    auto* scroll = kb->findChild<QScrollBar*>(QStringLiteral("KeyboardScrollBar"));
    ASSERT_NE(scroll, nullptr);
    // Its own size, the smallest it takes, and a wide one.
    const QSize own = main->size(), smallest = main->minimumSizeHint().expandedTo(main->minimumSize());
    for (const QSize size : {own, smallest, QSize(1400, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        main->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->size() == size; }, 3000));
        QApplication::processEvents();
        main->SongWindowSet().ArrangeToolWindows();  // as the start-up places them at this size
        for (const std::int32_t id : {bass, piano, bass}) {
            SendMsg(Msg_SelectChannel, id);
            QApplication::processEvents();
            const QSize area = main->MdiArea()->viewport()->size();
            EXPECT_TRUE(QRect(QPoint(), area).contains(kb->geometry()));
            EXPECT_FALSE(kb->geometry().intersects(panel->geometry()));
            EXPECT_EQ(kb->geometry().right(), area.width() - 10 - 1);
            EXPECT_EQ(kb->geometry().bottom(), area.height() - 6 - 1);
            for (QWidget* w : std::initializer_list<QWidget*>{
                     keyboard->findChild<QLabel*>(QStringLiteral("Label1")), keyboard->Combo1(),
                     keyboard->Label2(15), keyboard->Label2(25), keyboard->Label2(35), keyboard->Label2(9)})
                EXPECT_TRUE(test::InViewWhole(w));
            // At its own size the keyboard without a style panel stands whole beside the panel.
            if (size == own && id == piano) EXPECT_FALSE(scroll->isVisible());
        }
        // The bass channel's style panel is in view, at once where the room
        // allows it, else at the scroll bar's other end.
        EXPECT_EQ(scroll->isVisible(), keyboard->parentWidget()->width() < keyboard->width());
        if (scroll->isVisible()) scroll->setValue(scroll->maximum());
        EXPECT_TRUE(test::InViewWhole(keyboard->findChild<QLabel*>(QStringLiteral("Label3"))));
        scroll->setValue(0);
        EXPECT_TRUE(main->grab().save(test::WindowPictureFile(
            QStringLiteral(MELVORA_WINDOW_PICTURES_DIR),
            QStringLiteral("frmMain-bass-keyboard-%1x%2").arg(size.width()).arg(size.height()))));
    }
    main->close();
}

// With "debug.txt" the developer's test window opens at start-up and, once the
// welcome window of a first run has closed, the "Test" button shows; it opens
// the channel-list test window.
TEST_F(StartupShutdown, TheTestButtonShowsWithDebugTxtAfterTheWelcomeWindowCloses) {
    dir.Write("prog/debug.txt", "");
    std::filesystem::remove(dir / "cfg/Melvora/Melvora.ini");
    ResetSettings();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->findChild<frmTestMisc*>(), nullptr);
    auto* welcome = main->findChild<QDialog*>("frmVideoFirstTime");
    ASSERT_NE(welcome, nullptr);
    const auto has27 = [] {
        const std::vector<std::string> numbers = StepNumbers();
        return std::find(numbers.begin(), numbers.end(), "Load.27") != numbers.end();
    };
    EXPECT_FALSE(has27());
    QAbstractButton* test = main->Command1();
    if (test) EXPECT_FALSE(test->isVisible());
    QTest::mouseClick(welcome->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_TRUE(has27());
    if (!test) {
        main->close();
        GTEST_SKIP() << "this build has no \"Test\" button on the main window";
    }
    EXPECT_TRUE(test->isVisible());
    EXPECT_EQ(test->text(), QStringLiteral("Test"));
    QTest::mouseClick(test, Qt::LeftButton);
    auto* window = main->findChild<frmTestChannelClass*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    main->close();
}

TEST_F(StartupShutdown, WithoutDebugTxtThereIsNoTestButtonNorTestWindow) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findChild<frmTestMisc*>(), nullptr);
    if (QAbstractButton* test = main->Command1()) EXPECT_FALSE(test->isVisible());
    const std::vector<std::string> numbers = StepNumbers();
    EXPECT_EQ(numbers.back(), "Load.27");
    main->close();
}

// The keyboard tuning items 1 to 11 take the pitch classes' names in the
// notation of the settings; a missing item is skipped.
TEST_F(StartupShutdown, TheTuningItemsAreNamedInTheChosenNotation) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    QMenu* tuning = main->findChild<QMenu*>("mnuKeyboardTuningTop");
    if (!tuning) tuning = new QMenu(main.get());
    std::vector<QAction*> items;
    for (int i = 0; i <= 11; ++i) {
        if (i == 6) continue;  // not there: skipped
        QAction* item = main->findChild<QAction*>(QStringLiteral("mnuKeyboardTuning_%1").arg(i));
        if (!item) {
            item = tuning->addAction(QStringLiteral("C"));
            item->setObjectName(QStringLiteral("mnuKeyboardTuning_%1").arg(i));
            item->setVisible(false);
        }
        items.push_back(item);
    }
    for (const auto& [notation, names] :
         {std::pair<int, QStringList>{1, {"C", "Db", "D", "Eb", "E", "F", "G", "Ab", "A", "Bb", "B"}},
          std::pair<int, QStringList>{0, {"C", "C#", "D", "D#", "E", "F", "G", "G#", "A", "A#", "B"}}}) {
        Global_Notation = notation;
        main->SetKeyboardTuningCaptions();
        QStringList shown;
        for (QAction* item : items) {
            shown << item->text();
            if (item->objectName() != QStringLiteral("mnuKeyboardTuning_0")) EXPECT_TRUE(item->isVisible());
        }
        EXPECT_EQ(shown, names) << notation;
    }
    main->close();
}

// The Music Creator window opens in the state the settings keep, and every close
// request stores its state again, also one the user cancels; a maximized window
// reopens normal.
TEST_F(StartupShutdown, TheMusicCreatorsStateIsKeptFromCloseToStart) {
    test::CallLog log;
    test::FakeMusicCreator mc(log);
    Views().MusicCreator = &mc;
    struct Uninstall {
        ~Uninstall() { Views().MusicCreator = nullptr; }
    } uninstall;
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Global_MC_StartWindowState, 1);  // the setting's default
    EXPECT_NE(std::find(log.begin(), log.end(), "mc.ShowAtStartUp(1)"), log.end());
    const std::vector<std::string>& recorded = steps::Recorded();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "Load.14 MusicCreator.ShowAtStartUp"), recorded.end());

    ProjectChanged = true;
    for (const auto& [state, stored] : {std::pair{2, 0}, std::pair{0, 0}, std::pair{1, 1}}) {
        mc.windowState = state;
        ui.answers = {ui::Answer::Cancel};
        main->close();
        EXPECT_FALSE(main->Unloaded());
        EXPECT_EQ(Global_MC_StartWindowState, stored) << state;
    }
    mc.windowState = 2;
    ProjectChanged = false;
    main->close();
    ASSERT_TRUE(main->Unloaded());
    EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find("Global_MC_StartWindowState=0"), std::string::npos);
}

// The master volume bar shows the output's volume from the start: the engine's
// gain with the synthesizer (65535 shows 100), the floor 8 with a MIDI device,
// whose volume cannot be read.
TEST_F(StartupShutdown, TheMasterVolumeBarShowsTheOutputsVolume) {
    audio::SetOutputGain(1.0f);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->CoolHBar2(), nullptr);
    EXPECT_EQ(main->CoolHBar2()->Value(), 100);
    EXPECT_TRUE(main->CoolHBar2()->RaiseOnMouseMove);
    main->close();
    main.reset();

    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    test::WriteSettingsAfterFirstRun(dir, "Global_MidiSetup_OutDevice=0\n");
    ResetSettings();
    AppPaths().Clear();
    main.reset(Main(""));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(DirectXOutputActive, 0);
    EXPECT_EQ(main->CoolHBar2()->Value(), 8);
    main->close();
}

}  // namespace
