// Letting pending window events run: a window event that itself waits cannot
// drain the queue again beneath the wait that is running it.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VirtualKeys.h"

#include <Qt>
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;

TEST(PendingEvents, AWaitInsideAPendingEventDoesNotRunTheQueueAgain) {
    test::RecordingUi ui;
    int nested = 0;
    ui.onProcessEvents = [&] {
        EXPECT_TRUE(ui::ProcessingEvents());
        ++nested;
        ui::DoEvents();  // a handler that waits for the player, as Stop does
    };
    EXPECT_FALSE(ui::ProcessingEvents());
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(ui::ProcessingEvents());
    // The next wait runs them again.
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 2);
}

TEST(PendingEvents, AnEventThatFailsEndsTheRun) {
    test::RecordingUi ui;
    ui.onProcessEvents = [] { throw std::runtime_error("a window failed"); };
    EXPECT_THROW(ui::DoEvents(), std::runtime_error);
    EXPECT_FALSE(ui::ProcessingEvents());
    ui.onProcessEvents = nullptr;
    ui::DoEvents();
    EXPECT_EQ(ui.eventRuns, 2);
}

TEST(Clipboard, TextGoesToTheInstalledSeam) {
    test::RecordingUi ui;
    ui::SetClipboardText("Event list");
    EXPECT_EQ(ui.clipboard, std::vector<std::string>{"Event list"});
}

// The hot-key table stores Windows virtual-key codes; Qt's keys map onto them,
// the number pad's keys to codes of their own.
TEST(VirtualKeys, QtKeysMapToTheCodesTheHotKeyTableStores) {
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_R, false, 82},        {Qt::Key_0, false, 48},        {Qt::Key_9, false, 57},
        {Qt::Key_4, true, 100},        {Qt::Key_6, true, 102},        {Qt::Key_Asterisk, true, 106},
        {Qt::Key_Plus, true, 107},     {Qt::Key_Minus, true, 109},    {Qt::Key_Period, true, 110},
        {Qt::Key_Slash, true, 111},    {Qt::Key_Slash, false, 191},   {Qt::Key_Minus, false, 189},
        {Qt::Key_Return, false, 13},   {Qt::Key_Enter, true, 13},     {Qt::Key_Escape, false, 27},
        {Qt::Key_Home, false, 36},     {Qt::Key_End, false, 35},      {Qt::Key_Delete, false, 46},
        {Qt::Key_Insert, false, 45},   {Qt::Key_F1, false, 112},      {Qt::Key_F12, false, 123},
        {Qt::Key_Exclam, false, 49},   {Qt::Key_Left, true, 37},      {Qt::Key_unknown, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::VirtualKeyFromQtKey(c.qtKey, c.keypad), c.code) << "Qt key 0x" << std::hex << c.qtKey;
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(0), 0);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ShiftModifier), 1);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(ui::ShiftMaskFromQtModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);
}

namespace {

// A home of the test's own whose documents folder the desktop's user-dirs file
// names ("My Papers", not the usual "Documents"), and the test started from a
// folder of its own; the run's dialogs start afresh.
struct CommonDialogsAtHome : ::testing::Test {
    test::TempDir dir;
    test::ScopedEnv home{"HOME", dir / "home"};
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    std::filesystem::path before;  // empty when the current folder has gone
    const std::string papers = dir / "home/My Papers";

    void SetUp() override {
        std::error_code ec;
        before = std::filesystem::current_path(ec);
        dir.Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
        std::filesystem::create_directories(dir / "started here");
        std::filesystem::current_path(dir / "started here");
        ui::ResetCommonDialogs();
    }
    void TearDown() override {
        std::error_code ec;
        if (!before.empty()) std::filesystem::current_path(before, ec);
        ui::ResetCommonDialogs();
    }
    // Makes folders in the home and gives the path of a file in the first.
    std::string InHome(const std::string& file) const {
        std::filesystem::create_directories(std::filesystem::path(dir / ("home/" + file)).parent_path());
        return dir / ("home/" + file);
    }
};

}  // namespace

