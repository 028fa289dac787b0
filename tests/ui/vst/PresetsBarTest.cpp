// The presets bar on plug-ins loaded from the test plug-ins, driven with real
// clicks offscreen: the programs menu, the user preset files listed, loaded
// and saved, the messages, and a bar without a preset folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "base/AppPaths_Class.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/BinaryFile.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/vst/vstPresetsCtrl.h"
#include "vst/FakeVSTList.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTLoading.h"
#include "vst/VSTWindows.h"

namespace mvr::test {
namespace {

namespace stdfs = std::filesystem;

// The error_code form makes a missing folder give an empty list instead of an exception. Directory
// order is unspecified, so the names are sorted, by byte value: capitals come before small
// letters, as in "Default.dat", "vst.txt". Subfolders are included.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads without newline translation. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plug-in windows that are only a presets bar, pointed at its plug-in by key as
// the loader asks.
class BarWindows final : public VSTWindows {
public:
    // Must be set before these windows are installed: SetPresetsTarget calls it unchecked, and an
    // empty std::function throws.
    std::function<void(const std::string&)> target;
    // No real window is made, so one fixed id serves for both kinds, and the other calls ignore
    // it.
    VSTWindowId CreateEditorWindow() override { return 1; }
    VSTWindowId CreateGenericWindow(vst::PluginHandle) override { return 1; }
    void SizeForEditor(VSTWindowId, std::int32_t, std::int32_t) override {}
    void SetCaption(VSTWindowId, const std::string&) override {}
    void SetIcon(VSTWindowId) override {}
    void SetPresetsTarget(VSTWindowId, const std::string& key) override { target(key); }
    void ShowWindow(VSTWindowId) override {}
    bool EmbedEditor(VSTWindowId, vst::PluginHandle) override { return true; }
    void UpdateParamsValues(VSTWindowId) override {}
    VSTWindowPlacement GetPlacement(VSTWindowId) override { return {}; }
    bool SetVisible(VSTWindowId, bool) override { return true; }
    bool SetWindowState(VSTWindowId, std::int32_t) override { return true; }
    bool Move(VSTWindowId, double, double) override { return true; }
    bool SetPresetCaption(VSTWindowId, const std::string&) override { return true; }
    void CloseWindow(VSTWindowId) override {}
};

// Loads the test plug-ins on the soundless engine and drives a bar that stands alone, without a
// holder window. The loading hooks point at the member list, so they have to be cleared before the
// fixture is destroyed.
class PresetsBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        savedOutput = DirectXOutputActive;
        // The old value is saved first and put back in TearDown, because this global outlives the
        // test.
        DirectXOutputActive = -1;
        stdfs::create_directories(dir / "temp");
        UsePaths("temp = " + (dir / "temp") + "\nvstpresets = " + (dir / "presets") + "\n");
        VSTLoadingHooks().List = &list;
        VSTLoadingHooks().BuildLoadedVSTiMenu = [] {};
    }
    void TearDown() override {
        // Comes first because a test may have installed a BarWindows that was a local of its body
        // and is already destroyed here. The bar goes next, ahead of the plug-ins it is bound to.
        InstallVSTWindows(nullptr);
        bar.reset();
        ResetVSTLoading();
        VSTLoadingHooks() = VSTLoadingServices{};
        AppPaths().Clear();
        DirectXOutputActive = savedOutput;
        // A mixer has to be freed while the engine is still up. Zero means none was made, or that
        // the test has already freed it.
        if (mixer != 0) audio::FreeStream(mixer);
        audio::Free();
    }

