#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QPointer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "ui/input/frmKeyAccess.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "ui/program/frmConsole.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmStartUp.h"
#include "ui/program/frmStatus.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "output/DLSListClass.h"
#include "output/GMPatchNames.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontBuilder.h"
#include "program/MsgManager.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "support/CurrentChannelPanel.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/Sanitizers.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "transport/ExportServices.h"
#include "output/GCM_Midi.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "ui/project/frmNewFile.h"
#include "ui/transport/frmMarks.h"
#include "ui/output/frmMetronomeSetup.h"
#include "program/HotKeyRunner.h"
#include "ui/program/frmList.h"
#include "program/KeyboardSetupCommands.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/setup/frmSetup.h"
#include <QAbstractButton>
#include <QLabel>
#include "ui/transport/frmRecorder.h"
#include "ui/transport/frmTempo.h"
#include "ui/controls/wbButton.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/main/frmMain.h"
#include "base/TextRoutines.h"
#include "model/ChannelViewFakes.h"
#include "platform/text/Encoding.h"
#include "program/ChannelsListLogic.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmChannelWizard.h"
#include "vst/VSTInstrumentFakes.h"
#include "support/QtWaits.h"

using namespace mvr;

namespace {

// A key pressed and released in the keyboard pane, as the user types it: the
// hot-key timer runs its function on its next tick.
void TypeHotKey(frmMain& main, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(main.KeyboardPane(), &press);
    QApplication::sendEvent(main.KeyboardPane(), &release);
}

struct MainWindowFixture : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    // No X display: the keyboard library cannot open the keyboard.
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        // The system's General MIDI SoundFont: a small one of the test's own.
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }
    // A piano channel made and shown in the main window's channel list.
    static void AddListedPiano(frmMain& main) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, "Piano");
        main.ChannelsList1().AddNew_Channel(id, true);
    }
};

}  // namespace

TEST_F(MainWindowFixture, StartsToAnEmptyFrameAndSavesTheSettingsOnClose) {
    // The data the program ships beside it.
    const std::string layout = test::CopyShippedKeyboardData(dir);
    ASSERT_FALSE(layout.empty());
    ResetKeyMap();
    const auto loadStart = std::chrono::steady_clock::now();
    std::unique_ptr<frmMain> main(Main(""));
    const auto loadTime = std::chrono::steady_clock::now() - loadStart;
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    // Without the keyboard library's device only the fallback keys work, and the
    // user is told so once.
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Error initializing DirectX Keyboard Input\r\nSome keys will be disabled"});
    // The chord tables and the dictionary are read, the default layout is
    // installed, and the key map has its special keys and MIDI keys.
    EXPECT_EQ(DictionaryChordCount, 144);
    EXPECT_EQ(ChordTypeTable[4].Symbol, "m7");
    EXPECT_EQ(dir.Read("cfg/Melvora/keyboard/Melvora default.dat"), layout);
    EXPECT_EQ(KeyAssign[1].Type, KeyType_Special);
    EXPECT_EQ(KeyAssign[256 + 60].DataIndex, 256 + 60);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isEnabled());
    // The empty "Untitled" project of the start-up.
    EXPECT_EQ(main->windowTitle(), "Melvora - Untitled []");
    EXPECT_NE(main->MdiArea(), nullptr);
    for (const char* folder : {"cfg/Melvora", "cfg/Melvora/temp", "prog/patterns", "prog/patterns/Drums", "prog/audio"}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    }
    // The splash closes two seconds after the load. A load that itself took that
    // long (a busy machine, a ThreadSanitizer build) may already have seen it go.
    if (loadTime < std::chrono::milliseconds(1900)) {
        ASSERT_NE(frmStartUp::Instance(), nullptr);
        EXPECT_TRUE(frmStartUp::Instance()->Timer1()->isActive());
    }
    // No sound card and no MIDI sequencer here: the synthesizer runs on the
    // "no sound" device with its 32 streams.
    EXPECT_EQ(ActiveOutDevice, -1000);
    EXPECT_EQ(DirectXOutputActive, -1);
    EXPECT_TRUE(SynthRunning);
    for (auto stream : SynthStreams) EXPECT_NE(stream, 0u);
    // Plug-in faults met on the audio thread are reported from the main window's timer.
    EXPECT_TRUE(main->PluginFaultTimer()->isActive());

    main->close();
    EXPECT_TRUE(main->Unloaded());
    EXPECT_FALSE(main->PluginFaultTimer()->isActive());
    EXPECT_FALSE(SynthRunning);
    const std::string ini = dir.Read("cfg/Melvora/Melvora.ini");
    for (const char* line : {"Global_BASSBufferSize=100", "Global_EVEd_ViewBeats=True", "Global_FirstRun=0",
                             "Global_MidiSetup_OutDevice=-1000", "Global_Rec_WaitForKey=0",
                             "Keyboard_Match_SongKey=1", "VST_EnablePlugins_Setting=True", "LRU8=",
                             "Global_UseThreadEngine=1", "Global_WMAExport_Bitrate=128"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }
    EXPECT_NE(ini.find("InstallationID="), std::string::npos);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The splash covers the start-up over the main window: owned by it (a window
// manager keeps an owned window above its owner) and asking to stay on top.
TEST_F(MainWindowFixture, TheSplashStaysOverTheMainWindow) {
    const auto loadStart = std::chrono::steady_clock::now();
    std::unique_ptr<frmMain> main(Main(""));
    const auto loadTime = std::chrono::steady_clock::now() - loadStart;
    ASSERT_NE(main, nullptr);
    frmStartUp* splash = frmStartUp::Instance();
    ASSERT_NE(splash, nullptr);
    // It closes two seconds after the load, which a slow load may have used up.
    if (loadTime < std::chrono::milliseconds(1900)) {
        EXPECT_TRUE(splash->isVisible());
    }
    EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash->parentWidget(), main.get());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_EQ(splash->windowHandle()->transientParent(), main->windowHandle());
    main->close();
    delete frmStartUp::Instance();
}

// The patch lists of the running program: the default SoundFonts' presets once
// the start-up has opened the synthesizer, the General MIDI names while a MIDI-out
// device is the output, the fonts' presets again when the synthesizer is back.
TEST_F(MainWindowFixture, TheStartUpFillsThePatchListsFromTheDefaultSoundFonts) {
    const std::string font = dir.Write("fonts/Mine.sf2", test::SineFont("Mine", {{"Lead", 0, 80, {test::SfZone{0}}},
                                                                           {"Organ", 0, 16, {test::SfZone{0}}},
                                                                           {"Kit", 128, 0, {test::SfZone{0}}}}));
    dir.Write("cfg/Melvora/defaultsf2.cfg", font + "\r\n");
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(DirectXOutputActive, -1);
    EXPECT_EQ(DLSList().DefaultList(), std::vector<std::string>{font});
    EXPECT_EQ(DLSList().CurList(), std::vector<std::string>{font});
    EXPECT_EQ(MelodicPatchList[0].Name, "Organ");
    EXPECT_EQ(MelodicPatchList[1].Name, "Lead");
    EXPECT_EQ(MelodicPatchList[2].Program, -1);
    EXPECT_EQ(DrumPatchList[0].Name, "Kit");
    const audio::Handle loaded = DLSList().FontHandles()[0];
    EXPECT_NE(loaded, 0u);
    EXPECT_EQ(MelodicPatchList[1].Font, loaded);

    // A channel takes a patch of the list.
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    ASSERT_NE(id, Const_NoValue);
    SendMsg(Msg_SetChannelPatch, id, 1);
    const ChannelRecord& channel = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))];
    EXPECT_EQ(channel.Patch, 1);
    EXPECT_EQ(channel.PatchByte0, 80);

    // A MIDI-out device (none can be opened here: the warning, and no output).
    OpenOutputDevice(MidiMapperID, false);
    ASSERT_EQ(DirectXOutputActive, 0);
    EXPECT_EQ(MelodicPatchList[24].Name, GMPatchNames[24]);
    EXPECT_EQ(DrumPatchList[0].Name, "Standard");
    SendMsg(Msg_SetChannelPatch, id, 24);
    EXPECT_EQ(channel.PatchByte0, 24);
    OpenOutputDevice(DirectXDeviceID, false);
    EXPECT_EQ(MelodicPatchList[1].Name, "Lead");
    EXPECT_EQ(MelodicPatchList[24].Program, -1);
    EXPECT_NE(DLSList().FontHandles()[0], 0u);

    main->close();
    delete frmStartUp::Instance();
}

