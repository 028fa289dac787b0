// The start-up's plug-in check with the scanner program beside the main
// program: the real scanner (started through a script that notes each run's
// exit code), one that never finishes, none at all, and runs that must not
// check or save the plug-in list.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <algorithm>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/UndoModule.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/midi/LoopbackMidi.h"
#include "platform/registry/Registry.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "ui/support/frmContainer.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"
#include "vst/VSTList.h"

using namespace mvr;
namespace sfs = std::filesystem;

namespace {

constexpr const char* kNoKeyboardDevice = "Error initializing DirectX Keyboard Input";
constexpr const char* kTryAgain = "Error loading some VSTs. Try again ?";
constexpr const char* kNoScanner = "Couldn't find Kestrin. Melvora will scan the files";

struct PluginScanStartup : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    // No X display: the keyboard library cannot open the keyboard.
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::CopyShippedKeyboardData(dir);
        test::WriteSettingsAfterFirstRun(dir);
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
        sfs::create_directories(dir / "vst");
    }
    void TearDown() override {
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        ClearVSTList();
        test::UseTestSystemSoundFonts();
    }

    std::string AddPlugin(const char* built, const std::string& name) {
        const std::string to = dir / ("vst/" + name);
        sfs::copy_file(std::string(MELVORA_TEST_PLUGIN_DIR) + "/" + built + ".so", to,
                       sfs::copy_options::overwrite_existing);
        return to;
    }
    std::string ListFile() const { return dir / "cfg/Melvora/vstlist.dat"; }
    // The file's inode: a file replaced by a new one gets another.
    static ino_t FileId(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }

    // The program folder's scanner: a script that runs `body` and notes a line in runs.txt.
    void InstallScanner(const std::string& body) {
        const std::string script = dir.Write("prog/kestrin", "#!/bin/sh\n" + body);
        sfs::permissions(script, sfs::perms::owner_all);
    }
    // The real scanner; each run notes its exit code.
    void InstallRealScanner() {
        const std::string real = dir / "prog/kestrin.bin";
        sfs::copy_file(std::string(MELVORA_OUTPUT_DIR) + "/kestrin", real, sfs::copy_options::overwrite_existing);
        InstallScanner("\"" + real + "\"\necho $? >> \"" + dir / "runs.txt" + "\"\n");
    }
    // A scanner that never writes the marker; each run notes the stored switch.
    void InstallBrokenScanner() {
        InstallScanner("grep VST_EnablePlugins_Setting \"" + dir / "cfg/Melvora/Melvora.ini" + "\" >> \"" +
                       dir / "runs.txt" + "\"\n");
    }
    std::vector<std::string> Runs() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "runs.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::unique_ptr<frmMain> Start(const std::string& commandLine = "") {
        ResetSettings();
        AppPaths().Clear();
        ui.messages.clear();
        ui.log.clear();
        return std::unique_ptr<frmMain>(Main(commandLine));
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string& t : ui.Texts())
            if (t.rfind(kNoKeyboardDevice, 0) != 0) out.push_back(t);
        return out;
    }
    bool Logged(const std::string& line) const {
        return std::find(ui.log.begin(), ui.log.end(), line) != ui.log.end();
    }
    static std::string StoredSwitch() {
        return registry::GetSetting("Melvora", "Config", "VST_EnablePlugins_Setting", "unset");
    }
    // The valid entries of the list in memory: file name and Loadable.
    static std::vector<std::pair<std::string, int>> Listed() {
        std::vector<std::pair<std::string, int>> out;
        const VSTListTable& list = VSTList();
        for (std::int32_t i = 0; i < list.ValidCount(); ++i)
            out.emplace_back(sfs::path(list[i].DllPath).filename().string(), list[i].Loadable);
        return out;
    }
};

using Entries = std::vector<std::pair<std::string, int>>;