// The run's file dialogs of one kind (their first filter's pattern) share one
// file name and one filter choice; cancelling gives the empty answer and the
// program folder is the current folder afterwards.
TEST_F(CommonDialogsAtHome, TheRunRemembersTheLastNameAndFilterOfEachKind) {
    test::RecordingUi ui;
    ui.fileAnswers = {InHome("songs/one.mvr"), InHome("songs/two.mid"), "", InHome("songs/three.mvr")};
    ui.filterAnswers = {2, 1, 1};
    const std::vector<std::pair<std::string, std::string>> filters = {{"A (*.a)", "*.a"}, {"B (*.b)", "*.b"}};

    // The first open dialog of the run opens blank with no filter chosen, and its
    // flags are the open dialog's own whatever the caller set.
    ui::FileDialogResult r = ui::ShowOpenDialog({"Open File", filters, ui::kOpenDialogFlags});
    EXPECT_EQ(r.Path(), dir / "home/songs/one.mvr");
    EXPECT_EQ(r.FilterIndex, 2);
    EXPECT_EQ(ui.fileDialogs[0].initialName, "");
    EXPECT_EQ(ui.fileDialogs[0].filterIndex, 0);
    EXPECT_EQ(ui.fileDialogs[0].flags, ui::kOpenDialogUsedFlags);

    // A save dialog of another kind starts blank with no filter chosen; flags 0
    // become the save default, others stay.
    r = ui::ShowSaveDialog({"Save File", {{"Only (*.o)", "*.o"}}, 0});
    EXPECT_EQ(ui.fileDialogs[1].initialName, "");
    EXPECT_EQ(ui.fileDialogs[1].filterIndex, 0);
    EXPECT_EQ(ui.fileDialogs[1].flags, ui::kSaveDialogDefaultFlags);

    // The next open dialog of the first kind shows the path and the filter chosen
    // in that kind, not in the other; cancelling it answers with nothing and keeps
    // the remembered name and filter.
    r = ui::ShowOpenDialog({"Open File", filters, 0});
    EXPECT_EQ(ui.fileDialogs[2].initialName, dir / "home/songs/one.mvr");
    EXPECT_EQ(ui.fileDialogs[2].filterIndex, 2);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Count, 0);
    EXPECT_TRUE(r.FileNames.empty());
    EXPECT_EQ(r.Folder, "");
    EXPECT_EQ(r.FilterIndex, 0);
    r = ui::ShowSaveDialog({"Export", filters, ui::kSaveDialogFlags});
    EXPECT_EQ(ui.fileDialogs[3].flags, ui::kSaveDialogFlags);
    EXPECT_EQ(ui.fileDialogs[3].filterIndex, 2);
    // The kind is the pattern whatever its case.
    r = ui::ShowOpenDialog({"Open", {{"Only (*.O)", "*.O"}}, 0});
    EXPECT_EQ(ui.fileDialogs[4].initialName, dir / "home/songs/two.mid");
    EXPECT_EQ(ui.fileDialogs[4].filterIndex, 1);
    if (!fs::ProgramFolder().empty()) {
        EXPECT_EQ(std::filesystem::current_path(), fs::ToPath(fs::ProgramFolder()));
    }
}