// The help window found among the windows, or nullptr.
frmHTMLView* ShownHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<frmHTMLView*>(w); help != nullptr && help->isVisible()) return help;
    }
    return nullptr;
}

TEST_F(MainWindowFixture, HelpOnStartUpOpensTheIntroductionAndIsKept) {
    for (const char* value : {"1", "0"}) {
        test::WriteSettingsAfterFirstRun(dir, std::string("Global_ShowHelpOnStartUp=") + value + "\n");
        ResetSettings();
        AppPaths().Clear();
        std::unique_ptr<frmMain> main(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        frmHTMLView* help = ShownHelpWindow();
        if (std::string(value) == "1") {
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->parentWidget(), main.get());
            EXPECT_EQ(help->CurrentFile().toStdString(), dir / "prog/help/intro.html");
            // Placed low over the main window at its left edge (give or take the
            // frame, which the main window gets once shown), showing its page whole.
            const QRect over = main->frameGeometry();
            EXPECT_TRUE(over.contains(help->frameGeometry()));
            EXPECT_NEAR(help->frameGeometry().left() - over.left(), 4, 4);
            auto* browser = help->findChild<QTextBrowser*>("WebBrowser1");
            ASSERT_NE(browser, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(browser->verticalScrollBar()->maximum(), 0);
        } else {
            EXPECT_EQ(help, nullptr);
        }
        main->close();
        EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find(std::string("Global_ShowHelpOnStartUp=") + value),
                  std::string::npos)
            << value;
        delete frmStartUp::Instance();
    }
}