    // Replaces all paths, since the old ones are cleared first. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    void UsePaths(const std::string& lines) {
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", lines), true));
    }

    std::int32_t AddEntry(const std::string& plugin, const std::string& display) {
        return list.AddProbed(TestPluginFile(plugin), display);
    }

    // mvr_gain (3 parameters, 5 programs) loaded as an effect, its bar bound by key.
    LoadedVSTClass* LoadGain() {
        mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        // Every call adds a new list entry and loads that one, so a second LoadGain does not
        // depend on the first.
        const std::string key = LoadVSTEffect(AddEntry("mvr_gain", "Gain"), mixer, 100);
        LoadedVSTClass* o = FindLoadedVSTEffect(key);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_NE(o, nullptr);
        NewBar()->SetVstKey(key);
        return o;
    }

    // The fixture owns the bar and the returned pointer is only borrowed: the next NewBar or
    // bar.reset() destroys it. The bar is shown so that it can take real clicks.
    vstPresetsCtrl* NewBar() {
        bar = std::make_unique<vstPresetsCtrl>();
        bar->show();
        return bar.get();
    }

    // The preset button pressed: the menu pops up with the user presets listed.
    QMenu* OpenMenu() {
        QTest::mouseClick(bar->Command1(), Qt::LeftButton);
        QMenu* menu = bar->mnuPresetsTOP();
        // The menu may appear a little after the click, so up to two seconds are allowed. Item
        // positions are only of use once it is visible.
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        return menu;
    }
    // A menu action is not a widget and cannot be clicked itself, so the click goes to the middle
    // of its rectangle in the menu.
    static void ClickItem(QMenu* menu, QAction* item) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    // The index counts from 0, so 2 is the third program. The programs sit in a submenu, which has
    // to be open before its item is clicked.
    void ChooseProgram(int index) {
        QMenu* menu = OpenMenu();
        QMenu* programs = bar->mnuDefaultPresets();
        ClickItem(menu, programs->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([programs] { return programs->isVisible(); }, 2000));
        ClickItem(programs, programs->actions()[index]);
        menu->hide();
    }
    // The captions of the visible items after the separator, as the menu shows them.
    std::vector<std::string> ShownUserPresets() {
        QMenu* menu = OpenMenu();
        std::vector<std::string> names;
        // Items left over from a longer list are hidden and not removed, so only the visible ones
        // count.
        for (QAction* a : bar->UserPresetItems())
            if (a->isVisible()) names.push_back(a->text().toStdString());
        menu->hide();
        return names;
    }
    // The caption is compared as the menu holds it, so an ampersand in the file name has to be
    // given doubled.
    void ChooseUserPreset(const std::string& caption) {
        QMenu* menu = OpenMenu();
        for (QAction* a : bar->UserPresetItems())
            if (a->isVisible() && a->text().toStdString() == caption) {
                ClickItem(menu, a);
                menu->hide();
                return;
            }
        menu->hide();
        // Reached only when no visible item matched. It marks the test as failed without stopping
        // it.
        ADD_FAILURE() << "no item " << caption;
    }
    std::string PresetFolder(const LoadedVSTClass& o) { return GetVSTPresetsFolder(o.VstDLL); }

    TempDir dir;
    RecordingUi ui;
    FakeList list;
    audio::Handle mixer = 0;
    std::unique_ptr<vstPresetsCtrl> bar;
    std::int32_t savedOutput = 0;
};

TEST_F(PresetsBarTest, TheBarShowsItsDesignedControls) {
    NewBar();
    EXPECT_EQ(bar->height(), 25);
    EXPECT_EQ(bar->Label1()->text(), QStringLiteral("Preset"));
    // A bar with no plug-in bound already shows "Default", which is also the name a plain Save
    // then writes under.
    EXPECT_EQ(bar->PresetCaption(), "Default");
    EXPECT_EQ(bar->Command1()->geometry(), QRect(48, 1, 133, 21));
    EXPECT_FALSE(bar->Command2()->icon().isNull());
    EXPECT_EQ(bar->Command2()->toolTip(), QStringLiteral("Save preset"));
    EXPECT_EQ(bar->Command3()->text(), QStringLiteral("Save as..."));
    EXPECT_EQ(bar->Command3()->toolTip(), QStringLiteral("Save preset with a new name"));
    EXPECT_EQ(bar->mnuDefaultPresets()->title(), QStringLiteral("Default"));
}

