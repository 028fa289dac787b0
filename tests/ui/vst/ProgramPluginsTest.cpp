// The plug-ins as a user meets them in the program: Melvora2's start-up on a
// private X server (Qt's xcb platform) with the test plug-ins in the plug-in
// folder, driven with real clicks and keys. "VST Instruments" > "Load" lists the
// test instrument; loading it opens its window and adds its item; the window
// closed comes back from the item; a preset saved on its bar is listed; the VST
// list dialog takes the instrument off "Load"; the project saved and opened
// again brings the instrument back with its window; "Load" waits while a song
// plays. An instrument that aborts is bypassed and named once while the
// program goes on; the windows of plug-ins made by others open whole inside the
// main window's frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/ViewInterfaces.h"
#include "model/UndoModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/audio/AudioEngine.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/ProgramSession.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmMidiOutChannelSelect.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"
#include "ui/support/frmContainer.h"
#include "ui/vst/VSTPluginWindows.h"
#include "ui/vst/vstPresetsCtrl.h"
#include "vst/FakeVSTList.h"
#include "vst/FxChain.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"
#include "vst/PluginFaults.h"

using namespace mvr;

namespace {

struct ProgramPlugins : test::ProgramSession {
    void SetUp() override {
        test::ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::filesystem::create_directories(dir / "vst");
        for (const char* plugin : {"mvr_sine", "mvr_gain"})
            std::filesystem::copy_file(test::TestPluginFile(plugin), dir / ("vst/" + std::string(plugin) + ".so"));
    }
    void TearDown() override {
        test::ProgramSession::TearDown();
        ClearVSTList();
        ResetVSTMenus();
    }

    QMenu* Menu(const char* name) const { return main->findChild<QMenu*>(QString::fromLatin1(name)); }
    void CloseMenus(const std::vector<QMenu*>& chain) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->close();
        QTest::qWait(50);
    }
    // The visible, enabled items of "Load", by caption, opened as a user opens it.
    std::vector<std::string> LoadItems() {
        const std::vector<QMenu*> chain{Menu("mnuVSTInstTOP"), Menu("mnuVstLoadInstTop")};
        EXPECT_NO_FATAL_FAILURE(test::OpenMenus(main->menuBar(), chain));
        std::vector<std::string> captions;
        for (QAction* a : chain[1]->actions())
            if (a->isVisible() && a->isEnabled()) captions.push_back(a->text().toStdString());
        CloseMenus(chain);
        return captions;
    }
    // The shown child window of the frame with this caption.
    QMdiSubWindow* Window(const QString& caption) const {
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (w->windowTitle() == caption) return w;
        return nullptr;
    }
};

