#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "program/windows/frmConsole.h"
#include "program/windows/frmStartUp.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/main/frmMain.h"

using namespace mvr;

namespace {

struct MainWindowFixture : ::testing::Test {
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    test::ScopedEnv data{"XDG_DATA_HOME", dir / "share"};
    test::ScopedEnv home{"HOME", dir / "home"};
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
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
    }
};

}  // namespace

TEST_F(MainWindowFixture, StartsToAnEmptyFrameAndSavesTheSettingsOnClose) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->windowTitle(), "Melvora");
    EXPECT_NE(main->MdiArea(), nullptr);
    for (const char* folder : {"cfg/Melvora", "cfg/Melvora/temp", "prog/patterns", "prog/patterns/Drums", "prog/audio"}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    }
    ASSERT_NE(frmStartUp::Instance(), nullptr);
    EXPECT_TRUE(frmStartUp::Instance()->Timer1()->isActive());
    // No sound card and no MIDI sequencer here: the synthesizer runs on the
    // "no sound" device with its 32 streams.
    EXPECT_EQ(ActiveOutDevice, -1000);
    EXPECT_EQ(DirectXOutputActive, -1);
    EXPECT_TRUE(SynthRunning);
    for (auto stream : SynthStreams) EXPECT_NE(stream, 0u);

    main->close();
    EXPECT_TRUE(main->Unloaded());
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