TEST_F(PresetsBarTest, APlugInWithoutProgramsShowsNoneDisabled) {
    const std::string key = LoadVSTInstrument(AddEntry("mvr_sine", "Sine"));
    ASSERT_FALSE(key.empty());
    NewBar()->SetVstKey(key);
    EXPECT_EQ(bar->VstKey(), key);
    const QList<QAction*> items = bar->mnuDefaultPresets()->actions();
    // The placeholder is the only entry. ASSERT guards the access to items[0] below.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("none"));
    EXPECT_FALSE(items[0]->isEnabled());
}

TEST_F(PresetsBarTest, ChoosingTheThirdProgramSwitchesToItAndTellsTheWindow) {
    LoadedVSTClass* o = LoadGain();
    // The spy is made after LoadGain, so the program switch that binding by key causes is not
    // counted.
    QSignalSpy changed(bar.get(), &vstPresetsCtrl::ProgramChanged);
    std::vector<std::string> names;
    for (QAction* a : bar->mnuDefaultPresets()->actions()) names.push_back(a->text().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Unity", "Half", "Boost", "Mute", "Left only"}));
    // Binding by key switched the plug-in to program 0 through its program-state file.
    EXPECT_TRUE(stdfs::exists(o->GetProgramStateFile(0)));

    ChooseProgram(2);
    EXPECT_EQ(bar->PresetCaption(), "Boost");
    EXPECT_EQ(changed.count(), 1);
    // Parameter 0 is the gain, and "Boost" sets it to 1.0. The edit to 0.125 below is undone by
    // the second choice, which reads the state file of program 2.
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 1.0f);
    EXPECT_TRUE(stdfs::exists(o->GetProgramStateFile(2)));
    // A second choice restores the stored state over edits made since.
    vst::SetParam(o->VSTHandle, 0, 0.125f);
    ChooseProgram(2);
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 1.0f);
    // Choosing the program that is already current is signalled again.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetsBarTest, BindingTheObjectKeepsItsProgram) {
    mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(AddEntry("mvr_gain", "Gain"), mixer, 100));
    ASSERT_NE(o, nullptr);
    // A program other than 0 is set first, so that a switch made by the binding would show in the
    // gain.
    ASSERT_TRUE(vst::SetProgram(o->VSTHandle, 3));  // "Mute": gain 0
    NewBar()->SetVSTObject(*o);
    EXPECT_EQ(bar->VstKey(), o->Key);
    EXPECT_EQ(vst::GetParam(o->VSTHandle, 0), 0.0f);
    // Binding by key would have written this file on its way to program 0; its absence shows that
    // no switch took place.
    EXPECT_FALSE(stdfs::exists(o->GetProgramStateFile(0)));
    EXPECT_EQ(bar->mnuDefaultPresets()->actions().size(), 5);
    bar->SetPresetCaption("My sound");
    EXPECT_EQ(bar->Command1()->text(), QStringLiteral("My sound"));
}

