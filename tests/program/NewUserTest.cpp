// The program as a new user meets it: the shipped paths file and templates, an
// empty command line, the first start with its welcome window, File > New, and a
// close whose settings cannot be written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <unistd.h>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/DLSListClass.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/ProgramClose.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "input/KeyAccessTable.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/program/ProgramIcon.h"
#include "ui/program/SmallWindows.h"
#include "ui/program/frmStatus.h"
#include "ui/project/frmNewFile.h"
#include "ui/transport/frmMarks.h"
#include "ui/transport/frmTempo.h"

using namespace mvr;
namespace sfs = std::filesystem;

namespace {

std::string Shipped(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/" + name, bytes))
        << "the build has not made " << name;
    return bytes;
}

// Without an X display the keyboard library cannot open the keyboard, and says so.
constexpr const char* kNoKeyboard = "Error initializing DirectX Keyboard Input\r\nSome keys will be disabled";

struct NewUserFixture : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        // The paths file the program ships, as it ships it.
        test::UseProgramFolder(dir, Shipped("paths.cfg"));
        ASSERT_FALSE(test::CopyShippedKeyboardData(dir).empty());
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
    }
    // The status window a run closed goes before the next test's boxes open over it.
    void TearDown() override { test::ForgetProgramRun(); }
    void CopyShippedTemplates() {
        for (const char* name : {"default.mvr", "Simple song.mvr"})
            dir.Write(std::string("prog/templates/") + name, Shipped(std::string("templates/") + name));
    }
    static std::vector<const ChannelRecord*> Channels() {
        std::vector<const ChannelRecord*> out;
        for (int slot = 0; slot < kUserChannelSlots; ++slot)
            if (ChannelSlotInUse(slot)) out.push_back(&ChannelTable[static_cast<std::size_t>(slot)]);
        return out;
    }
    static frmNewFile* OpenFileNew(frmMain& main) {
        QMenu* file = main.FileMenu();
        QAction* item = file->findChild<QAction*>(QStringLiteral("mnu_File_0"));
        if (item == nullptr) return nullptr;
        QMenuBar* bar = main.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        if (!QTest::qWaitForWindowExposed(file)) return nullptr;
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
        return main.findChild<frmNewFile*>();
    }
    static std::vector<std::string> Items(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
};

}  // namespace

// The shipped default template opens as a new, untitled project with a piano
// channel to play and record; File > New lists it with the song template, which
// opens with its channels.
TEST_F(NewUserFixture, AnEmptyCommandLineOpensTheShippedDefaultTemplateAsUntitled) {
    test::WriteSettingsAfterFirstRun(dir);
    CopyShippedTemplates();
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kNoKeyboard});
    ui.messages.clear();
    EXPECT_EQ(main->windowTitle().toStdString(), "Melvora - Untitled []");
    EXPECT_EQ(ProjectPath, "");
    EXPECT_FALSE(ProjectChanged);
    auto channels = Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(text::TrimBlanks(channels[0]->Name), "Piano");
    EXPECT_EQ(channels[0]->OutputIndex, 0);
    EXPECT_FALSE(IsAudioChannel(*channels[0]));
    EXPECT_EQ(channels[0]->PatchByte0, 0);  // the General MIDI piano
    EXPECT_EQ(main->ChannelsList1().LastUsedI, 0);  // listed
    EXPECT_EQ(main->ChannelsList1().Entries[0].ChannelID, channels[0]->ChannelID);

    frmNewFile* dialog = OpenFileNew(*main);
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>("File1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"default.mvr", "Simple song.mvr"}));
    list->setCurrentRow(1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    channels = Channels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(text::TrimBlanks(channels[0]->Name), "Piano");
    EXPECT_EQ(text::TrimBlanks(channels[1]->Name), "Drums");
    EXPECT_EQ(channels[1]->OutputIndex, 9);
    const auto piano = static_cast<std::size_t>(GetChannelIndex(channels[0]->ChannelID));
    ASSERT_NE(ChannelObjects[piano].ChannelClass, nullptr);
    EXPECT_GT(ChannelObjects[piano].ChannelClass->GetStoreCount(EventType_Note), 0);
    EXPECT_EQ(SongBPM, 100);
    EXPECT_EQ(main->windowTitle().toStdString(), "Melvora - Untitled []");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    main->close();
}

// A first start with the shipped paths file: no "\" in a folder the program
// keeps, in a message or caption it shows, or in the settings it stores.
TEST_F(NewUserFixture, NoPathItBuildsShowsOrStoresHoldsABackslash) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    if (auto* welcome = main->findChild<QDialog*>("frmVideoFirstTime")) welcome->close();
    for (const auto& [key, folder] : AppPaths().Entries()) EXPECT_EQ(folder.find('\\'), std::string::npos) << key;
    EXPECT_EQ(Projects_AudioPath, fs::GetSpecialFolderPath(fs::SpecialFolder::Documents) + "/Melvora Audio");

    // No templates folder yet: File > New asks to make it, naming it.
    ui.answers = {ui::Answer::Yes};
    frmNewFile* dialog = OpenFileNew(*main);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Can't find the directory: \r\n" + (dir / "prog") +
                                           "/templates\r\n\r\nDo you want to create the directory ?");
    EXPECT_TRUE(sfs::is_directory(dir / "prog/templates"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);

    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(w->windowTitle().indexOf('\\'), -1) << w->windowTitle().toStdString();
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find('\\'), std::string::npos) << m.text;
    main->close();
    ASSERT_TRUE(main->Unloaded());
    const std::string ini = dir.Read("cfg/Melvora/Melvora.ini");
    EXPECT_NE(ini.find("Projects_AudioPath="), std::string::npos);
    EXPECT_EQ(ini.find('\\'), std::string::npos) << ini;
}

