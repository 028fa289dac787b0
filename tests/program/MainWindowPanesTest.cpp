// The main window's video-tutorial panel and recording inputs as the running
// program has them: the panel in the left pane, filled from the "videos" folder
// beside the program, and the transport's recording device read from the top
// bar's list (none while the window has no such list).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <memory>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/UndoModule.h"
#include "base/Utilities.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "transport/RunServices.h"
#include "ui/main/VideoListPane.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"

using namespace mvr;

namespace {

struct MainWindowPanesFixture : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::WriteSettingsAfterFirstRun(dir, "Global_ShowVideoList=0\n");
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
        delete frmStartUp::Instance();
    }
};

}  // namespace

TEST_F(MainWindowPanesFixture, TheVideoPanelLivesInTheLeftPaneAndListsTheProgramsTutorials) {
    dir.Write("prog/videos/intro.xml",
              "<video><title>Start here</title><description>First steps</description><index>100</index></video>");
    dir.Write("prog/videos/chords.xml", "<video><title>Chords</title><index>3</index></video>");
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    VideoListPane* pane = main->VideoPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(main->PictureVideoList(), pane);
    EXPECT_EQ(pane->parentWidget(), main->Picture1());
    EXPECT_FALSE(pane->isVisibleTo(main->Picture1()));  // closed by the settings

    main->LoadVideoList();
    ASSERT_EQ(pane->Combo3()->count(), 2);
    EXPECT_EQ(pane->Combo3()->itemText(0), QStringLiteral("Chords"));
    EXPECT_EQ(pane->Combo3()->currentText(), QStringLiteral("Start here"));
    EXPECT_EQ(pane->Label20()->text(), QStringLiteral("First steps"));
    EXPECT_EQ(pane->Label20Tag(), "intro");
    main->close();
}

TEST_F(MainWindowPanesFixture, WithoutTheTopBarsListsNoRecordingDeviceIsChosen) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    main->FillAudioInputs();
    ASSERT_TRUE(RunViews().RecordingDevice);
    if (main->Combo1() == nullptr) {
        EXPECT_EQ(RunViews().RecordingDevice(), std::nullopt);
    } else {
        // The top bar's list: the transport takes its chosen item's device.
        EXPECT_EQ(RunViews().RecordingDevice(), ChosenRecordingDevice(main->Combo1()));
    }
    main->close();
}
