#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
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
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "program/windows/frmConsole.h"
#include "program/windows/frmHTMLView.h"
#include "program/windows/frmStartUp.h"
#include "program/windows/frmStatus.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "output/DLSListClass.h"
#include "output/GMPatchNames.h"
#include "project/LoadProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontBuilder.h"
#include "program/MsgManager.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "transport/ExportServices.h"
#include "output/GCM_Midi.h"
#include "input/windows/frmREC_PianoLayout.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "ui/main/frmMain.h"

using namespace mvr;

namespace {

struct MainWindowFixture : ::testing::Test {
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    test::ScopedEnv data{"XDG_DATA_HOME", dir / "share"};
    test::ScopedEnv home{"HOME", dir / "home"};
    // No X display: the keyboard library cannot open the keyboard.
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        std::filesystem::create_directories(dir / "home");
        fs::SetProgramFolder(dir / "prog");
        dir.Write("prog/paths.cfg",
                  "config = {ApplicationData}\\Melvora\n"
                  "templates = {AppEXE}\\templates\n"
                  "patterns = {AppEXE}\\patterns\n"
                  "temp = {ApplicationData}\\Melvora\\temp\n"
                  "vstpresets = {ApplicationData}\\Melvora\\vstpresets\n"
                  "projectsaudio = {AppEXE}\\audio\n");
        AppPaths().Clear();
        ResetSettings();
        // The system's General MIDI SoundFont: a small one of the test's own.
        test::SfSample sine;
        sine.data = test::SineCycles(100, 8);
        dir.Write("sf2/default-GM.sf2", test::BuildSoundFont("GM", {sine}, {{"Piano", 0, 0, {test::SfZone{0}}}}));
        SetSystemDir(dir / "sf2/");
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        SetSystemDir("");
    }
};

}  // namespace