TEST_F(ProgramPlugins, AnInstrumentFromTheMenuWithItsWindowPresetsListAndProject) {
    std::string song;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/templates/Simple song.mvr", song));
    const std::string path = dir.Write("songs/with plug-ins.mvr", song);
    ASSERT_NO_FATAL_FAILURE(Launch("\"" + path + "\""));
    // The scanner program is not beside this one: the program scans the folder itself.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Couldn't find Kestrin. Melvora will scan the files"});
    ui.messages.clear();
    ASSERT_TRUE(Item("mnuVSTInst_0")->isEnabled());

    // "Load" lists the test instrument (and not the effect).
    std::vector<std::string> loadable = LoadItems();
    ASSERT_EQ(loadable.size(), 1u) << testing::PrintToString(loadable);
    const std::string sineName = loadable[0];
    EXPECT_NE(sineName.find("Sine"), std::string::npos) << sineName;

    // Loading it opens its window and adds its item after the separator.
    const std::vector<QMenu*> loadChain{Menu("mnuVSTInstTOP"), Menu("mnuVstLoadInstTop")};
    ASSERT_NO_FATAL_FAILURE(Choose(loadChain, Item("mnuVstLoadInst_0")));
    ASSERT_TRUE(QTest::qWaitFor([] { return LoadedVSTInstruments().size() == 1; }, 5000))
        << testing::PrintToString(ui.Texts());
    const QString caption = QString::fromStdString(LoadedVSTInstruments()[0]->Name);
    QMdiSubWindow* window = Window(caption);
    ASSERT_NE(window, nullptr) << caption.toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(Item("mnuVSTInst_2")->text(), caption);
    EXPECT_TRUE(Item("mnuVSTInst_2")->isVisible());
    EXPECT_TRUE(Item("mnuVSTInst_1")->isSeparator());

    // Its close box hides it; its item shows it again.
    test::ClickCloseBox(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isHidden(); }, 2000));
    ASSERT_EQ(Window(caption), window) << "the window was closed for good";
    ASSERT_NO_FATAL_FAILURE(Choose({Menu("mnuVSTInstTOP")}, Item("mnuVSTInst_2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isHidden(); }, 2000));

    // A preset saved with "Save as..." is listed on the bar.
    vstPresetsCtrl* bar = window->findChild<vstPresetsCtrl*>();
    ASSERT_NE(bar, nullptr);
    ui.textAnswers = {std::string("Warm")};
    QTest::mouseClick(bar->Command3(), Qt::LeftButton);
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].title, "Save preset");
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
    QTest::mouseClick(bar->Command1(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->mnuPresetsTOP()->isVisible(); }, 2000));
    std::vector<std::string> presets;
    QAction* warm = nullptr;
    bool afterSeparator = false;
    for (QAction* a : bar->mnuPresetsTOP()->actions()) {
        if (a->isSeparator()) {
            afterSeparator = true;
        } else if (afterSeparator && a->isVisible()) {
            presets.push_back(a->text().toStdString());
            warm = a;
        }
    }
    EXPECT_EQ(presets, std::vector<std::string>{"Warm"});
    ASSERT_NE(warm, nullptr);
    QTest::mouseClick(bar->mnuPresetsTOP(), Qt::LeftButton, {}, bar->mnuPresetsTOP()->actionGeometry(warm).center());
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(bar->PresetCaption(), "Warm");

    // Options > "VST plugins": the instrument unchecked and OK leaves "Load" without it.
    bool unchecked = false;
    QTimer::singleShot(300, [&] {
        auto* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        auto* list = dialog->findChild<QTreeWidget*>();
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "OK") ok = b;
        if (list == nullptr || ok == nullptr) return;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->text(0).toStdString() != sineName) continue;
            const QRect row = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 12, row.center().y()));
            unchecked = item->checkState(0) == Qt::Unchecked;
        }
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(Choose({Menu("mnuOptionsTop")}, Item("mnuOptions_7")));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_TRUE(unchecked);
    loadable = LoadItems();
    EXPECT_TRUE(std::find(loadable.begin(), loadable.end(), sineName) == loadable.end())
        << testing::PrintToString(loadable);

    // File > Save, then the project opened again: the instrument and its window come back.
    ui.fileAnswers = {path};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_3")));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ProjectChanged; }, 5000));
    const QPointer<QMdiSubWindow> before = window;
    ui.fileAnswers = {path};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 5000)) << "the project was not opened again";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LoadedVSTInstruments().size() == 1 && Window(caption) != nullptr && !Window(caption)->isHidden(); },
        10000))
        << testing::PrintToString(ui.Texts());
    EXPECT_EQ(Window(caption)->findChild<vstPresetsCtrl*>()->PresetCaption(), "Warm");
    EXPECT_EQ(Item("mnuVSTInst_2")->text(), caption);

    // "Load" waits while the song plays (the main toolbar's Play and Stop).
    EXPECT_TRUE(Menu("mnuVstLoadInstTop")->isEnabled());
    test::ClickToolButton(main->CoolToolBar3(), 4);
    ASSERT_TRUE(QTest::qWaitFor([] { return IsPlaying; }, 5000)) << "Play did not play the song";
    EXPECT_FALSE(Menu("mnuVstLoadInstTop")->isEnabled());
    test::ClickToolButton(main->CoolToolBar3(), 5);
    ASSERT_TRUE(QTest::qWaitFor([] { return !IsPlaying; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Menu("mnuVstLoadInstTop")->isEnabled(); }, 5000))
        << "\"Load\" stays disabled after the song stopped";
}