TEST_F(MainWindowFixture, HelpMenuOpensTheAboutWindowModal) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const auto actions = main->HelpMenu()->actions();
    ASSERT_EQ(actions.back()->text(), "About");
    bool sawAbout = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        sawAbout = about != nullptr && about->windowTitle() == "About Melvora" && about->parentWidget() == main.get();
        if (about) about->accept();
    });
    actions.back()->trigger();
    EXPECT_TRUE(sawAbout);
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The hot keys of the running program: the user's keys.dat is read after the
// settings, a key released in the keyboard pane runs its function from the
// hot-key timer, the Help menu shows the hot-key window, and the close writes
// keys.dat back, 81 records.
TEST_F(MainWindowFixture, TheHotKeysAreReadRunAndWrittenBack) {
    // "Select Notes octave: 3" renamed and moved to F9 with Shift, from a file of one record.
    std::string file(40 * 10, '\0');
    const std::string name = "Octave three";
    file += std::string("\x78") + static_cast<char>(name.size()) + '\0' + name + std::string("\0\0\0\0\x01\0\0", 7);
    dir.Write("cfg/Melvora/keys.dat", file);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(KeyAccessTable()[40].DisplayName, "Octave three");
    EXPECT_EQ(KeyAccessTable()[40].FunctionName, "Select Notes octave: 3");
    EXPECT_EQ(KeyAccessTable()[41].KeyCode, 115);
    EXPECT_EQ(main->GlobalKeyPressTimer()->interval(), 100);

    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    NotesOctave = 0;
    // QTest lets Shift go after the key, as a hand does: the key's request stays.
    QTest::keyClick(main->KeyboardPane(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0x78);
    EXPECT_EQ(KeyAccessRequest.Shift, 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return NotesOctave == 2; }, 3000));

    QAction* keyboardAccess = nullptr;
    for (QAction* a : main->HelpMenu()->actions())
        if (a->text() == "Keyboard Access") keyboardAccess = a;
    ASSERT_NE(keyboardAccess, nullptr);
    EXPECT_EQ(keyboardAccess->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(main->HelpMenu()->actions().indexOf(keyboardAccess), 3);
    keyboardAccess->trigger();
    auto* window = main->findChild<frmKeyAccess*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->close();

    KeyAccessTable()[21].DisplayName = "Start taping";
    main->close();
    ASSERT_TRUE(main->Unloaded());
    const std::string saved = dir.Read("cfg/Melvora/keys.dat");
    Init_KeyAccessTable();
    Read_KeyAccessBytes(saved);
    EXPECT_EQ(KeyAccessTable()[21].DisplayName, "Start taping");
    EXPECT_EQ(KeyAccessTable()[40].DisplayName, "Octave three");
    // 81 records: the 56 functions' and 25 empty ones of 10 bytes at the end.
    std::size_t expected = 25 * 10;
    for (int i = 0; i < kKeyAccessFunctions; ++i) {
        const KeyAccessEntry& e = KeyAccessTable()[static_cast<std::size_t>(i)];
        expected += 10 + e.DisplayName.size() + e.FunctionName.size();
    }
    EXPECT_EQ(saved.size(), expected);
    EXPECT_EQ(saved.substr(saved.size() - 250), std::string(250, '\0'));
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// A keys.dat that cannot be written at the close is said on the console, and
// the close goes on to its end.
TEST_F(MainWindowFixture, AHotKeyFileThatCannotBeWrittenLetsTheCloseFinish) {
    std::filesystem::create_directories(dir / "cfg/Melvora/keys.dat");
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(KeyAccessTable()[0].KeyCode, 82);  // a folder is no file: the built-in keys
    main->close();
    EXPECT_TRUE(main->Unloaded());
    EXPECT_FALSE(SynthRunning);
    bool said = false;
    for (const std::string& line : ui.log) said = said || line.rfind("The hot keys could not be saved to ", 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cfg/Melvora/keys.dat"));
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, TheEditMenuUndoesAndRedoesTheNewestStep) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(UndoEnabled);  // the start-up switches undo on
    QMenu* edit = main->EditMenu();
    const QList<QAction*> entries = edit->actions();
    // Undo and Redo come first; the channel effects' submenu follows them.
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0]->objectName(), QStringLiteral("mnuEdit_0"));
    EXPECT_EQ(entries[1]->objectName(), QStringLiteral("mnuEdit_1"));
    // Opens the Edit menu with a click on the menu bar and chooses an entry.
    const auto choose = [&](int index) {
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(edit));
        if (entries[index]->isEnabled())
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(entries[index]).center());
        else
            edit->close();
    };

    choose(0);
    EXPECT_EQ(entries[0]->text(), "Undo");
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[1]->isEnabled());

    const std::int32_t points = OutputVolumeMaps[2].TotalPoints;
    UndoModule::Push({UndoPushKind::VolumeMap, "Add Vol point", 2});
    OutputVolumeMaps[2].Add_Point(4.0, 10);
    // The stacks write the captions as they change.
    EXPECT_EQ(entries[0]->text(), "Undo add vol point");
    EXPECT_TRUE(entries[0]->isEnabled());
    choose(0);
    EXPECT_EQ(entries[0]->text(), "Undo");
    EXPECT_EQ(entries[1]->text(), "Redo add vol point");
    EXPECT_EQ(OutputVolumeMaps[2].TotalPoints, points);
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    choose(1);
    EXPECT_EQ(entries[0]->text(), "Undo add vol point");
    EXPECT_EQ(OutputVolumeMaps[2].TotalPoints, points + 1);
    choose(1);
    EXPECT_EQ(entries[1]->text(), "Redo");
    EXPECT_FALSE(entries[1]->isEnabled());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, ConsoleSwitchInAnyCase) {
    std::unique_ptr<frmMain> main(Main("--CONSOLE"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(frmConsole::Instance(), nullptr);
    EXPECT_TRUE(frmConsole::Instance()->isVisible());
    EXPECT_FALSE(main->UseInternalScanner());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, AFolderThatCannotBeCreatedEndsTheStartUp) {
    dir.Write("prog/patterns", "a file where the folder should be");
    std::unique_ptr<frmMain> main(Main("--internalscanner"));
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Could not create folder: \r\n" + (dir / "prog") +
                                                   "/patterns\r\nMelvora will exit now"});
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The first run ends with the welcome window, modal over the main window; its
// "Close" gives the program to the user, and the next run shows it no more.
TEST_F(MainWindowFixture, TheFirstRunEndsWithTheWelcomeWindow) {
    std::filesystem::remove(dir / "cfg/Melvora/Melvora.ini");
    ResetSettings();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    auto* welcome = main->findChild<QDialog*>("frmVideoFirstTime");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->windowTitle(), "Welcome");
    EXPECT_EQ(QApplication::activeModalWidget(), welcome);
    QTest::mouseClick(welcome->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<QDialog*>("frmVideoFirstTime"), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    main->close();
    ASSERT_TRUE(main->Unloaded());
    main.reset();
    EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find("Global_FirstRun=0"), std::string::npos);

    ResetSettings();
    AppPaths().Clear();
    main.reset(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findChild<QDialog*>("frmVideoFirstTime"), nullptr);
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, NoPathsFileEndsBeforeTheSplash) {
    std::filesystem::remove(dir / "prog/paths.cfg");
    std::filesystem::remove_all(dir / "cfg");
    std::unique_ptr<frmMain> main(Main(""));
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Couldn't find paths setup. Melvora will now exit"});
    EXPECT_EQ(frmStartUp::Instance(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "cfg/Melvora"));
}

// The exports' progress window: shown over the main window with its lines, Esc
// stops an export that allows it, and it goes when the export closes it.
TEST_F(MainWindowFixture, TheExportsShowTheirProgressInTheStatusWindow) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    std::atomic<bool> running{true};
    exporting::DisableMainWindows();
    EXPECT_FALSE(main->isEnabled());
    exporting::ShowStatus("Exporting file...", "Press ESC to cancel.", &running);
    QPointer<frmStatus> status = main->StatusWindow();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->Label1()->text(), "Exporting file...");
    EXPECT_EQ(status->Label2()->text(), "Press ESC to cancel.");
    QTest::keyClick(status, Qt::Key_Escape);
    EXPECT_FALSE(running.load());
    exporting::SetStatusLabel2("40 %");
    EXPECT_EQ(status->Label2()->text(), "40 %");
    exporting::CloseStatus();
    EXPECT_EQ(main->StatusWindow(), nullptr);
    MVR_WAIT_TRUE(status.isNull());
    exporting::EnableMainWindows();
    EXPECT_TRUE(main->isEnabled());
    // A MIDI export's window: Esc does nothing there.
    running = true;
    exporting::ShowStatus("Exporting to midi", "0 %");
    QTest::keyClick(main->StatusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(running.load());
    exporting::CloseStatus();
}