// Each kind of dialog opens in the folder a file of its kind was last chosen in,
// and before any was, in the user's documents folder: never in the folder the
// program was started from or its own. A folder its caller names comes first; a
// folder since removed is passed over; documents that cannot be made give the
// home folder. The open dialog offers its last name only in its own folder.
TEST_F(CommonDialogsAtHome, EachKindOpensInTheFolderLastUsedForItFirstInTheDocuments) {
    test::RecordingUi ui;
    const std::vector<std::pair<std::string, std::string>> midi = {{"Midi Files (*.mid)", "*.mid"},
                                                                   {"All Files (*.*)", "*.*"}};
    const std::vector<std::pair<std::string, std::string>> wav = {{"Wav Files (*.wav)", "*.wav"}};
    const std::string tune = InHome("Music/tune.mid");
    std::filesystem::create_directories(dir / "home/Projects");
    ui.fileAnswers = {"", tune};
    // Asks for a dialog and gives the folder it opened in and the name it offered.
    const auto opened = [&](bool save, ui::FileDialogRequest request) {
        save ? ui::ShowSaveDialog(request) : ui::ShowOpenDialog(request);
        return std::make_pair(ui.fileDialogs.back().folder, ui.fileDialogs.back().initialName);
    };
    using Seen = std::pair<std::string, std::string>;

    EXPECT_EQ(opened(true, {"Export to WAV file", wav, ui::kSaveDialogFlags}), Seen(papers, ""));
    EXPECT_TRUE(std::filesystem::is_directory(papers));
    EXPECT_EQ(opened(false, {"Import Midi File", midi, 0}), Seen(papers, ""));  // answered with the tune
    EXPECT_EQ(opened(true, {"Export to midi file", midi, ui::kSaveDialogFlags}), Seen(dir / "home/Music", ""));
    EXPECT_EQ(opened(false, {"Import Midi File", midi, 0}), Seen(dir / "home/Music", tune));
    EXPECT_EQ(opened(true, {"Export to WAV file", wav, ui::kSaveDialogFlags}), Seen(papers, ""));
    EXPECT_EQ(ui::DialogFolder("*.MID"), dir / "home/Music");
    EXPECT_EQ(ui::DialogFolder("*.wav"), "");

    // The caller's folder, when it exists; the last name is not offered there.
    ui::FileDialogRequest named{"Import Midi File", midi, 0};
    named.folder = dir / "home/Projects/";
    EXPECT_EQ(opened(false, named), Seen(dir / "home/Projects", ""));
    named.folder = dir / "home/Gone";
    EXPECT_EQ(opened(false, named), Seen(dir / "home/Music", tune));

    // A folder the settings gave back; a remembered folder removed since.
    ui::SetDialogFolder("*.WAV", (dir / "home/Projects") + "/");
    EXPECT_EQ(opened(true, {"Export to WAV file", wav, ui::kSaveDialogFlags}), Seen(dir / "home/Projects", ""));
    std::filesystem::remove_all(dir / "home/Music");
    EXPECT_EQ(opened(false, {"Import Midi File", midi, 0}), Seen(papers, ""));

    // Documents that cannot be made (a file stands where their parent would be).
    dir.Write("home/file", "x");
    dir.Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/file/Documents\"\n");
    EXPECT_EQ(opened(true, {"Save File", {{"Melvora Files (*.mvr)", "*.mvr"}}, ui::kSaveDialogFlags}),
              Seen(dir / "home", ""));

    // The folder browser opens in the home folder.
    ui::BrowseForFolder("VST Plugins folder");
    EXPECT_EQ(ui.folderStarts, std::vector<std::string>{dir / "home"});
}

TEST(CommonDialogs, CustomColoursLastForTheRunAndACancelIsBlack) {
    ui::ResetCommonDialogs();
    test::RecordingUi ui;
    EXPECT_EQ(ui::CustomColors(), std::vector<std::uint32_t>(16, 0xFEFEFEu));
    std::vector<std::uint32_t> mine(16, 0x123456u);
    ui.customColorsChosen = mine;
    ui.colorAnswers = {0x00FF0000u, std::nullopt};
    ui::ColorDialogResult c = ui::ShowColorDialog(0x000000FFu);
    EXPECT_FALSE(c.Cancelled);
    EXPECT_EQ(c.Color, 0x00FF0000u);
    EXPECT_EQ(ui.colorDialogs[0].initial, 0x000000FFu);
    EXPECT_EQ(ui.colorDialogs[0].customColors, std::vector<std::uint32_t>(16, 0xFEFEFEu));
    ui.customColorsChosen.reset();
    c = ui::ShowColorDialog(0);
    EXPECT_TRUE(c.Cancelled);
    EXPECT_EQ(c.Color, 0u);
    EXPECT_EQ(ui.colorDialogs[1].customColors, mine);  // offered again in the same run
    ui::ResetCommonDialogs();                          // a restart
    EXPECT_EQ(ui::CustomColors(), std::vector<std::uint32_t>(16, 0xFEFEFEu));
}

TEST(CommonDialogs, TheFolderBrowserGivesAPathOrNothing) {
    test::RecordingUi ui;
    ui.folderAnswers = {std::string("/home/me/vst\0junk", 17), ""};
    EXPECT_EQ(ui::BrowseForFolder("VST Plugins folder"), "/home/me/vst");
    EXPECT_EQ(ui::BrowseForFolder("VST Plugins folder"), "");
    EXPECT_EQ(ui.folderPrompts, (std::vector<std::string>{"VST Plugins folder", "VST Plugins folder"}));
}