TEST_F(MainWindowFixture, StartsToAnEmptyFrameAndSavesTheSettingsOnClose) {
    // The data the program ships beside it.
    const std::string shipped = std::string(MELVORA_OUTPUT_DIR) + "/data/";
    std::string chords, layout;
    ASSERT_TRUE(fs::ReadWholeFile(shipped + "chords.txt", chords));
    ASSERT_TRUE(fs::ReadWholeFile(shipped + "keyboard/Melvora default.dat", layout));
    dir.Write("prog/data/chords.txt", chords);
    dir.Write("prog/data/keyboard/Melvora default.dat", layout);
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
    test::SfSample sine;
    sine.data = test::SineCycles(100, 8);
    const std::string font = dir.Write("fonts/Mine.sf2", test::BuildSoundFont("Mine", {sine},
                                                                             {{"Lead", 0, 80, {test::SfZone{0}}},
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
        dir.Write("cfg/Melvora/Melvora.ini", std::string("[Config]\nGlobal_ShowHelpOnStartUp=") + value + "\n");
        ResetSettings();
        AppPaths().Clear();
        std::unique_ptr<frmMain> main(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        frmHTMLView* help = ShownHelpWindow();
        if (std::string(value) == "1") {
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->parentWidget(), main.get());
            EXPECT_EQ(help->CurrentFile().toStdString(), dir / "prog/help/intro.html");
            // Placed low over the main window, 60 and 6900 twips in (give or take the
            // frame, which the main window gets once shown).
            const QPoint in = help->frameGeometry().topLeft() - main->frameGeometry().topLeft();
            EXPECT_NEAR(in.x(), 4, 4);
            EXPECT_NEAR(in.y(), 460, 4);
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

TEST_F(MainWindowFixture, TheEditMenuUndoesAndRedoesTheNewestStep) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(UndoEnabled);  // the start-up switches undo on
    QMenu* edit = main->EditMenu();
    const QList<QAction*> entries = edit->actions();
    ASSERT_EQ(entries.size(), 2);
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
    UndoModule::UndoPush_VolumeMap(2, "Add Vol point");
    OutputVolumeMaps[2].Add_Point(4.0, 10);
    choose(0);
    EXPECT_EQ(entries[0]->text(), "Undo add vol point");
    EXPECT_EQ(OutputVolumeMaps[2].TotalPoints, points);
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    choose(1);
    EXPECT_EQ(entries[1]->text(), "Redo add vol point");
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
                                                   "\\patterns\r\nMelvora will exit now"});
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}

TEST_F(MainWindowFixture, NoPathsFileEndsBeforeTheSplash) {
    std::filesystem::remove(dir / "prog/paths.cfg");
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
    QTRY_VERIFY(status.isNull());
    exporting::EnableMainWindows();
    EXPECT_TRUE(main->isEnabled());
    // A MIDI export's window: Esc does nothing there.
    running = true;
    exporting::ShowStatus("Exporting to midi", "0 %");
    QTest::keyClick(main->StatusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(running.load());
    exporting::CloseStatus();
}

// The Play menu starts practice from the main window, runs it from a timer while
// the windows go on, switches the song's controls off while a song plays, and a
// close of the main window ends the run first.
TEST_F(MainWindowFixture, ThePlayMenuStartsAndStopsTheRuns) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    QMenu* play = main->PlayMenu();
    std::vector<std::string> captions;
    for (QAction* a : play->actions())
        if (!a->isSeparator()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Record", "Play song", "Stop recording/playing", "Start Practice mode"}));
    EXPECT_EQ(main->PlayMenuEntry(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // Record without a channel says so.
    main->PlayMenuEntry(0)->trigger();
    EXPECT_EQ(ui.Texts().back(), "Please select a channel");

    main->PlayMenuEntry(3)->trigger();
    ASSERT_TRUE(PracticeRecorderRecording());
    EXPECT_EQ(main->RecPianoLayout()->windowTitle(), "Practice");
    EXPECT_TRUE(main->RecPianoLayout()->isVisible());
    QTest::qWait(30);  // passes run from the timer meanwhile
    EXPECT_TRUE(PracticeRecorderRecording());
    main->PlayMenuEntry(2)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] { return !PracticeRecorderRecording(); }, 2000));
    EXPECT_FALSE(main->RecPianoLayout()->isVisible());

    // A song with a channel plays with the song's controls off, until its stop.
    ASSERT_EQ(AddChannel(7, false, 0, true, ""), 0);
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 64.0;
    ChannelObjects[0].ChannelClass->AddNewEvent(EventType_Note, 0.0, &n, false);
    main->PlayMenuEntry(1)->trigger();
    ASSERT_TRUE(IsPlaying);
    EXPECT_FALSE(main->EditMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(main->PlayMenuEntry(1)->isEnabled());
    EXPECT_TRUE(main->PlayMenuEntry(2)->isEnabled());
    QTest::qWait(30);
    main->PlayMenuEntry(2)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsPlaying && !ThreadEngineRunning; }, 2000));
    EXPECT_TRUE(main->EditMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(main->PlayMenuEntry(1)->isEnabled());

    // Closing during practice ends the run before the window goes.
    main->PlayMenuEntry(3)->trigger();
    ASSERT_TRUE(PracticeRecorderRecording());
    main->close();
    EXPECT_FALSE(PracticeRecorderRecording());
    EXPECT_TRUE(main->Unloaded());
    RemoveChannel(7);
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
    const std::int32_t id = GetFreeChannelID();
    AddChannel(id, false, -1, true, "Piano");
    main->ChannelsList1().AddNew_Channel(id, true);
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

    // New: an unchanged project is not asked about.
    ChooseFileItem(*main, 0);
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

// "Yes" to "File has changed. Save changes ?" whose save fails (here: the
// project's folder is gone) keeps the program and the project, as Cancel does:
// neither New nor the close throws the unsaved changes away.
TEST_F(MainWindowFixture, ASaveThatFailsAtTheQuestionKeepsTheProject) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    ui.messages.clear();
    const std::int32_t id = GetFreeChannelID();
    AddChannel(id, false, -1, true, "Piano");
    main->ChannelsList1().AddNew_Channel(id, true);
    const std::string gone = dir / "gone/song.mvr";
    ProjectPath = gone;
    ProjectChanged = true;

    ui.answers = {ui::Answer::Yes};
    ChooseFileItem(*main, 0);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"File has changed. Save changes ?", "Error saving file"}));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectPath, gone);

    // An untitled project whose Save As target cannot be written: the same.
    ProjectPath.clear();
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    ui.fileAnswers = {dir / "gone/other"};
    main->close();
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"File has changed. Save changes ?", "Error saving file"}));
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
    choose(main->ExportMenu(), "mnuExport_0");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Export to midi file");
    EXPECT_EQ(ui.fileDialogs[0].filters, (std::vector<std::pair<std::string, std::string>>{{"Midi Files (*.mid)", "*.mid"}}));
    ASSERT_TRUE(std::filesystem::exists(dir / "song.mid"));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->StatusWindow(), nullptr);

    // The audio exports want the synthesizer; this start has no SoundFont, so the
    // output is the synthesizer only when one could be opened.
    if (DirectXOutputActive == 0) {
        choose(main->ExportMenu(), "mnuExport_1");
        EXPECT_EQ(ui.Texts().back(), "Export to wav is only available when using DirectX\r\nas Output device "
                                     "(Options->Output device Setup)");
        ui.messages.clear();
    }

    // The import warns once, starts a new project and reads the file.
    ProjectChanged = false;
    Global_MidiImport_Warning = 0;
    ui.fileAnswers = {dir / "song.mid"};
    choose(main->ImportMenu(), "mnuImport_0");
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
    choose(main->ImportMenu(), "mnuImport_0");
    EXPECT_EQ(ui.Texts().back(), "Error loading Midi file");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(CountChannels(), 0);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
}