TEST_F(PluginScanStartup, NewPlugInsRunTheScannerOnceAndUnchangedOnesNoScannerAtAll) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "b.so");
    InstallRealScanner();
    ui.answers = {ui::Answer::No};  // should the question come
    std::unique_ptr<frmMain> main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Runs(), std::vector<std::string>{"0"});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_TRUE(Logged("VST Plugins enabled"));
    EXPECT_EQ(Listed(), (Entries{{"a.so", -1}, {"b.so", -1}}));
    EXPECT_EQ(StoredSwitch(), "True");
    // The marker was taken.
    EXPECT_FALSE(sfs::exists(dir / "cfg/Melvora/kestrin.out"));
    // The list loaded in this run is saved at the end, with the user's changes.
    VSTList()[1].Alias = "Gain";
    main->close();
    ASSERT_TRUE(main->Unloaded());
    main.reset();
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(ListFile(), bytes));
    EXPECT_NE(bytes.find("Gain"), std::string::npos);

    // A check that finds nothing new writes neither the settings nor the list:
    // each file is still the one it was (a rewrite replaces it by a new file).
    const std::string settings = dir / "cfg/Melvora/Melvora.ini";
    const ino_t settingsFile = FileId(settings);
    const ino_t listFile = FileId(ListFile());
    ClearVSTList();
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Runs(), std::vector<std::string>{"0"});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(Listed(), (Entries{{"a.so", -1}, {"b.so", -1}}));
    EXPECT_EQ(VSTList()[1].Alias, "Gain");
    EXPECT_EQ(StoredSwitch(), "True");
    EXPECT_EQ(FileId(settings), settingsFile);
    EXPECT_EQ(FileId(ListFile()), listFile);
    // The start-up's list menus offer them: the instrument under "Load", the
    // effect under its alias in the effects popup.
    QAction* load = main->menuBar()->findChild<QAction*>(QStringLiteral("mnuVstLoadInst_0"));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->text().toStdString(), GetVSTDisplayName(0));
    EXPECT_FALSE(load->text().isEmpty());
    EXPECT_TRUE(load->isEnabled());
    QAction* effect = frmContainer::Instance().Item(QStringLiteral("mnuVstList_0"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->text(), QStringLiteral("Gain"));
    EXPECT_EQ(frmContainer::Instance().VstListTag(0), "1");
    main->close();
}

// A damaged list is told once at start-up, naming the file and what was wrong;
// the entries read are kept (with the user's alias) and the plug-ins it lost
// are scanned again. The next start finds the list whole and says nothing.
TEST_F(PluginScanStartup, ADamagedListIsToldOnceAndRebuilt) {
    AddPlugin("mvr_sine", "a.so");
    AddPlugin("mvr_gain", "b.so");
    InstallRealScanner();
    {
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(Listed(), (Entries{{"a.so", -1}, {"b.so", -1}}));
        VSTList()[0].Alias = "Mine";
        main->close();
        ASSERT_TRUE(main->Unloaded());
    }
    std::string whole;
    ASSERT_TRUE(fs::ReadWholeFile(ListFile(), whole));
    const struct {
        const char* what;
        std::string bytes;
        std::string damage;
        const char* alias;  // of the first entry afterwards
    } cases[] = {
        {"cut inside its second entry", whole.substr(0, 4 + kVSTListRecordBytes + 100),
         "the file ends inside entry 2 of the 3 it announces", "Mine"},
        {"a negative count", std::string("\xff\xff\xff\xff") + whole.substr(4), "its count of entries is negative (-1)",
         ""},
        {"shorter than its count", whole.substr(0, 3), "the file is too short to hold its count of entries", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fs::ReplaceFileAtomically(ListFile(), c.bytes));
        sfs::remove(dir / "runs.txt");
        ClearVSTList();
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{"The VST list " + ListFile() + " is damaged: " + c.damage +
                                                       ".\r\nThe plug-ins missing from it are scanned again."});
        for (const ui::Message& m : ui.messages)
            if (m.text.rfind("The VST list", 0) == 0) EXPECT_EQ(m.icon, ui::Icon::Warning);
        EXPECT_EQ(Listed(), (Entries{{"a.so", -1}, {"b.so", -1}}));
        // An entry read whole keeps the user's alias.
        EXPECT_EQ(VSTList()[0].Alias, c.alias);
        main->close();
        ASSERT_TRUE(main->Unloaded());
        main.reset();

        ClearVSTList();
        main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        main->close();
        ASSERT_TRUE(main->Unloaded());
    }
}

// A plug-in that ends the scanner while it is probed, or never returns from its
// probe (the scanner ends itself after 10 s): the first run ends early, the
// second goes past it and finishes; no question, and the plug-ins after it are listed.
TEST_F(PluginScanStartup, APlugInThatEndsOrHangsTheScannerIsPassedOnTheNextRun) {
    AddPlugin("mvr_sine", "a.so");
    const std::string faulty = AddPlugin("mvr_faulty", "m.so");
    AddPlugin("mvr_gain", "z.so");
    InstallRealScanner();
    const struct {
        const char* mode;
        const char* firstRun;  // the first run's exit code
        const char* why;       // what the VST list dialog says of the plug-in
    } cases[] = {{"exit", "3", "crashed while loading"}, {"hang", "2", "did not answer in 10 s"}};
    for (const auto& [mode, firstRun, why] : cases) {
        SCOPED_TRACE(mode);
        test::ScopedEnv faultyMode("MVR_FAULTY_MODE", std::string(mode));
        sfs::remove(ListFile());
        sfs::remove(dir / "runs.txt");
        ClearVSTList();
        ui.answers = {ui::Answer::No};  // should the question come
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Runs(), (std::vector<std::string>{firstRun, "0"}));
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(Listed(), (Entries{{"a.so", -1}, {"m.so", 0}, {"z.so", -1}}));
        EXPECT_EQ(VSTList()[1].DllSize, static_cast<std::int32_t>(sfs::file_size(faulty)));
        EXPECT_EQ(VSTLoadProblemText(VSTList()[1].LoadProblem), why);
        EXPECT_EQ(StoredSwitch(), "True");
        main->close();
    }
}