// Each change of the project that its file keeps makes closing the program (or
// opening another project) ask "File has changed. Save changes ?": the tempo box, the tempo's "+" and "-",
// an instrument loaded from the menu, an output bound to it and its MIDI
// channel in the output picker, effects added to a channel's chain, moved,
// bypassed and removed on the properties panel, the channel's own effect
// switch, and the instrument unloaded in the picker. Before, the tempo and
// the plug-ins were lost without the question.
TEST_F(ProgramPlugins, EveryChangeOfTheProjectIsAskedAboutOnClose) {
    std::string song;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/templates/Simple song.mvr", song));
    ASSERT_NO_FATAL_FAILURE(Launch("\"" + dir.Write("songs/asked.mvr", song) + "\""));
    ui.messages.clear();
    std::int32_t channel = Const_NoValue;
    for (int slot = 0; slot < kUserChannelSlots && channel == Const_NoValue; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (ChannelSlotInUse(slot) && !IsAudioChannel(r) && r.OutputIndex != 9) channel = r.ChannelID;
    }
    ASSERT_NE(channel, Const_NoValue);
    SendMsg(Msg_SelectChannel, channel);
    auto* panel = dynamic_cast<frmChannelProperties*>(Views().ChannelProperties);
    ASSERT_NE(panel, nullptr);
    auto* chain = panel->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_NE(chain, nullptr);
    const auto press = [panel](const char* name) {
        auto* button = panel->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(8, 8));
    };
    // "Add" on the plug-in page, and the test effect chosen in its popup.
    const auto addEffect = [&] {
        ASSERT_NO_FATAL_FAILURE(press("wbAddVSTButton"));
        QMenu* popup = VstListMenu::Instance().Menu();
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
        QAction* gain = nullptr;
        for (QAction* a : popup->actions())
            if (a->isVisible() && a->text().contains(QStringLiteral("Gain"), Qt::CaseInsensitive)) gain = a;
        ASSERT_NE(gain, nullptr);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(gain).center());
        ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 2000));
    };
    // The output picker of the channel; a click in a row's column opens its popup.
    QPointer<frmMidiOutChannelSelect> picker;
    const auto clickCell = [&](int output, int column) {
        auto* list = picker->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        QTreeWidgetItem* item = list->topLevelItem(output);
        list->scrollToItem(item);
        const QRect row = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionViewportPosition(column) + 5, row.center().y()));
    };
    const auto pickerItem = [&](QMenu* menu, const char* name) {
        auto* item = menu->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        if (item) item->trigger();
        menu->hide();
    };
    const std::vector<QMenu*> loadChain{Menu("mnuVSTInstTOP"), Menu("mnuVstLoadInstTop")};

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the tempo box",
         [&] {
             QLineEdit* box = main->Text1();
             box->setFocus();
             box->selectAll();
             QTest::keyClicks(box, QStringLiteral("133"));
             QTest::keyClick(box, Qt::Key_Return);
             EXPECT_EQ(SongBPM, 133);
         }},
        {"the tempo's +", [&] { test::ClickToolButton(main->CoolToolBar4(), 0); }},
        {"the tempo's -", [&] { test::ClickToolButton(main->CoolToolBar4(), 1); }},
        {"an instrument loaded",
         [&] {
             ASSERT_NO_FATAL_FAILURE(Choose(loadChain, Item("mnuVstLoadInst_0")));
             ASSERT_TRUE(QTest::qWaitFor([] { return LoadedVSTInstruments().size() == 1; }, 5000));
         }},
        {"an output bound to the instrument",
         [&] {
             picker = ShowMidiOutChannelSelect(channel, 3);
             clickCell(4, 1);
             pickerItem(picker->OutputMenu(), "mnuOutput_5");
             EXPECT_NE(OutputChannels[4].IsVSTi, 0);
         }},
        {"the bound output's MIDI channel",
         [&] {
             clickCell(4, 2);
             pickerItem(picker->MidiChannelMenu(), "mnuMidiChannel_6");
             EXPECT_EQ(OutputChannels[4].VSTiMidiChannel, 6);
             picker->close();
         }},
        {"an effect added to the channel's chain", [&] { addEffect(); }},
        {"a second effect added, moved up",
         [&] {
             addEffect();
             ASSERT_EQ(chain->topLevelItemCount(), 2);
             ProjectChanged = false;  // the move alone
             const QString second = chain->topLevelItem(1)->data(0, Qt::UserRole).toString();
             chain->setCurrentItem(chain->topLevelItem(1));
             press("wbButtonMove_0");
             EXPECT_EQ(chain->topLevelItem(0)->data(0, Qt::UserRole).toString(), second);
         }},
        {"an effect bypassed",
         [&] {
             QTreeWidgetItem* item = chain->topLevelItem(0);
             const QRect row = chain->visualItemRect(item);
             QTest::mouseClick(chain->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 12, row.center().y()));
             EXPECT_EQ(item->checkState(0), Qt::Unchecked);
         }},
        {"an effect removed",
         [&] {
             chain->setCurrentItem(chain->topLevelItem(0));
             press("wbDeleteVst");
             EXPECT_EQ(chain->topLevelItemCount(), 1);
         }},
        {"the channel's effect switch", [&] { press("CoolCheckBut3_1"); }},
        {"the instrument unloaded",
         [&] {
             picker = ShowMidiOutChannelSelect(channel, 3);
             clickCell(4, 1);
             pickerItem(picker->OutputMenu(), "mnuOutput_1");
             EXPECT_TRUE(LoadedVSTInstruments().empty());
             picker->close();
         }},
    };
    const std::vector<std::string> question{"File has changed. Save changes ?"};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ProjectChanged = false;
        c.change();
        ASSERT_FALSE(HasFatalFailure());
        // The question that closing the program and opening another project ask.
        ui.messages.clear();
        ui.answers = {ui::Answer::Cancel};
        EXPECT_EQ(main->AskSaveChanges(), 2);
        EXPECT_EQ(ui.Texts(), question);
    }
    // The close asks it itself; Cancel keeps the program and the project.
    ui.messages.clear();
    ui.answers = {ui::Answer::Cancel};
    main->close();
    QApplication::processEvents();
    EXPECT_EQ(ui.Texts(), question);
    EXPECT_FALSE(main->Unloaded());
}