// The hot keys start practice, a recording and the song from the keyboard pane;
// the runs go on from a timer while the windows go on; a run switches off
// exactly the menus that could change the song, and a close of the main window
// ends the run first.
TEST_F(MainWindowFixture, TheHotKeysStartTheRunsAndARunSwitchesOffTheSongsMenus) {
    test::FakeVSTInstrumentHost host;
    test::FakeVSTMenuModels models;
    host.Add("k4", "Strings", 504);
    models.loadedMenu.push_back({"Strings", "k4"});
    models.loadMenu = {{"Strings", "4"}};
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    VSTInstrumentHooks().Host = &host;  // over the program's own, which the wiring installed
    VSTInstrumentHooks().Menus = &models;
    main->RefreshVSTMenus();
    ui.messages.clear();

    // Record without a channel says so. Ctrl+R and Ctrl+P are the window's own
    // keys, so that the Ctrl let go after the letter cannot replace the letter's
    // hot key (the live-sound test types them on an X server).
    auto* record = main->findChild<QAction*>("RecordShortcut");
    auto* practice = main->findChild<QAction*>("PracticeShortcut");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(record->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(practice->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    record->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.empty(); }, 2000));
    EXPECT_EQ(ui.Texts().back(), "Please select a channel");

    practice->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 2000));
    EXPECT_EQ(main->RecPianoLayout()->windowTitle(), "Practice");
    EXPECT_TRUE(main->RecPianoLayout()->isVisible());
    QTest::qWait(30);  // passes run from the timer meanwhile
    EXPECT_TRUE(PracticeRecorderRecording());
    hotkeys::Button_Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !PracticeRecorderRecording(); }, 2000));
    EXPECT_FALSE(main->RecPianoLayout()->isVisible());

    // A song with a channel plays with the song's menus off, until its stop.
    ASSERT_EQ(AddChannel(7, false, 0, true, ""), 0);
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 64.0;
    ChannelObjects[0].ChannelClass->AddNewEvent(EventType_Note, 0.0, &n, false);
    const auto enabled = [&](const char* name) {
        auto* a = main->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    };
    const auto top = [&](const char* name) {
        QMenu* m = main->MenuTop(QString::fromLatin1(name));
        EXPECT_NE(m, nullptr) << name;
        return m && m->menuAction()->isEnabled();
    };
    const char* offDuringARun[] = {"mnu_FileTop", "mnuEditTop", "mnuHelpTop", "mnuMarksTop", "mnuMetronomeTop",
                                   "mnuOptionsTop", "mnuRecordOptionsTop", "mnuProjectTop"};
    for (const char* m : offDuringARun) EXPECT_TRUE(top(m)) << m;
    EXPECT_TRUE(enabled("mnuVSTInst_0"));
    TypeHotKey(*main, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 2000));
    for (const char* m : offDuringARun) EXPECT_FALSE(top(m)) << m;
    EXPECT_FALSE(enabled("mnuVSTInst_0"));  // "Load"
    EXPECT_TRUE(top("mnuWintdowsTop"));
    EXPECT_TRUE(top("mnuVSTInstTOP"));
    EXPECT_TRUE(enabled("mnuVSTInst_2"));  // the loaded instrument
    main->menuBar()->findChild<QAction*>("mnuVSTInst_2")->trigger();
    EXPECT_EQ(host.log.back(), "ShowWindow(k4)");
    QTest::qWait(30);
    hotkeys::Button_Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying && !ThreadEngineRunning; }, 2000));
    for (const char* m : offDuringARun) EXPECT_TRUE(top(m)) << m;
    EXPECT_TRUE(enabled("mnuVSTInst_0"));

    // Closing during practice ends the run before the window goes.
    TypeHotKey(*main, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 2000));
    main->close();
    EXPECT_FALSE(PracticeRecorderRecording());
    EXPECT_TRUE(main->Unloaded());
    RemoveChannel(7);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The hot key "Record" and the recorder's Rec button with a temp folder that cannot be
// written: the recording is refused with the undo file's name, the menus stay
// usable, no step is recorded and the channel keeps its events; with the folder
// back, Record records.
TEST_F(MainWindowFixture, ARecordWhoseUndoFileCannotBeWrittenIsRefusedAndTheControlsStay) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const std::int32_t id = GetFreeChannelID();
    AddListedPiano(*main);
    test::CurrentChannelPanel panel;
    panel.CurrentChannelID = id;
    const std::string temp = AppPaths().GetPath("temp");
    std::string folder = fs::Resolve(temp);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(fs::WriteWorkFile(folder, "a file where the temp folder was")) << folder;
    ProjectChanged = false;
    ui.messages.clear();
    TypeHotKey(*main, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.empty(); }, 2000));
    QTest::qWait(20);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't write the undo file: " + fs::Join(temp, "undofile0.dat"));
    EXPECT_FALSE(IsBusy());
    for (QMenu* m : {main->FileMenu(), main->EditMenu(), main->HelpMenu()}) EXPECT_TRUE(m->menuAction()->isEnabled());
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    EXPECT_FALSE(ProjectChanged);

    // The recorder window's way: the same refusal, the program goes on.
    ui.messages.clear();
    hotkeys::Button_Rec();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(main->EditMenu()->menuAction()->isEnabled());
    EXPECT_EQ(UndoModule::UndoCount(), -1);

    // The folder back: Record records (its step first), and Stop ends it.
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    ui.messages.clear();
    TypeHotKey(*main, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return IsBusy(); }, 2000));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(UndoModule::UndoCount(), 0);
    hotkeys::Button_Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsBusy(); }, 2000));
    EXPECT_TRUE(main->EditMenu()->menuAction()->isEnabled());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

namespace {

// Opens the File menu with a click on the menu bar and clicks item `index`.
void ChooseFileItem(frmMain& main, int index) {
    QMenu* file = main.FileMenu();
    QAction* item = file->findChild<QAction*>(QStringLiteral("mnu_File_%1").arg(index));
    ASSERT_NE(item, nullptr) << index;
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
}

// A project file of `channels` MIDI channels, saved before the program starts.
void SaveProjectFile(const std::string& path, int channels, const std::string& pathsFile) {
    AppPaths().Clear();
    ASSERT_TRUE(AppPaths().LoadPaths(pathsFile, true));
    ResetGlobalChannels();
    for (int i = 0; i < channels; ++i) AddChannel(GetFreeChannelID(), false, -1, true, "");
    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    ResetGlobalChannels();
    ResetProjectState();
    AppPaths().Clear();
}

}  // namespace

TEST_F(MainWindowFixture, TheFileMenuSavesNewsOpensAndTheCloseAsksToSave) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ui.messages.clear();
    AddListedPiano(*main);
    ProjectChanged = true;

    // Save of an untitled project goes through the Save As dialog; ".mvr" is added.
    std::filesystem::create_directories(dir / "songs");
    ui.fileAnswers = {dir / "songs/first"};
    ChooseFileItem(*main, 2);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Save File");
    EXPECT_EQ(ui.fileDialogs[0].flags, 14);
    const std::string saved = dir / "songs/first.mvr";
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(ProjectPath, saved);
    EXPECT_FALSE(ProjectChanged);
    EXPECT_EQ(main->windowTitle().toStdString(), "Melvora - Untitled [" + saved + "]");
    EXPECT_EQ(RecentFiles[0], saved);

    // New: an unchanged project is not asked about; "Create New file..." makes
    // an empty one.
    std::filesystem::create_directories(dir / "prog/templates");
    ChooseFileItem(*main, 0);
    auto* newFile = main->findChild<frmNewFile*>();
    ASSERT_NE(newFile, nullptr);
    EXPECT_TRUE(newFile->isVisible());
    EXPECT_EQ(newFile->windowModality(), Qt::WindowModal);
    QTest::mouseClick(newFile->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(ProjectPath, "");
    EXPECT_TRUE(ui.messages.empty());

    // Open...: the chosen file is loaded.
    ui.fileAnswers = {saved};
    ChooseFileItem(*main, 1);
    EXPECT_EQ(ui.fileDialogs.back().title, "Open File");
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(ProjectPath, saved);
    EXPECT_EQ(main->ChannelsList1().LastUsedI, 0);

    // Closing a changed project asks; Cancel keeps the program, No closes it.
    ProjectChanged = true;
    ui.answers = {ui::Answer::Cancel};
    main->close();
    EXPECT_FALSE(main->Unloaded());
    EXPECT_EQ(ui.Texts().back(), "File has changed. Save changes ?");
    EXPECT_EQ(ui.messages.back().buttons, ui::Buttons::YesNoCancel);
    ui.answers = {ui::Answer::No};
    main->close();
    EXPECT_TRUE(main->Unloaded());
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The channel properties panel is the program's panel from the start: placed in
// the frame's bottom-left corner and shown, hidden by the user's close, shown
// again by a channel's selection.
TEST_F(MainWindowFixture, ThePropertiesPanelStandsBottomLeftFromTheStart) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Views().ChannelProperties, panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Channel Properties");
    const QSize area = main->MdiArea()->viewport()->size();
    EXPECT_EQ(panel->x(), 10);
    EXPECT_EQ(panel->geometry().bottom(), area.height() - 6 - 1);

    panel->close();
    EXPECT_FALSE(panel->isVisible());
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    SendMsg(Msg_SelectChannel, id);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(CurrentPropertiesChannelID(), id);
}

