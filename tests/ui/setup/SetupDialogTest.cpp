// "Melvora Setup" driven as a user drives it: what it shows, what Ok stores and
// Cancel keeps, its messages, the default SoundFont list through its own dialog,
// the VST folder and its help page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "ui/output/frmInstList.h"
#include "platform/files/PathUtil.h"
#include "ui/program/frmHTMLView.h"
#include "project/ProjectState.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "ui/setup/frmSetup.h"

namespace mvr::test {
namespace {

// Keeps the order and drops blank entries, so a list with unfilled slots still compares equal to
// the plain expected one: {b, "", ""} gives {b}.
std::vector<std::string> UsedPaths(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string& p : list)
        if (!p.empty()) out.push_back(p);
    return out;
}

// Each test opens the dialog on two SoundFont lists that differ on purpose: a and b in the default
// list file, b alone in the project's list. A mix-up of the two therefore shows. Members are built
// in declaration order, so dir has to stay ahead of config, whose initialiser reads it.
struct SetupDialog : ::testing::Test {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    RecordingUi ui;
    std::string a, b;

    void SetUp() override {
        const std::string paths = UseProgramFolder(dir, kConfigPathsFile);
        AppPaths().Clear();
        ResetSettings();
        // A failed ASSERT here ends the set-up and skips the test body, while TearDown still runs.
        // The config folder can only be asked for once the paths are loaded.
        ASSERT_TRUE(AppPaths().LoadPaths(paths, true));
        ASSERT_TRUE(fs::CreateFolders(AppPaths().GetPath("config")));
        SetSystemDir(dir / "nosystem/");
        ResetDLSList();
        // The synthesizer is the output: the lists are read (no font is loaded here).
        ActiveOutDevice = DirectXDeviceID;
        OpenOutputDevice(DirectXDeviceID, true);
        // A single byte is no real SoundFont, so neither file has a title to show and the dialog
        // falls back on the file names.
        a = dir.Write("fonts/a.sf2", "x");
        b = dir.Write("fonts/b.sf2", "x");
        // One path per line, each ended by CR LF. The order in the file is the row order in the
        // dialog, a in row 0 and b in row 1.
        dir.Write("cfg/Melvora/defaultsf2.cfg", a + "\r\n" + b + "\r\n");
        DLSList().Set_CurList({b});  // the project's own list
        Projects_AudioPath = "/home/me/audio";
        Global_WMAExport_Bitrate = 128;
        Global_Notation = 0;
        VST_CustomPath = "/old/vst";
    }
    void TearDown() override {
        // Closing one window can delete others, so the raw pointers are first copied into
        // QPointers, which turn null when their widget goes.
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left << w;
        for (const QPointer<QWidget>& w : left)
            if (w) w->close();
        // No event loop runs between tests, so deferred deletions have to be delivered by hand,
        // here before the lists and settings are reset under the windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetDLSList();
        ActiveOutDevice = -1;
        ResetOutputDevices();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
        ResetSettings();
    }
};

TEST_F(SetupDialog, ShowsTheSettingsAndOkStoresThem) {
    Global_EVEd_ViewBeats = true;
    Global_EVEd_View_NoteNumbers = 0;
    ShowMCBarNotes = true;
    ShowBars = false;
    frmSetup* w = ShowSetupDialog();
    EXPECT_EQ(w->windowTitle(), "Melvora Setup");
    // The dialog is application-modal, yet ShowSetupDialog returns while it is open, which lets
    // the test go on and click in it.
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(Child<QLineEdit>(w, "Text1")->text(), "/home/me/audio");
    EXPECT_TRUE(Child<QCheckBox>(w, "Check1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(w, "Check2")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(w, "Check4")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(w, "Option1_0")->isChecked());
    // The bit rate picks one button of the Option2 group: 128 is button 3, and button 5, clicked
    // below, stores 192.
    EXPECT_TRUE(Child<QRadioButton>(w, "Option2_3")->isChecked());
    EXPECT_EQ(Child<QRadioButton>(w, "Option2_3")->text(), "128");
    EXPECT_EQ(Child<QLabel>(w, "Label11")->text(), "VST Folder: /old/vst");
    // The default list, by file name when a font has no title.
    QListWidget* fonts = Child<QListWidget>(w, "List1");
    ASSERT_EQ(fonts->count(), 2);
    EXPECT_EQ(fonts->item(0)->text(), "a.sf2");

    // Three ticks are flipped and Check1 is left alone. Check2 turns ShowBars from false to true,
    // Check4 turns Global_EVEd_ViewBeats from true to false, and Check5 takes the note numbers
    // from 0 to 1, while ShowMCBarNotes stays true.
    Click(w, "Check2");
    Click(w, "Check4");
    Click(w, "Check5");
    Click(w, "Option1_1");
    Click(w, "Option2_5");
    // The audio folder box takes typing but is not read.
    QTest::keyClicks(Child<QLineEdit>(w, "Text1"), "/elsewhere");
    // Command1 is Ok and Command2 is Cancel; the settings are compared only after this click.
    Click(w, "Command1");
    EXPECT_TRUE(ShowMCBarNotes);
    EXPECT_TRUE(ShowBars);
    EXPECT_FALSE(Global_EVEd_ViewBeats);
    EXPECT_EQ(Global_EVEd_View_NoteNumbers, 1);
    EXPECT_EQ(Global_Notation, 1);
    EXPECT_EQ(Global_WMAExport_Bitrate, 192);
    EXPECT_EQ(Projects_AudioPath, "/home/me/audio");
    EXPECT_TRUE(ui.messages.empty());  // the VST box unchanged: no message
    // The project's SoundFont list is back.
    EXPECT_EQ(UsedPaths(DLSList().CurList()), std::vector<std::string>{b});
}

TEST_F(SetupDialog, EnterInTheAudioBoxConfirmsAndEscapeCancels) {
    Global_WMAExport_Bitrate = 100;  // none of the eight: 128 is shown and stored
    frmSetup* w = ShowSetupDialog();
    EXPECT_TRUE(Child<QRadioButton>(w, "Option2_3")->isChecked());
    // Gives Escape a pending change to drop: without it, Global_Notation would be 0 whichever way
    // the dialog closed.
    Click(w, "Option1_1");
    QLineEdit* audio = Child<QLineEdit>(w, "Text1");
    QTest::keyClick(audio, Qt::Key_Escape);
    EXPECT_EQ(Global_Notation, 0);
    EXPECT_EQ(Global_WMAExport_Bitrate, 100);
    // The first window may be deleted here, so w and audio must not be used again until they are
    // assigned anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w = ShowSetupDialog();
    audio = Child<QLineEdit>(w, "Text1");
    audio->setFocus();
    QTest::keyClick(audio, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    // Nothing was chosen in this window, but Ok stores the button that is shown, so the unlisted
    // 100 becomes 128.
    EXPECT_EQ(Global_WMAExport_Bitrate, 128);
}

TEST_F(SetupDialog, VstMessagesAndTheResetLastOnlyUntilTheNextOk) {
    VST_EnablePlugins_Setting = false;
    frmSetup* w = ShowSetupDialog();
    Click(w, "Check3");
    Click(w, "Check7");
    // The next folder prompt takes this answer in place of the user; an empty string, as used
    // further down, stands for a cancelled prompt.
    ui.folderAnswers = {"/home/me/plugins"};
    Click(w, "Command5");
    EXPECT_EQ(ui.folderPrompts, std::vector<std::string>{"VST Plugins folder"});
    EXPECT_EQ(Child<QLabel>(w, "Label11")->text(), "VST Folder: /home/me/plugins");
    Click(w, "Command1");
    // The reset message comes first. Enabling plug-ins and changing the folder are two changes,
    // but they share one settings message, so two texts appear and not three.
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"You will need to restart Melvora to reset the VSTs data",
                                                    "You need to restart Melvora to update changes to VST Settings"}));
    EXPECT_TRUE(VST_ResetAllData);
    EXPECT_TRUE(VST_EnablePlugins_Setting);
    EXPECT_EQ(VST_CustomPath, "/home/me/plugins");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new window starts unticked; Ok without the tick cancels the pending reset.
    w = ShowSetupDialog();
    EXPECT_FALSE(Child<QCheckBox>(w, "Check7")->isChecked());
    ui.folderAnswers = {""};
    Click(w, "Command5");  // cancelled: the folder stays
    Click(w, "Command1");
    EXPECT_FALSE(VST_ResetAllData);
    EXPECT_EQ(VST_CustomPath, "/home/me/plugins");
    // Still the two messages of the first Ok: clearing the pending reset is silent, and neither
    // the folder nor the enable setting changed.
    EXPECT_EQ(ui.messages.size(), 2u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another folder alone: it is scanned at the next start, which the user is told;
    // the same folder chosen again says nothing.
    for (const char* folder : {"/home/me/more plugins", "/home/me/more plugins"}) {
        w = ShowSetupDialog();
        ui.folderAnswers = {folder};
        Click(w, "Command5");
        Click(w, "Command1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(VST_CustomPath, "/home/me/more plugins");
    // The first pass of the loop adds the third message and the second adds none. ASSERT is needed
    // because messages[2] is read next.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, "You need to restart Melvora to update changes to VST Settings");
}

TEST_F(SetupDialog, SetUpChangesTheDefaultListWhichCancelKeeps) {
    frmSetup* w = ShowSetupDialog();
    Click(w, "Command4");
    frmInstList* list = w->InstListDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Default soundfont list");
    EXPECT_TRUE(list->DefaultList_mode);
    QListWidget* files = Child<QListWidget>(list, "List1");
    // Both are marked default in this list.
    EXPECT_EQ(files->item(1)->text(), "b.sf2 - default -");
    files->setCurrentRow(0);
    Click(list, "cmdRemove");
    Click(list, "cmdOK");
    // The list's own OK writes the file at once, before the setup dialog is confirmed, which is
    // why Cancel below cannot bring a.sf2 back.
    EXPECT_EQ(dir.Read("cfg/Melvora/defaultsf2.cfg"), b + "\r\n");
    QListWidget* shown = Child<QListWidget>(w, "List1");
    ASSERT_EQ(shown->count(), 1);
    EXPECT_EQ(shown->item(0)->text(), "b.sf2");
    Click(w, "Command2");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dir.Read("cfg/Melvora/defaultsf2.cfg"), b + "\r\n");
    EXPECT_EQ(UsedPaths(DLSList().CurList()), std::vector<std::string>{b});
}

TEST_F(SetupDialog, TheHelpButtonShowsItsPage) {
    // The page name is "window-" followed by the dialog's title in lower case. The file has to
    // exist before the button is pressed.
    dir.Write("prog/help/window-melvora setup.html", "<html><body>Setup help</body></html>");
    frmSetup* w = ShowSetupDialog();
    Click(w, "Command3");
    frmHTMLView* help = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentFile().toStdString(), dir / "prog/help/window-melvora setup.html");
    help->close();
}

}  // namespace
}  // namespace mvr::test