// An instrument that calls abort() while it renders, or while it takes a note:
// the program goes on, names it in a message once, marks it in "VST
// Instruments", and loads and plays other plug-ins.
TEST_F(ProgramPlugins, AnInstrumentThatAbortsIsBypassedNamedOnceAndTheProgramGoesOn) {
    if (!test::kAbortIsCatchable) GTEST_SKIP() << "ThreadSanitizer cannot survive a jump out of abort()";
    std::filesystem::copy_file(test::TestPluginFile("mvr_faulty"), dir / "vst/mvr_faulty.so");
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ui.messages.clear();
    const std::vector<QMenu*> loadChain{Menu("mnuVSTInstTOP"), Menu("mnuVstLoadInstTop")};
    const auto load = [&](const std::string& caption) -> LoadedVSTClass* {
        const std::vector<std::string> loadable = LoadItems();
        const auto at = std::find(loadable.begin(), loadable.end(), caption);
        EXPECT_NE(at, loadable.end()) << testing::PrintToString(loadable);
        if (at == loadable.end()) return nullptr;
        const std::size_t before = LoadedVSTInstruments().size();
        const std::string item = "mnuVstLoadInst_" + std::to_string(at - loadable.begin());
        EXPECT_NO_FATAL_FAILURE(Choose(loadChain, Item(item.c_str())));
        EXPECT_TRUE(QTest::qWaitFor([&] { return LoadedVSTInstruments().size() == before + 1; }, 5000));
        return LoadedVSTInstruments().size() == before + 1 ? LoadedVSTInstruments().back() : nullptr;
    };
    const std::string bypassed = ": it is bypassed until the project is opened again";
    const struct {
        const char* mode;
        const char* name;
        const char* menuItem;
        std::vector<std::string> messages;
    } cases[] = {
        {"process-abort", "Test Faulty", "mnuVSTInst_2", {"The plug-in Test Faulty stopped working (abort)" + bypassed}},
        {"events-abort", "Test Faulty (1)", "mnuVSTInst_3",
         {"The plug-in Test Faulty (1) stopped working (abort)" + bypassed, "CRASH: ProcessMidiEvents->Dispatcher"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ui.messages.clear();
        test::ScopedEnv mode("MVR_FAULTY_MODE", std::string(c.mode));
        LoadedVSTClass* faulty = load("Test Faulty");
        ASSERT_NE(faulty, nullptr);
        EXPECT_EQ(faulty->Name, c.name);
        // A note for it, as the keyboard sends one; the device's thread renders it.
        if (std::string(c.mode) == "events-abort") melvora::BASS_VST2_ProcessEvent(faulty->VSTHandle, 0, 1, 60 + 100 * 256, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.Texts().size() >= c.messages.size(); }, 10000))
            << "no message about the plug-in";
        EXPECT_EQ(ui.Texts(), c.messages);
        for (const ui::Message& m : ui.messages) EXPECT_EQ(m.title, "");
        EXPECT_FALSE(ShowPendingPluginFaults()) << "told once";
        EXPECT_EQ(Item(c.menuItem)->text().toStdString(), std::string(c.name) + " (stopped working)");
    }
    // The program goes on: another instrument loads, with its window.
    LoadedVSTClass* sine = load("Test Sine");
    ASSERT_NE(sine, nullptr);
    EXPECT_FALSE(sine->Faulted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window(QString::fromStdString(sine->Name)) != nullptr; }, 5000));
    EXPECT_TRUE(main->isVisible());
}