// The sub-windows the start-up places in the frame keep the titles and title
// bars they were made with, and a title bar wide enough for their buttons.
TEST_F(MainWindowFixture, TheStartUpSubWindowsKeepTheirTitlesAndTitleBars) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const Qt::WindowFlags bar = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    const struct {
        const char* name;
        QString title;
    } cases[] = {
        {"frmMarks", QStringLiteral("Marks")},
        {"frmTempo", QStringLiteral("Tempo")},
        {"frmChannelProperties", QStringLiteral("Channel Properties")},
        {"frmKeyboardSetupFrame", QStringLiteral("Keyboard")},
    };
    for (const auto& c : cases) {
        auto* sub = main->MdiArea()->findChild<QMdiSubWindow*>(QString::fromLatin1(c.name));
        ASSERT_NE(sub, nullptr) << c.name;
        EXPECT_TRUE(main->MdiArea()->subWindowList().contains(sub)) << c.name;
        EXPECT_EQ(sub->windowTitle(), c.title) << c.name;
        EXPECT_EQ(sub->windowFlags() & bar, bar) << c.name;
        EXPECT_GE(sub->width(), sub->minimumSizeHint().width()) << c.name;
        EXPECT_GT(sub->widget()->y(), 0) << c.name << ": the title bar above the content";
    }
    // The keyboard window holds the same title as its frame.
    auto* keyboard = main->MdiArea()->findChild<QMdiSubWindow*>(QStringLiteral("frmKeyboardSetupFrame"));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->widget()->windowTitle(), keyboard->windowTitle());
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// As a user builds a list: channels added from the list's menu and from the
// wizard, one renamed, one muted, one soloed, one given a volume, the rows
// reordered by a drag and one channel deleted. The project saved and loaded
// again shows the same order, names, states and colours.
TEST_F(MainWindowFixture, AListBuiltByHandComesBackFromItsProjectFile) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ChannelsList* pane = main->ChannelsPane();
    ASSERT_NE(pane, nullptr);
    ChannelsListModel& model = main->ChannelsList1();
    const std::string folder = fs::Join(AppPaths().GetPath("templates"), "channels");
    std::filesystem::create_directories(fs::ToPath(folder));
    ASSERT_TRUE(WriteTextFile(fs::Join(folder, "Kit.txt"), "basictemplate = true\noutputchannel = 9\n"));
    const auto rows = [&] {
        std::vector<ChannelsListRowParts> out;
        for (int r = 0; r < 8; ++r) {
            ChannelsListRowParts p = pane->Logic().RowParts(r);
            if (p.Visible) out.push_back(p);
        }
        return out;
    };
    const auto addByMenu = [&](int item) {
        const std::size_t before = rows().size();
        QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(15, static_cast<int>(before) * 61 + 30));
        QMenu* sub = pane->AddNewChannelSubmenu();
        ASSERT_NE(sub, nullptr);
        for (QAction* a : sub->actions())
            if (a->text() == QString::fromUtf8(AddMenuText(item))) a->trigger();
        pane->AddChannelMenu()->hide();
        QApplication::processEvents();
    };
    const std::size_t start = rows().size();
    addByMenu(2);  // "Piano style (default)"
    addByMenu(5);  // "Bass guitar style"
    addByMenu(0);  // "Use template...": the wizard
    auto* wizard = main->findChild<frmChannelWizard*>();
    ASSERT_NE(wizard, nullptr);
    QTest::mouseClick(wizard->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(rows().size(), start + 3) << testing::PrintToString(ui.Texts());

    // Rename the first new row by a double click on its name.
    const int first = static_cast<int>(start);
    ChannelsListRowParts p = rows()[static_cast<std::size_t>(first)];
    QTest::mouseDClick(pane, Qt::LeftButton, {}, QPoint(p.Name.x + 10, p.Name.y + 6));
    QApplication::processEvents();
    QLineEdit* box = pane->Text1();
    ASSERT_TRUE(box->isVisible());
    box->selectAll();
    QTest::keyClicks(box, "Lead");
    QTest::keyClick(box, Qt::Key_Return);
    // Mute the first, solo the third, and the first's volume to 40.
    p = rows()[static_cast<std::size_t>(first)];
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(p.Mute.x + p.Mute.w / 2, p.Mute.y + p.Mute.h / 2));
    p = rows()[static_cast<std::size_t>(first + 2)];
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(p.Solo.x + p.Solo.w / 2, p.Solo.y + p.Solo.h / 2));
    pane->Logic().VolumeReleased(first, 40);
    // Drag the first new row below the third.
    const auto held = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, pane->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    };
    const QPoint from(15, first * 61 + 40), to(15, (first + 2) * 61 + 40);
    QTest::mousePress(pane, Qt::LeftButton, {}, from);
    held(QPoint(15, first * 61 + 50));
    held(to);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    // Delete the added piano's original neighbour: the bass row, now first of the three.
    ui.answers = {ui::Answer::Yes};
    QTest::mouseClick(pane, Qt::RightButton, {}, from);
    pane->RowMenuAction(RowMenuItem::Delete)->trigger();
    pane->ChannelPropertiesMenu()->hide();
    QApplication::processEvents();

    struct Shown {
        std::string name;
        bool muted, solo;
        std::int32_t vol, color;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [&] {
        std::vector<Shown> out;
        for (const ChannelsListRowParts& r : rows()) {
            const ChannelsListEntry& e = model.Entries[static_cast<std::size_t>(r.EntryI)];
            out.push_back({r.NameText, e.Muted != 0, e.Solo != 0, r.Vol, e.CtrlColor});
        }
        return out;
    };
    const std::vector<Shown> before = shown();
    ASSERT_EQ(before.size(), start + 2);
    EXPECT_EQ(before[start].name, "Kit");
    EXPECT_TRUE(before[start].solo);
    EXPECT_EQ(before[start + 1].name, "Lead");
    EXPECT_TRUE(before[start + 1].muted);
    EXPECT_EQ(before[start + 1].vol, 40);

    const std::string path = dir / "mine.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, false, true));
    NewProject();
    ASSERT_EQ(rows().size(), 0u);
    ASSERT_TRUE(LoadProject_From_File(path, false, false));
    QApplication::processEvents();
    const std::vector<Shown> after = shown();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name) << i;
        EXPECT_EQ(after[i].muted, before[i].muted) << i;
        EXPECT_EQ(after[i].solo, before[i].solo) << i;
        EXPECT_EQ(after[i].vol, before[i].vol) << i;
        EXPECT_EQ(after[i].color, before[i].color) << i;
    }
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The panel's "Set template..." opens the wizard in its properties mode on the
// channel shown; with no channel shown it opens nothing.
TEST_F(MainWindowFixture, ThePanelsSetTemplateOpensTheWizardOnTheChannelShown) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
    ASSERT_NE(panel, nullptr);
    auto* button = panel->findChild<QWidget*>("wbButton5");
    ASSERT_NE(button, nullptr);
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    SendMsg(Msg_SelectChannel, id);
    ASSERT_EQ(CurrentPropertiesChannelID(), id);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    auto* wizard = main->findChild<frmChannelWizard*>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowTitle(), "Properties");
    EXPECT_EQ(WizardChannelID(), id);
    wizard->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The transport, marks and tempo windows join the start-up and are reached from