// A plug-in loaded from a project gets its window, and the bar its key, before
// it joins the loaded plug-ins; its saved state is applied after that and must
// stay: the bar binds on its first use, without a program switch.
TEST_F(PresetsBarTest, ABarPointedAtAPlugInStillLoadingFromAProjectBindsWhenUsedAndKeepsItsState) {
    LoadedVSTClass* o = LoadGain();
    // The value 0.3 is set by hand, after the binding to program 0, so finding it again later
    // shows that the saved state was kept.
    vst::SetParam(o->VSTHandle, 0, 0.3f);
    io::BinaryWriter saved;
    ASSERT_TRUE(SaveLoadedVST(saved, o->Key));
    // The bar is dropped before its plug-in is unloaded. The mixer stays, because the saved effect
    // is loaded onto it again below.
    bar.reset();
    UnloadAllVSTEffects();

    BarWindows windows;
    // Runs in the middle of the load, when the key cannot yet be found among the loaded plug-ins;
    // the new bar can only remember it.
    windows.target = [this](const std::string& key) { NewBar()->SetVstKey(key); };
    InstallVSTWindows(&windows);
    io::BinaryReader reader(saved.Take());
    const std::optional<std::string> key = LoadSavedVSTEffect(reader, mixer);
    ASSERT_TRUE(key.has_value());
    // Only the target function makes a bar after the reset, so a bar here proves that the loader
    // passed the key on.
    ASSERT_NE(bar, nullptr);
    LoadedVSTClass* loaded = FindLoadedVSTEffect(*key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(vst::GetParam(loaded->VSTHandle, 0), 0.3f);

    // Opening the menu is the bar's first use and the moment it binds. The five programs are then
    // listed, and the gain must still be 0.3.
    EXPECT_EQ(ShownUserPresets(), std::vector<std::string>{});
    EXPECT_EQ(bar->mnuDefaultPresets()->actions().size(), 5);
    EXPECT_FLOAT_EQ(vst::GetParam(loaded->VSTHandle, 0), 0.3f);
    QTest::mouseClick(bar->Command2(), Qt::LeftButton);
    // The save lands in the loaded plug-in's own folder, under the caption "Default". The folder
    // holds vst.txt as well.
    EXPECT_EQ(FilesIn(PresetFolder(*loaded)), (std::vector<std::string>{"Default.dat", "vst.txt"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetsBarTest, PresetFilesAreListedByTheirEndingInNameOrder) {
    LoadedVSTClass* o = LoadGain();
    const std::string folder = PresetFolder(*o);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(ShownUserPresets().empty()) << "no files: nothing after the separator";

    // The preset folder is an absolute path while dir.Write is given one relative to the temporary
    // folder, hence the conversion.
    dir.Write(stdfs::relative(folder + "/Pad.dat", dir.Path()).string(), "x");
    dir.Write(stdfs::relative(folder + "/Lead.dat", dir.Path()).string(), "x");
    dir.Write(stdfs::relative(folder + "/bass.DAT", dir.Path()).string(), "x");
    dir.Write(stdfs::relative(folder + "/notes.txt", dir.Path()).string(), "x");
    dir.Write(stdfs::relative(folder + "/Drums & Co.dat", dir.Path()).string(), "x");
    // A folder with the right ending must not be taken for a preset.
    stdfs::create_directories(folder + "/Folder.dat");
    // Letter case counts neither in the ending, as bass.DAT is listed, nor in the order, as "bass"
    // precedes "Drums" although a capital D sorts first by bytes. The ampersand is doubled because
    // a single one marks a shortcut key in Qt menus.
    EXPECT_EQ(ShownUserPresets(), (std::vector<std::string>{"bass", "Drums && Co", "Lead", "Pad"}));

    // Fewer files later: the items left over are hidden.
    stdfs::remove(folder + "/bass.DAT");
    stdfs::remove(folder + "/Drums & Co.dat");
    EXPECT_EQ(ShownUserPresets(), (std::vector<std::string>{"Lead", "Pad"}));
}

TEST_F(PresetsBarTest, APresetSavedAsANameListsAndLoadsUnderIt) {
    LoadedVSTClass* o = LoadGain();
    const std::string folder = PresetFolder(*o);
    vst::SetParam(o->VSTHandle, 0, 0.75f);
    // The dot in the name is deliberate: only the final ".dat" may be taken off for the caption,
    // so "Lead 2.1.dat" has to show as "Lead 2.1".
    ui.textAnswers.push_back("Lead 2.1");
    QTest::mouseClick(bar->Command3(), Qt::LeftButton);
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Name:");
    EXPECT_EQ(ui.inputs[0].title, "Save preset");
    EXPECT_EQ(ui.inputs[0].defaultText, "Default");
    EXPECT_EQ(bar->PresetCaption(), "Default") << "Save as keeps the shown name";
    ASSERT_EQ(FilesIn(folder), (std::vector<std::string>{"Lead 2.1.dat", "vst.txt"}));
    EXPECT_EQ(ShownUserPresets(), (std::vector<std::string>{"Lead 2.1"}));

    // The gain is moved away before each load; otherwise a load that did nothing would pass too.
    vst::SetParam(o->VSTHandle, 0, 0.0f);
    ChooseUserPreset("Lead 2.1");
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 0.75f);
    EXPECT_EQ(bar->PresetCaption(), "Lead 2.1");
    EXPECT_TRUE(ui.messages.empty());

    // Save stores under the shown name, over the file.
    vst::SetParam(o->VSTHandle, 0, 0.5f);
    QTest::mouseClick(bar->Command2(), Qt::LeftButton);
    vst::SetParam(o->VSTHandle, 0, 0.0f);
    ChooseUserPreset("Lead 2.1");
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 0.5f);
    // Still two files, the preset and vst.txt: the second save replaced the first.
    EXPECT_EQ(FilesIn(folder).size(), 2u);

    // A name that differs only in letter case is the same preset file.
    bar->SetPresetCaption("LEAD 2.1");
    vst::SetParam(o->VSTHandle, 0, 0.25f);
    QTest::mouseClick(bar->Command2(), Qt::LeftButton);
    // The file keeps the spelling it was created with and only its content changes, as the 0.25
    // loaded below shows.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Lead 2.1.dat", "vst.txt"}));
    vst::SetParam(o->VSTHandle, 0, 0.0f);
    ChooseUserPreset("Lead 2.1");
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 0.25f);
}

// The seed of the saved-plug-in fuzz target made of this preset: the record's
// parameter form with 3 parameters, a record of mvr_gain.so, then the file.
TEST_F(PresetsBarTest, TheFuzzCorpusHoldsAPresetFileAsTheBarWritesIt) {
    LoadedVSTClass* o = LoadGain();
    QTest::mouseClick(bar->Command2(), Qt::LeftButton);
    const std::string preset = ReadAll(PresetFolder(*o) + "/Default.dat");
    // 35 bytes in all, where 11 is the length of "mvr_gain.so". A wrong size stops the test here,
    // before the seed is built.
    ASSERT_EQ(preset.size(), 4u + 11 + 4 + 16);

    io::BinaryWriter seed;
    // A single byte: 3 shifted left by one is 6. The record and the preset must follow in this
    // order to match the stored seed.
    seed.WriteBytes(std::string(1, static_cast<char>(3 << 1)));
    VSTObjectData record;
    record.VstDLL = "/usr/lib/vst/mvr_gain.so";
    record.Name = "Gain";
    record.Key = "0";
    record.PresetCaption = "Default";
    WriteVSTObjectData(seed, record);
    seed.WriteBytes(preset);
    const std::string corpus = std::string(MELVORA_SOURCE_DIR) + "/fuzz/corpus/saved_plugin/preset_from_bar";
    // The seed is a file in the source tree, so a change to the preset or record format has to be
    // carried over to it. A missing seed reads as empty and fails as well.
    EXPECT_EQ(ReadAll(corpus), seed.Take()) << corpus;
}

TEST_F(PresetsBarTest, SaveAsWithBlanksOrCancelledSavesNothingAndAQuestionMarkBecomesABlank) {
    LoadedVSTClass* o = LoadGain();
    const std::string folder = PresetFolder(*o);
    ui.textAnswers.push_back("   ");
    // An answer without a value is the cancelled prompt, as opposed to the blank text before it.
    ui.textAnswers.push_back(std::nullopt);
    QTest::mouseClick(bar->Command3(), Qt::LeftButton);
    QTest::mouseClick(bar->Command3(), Qt::LeftButton);
    EXPECT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"vst.txt"});

    ui.textAnswers.push_back(" Why? ");
    QTest::mouseClick(bar->Command3(), Qt::LeftButton);
    // The outer blanks are cut before the question mark is replaced: " Why? " becomes "Why?" and
    // then "Why ", which leaves a blank in front of the ending. The other way round would give
    // "Why.dat".
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Why .dat", "vst.txt"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetsBarTest, APresetThePlugInRefusesOrThatIsGoneTellsTheUserAndKeepsTheCaption) {
    LoadedVSTClass* o = LoadGain();
    const std::string folder = PresetFolder(*o);
    // Written when the plug-in had 2 parameters.
    io::BinaryWriter old;
    // mvr_gain has 3 parameters and this block holds only 2 values, so the plug-in's present state
    // cannot be set from it.
    WriteVSTStateParamsBlock(old, "mvr_gain.so", {0.9f, 0.9f});
    ASSERT_TRUE(old.SaveTo(folder + "/Old.dat"));
    dir.Write(stdfs::relative(folder + "/Gone.dat", dir.Path()).string(), "x");
    bar->SetPresetCaption("Mine");
    const float before = vst::GetParam(o->VSTHandle, 0);

    ChooseUserPreset("Old");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error loading preset");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(bar->PresetCaption(), "Mine");
    // An exact comparison is right here: a refused preset must leave the parameter untouched,
    // although the file held 0.9.
    EXPECT_EQ(vst::GetParam(o->VSTHandle, 0), before);

    // Removed after the menu was built: the message without an icon.
    QMenu* menu = OpenMenu();
    // The file is removed while the menu is open. ChooseUserPreset would not do here, since it
    // opens the menu again and so lists the folder anew.
    stdfs::remove(folder + "/Gone.dat");
    // "Gone" sorts before "Old", so it is the first item.
    QAction* gone = bar->UserPresetItems()[0];
    ASSERT_EQ(gone->text(), QStringLiteral("Gone"));
    ClickItem(menu, gone);
    menu->hide();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Error loading preset");
    EXPECT_EQ(ui.messages[1].icon, ui::Icon::None);
    EXPECT_EQ(bar->PresetCaption(), "Mine");
}