// Plug-ins made by others, opened in the main window at its start-up size:
// ZynAddSubFX's parameter window, the Dragonfly reverb's editor (wider than the
// frame) and an LSP editor, which gives its size once it is open. Each window
// lies whole inside the main window's frame, which grows for them, and the main
// window stays whole on its screen.
TEST_F(ProgramPlugins, PluginWindowsOpenWholeInTheFrameOfTheMainWindowOnItsScreen) {
    const std::string zyn = "/usr/lib/vst/ZynAddSubFX.so";
    const std::string dragonfly = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    const std::string lsp = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
    for (const std::string& file : {zyn, dragonfly, lsp})
        ASSERT_EQ(::access(file.c_str(), R_OK), 0) << file << " is missing: run scripts/install-deps.sh";
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    const QSize startUp = main->size();
    test::FakeList list;
    VSTListLookup* programList = VSTLoadingHooks().List;
    VSTLoadingHooks().List = &list;
    const audio::Handle mixer = CreateChainMixer();
    const std::vector<LoadedVSTClass*> loaded = {
        FindLoadedVSTInstrument(LoadVSTInstrument(list.AddProbed(zyn, "ZynAddSubFX"))),
        FindLoadedVSTEffect(LoadVSTEffect(list.AddProbed(dragonfly, "Dragonfly Hall Reverb"), mixer, 100)),
        FindLoadedVSTEffect(LoadVSTEffect(list.AddProbed(lsp, "LSP Compressor"), mixer, 90)),
    };
    VSTLoadingHooks().List = programList;
    MdiVSTWindows* windows = InstalledMdiVSTWindows();
    ASSERT_NE(windows, nullptr);
    for (const LoadedVSTClass* o : loaded) {
        ASSERT_NE(o, nullptr);
        QMdiSubWindow* window = windows->Find(o->Window());
        ASSERT_NE(window, nullptr) << o->Name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << o->Name;
    }
    // The LSP editor tells its size once it runs.
    QMdiSubWindow* lspWindow = windows->Find(loaded[2]->Window());
    EXPECT_TRUE(QTest::qWaitFor([&] { return lspWindow->width() > 500; }, 10000)) << lspWindow->width();
    for (const LoadedVSTClass* o : loaded) {
        const QMdiSubWindow* window = windows->Find(o->Window());
        const QRect frame = main->MdiArea()->viewport()->rect();
        EXPECT_TRUE(frame.contains(window->geometry()))
            << o->Name << " at " << window->x() << "," << window->y() << ", " << window->width() << " x "
            << window->height() << ", in a frame of " << frame.width() << " x " << frame.height();
    }
    EXPECT_GT(main->width(), startUp.width()) << "the main window grew for the Dragonfly editor";
    EXPECT_TRUE(main->screen()->availableGeometry().contains(main->frameGeometry()));
    for (const LoadedVSTClass* o : {loaded[1], loaded[2]}) UnloadVSTEffect(o->Key);
    audio::FreeStream(mixer);
}

}  // namespace

int main(int argc, char** argv) { return test::RunProgramTests(argc, argv); }