// the menus; the File menu's project dialogs open over the main window; a
// playback switches the transport's record and play and the Marks menu off.
TEST_F(MainWindowFixture, TheSongWindowsAreReachedFromTheMenus) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    SongWindows& song = main->SongWindowSet();
    // At start-up: the marks window in the frame with the new project's mark;
    // the tempo and transport windows loaded hidden.
    EXPECT_EQ(song.Marks()->mdiArea(), main->MdiArea());
    EXPECT_TRUE(song.Marks()->isVisible());
    EXPECT_EQ(song.Marks()->RowCount(), 1);
    EXPECT_FALSE(song.Tempo()->isVisible());
    EXPECT_FALSE(song.Recorder()->isVisible());
    EXPECT_EQ(Views().Recorder, song.Recorder());
    EXPECT_EQ(Views().Tempo, song.Tempo());
    // The marks window sits in the frame's bottom-right corner, the tempo window above it.
    const QSize area = main->MdiArea()->viewport()->size();
    auto* keyboard = main->findChild<frmKeyboardSetup*>();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->Frame()->isVisible());
    EXPECT_EQ(keyboard->Frame()->geometry().bottom(), area.height() - 6 - 1);
    EXPECT_EQ(song.Marks()->geometry().right(), area.width() - 10 - 1);
    EXPECT_EQ(song.Marks()->geometry().bottom() + 1 + 3, keyboard->Frame()->y());
    EXPECT_EQ(song.Tempo()->geometry().bottom() + 1 + 3, song.Marks()->y());

    std::vector<std::string> captions;
    for (QAction* a : main->FileMenu()->actions())
        if (!a->isSeparator()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"New", "Open...", "Save", "Save as...", "Save as template...",
                                                  "Import", "Export to", "Recent files", "Change Pitch",
                                                  "Change Speed", "Properties", "Exit"}));
    // Each project dialog opens over the main window, which takes no input meanwhile.
    for (int index : {5, 12, 13, 15}) {
        ChooseFileItem(*main, index);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << index;
        EXPECT_EQ(dialog->parentWidget(), main.get());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // New is refused while practice runs.
    TypeHotKey(*main, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return PracticeRecorderRecording(); }, 2000));
    ChooseFileItem(*main, 0);
    EXPECT_EQ(ui.Texts().back(), "You need to close the Practice window to create a new file");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);
    EXPECT_EQ(main->findChild<frmNewFile*>(), nullptr);
    hotkeys::Button_Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !PracticeRecorderRecording(); }, 2000));

    // The Windows menu shows and hides the windows.
    QMenu* windows = main->MenuTop("mnuWintdowsTop");
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->title(), "&Windows");
    windows->findChild<QAction*>("mnuWindows_3")->trigger();
    EXPECT_TRUE(song.Tempo()->isVisible());
    windows->findChild<QAction*>("mnuWindows_2")->trigger();
    EXPECT_FALSE(song.Marks()->isVisible());
    windows->findChild<QAction*>("mnuWindows_Recorder")->trigger();
    EXPECT_TRUE(song.Recorder()->isVisible());

    // The Marks menu's recording-area items.
    SendMsg(Msg_SetPlayPos, 4.0);
    main->MenuTop("mnuMarksTop")->findChild<QAction*>("mnuMarks_3")->trigger();
    EXPECT_EQ(RecStartPos, 4.0);
    main->MenuTop("mnuMarksTop")->findChild<QAction*>("mnuMarks_1")->trigger();
    EXPECT_EQ(RecStartPos, -1.0);

    // The transport's play runs the song; its controls and the Marks menu are off meanwhile.
    ASSERT_EQ(AddChannel(7, false, 0, true, ""), 0);
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 64.0;
    ChannelObjects[0].ChannelClass->AddNewEvent(EventType_Note, 0.0, &n, false);
    auto* play = song.Recorder()->findChild<controls::wbButton*>("wbButton3");
    QTest::mouseMove(play, QPoint(4, 4));
    QTest::mouseClick(play, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(IsPlaying);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(main->MenuTop("mnuMarksTop")->menuAction()->isEnabled());
    EXPECT_FALSE(main->FileMenu()->menuAction()->isEnabled());
    auto* stop = song.Recorder()->findChild<controls::wbButton*>("wbButton4");
    QTest::mouseMove(stop, QPoint(4, 4));
    QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying && !ThreadEngineRunning; }, 2000));
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(main->MenuTop("mnuMarksTop")->menuAction()->isEnabled());

    main->close();
    EXPECT_TRUE(main->Unloaded());
    RemoveChannel(7);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The Marks menu's lists: "Select mark..." makes the chosen mark the recording