// A scanner that never writes the marker runs three times; then the question
// comes again after every further run the user asks for, and No goes on.
TEST_F(PluginScanStartup, AScannerThatNeverFinishesRunsThreeTimesThenTheUserIsAsked) {
    AddPlugin("mvr_sine", "a.so");
    InstallBrokenScanner();
    struct Case {
        std::deque<ui::Answer> answers;
        std::size_t runs;
    };
    const Case cases[] = {{{ui::Answer::No}, 3}, {{ui::Answer::Yes, ui::Answer::No}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        sfs::remove(dir / "runs.txt");
        ClearVSTList();
        ui.answers = c.answers;
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        // Every run saw the switch stored off.
        EXPECT_EQ(Runs(), std::vector<std::string>(c.runs, "VST_EnablePlugins_Setting=False"));
        EXPECT_EQ(Messages(), std::vector<std::string>(c.answers.size(), kTryAgain));
        for (const ui::Message& m : ui.messages) {
            if (m.text != kTryAgain) continue;
            EXPECT_EQ(m.buttons, ui::Buttons::YesNo);
            EXPECT_EQ(m.icon, ui::Icon::Warning);
        }
        // Start-up went on, and ended with the switch on.
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(StoredSwitch(), "True");
        main->close();
    }
}

// No scanner beside the program, or the switch that asks for it: the warning,
// then the scan in this process, shown on the splash window.
TEST_F(PluginScanStartup, WithoutTheScannerOrWithTheSwitchTheScanRunsHere) {
    AddPlugin("mvr_gain", "b.so");
    for (const bool scannerThere : {false, true}) {
        SCOPED_TRACE(scannerThere);
        sfs::remove(ListFile());
        ClearVSTList();
        if (scannerThere) InstallBrokenScanner();
        std::string status;
        ui.onProcessEvents = [&] {
            if (frmStartUp* s = frmStartUp::Instance(); s && s->LabelVST()->isVisible())
                status = s->LabelVST()->text().toStdString();
        };
        std::unique_ptr<frmMain> main = Start(scannerThere ? "--internalscanner" : "");
        ui.onProcessEvents = nullptr;
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(Messages(), std::vector<std::string>{kNoScanner});
        for (const ui::Message& m : ui.messages)
            if (m.text == kNoScanner) EXPECT_EQ(m.icon, ui::Icon::Warning);
        EXPECT_EQ(Runs(), std::vector<std::string>{});
        EXPECT_EQ(status, "Scanning VST: b.so");
        EXPECT_EQ(Listed(), (Entries{{"b.so", -1}}));
        EXPECT_EQ(StoredSwitch(), "True");
        main->close();
    }
}

// Plug-ins switched off, or a MIDI device as the output: no check, no scanner,
// and the stored list is left byte for byte as it was.
TEST_F(PluginScanStartup, ARunWithoutPlugInsLeavesTheStoredListAsItWas) {
    AddPlugin("mvr_sine", "a.so");
    InstallRealScanner();
    {
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        main->close();
    }
    std::string before;
    ASSERT_TRUE(fs::ReadWholeFile(ListFile(), before));
    ASSERT_EQ(Runs().size(), 1u);
    AddPlugin("mvr_gain", "b.so");  // new: a check would run the scanner

    midi::LoopbackMidi loop(1, 0);
    struct Case {
        const char* what;
        const char* settings;
        const char* consoleLine;
    };
    const Case cases[] = {{"plug-ins disabled", "VST_EnablePlugins_Setting=False\n", "VST Plugins disabled"},
                          {"a MIDI device", "Global_MidiSetup_OutDevice=0\n", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<midi::ScopedBackend> use;
        if (c.consoleLine == nullptr) use.emplace(loop);
        test::WriteSettingsAfterFirstRun(dir, c.settings);
        ClearVSTList();
        std::unique_ptr<frmMain> main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Runs().size(), 1u);
        EXPECT_EQ(Listed(), Entries{});
        EXPECT_FALSE(Logged("VST Plugins enabled"));
        if (c.consoleLine != nullptr) {
            EXPECT_TRUE(Logged(c.consoleLine));
        }
        main->close();
        ASSERT_TRUE(main->Unloaded());
        std::string after;
        ASSERT_TRUE(fs::ReadWholeFile(ListFile(), after));
        EXPECT_EQ(after, before);
    }
}

}  // namespace