// Without a preset root, or with one that cannot be made, the look-up gives no
// folder: no preset is listed from anywhere and both saves are refused, so no
// file appears in the working folder nor at the root.
TEST_F(PresetsBarTest, WithoutAPresetFolderNothingIsListedOrWritten) {
    // A regular file stands where the preset root's parent should be, so no folder can be created
    // below it.
    const std::string blocked = dir.Write("blocked", "a file where the root should be");
    struct Case {
        const char* what;
        std::string vstpresets;
    };
    const Case cases[] = {
        {"no preset root", ""},
        {"a root that cannot be made", "vstpresets = " + blocked + "/presets\n"},
    };
    const stdfs::path cwd = stdfs::current_path();
    stdfs::create_directories(dir / "work");
    // A preset lies ready in the working folder: if an empty folder name were searched as the
    // current one, "Lead" would be listed.
    dir.Write("work/Lead.dat", "x");
    stdfs::current_path(dir / "work");
    // The machine may already have such a file at the root, so the test compares with the state
    // before instead of demanding that it is absent.
    const bool rootHadDefault = stdfs::exists("/Default.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        // The paths have to be in place before LoadGain, because binding the bar already works
        // with the plug-in's files.
        UsePaths("temp = " + (dir / "temp") + "\n" + c.vstpresets);
        LoadGain();
        ui.messages.clear();  // the look-up's own warning about the root
        EXPECT_TRUE(ShownUserPresets().empty());
        // One answer is enough for two saves: Command2 saves under the shown caption, and only
        // Command3 asks for a name.
        ui.textAnswers.push_back("Lead");
        QTest::mouseClick(bar->Command2(), Qt::LeftButton);
        QTest::mouseClick(bar->Command3(), Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 2u);
        for (const ui::Message& m : ui.messages) {
            EXPECT_EQ(m.text, "Error saving preset");
            EXPECT_EQ(m.icon, ui::Icon::Error);
        }
        EXPECT_EQ(FilesIn(dir / "work"), std::vector<std::string>{"Lead.dat"});
        EXPECT_EQ(stdfs::exists("/Default.dat"), rootHadDefault);
        EXPECT_FALSE(stdfs::exists("/Lead.dat"));
        bar.reset();
        UnloadAllVSTEffects();
        audio::FreeStream(mixer);
        // Set to zero so that TearDown does not free the last mixer a second time.
        mixer = 0;
    }
    // The working folder belongs to the whole process, so later tests depend on its being put
    // back.
    stdfs::current_path(cwd);
}

}  // namespace
}  // namespace mvr::test