// area; "Add/Save Mark..." adds a typed name over the recording area or moves a
// mark (its name in any case) there. The hot keys reach them and the metronome
// set-up through the windows that loaded.
TEST_F(MainWindowFixture, TheMarksListsAndTheHotKeysThatOpenWindows) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    for (std::int32_t j = 0; j < kMarksSlots; ++j) MarksTable[static_cast<std::size_t>(j)].InUse = 0;
    MarksCount = 0;
    SendMsg(Msg_AddMark, 8.0, 12.0, std::string("Verse"));
    SendMsg(Msg_AddMark, 16.0, 24.0, std::string("Chorus"));
    ASSERT_EQ(MarksCount, 2);
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;

    // The hot key "Select Mark" opens the list; typing picks a mark, Enter chooses it.
    Run_KeyAccessFunction(0, 0, 34);
    auto* list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Select mark");
    ASSERT_EQ(list->List1()->count(), 2);
    EXPECT_EQ(list->List1()->item(1)->text(), "Chorus");
    QTest::keyClicks(list->Text1(), "cho");
    QTest::keyClick(list->Text1(), Qt::Key_Return);
    EXPECT_EQ(RecStartPos, 16.0);
    EXPECT_EQ(RecEndPos, 24.0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<frmList*>(), nullptr);

    // "Add/Save Mark..." with a new name adds a mark over the recording area.
    SendMsg(Msg_SetRecStart, 2.0);
    SendMsg(Msg_SetRecEnd, 6.0);
    main->MenuTop("mnuMarksTop")->findChild<QAction*>("mnuMarks_6")->trigger();
    list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Add/save mark");
    QTest::keyClicks(list->Text1(), "Intro");
    QTest::keyClick(list->Text1(), Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MarksCount, 3);
    EXPECT_EQ(MarksTable[2].Name, "Intro");
    EXPECT_EQ(MarksTable[2].StartPos, 2.0);
    // An existing mark's name in another case moves that mark; the project has changed.
    ProjectChanged = false;
    main->MenuTop("mnuMarksTop")->findChild<QAction*>("mnuMarks_6")->trigger();
    list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    QTest::keyClicks(list->Text1(), "VERSE");
    QTest::keyClick(list->Text1(), Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MarksCount, 3);
    EXPECT_EQ(MarksTable[0].StartPos, 2.0);
    EXPECT_EQ(MarksTable[0].EndPos, 6.0);
    EXPECT_TRUE(ProjectChanged);
    // Escape leaves everything as it was.
    main->MenuTop("mnuMarksTop")->findChild<QAction*>("mnuMarks_0")->trigger();
    list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->Text1(), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RecStartPos, 2.0);

    // "Setup Metronome" opens the metronome set-up window.
    Run_KeyAccessFunction(0, 0, 4);
    auto* metronome = main->findChild<frmMetronomeSetup*>();
    ASSERT_NE(metronome, nullptr);
    EXPECT_TRUE(metronome->isVisible());
    metronome->close();

    // The notation chosen in the setup shows on the keyboard window's labels.
    auto* keyboard = main->findChild<frmKeyboardSetup*>();
    ASSERT_NE(keyboard, nullptr);
    KeyAssign[16] = {-1, 16, KeyType_Note};
    KeyNotes[16].Note = 61;
    KeyboardSetup_UpdateLayout();
    EXPECT_EQ(keyboard->Label4(25)->text(), "C#4");
    Global_Notation = 0;
    ShowSetupDialog();
    auto* setup = main->findChild<frmSetup*>();
    ASSERT_NE(setup, nullptr);
    QTest::mouseClick(setup->findChild<QAbstractButton*>("Option1_1"), Qt::LeftButton);
    QTest::mouseClick(setup->findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
    ASSERT_EQ(Global_Notation, 1);
    EXPECT_EQ(keyboard->Label4(25)->text(), "Db4");
    Global_Notation = 0;

    ProjectChanged = false;
    main->close();
    EXPECT_TRUE(main->Unloaded());
    main.reset();
    EXPECT_FALSE(HotKeyHooks().mnuMarks_Click);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// "Yes" to "File has changed. Save changes ?" whose save fails (here: the
// project's folder is gone) keeps the program and the project, as Cancel does:
// neither New nor the close throws the unsaved changes away.
TEST_F(MainWindowFixture, ASaveThatFailsAtTheQuestionKeepsTheProject) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ui.messages.clear();
    AddListedPiano(*main);
    const std::string gone = dir / "gone/song.mvr";
    ProjectPath = gone;
    ProjectChanged = true;

    // The save's message names the file and the system's reason.
    const auto saveError = [](const std::string& path) {
        return "Error saving file\r\n" + path + "\r\ncannot create a temporary file in " +
               path.substr(0, path.rfind('/')) + ": No such file or directory";
    };
    ui.answers = {ui::Answer::Yes};
    ChooseFileItem(*main, 0);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"File has changed. Save changes ?", saveError(gone)}));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectPath, gone);

    // An untitled project whose Save As target cannot be written: the same.
    ProjectPath.clear();
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    ui.fileAnswers = {dir / "gone/other"};
    main->close();
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"File has changed. Save changes ?", saveError(dir / "gone/other.mvr")}));
    EXPECT_FALSE(main->Unloaded());
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_TRUE(ProjectChanged);

    ui.answers = {ui::Answer::No};
    main->close();
    EXPECT_TRUE(main->Unloaded());
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, TheCommandLineOpensItsProject) {
    const std::string path = dir / "my songs/two channels.mvr";
    std::filesystem::create_directories(dir / "my songs");
    SaveProjectFile(path, 2, dir / "prog/paths.cfg");
    std::unique_ptr<frmMain> main(Main("\"" + path + "\""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CountChannels(), 2);
    EXPECT_EQ(ProjectPath, path);
    EXPECT_EQ(RecentFiles[0], path);
    EXPECT_TRUE(main->isEnabled());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, AnEmptyCommandLineOpensTheDefaultTemplateUntitled) {
    std::filesystem::create_directories(dir / "prog/templates");
    SaveProjectFile(dir / "prog/templates/default.mvr", 3, dir / "prog/paths.cfg");
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CountChannels(), 3);
    EXPECT_EQ(ProjectPath, "");
    EXPECT_EQ(ProjectInfo.Title, "Untitled");
    EXPECT_EQ(main->windowTitle(), "Melvora - Untitled []");
    EXPECT_TRUE(RecentFiles[0].empty());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The File menu's MIDI export writes the song; its import, after its warning,
// brings the file back as a new project with the song's notes.
TEST_F(MainWindowFixture, TheFileMenuExportsAndImportsMidiFiles) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ui.messages.clear();
    const std::int32_t id = GetFreeChannelID();
    const std::int32_t slot = AddChannel(id, false, -1, true, "Piano");
    ChannelTable[static_cast<std::size_t>(slot)].OutputIndex = 3;
    NoteData note;
    note.Note = 64;
    note.Velocity = 99;
    note.Length = 1.5;
    ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass->AddNewEvent(0, 2.0, EventData(&note));
    UpdateSongLength();

    // The Export submenu's "Midi file..." through its dialog; ".mid" is added.
    auto choose = [&](QMenu* sub, const char* name) {
        QAction* item = sub->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    };
    ui.fileAnswers = {dir / "song"};
    choose(main->ExportMenu(), "mnu_ExporttoMidi");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Export to midi file");
    EXPECT_EQ(ui.fileDialogs[0].filters, (std::vector<std::pair<std::string, std::string>>{{"Midi Files (*.mid)", "*.mid"}}));
    ASSERT_TRUE(std::filesystem::exists(dir / "song.mid"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->StatusWindow(), nullptr);

    // The audio exports want the synthesizer; this start has no SoundFont, so the
    // output is the synthesizer only when one could be opened.
    if (DirectXOutputActive == 0) {
        choose(main->ExportMenu(), "mnu_ExporttoWav");
        EXPECT_EQ(ui.Texts().back(), "Export to wav is only available when using DirectX\r\nas Output device "
                                     "(Options->Output device Setup)");
        ui.messages.clear();
    }

    // The import warns once, starts a new project and reads the file.
    ProjectChanged = false;
    Global_MidiImport_Warning = 0;
    ui.fileAnswers = {dir / "song.mid"};
    choose(main->ImportMenu(), "mnu_ImportMidi");
    EXPECT_EQ(ui.fileDialogs.back().title, "Import Midi File");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "This is a experimental function and some Midi file\r\nwon't be compatible with Melvora");
    EXPECT_EQ(Global_MidiImport_Warning, 1);
    ASSERT_EQ(CountChannels(), 1);
    const ChannelRecord& r = ChannelTable[0];
    EXPECT_EQ(r.OutputIndex, 3);
    const ChannelClass& cc = *ChannelObjects[0].ChannelClass;
    ASSERT_GE(cc.FirstEventI, 0);
    double start = 0;
    std::int32_t type = 0, eventID = 0;
    EventData data;
    cc.ReadEvent(cc.FirstEventI, start, type, eventID, data);
    EXPECT_EQ(start, 2.0);
    EXPECT_EQ(std::get<const NoteData*>(data)->Note, 64);
    EXPECT_EQ(std::get<const NoteData*>(data)->Length, 1.5);
    EXPECT_EQ(ProjectInfo.Comment.substr(0, 9), "Untitled ");
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->StatusWindow(), nullptr);

    // A file that is not a MIDI file is reported and leaves a new project.
    dir.Write("bad.mid", "not a midi file");
    ProjectChanged = false;
    ui.fileAnswers = {dir / "bad.mid"};
    choose(main->ImportMenu(), "mnu_ImportMidi");
    EXPECT_EQ(ui.Texts().back(), "Error loading Midi file");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(CountChannels(), 0);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// The channel list stands in the left pane; a click on a row selects its