// A config folder that refuses writes: the close says so once, naming the
// settings file, and goes on to end the program.
TEST_F(NewUserFixture, SettingsThatCannotBeSavedAreSaidOnceAtTheClose) {
    test::WriteSettingsAfterFirstRun(dir);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ui.messages.clear();
    const std::string config = dir / "cfg/Melvora";
    const std::string settings = registry::SettingsFilePath(kSettingsApp);
    ASSERT_EQ(settings, config + "/Melvora.ini");
    const std::string before = dir.Read("cfg/Melvora/Melvora.ini");
    if (::geteuid() != 0) {
        sfs::permissions(config, sfs::perms::owner_read | sfs::perms::owner_exec);
        sfs::permissions(settings, sfs::perms::owner_read);
    } else {
        // Permissions do not stop root: folders stand where the files would go.
        sfs::remove(settings);
        sfs::create_directories(settings + "/x");
        sfs::create_directories(config + "/keys.dat/x");
    }
    main->close();
    EXPECT_TRUE(main->Unloaded());
    sfs::permissions(config, sfs::perms::owner_all);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't save the settings to: " + settings});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    if (::geteuid() != 0) {
        EXPECT_EQ(dir.Read("cfg/Melvora/Melvora.ini"), before);
    }
    EXPECT_FALSE(sfs::is_regular_file(config + "/keys.dat"));
}

// Every window shows the program's own icon: the main window and the marks and
// tempo windows in its frame.
TEST_F(NewUserFixture, EveryWindowShowsTheProgramsIcon) {
    test::WriteSettingsAfterFirstRun(dir);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const QImage icon = ProgramIcon().pixmap(32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(QApplication::windowIcon().pixmap(32).toImage(), icon);
    SongWindows& song = main->SongWindowSet();
    for (QWidget* w : std::initializer_list<QWidget*>{main.get(), song.Marks(), song.Tempo()})
        EXPECT_EQ(w->windowIcon().pixmap(32).toImage(), icon) << w->objectName().toStdString();
    main->close();
}

// The welcome picture's words name the hot keys of practice and recording: the
// keys play in practice, and a recording goes to a selected channel.
TEST_F(NewUserFixture, TheWelcomeWordsNameTheHotKeysOfPracticeAndRecording) {
    test::WriteSettingsAfterFirstRun(dir);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const std::string words = kWelcomeText;
    // The keys the hot-key table binds the two functions to, as the words spell them.
    const auto keys = [](const std::string& function) {
        for (const KeyAccessEntry& e : KeyAccessTable())
            if (e.FunctionName == function)
                return std::string(e.Shift == kShiftMask_Ctrl ? "Ctrl+" : "?+") + static_cast<char>(e.KeyCode);
        return std::string();
    };
    const std::string practice = keys("Start Practice mode");
    const std::string record = keys("Record");
    EXPECT_EQ(practice, "Ctrl+P");
    EXPECT_EQ(record, "Ctrl+R");
    EXPECT_NE(words.find("press " + practice + " to practise, then play"), std::string::npos);
    EXPECT_NE(words.find("select a channel and press " + record), std::string::npos);
    main->close();
}

// A file that is no project: the message comes over a main window that draws
// again, with no status window left unpainted behind it.
TEST_F(NewUserFixture, TheMessageOfAFileThatIsNoProjectHasNothingUnpaintedBehindIt) {
    struct SeenUi : test::RecordingUi {
        int statusShown = 0;
        int lockedWindows = 0;
        ui::Answer ShowMessage(const ui::Message& message) override {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<frmStatus*>(w) != nullptr && w->isVisible()) ++statusShown;
                // The arranger starts minimised, and a minimised window paints nothing.
                if (!w->updatesEnabled() && !w->isMinimized()) ++lockedWindows;
            }
            return RecordingUi::ShowMessage(message);
        }
    };
    test::WriteSettingsAfterFirstRun(dir);
    const std::string bad = dir.Write("songs/not a project.mvr", std::string(200, 'x'));
    SeenUi seen;
    std::unique_ptr<frmMain> main(Main("\"" + bad + "\""));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(seen.Texts(), (std::vector<std::string>{
                                kNoKeyboard, "Error loading file\r\n" + bad + "\r\nInvalid file format (mvr)"}));
    EXPECT_EQ(seen.statusShown, 0);
    EXPECT_EQ(seen.lockedWindows, 0);
    EXPECT_TRUE(main->updatesEnabled());
    main->close();
}