// channel, and a double click on a Music Creator channel brings the Music
// Creator window back instead of an editor.
TEST_F(MainWindowFixture, TheChannelListInTheLeftPaneSelectsChannels) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    test::CurrentChannelPanel panel;
    test::CallLog log;
    test::FakeMusicCreator mc(log);
    MusicCreatorView* previousMC = Views().MusicCreator;
    Views().MusicCreator = &mc;
    QWidget* pane = main->Picture1();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), "Picture1");
    EXPECT_EQ(pane->width(), 231);
    ChannelsList* list = main->ChannelsPane();
    ASSERT_EQ(list->parentWidget(), pane);
    EXPECT_EQ(list->geometry().topLeft(), QPoint(0, 76));
    EXPECT_EQ(list->width(), 232);
    // Down to the video pane, which the start-up shows by default.
    const QWidget* video = main->PictureVideoList();
    const int bottom = video && video->isVisible() ? video->y() : pane->height();
    EXPECT_EQ(list->geometry().bottom(), bottom - 1);
    ASSERT_GE(main->ChannelsList1().VisibleRows, 2);

    const std::int32_t piano = SendMsg(Msg_AddChannel, false, true, false, MsgArg(), std::int16_t{4});
    const std::int32_t arranger = SendMsg(Msg_AddChannel, false, true, false, MsgArg(), std::int16_t{4});
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(arranger))].IsMCChannel = -1;
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(15, 61 + 40));
    EXPECT_EQ(panel.CurrentChannelID, arranger);
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(15, 61 + 40));
    const auto restores = [&log] { return std::count(log.begin(), log.end(), "mc.ShowNormalAndFocus()"); };
    EXPECT_EQ(restores(), 1);
    // The row menu's "Select channel" selects too.
    QTest::mouseClick(list, Qt::RightButton, {}, QPoint(15, 40));
    list->RowMenuAction(RowMenuItem::Properties)->trigger();
    list->ChannelPropertiesMenu()->hide();
    EXPECT_EQ(panel.CurrentChannelID, piano);
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(15, 40));
    EXPECT_EQ(panel.CurrentChannelID, piano);
    EXPECT_EQ(restores(), 1);
    Views().MusicCreator = previousMC;

    // A click on an audio channel's row gives its audio editor the focus while
    // the editor is shown in the normal state, and leaves it alone when minimised.
    struct EditorWindow : QWidget, AudioEditorView {
        EditorWindow() { setFocusPolicy(Qt::StrongFocus); }
        void SetCaption(const std::string&) override {}
        void ShowEditor() override {}
        void AddEvent_From_ChannelClass(std::int32_t, std::int32_t, bool, bool) override {}
        void EventDeleted(std::int32_t) override {}
        void LoadData_From_CC(bool) override {}
        void UpdateView() override {}
        void UpdateHScrollBar() override {}
        void UpdateRecMarkers() override {}
        void UpdatePlayCursor(bool) override {}
        void LoadMarks() override {}
    };
    const std::int32_t voice = SendMsg(Msg_AddChannel, true, true, false, MsgArg(), std::int16_t{0});
    ChannelObjectsEntry& objects = ChannelObjects[static_cast<std::size_t>(GetChannelIndex(voice))];
    auto* editor = new EditorWindow;
    objects.AudioEditor.reset(editor);
    editor->resize(200, 100);
    editor->show();
    main->activateWindow();
    list->setFocus();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(15, 2 * 61 + 40));
    EXPECT_EQ(panel.CurrentChannelID, voice);
    EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->hasFocus(); }, 2000));
    editor->showMinimized();
    main->activateWindow();
    list->setFocus();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(15, 2 * 61 + 40));
    QApplication::processEvents();
    EXPECT_FALSE(editor->hasFocus());
    objects.AudioEditor.reset();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

// "Use template..." of the channel list's add menu opens the new-channel wizard
// over the main window; "Add" puts the template's channel into the list.
TEST_F(MainWindowFixture, TheChannelListsUseTemplateOpensTheWizardWhichAddsAListedChannel) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const std::string folder = fs::Join(AppPaths().GetPath("templates"), "channels");
    std::filesystem::create_directories(fs::ToPath(folder));
    ASSERT_TRUE(WriteTextFile(fs::Join(folder, "Kit.txt"), "basictemplate = true\noutputchannel = 9\n"));
    const std::int32_t before = CountChannels();
    main->ChannelsPane()->Logic().AddMenuClick(0);
    auto* wizard = main->findChild<frmChannelWizard*>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(WizardChannelID(), Const_NoValue);
    QTest::mouseClick(wizard->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    ASSERT_EQ(CountChannels(), before + 1) << testing::PrintToString(ui.Texts());
    std::int32_t slot = -1;
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && text::TrimBlanks(ChannelTable[static_cast<std::size_t>(i)].Name) == "Kit") slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(slot)].OutputIndex, 9);
    const auto listed = main->ChannelsList1().GetChannelsIDs();
    EXPECT_NE(std::find(listed.begin(), listed.end(), ChannelTable[static_cast<std::size_t>(slot)].ChannelID), listed.end());
    main->close();
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}
