// The main window's menu bar as a user finds it: its ten menus and their items,
// the File, Edit and option commands with their edge cases, the VST menu over
// the plug-in host's doubles, and every window and dialog opened from its item.

#include <gtest/gtest.h>
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "model/ChannelViewFakes.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/text/Encoding.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"
#include "program/MsgManager.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "support/OffscreenProgram.h"
#include "support/ProgramClose.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/UserClicks.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmMidiOutChannelSelect.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmList.h"
#include "ui/support/frmContainer.h"
#include "ui/vst/frmVSTListSetup.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTInstrumentFakes.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"
#include "vst/VSTWindows.h"

using namespace mvr;

namespace {

// The dispatcher's answers reach the menu's ticks as the main window's view
// passes them on; the rest is recorded.
class TickingMainView : public test::FakeMainWindow {
public:
    TickingMainView(test::CallLog& log, frmMain& main) : FakeMainWindow(log), main_(main), previous_(Views().Main) {
        Views().Main = this;
    }
    ~TickingMainView() override { Views().Main = previous_; }
    void SetMenuCheck(OptionMenuEntry e, bool c) override {
        FakeMainWindow::SetMenuCheck(e, c);
        main_.SetMenuTick(e, c);
    }

private:
    frmMain& main_;
    MainWindowView* previous_;
};

struct MenusTest : test::OffscreenProgram {
    void TearDown() override {
        OffscreenProgram::TearDown();
        ClearVSTList();
        ResetVSTMenus();
    }

    QAction* Item(const QString& name) const {
        auto* a = main->menuBar()->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    // Opens the menus down to the item with clicks, as a user does, and clicks it.
    void Choose(const QString& name) {
        QAction* item = Item(name);
        ASSERT_NE(item, nullptr);
        ASSERT_NO_FATAL_FAILURE(test::ChooseInMenus(main->menuBar(), test::MenusAbove(item), item)) << name.toStdString();
    }
    // A channel in use with that name, listed as the channel list adds one.
    std::int32_t Channel(const std::string& name) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, name);
        main->ChannelsList1().AddNew_Channel(id, true);
        return id;
    }
    static void AddNotes(std::int32_t id, int count) {
        ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass;
        for (int i = 0; i < count; ++i) {
            NoteData n;
            n.Note = 60;
            n.Velocity = 100;
            n.Length = 0.5;
            cc.AddNewEvent(EventType_Note, i * 0.5, &n, false);
        }
    }
};

// One row of the menu table: the item's object name and its caption ("-" a separator).
struct Row {
    QString name;
    QString caption;
};

// The items of array `array`, index by index.
std::vector<Row> ArrayRows(const char* array, std::initializer_list<const char*> captions) {
    std::vector<Row> rows;
    int i = 0;
    for (const char* c : captions)
        rows.push_back({QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(i++), QString::fromUtf8(c)});
    return rows;
}

}  // namespace

TEST_F(MenusTest, TheBarHasItsTenMenusWithTheirItemsCaptionsAndAccessKeys) {
    Start();
    QStringList bar, names;
    for (QAction* a : main->menuBar()->actions()) {
        bar << a->text();
        names << (a->menu() ? a->menu()->objectName() : QString());
    }
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&Options", "&Project", "&Metronome", "&Record Options",
                                "VST Instruments", "M&arks", "&Windows", "&Help"}));
    EXPECT_EQ(names, (QStringList{"mnu_FileTop", "mnuEditTop", "mnuOptionsTop", "mnuProjectTop", "mnuMetronomeTop",
                                  "mnuRecordOptionsTop", "mnuVSTInstTOP", "mnuMarksTop", "mnuWintdowsTop",
                                  "mnuHelpTop"}));

    const std::vector<std::string> notes(NoteNameTable[0].begin(), NoteNameTable[0].end());
    std::vector<Row> tuning;
    for (int i = 0; i < 12; ++i)
        tuning.push_back({QStringLiteral("mnuKeyboardTuning_%1").arg(i), QString::fromStdString(notes[static_cast<std::size_t>(i)])});
    tuning.push_back({"mnuKeyboardTuning_12", "-"});
    tuning.push_back({"mnuKeyboardTuning_13", "Match song key"});
    std::vector<Row> windows = ArrayRows("mnuWindows", {"Channels list", "Keyboard setup", "Marks list", "Tempo List",
                                                        "Channel properties", "Video tutorials"});
    windows.push_back({"mnuWindows_Recorder", "Recorder controls"});
    const struct {
        const char* menu;
        std::vector<Row> rows;
    } table[] = {
        {"mnu_FileTop", ArrayRows("mnu_File", {"New", "Open...", "Save", "Save as...", "-", "Save as template...", "-",
                                              "Import", "Export to", "-", "Recent files", "-", "Change Pitch",
                                              "Change Speed", "-", "Properties", "-", "Exit"})},
        {"mnuImport", {{"mnu_ImportMidi", "Midi file..."}}},
        {"mnuExport",
         {{"mnu_ExporttoMidi", "Midi file..."},
          {"mnu_ExporttoWMA", "Windows media audio (WMA) file..."},
          {"mnu_ExporttoWav", "Wave (WAV) file..."}}},
        {"mnuEditTop", ArrayRows("mnuEdit", {"Undo", "Redo", "-", "Select channel...", "Set channel's name...", "-",
                                            "Add new channel", "Delete channel", "-", "Edit channel properties...",
                                            "Set up channel FX", "-", "Clear channel events"})},
        {"mnuSetChannel_FXTop", ArrayRows("mnuSetChannel_FX", {"Reverb", "Chorus", "Flanger", "Echo", "Distortion"})},
        {"mnuOptionsTop", ArrayRows("mnuOptions", {"Use Midi Keyboard as input", "Keyboard Tuning", "-",
                                                  "Playback Options", "-", "Output Device setup", "Melvora setup",
                                                  "VST plugins", "-", "Show help on start up"})},
        {"mnuKeyboardTuningTop", tuning},
        {"mnuPlaybackOptionsTop", ArrayRows("mnuPlaybackOptions", {"Show piano layout", "Use rec. speed",
                                                                  "Auto scroll events editor", "-",
                                                                  "Clear all channels status (Solo/Muted)"})},
        {"mnuProjectTop", ArrayRows("mnuProject", {"Song key", "-", "SoundFont list"})},
        {"mnuProject_MajorKeyTop", ArrayRows("mnuProject_MajorKey", {"C"})},
        {"mnuProject_MinorKeyTop", ArrayRows("mnuProject_MinorKey", {"C"})},
        {"mnuMetronomeTop", ArrayRows("mnuMetronome", {"Enable metronome", "-", "Setup Metronome"})},
        {"mnuRecordOptionsTop", ArrayRows("mnuRecordOptions", {"Wait for key press", "-", "Overwrite data (midi only)",
                                                              "-", "Set recording speed"})},
        {"menuRecSpeedTop", ArrayRows("menuRecSpeed", {"20%", "30%", "50%", "70%", "80%", "100%"})},
        {"mnuVSTInstTOP", ArrayRows("mnuVSTInst", {"Load", "-", ""})},
        {"mnuVstLoadInstTop", ArrayRows("mnuVstLoadInst", {"none"})},
        {"mnuMarksTop", ArrayRows("mnuMarks", {"Select mark...", "Select none", "-", "Set start of mark (recording area)",
                                              "Set end of mark (recording area)", "-", "Add/Save Mark..."})},
        {"mnuWintdowsTop", windows},
        {"mnuHelpTop", ArrayRows("mnuHelp", {"Contents...", "Tutorials", "-", "Keyboard Access", "Forum", "-", "About"})},
    };
    for (const auto& t : table) {
        auto* menu = main->menuBar()->findChild<QMenu*>(QString::fromLatin1(t.menu));
        ASSERT_NE(menu, nullptr) << t.menu;
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(t.rows.size())) << t.menu;
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            QAction* a = actions[static_cast<qsizetype>(i)];
            const Row& r = t.rows[i];
            EXPECT_EQ(a->objectName(), r.name) << t.menu << " " << i;
            if (r.caption == "-")
                EXPECT_TRUE(a->isSeparator()) << r.name.toStdString();
            else
                EXPECT_EQ(a->text(), r.caption) << r.name.toStdString();
        }
    }
    // Item 0 of "Song key" holds the two key lists; the loaded-instruments
    // item 2 is hidden until an instrument is loaded.
    QMenu* songKey = Item("mnuProject_0")->menu();
    ASSERT_NE(songKey, nullptr);
    EXPECT_EQ(songKey->actions().size(), 2);
    EXPECT_EQ(songKey->actions()[0]->text(), "Major");
    EXPECT_EQ(songKey->actions()[1]->text(), "Minor");
    EXPECT_TRUE(Item("mnuOptions_7")->isEnabled());
    EXPECT_TRUE(Item("mnuProject_0")->isEnabled());
    EXPECT_FALSE(Item("mnuVSTInst_2")->isVisible());
    EXPECT_FALSE(Item("mnuVstLoadInst_0")->isEnabled());
    // The shortcuts.
    EXPECT_EQ(Item("mnu_File_0")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(Item("mnu_File_1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(Item("mnu_File_2")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Item("mnuHelp_3")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));

    // The key lists get their twelve keys as the Project menu first opens.
    emit main->MenuTop("mnuProjectTop")->aboutToShow();
    QMenu* major = main->menuBar()->findChild<QMenu*>("mnuProject_MajorKeyTop");
    ASSERT_EQ(major->actions().size(), 12);
    EXPECT_EQ(major->actions()[11]->text(), QString::fromStdString(notes[11]));
    EXPECT_TRUE(major->actions()[0]->isChecked());  // the new song's C major

    // A key chosen there, or in the key popup of "Set", changes the song key
    // through the Music Creator, in one undo step each, and the key label shows it.
    const std::int32_t steps = UndoModule::UndoCount();
    major->actions()[2]->trigger();
    EXPECT_EQ(MCSong.KeyNote, 2);
    EXPECT_EQ(MCSong.KeyMode, 0);
    auto* label13 = main->findChild<QLabel*>("Label13");
    ASSERT_NE(label13, nullptr);
    EXPECT_EQ(label13->text(), QString::fromStdString(notes[2] + " Major"));
    main->CoolToolBar5_ButtonClicked(0);
    QAction* minorE = frmContainer::Instance().Item(QStringLiteral("mnuSelectKeyMinor_4"));
    ASSERT_NE(minorE, nullptr);
    EXPECT_TRUE(frmContainer::Instance().Item(QStringLiteral("mnuSelectKeyMajor_2"))->isChecked());
    minorE->trigger();
    frmContainer::Instance().Menu(frmContainer::SharedMenu::SelectKeyTop)->hide();
    EXPECT_EQ(MCSong.KeyNote, 4);
    EXPECT_EQ(MCSong.KeyMode, 1);
    EXPECT_EQ(label13->text(), QString::fromStdString(notes[4] + " Minor"));
    EXPECT_EQ(UndoModule::UndoCount(), steps + 2);
}

// The File menu's edges: Open during practice, the typed name without an
// extension, Save As under a name differing only in case, the empty recent
// files, and the drops.
TEST_F(MenusTest, TheFileMenusEdgeCases) {
    Start();
    // Open during practice: its warning, and no dialog.
    StartPractice();
    ASSERT_TRUE(PracticeRecorderRecording());
    Choose("mnu_File_1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You need to close the Practice window to open a file"});
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);
    EXPECT_TRUE(ui.fileDialogs.empty());
    FinishRunsNow();
    ASSERT_FALSE(PracticeRecorderRecording());

    // Recent files greyed while the list is empty; the list once one is there.
    RecentFiles.fill("");
    emit main->FileMenu()->aboutToShow();
    EXPECT_FALSE(Item("mnu_File_10")->isEnabled());

    // A project of two MIDI channels and an audio channel (which gives it a
    // project ID for its clips), saved to disk.
    Channel("Piano");
    Channel("Bass");
    ASSERT_NE(SendMsg(Msg_AddChannel, true, true, false, MsgArg(), std::int16_t{0}), Const_NoValue);
    const std::string tune = dir / "Tune.mvr";
    ASSERT_TRUE(SaveProject_To_File(tune, false, true));
    ui.messages.clear();
    emit main->FileMenu()->aboutToShow();
    EXPECT_TRUE(Item("mnu_File_10")->isEnabled());
    EXPECT_EQ(Item("mnu_LRU_0")->text().toStdString(), tune);

    // Save As under the same path keeps the project ID; under the path in
    // another case (another file here) it takes a new one.
    const std::int32_t id = ProjectID;
    ASSERT_NE(id, 0);
    ui.fileAnswers = {tune};
    Choose("mnu_File_3");
    EXPECT_EQ(ProjectID, id);
    const std::string lower = dir / "tune.mvr";
    ui.fileAnswers = {lower};
    Choose("mnu_File_3");
    EXPECT_NE(ProjectID, id);
    EXPECT_EQ(ProjectPath, lower);

    // Open, a name typed without extension: ".mvr" with the first filter only.
    NewProject();
    ui.fileAnswers = {dir / "Tune", dir / "Tune"};
    ui.filterAnswers = {2, 1};
    Choose("mnu_File_1");
    EXPECT_EQ(ui.Texts().back(), "Can't open file: " + (dir / "Tune"));
    EXPECT_EQ(CountChannels(), 0);
    Choose("mnu_File_1");
    EXPECT_EQ(ProjectPath, tune);
    EXPECT_EQ(CountChannels(), 3);

    // Drops: two files, or a ".txt", do nothing; one ".MVR" asks to save the
    // changed project, then loads.
    const std::string upper = dir / "COPY.MVR";
    std::filesystem::copy_file(tune, upper);
    const std::string text = dir.Write("notes.txt", "text");
    const auto drop = [&](const QStringList& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        // The drag enters the window, then drops.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &event);
        delete data;
    };
    NewProject();
    ProjectChanged = true;
    ui.messages.clear();
    drop({QString::fromStdString(tune), QString::fromStdString(upper)});
    drop({QString::fromStdString(text)});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(CountChannels(), 0);
    ui.answers = {ui::Answer::No};
    drop({QString::fromStdString(upper)});
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"File has changed. Save changes ?"});
    EXPECT_EQ(CountChannels(), 3);
    EXPECT_EQ(ProjectPath, upper);
}

// The Edit menu's edges: nothing while a song plays, the pick list's rows, the
// warnings without a channel, the rename, the Music Creator's channels, and
// the clearing of a channel's events.
TEST_F(MenusTest, TheEditMenusEdgeCases) {
    Start();
    test::CallLog log;
    TickingMainView view(log, *main);

    // Without a selected channel, each command warns.
    const struct {
        int index;
        const char* warning;
    } warnings[] = {{4, "Please select a channel"},
                    {7, "Please select a channel."},
                    {9, "Please select a channel."},
                    {12, "Please select a channel"}};
    for (const auto& w : warnings) {
        ui.messages.clear();
        Choose(QStringLiteral("mnuEdit_%1").arg(w.index));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{w.warning}) << w.index;
        EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);
    }

    // "Select channel...": rows "n - name"; the chosen row's channel is selected.
    const std::int32_t piano = Channel("Piano");
    const std::int32_t bass = Channel("Bass");
    Choose("mnuEdit_3");
    auto* list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Select Channel");
    ASSERT_EQ(list->List1()->count(), 2);
    EXPECT_EQ(list->List1()->item(0)->text(), "1 - Piano");
    EXPECT_EQ(list->List1()->item(1)->text(), "2 - Bass");
    QTest::keyClicks(list->Text1(), "2 - b");
    QTest::keyClick(list->Text1(), Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentPropertiesChannelID(), bass);
    EXPECT_TRUE(main->isEnabled());

    // Rename: an empty answer changes nothing and says nothing.
    ui.messages.clear();
    ui.textAnswers = {std::string()};
    Choose("mnuEdit_4");
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Please type the new name for: Bass");
    EXPECT_EQ(ui.inputs[0].title, "Change current channel's name");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(text::TrimBlanks(ChannelTable[static_cast<std::size_t>(GetChannelIndex(bass))].Name), "Bass");
    ui.textAnswers = {std::string("Lead")};
    Choose("mnuEdit_4");
    EXPECT_EQ(text::TrimBlanks(ChannelTable[static_cast<std::size_t>(GetChannelIndex(bass))].Name), "Lead");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Channel's name changed"});
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Information);

    // A Music Creator channel is not deleted here, and no step is recorded.
    const std::int32_t steps = UndoModule::UndoCount();
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(bass))].IsMCChannel = -1;
    ui.messages.clear();
    Choose("mnuEdit_7");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You can only delete this channel \r\nthrough the Music creator window"});
    EXPECT_EQ(UndoModule::UndoCount(), steps);
    EXPECT_GE(GetChannelIndex(bass), 0);
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(bass))].IsMCChannel = 0;

    // Clearing 0 and 500 events: one step and one song-length update each.
    SendMsg(Msg_SelectChannel, piano);
    for (int count : {0, 500}) {
        AddNotes(piano, count);
        const std::int32_t before = UndoModule::UndoCount();
        log.clear();
        ui.answers = {ui::Answer::Yes};
        Choose("mnuEdit_12");
        EXPECT_EQ(UndoModule::UndoCount(), before + 1) << count;
        EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(GetChannelIndex(piano))].ChannelClass->FirstEventI, -1);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& c) { return c.rfind("main.SetLengthText(", 0) == 0; }),
                  1)
            << count;
    }

    // The hot keys reach the same commands: "Select Channel" opens the list.
    KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    hotkeys::mnuEdit_Click(3);
    list = main->findChild<frmList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->List1()->item(0)->text(), "1 - Piano");
    QTest::keyClick(list->Text1(), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->isEnabled());

    // While the song plays: nothing at all, undo and redo included.
    AddNotes(piano, 4);
    UndoModule::Push({UndoPushKind::VolumeMap, "Add Vol point", 2});
    const std::int32_t undoSteps = UndoModule::UndoCount();
    Transport_Play(false);
    ASSERT_TRUE(IsPlaying);
    ui.messages.clear();
    for (int index : {0, 1, 3, 4, 6, 7, 9, 12}) hotkeys::mnuEdit_Click(index);
    main->mnuEdit_Click(0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.inputs.size() == 2u);
    EXPECT_EQ(UndoModule::UndoCount(), undoSteps);
    EXPECT_EQ(main->findChild<frmList*>(), nullptr);
    EXPECT_EQ(CountChannels(), 2);
    FinishRunsNow();
}

// The option items: the tuning, the MIDI keyboard, the solo and mute status,
// the ticks the dispatcher's answers set, and the metronome set-up during a run.
TEST_F(MenusTest, TheOptionItemsAndTheTicksOfTheDispatchersAnswers) {
    Start();
    // On a fresh home the events editor scrolls with the play position, and the
    // menu shows it as the recorder's box does, from the start and after the
    // box is clicked.
    QAction* autoScroll = Item("mnuPlaybackOptions_2");
    auto* recorder = dynamic_cast<QWidget*>(Views().Recorder);
    ASSERT_TRUE(autoScroll && recorder);
    auto* scrollBox = test::Child<QCheckBox>(recorder, "Check1");
    for (int clicks = 0; clicks < 3; ++clicks) {
        if (clicks > 0) test::Click(recorder, "Check1");
        const bool on = clicks != 1;
        ASSERT_EQ(scrollBox->isChecked(), on);
        ASSERT_EQ(RecordingOptions().ScrollEventsEditor, on);
        const std::vector<QMenu*> menus = test::MenusAbove(autoScroll);
        ASSERT_NO_FATAL_FAILURE(test::OpenMenus(main->menuBar(), menus));
        EXPECT_EQ(autoScroll->isChecked(), on) << clicks << " clicks on the box";
        for (auto m = menus.rbegin(); m != menus.rend(); ++m) (*m)->close();
    }

    test::CallLog log;
    TickingMainView view(log, *main);

    // The tuning already ticked changes nothing; another marks the project changed.
    KeyboardTuning = 0;
    ProjectChanged = false;
    Choose("mnuKeyboardTuning_0");
    EXPECT_FALSE(ProjectChanged);
    EXPECT_TRUE(Item("mnuKeyboardTuning_0")->isChecked());
    Choose("mnuKeyboardTuning_2");
    EXPECT_EQ(KeyboardTuning, 2);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_TRUE(Item("mnuKeyboardTuning_2")->isChecked());
    EXPECT_FALSE(Item("mnuKeyboardTuning_0")->isChecked());
    Choose("mnuKeyboardTuning_0");

    // "Use Midi Keyboard as input" twice gives the value back; the tick follows.
    const std::int32_t input = Global_Current_Input;
    Choose("mnuOptions_0");
    EXPECT_EQ(Global_Current_Input, input ^ 1);
    EXPECT_EQ(Item("mnuOptions_0")->isChecked(), Global_Current_Input != 0);
    Choose("mnuOptions_0");
    EXPECT_EQ(Global_Current_Input, input);
    EXPECT_EQ(Item("mnuOptions_0")->isChecked(), input != 0);

    // "Clear all channels status": two messages for every channel in use.
    const std::int32_t soloed = Channel("A");
    Channel("B");
    Channel("C");
    SendMsg(Msg_SoloOn, soloed);
    log.clear();
    Choose("mnuPlaybackOptions_4");
    EXPECT_EQ(std::count(log.begin(), log.end(), "main.ChannelSoloChanged()"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "main.ChannelMuteChanged()"), 3);
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(soloed))].Solo, 0);

    // The ticks come from the dispatcher's answers.
    const struct {
        const char* item;
        std::function<bool()> state;
    } ticks[] = {
        {"mnuMetronome_0", [] { return RecordingOptions().UseMetronome; }},
        {"mnuPlaybackOptions_0", [] { return RecordingOptions().ViewPianoLayout; }},
        {"mnuPlaybackOptions_1", [] { return RecordingOptions().UseRecSpeed; }},
        {"mnuPlaybackOptions_2", [] { return RecordingOptions().ScrollEventsEditor; }},
        {"mnuRecordOptions_2", [] { return RecordingOptions().OverwriteData; }},
    };
    for (const auto& t : ticks) {
        EXPECT_EQ(Item(QString::fromLatin1(t.item))->isChecked(), t.state()) << t.item << " before it is chosen";
    }
    for (const auto& t : ticks) {
        for (int round = 0; round < 2; ++round) {
            const bool was = t.state();
            QTest::qWait(60);  // the overwrite message ignores a repeat within 50 ms
            Choose(QString::fromLatin1(t.item));
            EXPECT_EQ(t.state(), !was) << t.item;
            EXPECT_EQ(Item(QString::fromLatin1(t.item))->isChecked(), !was) << t.item;
        }
    }
    // "Wait for key press" and "Show help on start up" are the menu's own.
    const bool wait = Global_Rec_WaitForKey;
    Choose("mnuRecordOptions_0");
    EXPECT_EQ(Global_Rec_WaitForKey, !wait);
    EXPECT_EQ(MenuChecks.RecOptions_WaitForKeyPress, !wait);
    EXPECT_EQ(Item("mnuRecordOptions_0")->isChecked(), !wait);
    const bool help = MenuChecks.Options_ShowHelpOnStartUp;
    Choose("mnuOptions_9");
    EXPECT_EQ(MenuChecks.Options_ShowHelpOnStartUp, !help);
    Choose("mnuOptions_9");

    // "Setup Metronome" during a run does nothing.
    AddNotes(soloed, 8);
    Transport_Play(false);
    ASSERT_TRUE(IsBusy());
    main->mnuMetronome_Click(2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    FinishRunsNow();

    // "Tutorials" and "Forum" open the help's contents page in the browser.
    Choose("mnuHelp_1");
    Choose("mnuHelp_4");
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(ui.opened[0], dir / "prog/help/contents.html");
    EXPECT_EQ(ui.opened[1], dir / "prog/help/contents.html");
}

// The VST Instruments menu over the plug-in host's doubles: items 0 and 1 do
// nothing, an instrument's item shows its window, a load fills the menu, and a
// failed load says so unless the loader said something itself.
TEST_F(MenusTest, TheVSTInstrumentsMenuOverThePluginHost) {
    test::FakeVSTInstrumentHost host;
    test::FakeVSTMenuModels models;
    host.loadable = {{3, "Strings"}};
    models.loadMenu = {{"Strings", "3"}, {"Broken", "5"}};
    Start();
    VSTInstrumentHooks().Host = &host;  // over the program's own, which the wiring installed
    VSTInstrumentHooks().Menus = &models;
    EXPECT_TRUE(main->MenuTop("mnuVSTInstTOP")->menuAction()->isEnabled());
    main->mnuVSTInst_Click(0);
    main->mnuVSTInst_Click(1);
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(ui.messages.empty());

    Choose("mnuVstLoadInst_0");
    EXPECT_EQ(host.log, std::vector<std::string>{"Load(3)"});
    EXPECT_TRUE(ui.messages.empty());
    models.loadedMenu.push_back({"Strings", "k3"});
    Choose("mnuVSTInst_2");
    EXPECT_EQ(Item("mnuVSTInst_2")->text(), "Strings");
    EXPECT_EQ(host.log.back(), "ShowWindow(k3)");
    // A key no loaded instrument has ends without a word.
    models.loadedMenu.back().Tag = "gone";
    main->RefreshVSTMenus();
    host.log.clear();
    main->mnuVSTInst_Click(2);
    EXPECT_TRUE(host.log.empty());

    Choose("mnuVstLoadInst_1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error loading instrument"});
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    ui.messages.clear();
    host.ownMessage = "The plug-in could not be loaded";
    Choose("mnuVstLoadInst_1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"The plug-in could not be loaded"});
}

namespace {

// Plug-in windows that only record which window was brought to the front.
class ShownVSTWindows final : public VSTWindows {
public:
    ShownVSTWindows() : previous_(InstallVSTWindows(this)) {}
    ~ShownVSTWindows() override { InstallVSTWindows(previous_); }
    VSTWindowId CreateEditorWindow() override { return 0; }
    VSTWindowId CreateGenericWindow(vst::PluginHandle) override { return 0; }
    void SizeForEditor(VSTWindowId, std::int32_t, std::int32_t) override {}
    void SetCaption(VSTWindowId, const std::string&) override {}
    void SetIcon(VSTWindowId) override {}
    void SetPresetsTarget(VSTWindowId, const std::string&) override {}
    void ShowWindow(VSTWindowId Window) override { shown.push_back(Window); }
    bool EmbedEditor(VSTWindowId, vst::PluginHandle) override { return false; }
    void UpdateParamsValues(VSTWindowId) override {}
    VSTWindowPlacement GetPlacement(VSTWindowId) override { return {}; }
    bool SetVisible(VSTWindowId, bool) override { return true; }
    bool SetWindowState(VSTWindowId, std::int32_t) override { return true; }
    bool Move(VSTWindowId, double, double) override { return true; }
    bool SetPresetCaption(VSTWindowId, const std::string&) override { return true; }
    void CloseWindow(VSTWindowId) override {}

    std::vector<VSTWindowId> shown;

private:
    VSTWindows* previous_;
};

VSTListEntry PluginEntry(const char* name, bool instrument, bool enabled) {
    VSTListEntry e;
    e.DllPath = std::string("/vst/") + name + ".so";
    e.DllSize = 100;
    e.Loadable = -1;
    e.Enabled = enabled ? -1 : 0;
    e.Info.isInstrument = instrument ? 1 : 0;
    std::copy_n(name, std::strlen(name), e.Info.effectName.begin());
    return e;
}

}  // namespace

// The program's own plug-in menus: a build of the list menus shows at once in
// "Load" and in the host form's effects popup, the loaded instruments follow
// "Load" and the separator, their item brings the window to the front, and
// clearing the project takes them off again.
// The output picker's note names the output device and the menu entry that
// chooses it as the device list and the Options menu show them (it once named
// a "Direct X" "Midi Device" entry the program does not have).
TEST_F(MenusTest, TheOutputPickersNoteNamesTheProgramsOwnDeviceAndMenuEntry) {
    Start();
    EnumMidiDevices();
    ASSERT_GE(MidiOutLast, 0);
    const MidiDeviceEntry& synth = MidiOutDevices[static_cast<std::size_t>(MidiOutLast)];
    ASSERT_EQ(synth.IsSynth, 1);
    frmMidiOutChannelSelect picker(main.get());
    auto* note = picker.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(note, nullptr);
    const QString entry = Item("mnuOptions_5")->text().remove(QLatin1Char('&'));
    QMenu* options = main->MenuTop(QStringLiteral("mnuOptionsTop"));
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->actions().contains(Item("mnuOptions_5")));
    const QString top = options->title().remove(QLatin1Char('&'));
    EXPECT_TRUE(note->text().contains(" using " + QString::fromStdString(synth.Name) + " as output device"))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().endsWith("(" + top + " -> " + entry + ")")) << note->text().toStdString();
}

TEST_F(MenusTest, TheProgramsPluginMenusShowEachBuild) {
    Start();
    ASSERT_EQ(VSTInstrumentHooks().Menus, &ProgramVSTMenuModels());
    EXPECT_FALSE(Item("mnuVstLoadInst_0")->isEnabled());
    EXPECT_EQ(Item("mnuVstLoadInst_0")->text(), "none");

    VSTList().Assign({PluginEntry("Sine", true, true), PluginEntry("Organ", true, false),
                      PluginEntry("Gain", true, true), PluginEntry("Delay", false, true), VSTListEntry{}});
    BuildVSTiListMenu();
    BuildVSTFxListMenu();
    EXPECT_EQ(Item("mnuVstLoadInst_0")->text(), "Sine");
    EXPECT_EQ(Item("mnuVstLoadInst_0")->data().toString(), "0");
    EXPECT_TRUE(Item("mnuVstLoadInst_0")->isEnabled());
    EXPECT_EQ(Item("mnuVstLoadInst_1")->text(), "Gain");
    EXPECT_EQ(Item("mnuVstLoadInst_1")->data().toString(), "2");
    EXPECT_FALSE(Item("mnuVstLoadInst_2")->isVisible());
    QAction* effect = frmContainer::Instance().Item(QStringLiteral("mnuVstList_0"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->text(), "Delay");
    EXPECT_EQ(frmContainer::Instance().VstListTag(0), "3");
    EXPECT_TRUE(effect->isEnabled());
    // The output picker's "New VSTi" items are the "Load" items.
    {
        frmMidiOutChannelSelect picker(main.get());
        QMenu* newVSTi = picker.findChild<QMenu*>(QStringLiteral("mnuVstList"));
        ASSERT_NE(newVSTi, nullptr);
        QStringList shown;
        for (QAction* a : newVSTi->actions())
            if (a->isVisible()) shown << a->text() + "=" + a->data().toString();
        EXPECT_EQ(shown, (QStringList{"Sine=0", "Gain=2"}));
    }

    ShownVSTWindows windows;
    for (const auto& [key, name, window] : {std::tuple{"4", "Strings", 40}, std::tuple{"6", "Pad", 60}}) {
        auto o = std::make_unique<LoadedVSTClass>();
        o->Key = key;
        o->Name = name;
        o->wFormKB = window;
        ASSERT_TRUE(AddLoadedVSTInstrument(std::move(o)));
    }
    VSTInstrumentHooks().Host->BuildLoadedVSTiMenu();
    EXPECT_EQ(Item("mnuVSTInst_2")->text(), "Strings");
    EXPECT_EQ(Item("mnuVSTInst_3")->text(), "Pad");
    EXPECT_TRUE(Item("mnuVSTInst_3")->isVisible());
    Choose("mnuVSTInst_3");
    EXPECT_EQ(windows.shown, std::vector<VSTWindowId>{60});
    // "Load" and the separator do nothing.
    main->mnuVSTInst_Click(0);
    main->mnuVSTInst_Click(1);
    EXPECT_EQ(windows.shown.size(), 1u);

    // Options > "VST plugins": unchecking a plug-in and OK takes it off its menu.
    Choose("mnuOptions_7");
    auto* dialog = main->findChild<frmVSTListSetup*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(dialog->isModal());
    for (const char* name : {"Sine", "Delay"}) {
        QTreeWidget* list = dialog->ListView1();
        const QList<QTreeWidgetItem*> rows = list->findItems(QString::fromLatin1(name), Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << name;
        const QRect row = list->visualItemRect(rows.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 12, row.center().y()));
        ASSERT_EQ(rows.front()->checkState(0), Qt::Unchecked) << name;
    }
    QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
    EXPECT_EQ(Item("mnuVstLoadInst_0")->text(), "Gain");
    EXPECT_FALSE(Item("mnuVstLoadInst_1")->isVisible());
    EXPECT_EQ(effect->text(), "none");
    EXPECT_FALSE(effect->isEnabled());

    NewProject();
    EXPECT_TRUE(LoadedVSTInstruments().empty());
    EXPECT_FALSE(Item("mnuVSTInst_2")->isVisible());
    EXPECT_FALSE(Item("mnuVSTInst_3")->isVisible());
    ClearVSTList();
    ResetVSTMenus();
}

// "Load" with a real test instrument: the program's loader loads it, its item
// follows the separator, and a second load of the same plug-in gets a numbered
// name of its own.
TEST_F(MenusTest, LoadingATestInstrumentFromTheMenuAddsItsItem) {
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    Start();
    ASSERT_NE(DirectXOutputActive, 0);
    VSTListEntry sine = PluginEntry("Sine", true, true);
    sine.DllPath = test::TestPluginFile("mvr_sine");
    sine.DllSize = static_cast<std::int32_t>(std::filesystem::file_size(sine.DllPath));
    VSTList().Assign({PluginEntry("Delay", false, true), sine, VSTListEntry{}});
    BuildVSTiListMenu();
    ASSERT_EQ(Item("mnuVstLoadInst_0")->text(), "Sine");

    Choose("mnuVstLoadInst_0");
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
    ASSERT_EQ(LoadedVSTInstruments().size(), 1u);
    const std::string key = LoadedVSTInstruments()[0]->Key;
    EXPECT_EQ(Item("mnuVSTInst_2")->text(), "Sine");
    EXPECT_EQ(Item("mnuVSTInst_2")->data().toString().toStdString(), key);
    EXPECT_TRUE(Item("mnuVSTInst_2")->isVisible());

    Choose("mnuVstLoadInst_0");
    ASSERT_EQ(LoadedVSTInstruments().size(), 2u);
    EXPECT_EQ(Item("mnuVSTInst_3")->text(), "Sine (1)");
    EXPECT_TRUE(Item("mnuVSTInst_3")->isVisible());

    NewProject();
    EXPECT_FALSE(Item("mnuVSTInst_2")->isVisible());
    EXPECT_FALSE(Item("mnuVSTInst_3")->isVisible());
    ClearVSTList();
    ResetVSTMenus();
}

namespace {

// The window a menu item opens: how to find it once shown.
QWidget* ShownWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

}  // namespace

// Every window and dialog from its item, with real clicks: its caption, its
// close, and the main window taking input again; the items that wait for later
// parts of the program show, disabled.
TEST_F(MenusTest, EveryWindowFromItsMenu) {
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    Start();
    const std::int32_t id = Channel("Piano");
    SendMsg(Msg_SelectChannel, id);
    SendMsg(Msg_AddMark, 0.0, 4.0, std::string("Verse"));
    std::filesystem::create_directories(dir / "prog/templates/channels");
    // A loaded instrument whose window the user has closed: its item brings it back.
    VSTListEntry sine = PluginEntry("Sine", true, true);
    sine.DllPath = test::TestPluginFile("mvr_sine");
    sine.DllSize = static_cast<std::int32_t>(std::filesystem::file_size(sine.DllPath));
    VSTList().Assign({sine, VSTListEntry{}});
    BuildVSTiListMenu();
    Choose("mnuVstLoadInst_0");
    ASSERT_EQ(LoadedVSTInstruments().size(), 1u) << testing::PrintToString(ui.Texts());
    QWidget* sineWindow = ShownWindowTitled("Sine");
    ASSERT_NE(sineWindow, nullptr);
    sineWindow->close();
    ASSERT_TRUE(sineWindow->isHidden());
    const struct {
        const char* item;
        const char* caption;  // of the window, or of the file dialog
        bool fileDialog;
    } rows[] = {
        {"mnu_File_0", "Create New file...", false},
        {"mnu_File_1", "Open File", true},
        {"mnu_File_3", "Save File", true},
        {"mnu_File_5", "Save as Template", false},
        {"mnu_ImportMidi", "Import Midi File", true},
        {"mnu_ExporttoMidi", "Export to midi file", true},
        {"mnu_ExporttoWMA", "Export to WMA file", true},
        {"mnu_ExporttoWav", "Export to WAV file", true},
        {"mnu_File_12", "Change Pitch", false},
        {"mnu_File_13", "Change Speed", false},
        {"mnu_File_15", "Properties", false},
        {"mnuEdit_3", "Select Channel", false},
        {"mnuEdit_6", "Add new channel", false},
        {"mnuEdit_9", "Properties", false},
        {"mnuSetChannel_FX_0", "FX Setup [Reverb]", false},
        {"mnuOptions_5", "Output device setup", false},
        {"mnuOptions_6", "Melvora Setup", false},
        {"mnuOptions_7", "VSTs", false},
        {"mnuProject_2", "Soundfont list", false},
        {"mnuMetronome_2", "Metronome setup", false},
        {"mnuMarks_0", "Select mark", false},
        {"mnuMarks_6", "Add/save mark", false},
        {"mnuWindows_3", "Tempo", false},
        {"mnuWindows_Recorder", "Recorder [Piano]", false},
        {"mnuHelp_0", "Help", false},
        {"mnuHelp_3", "Keyboard Access", false},
        {"mnuHelp_6", "About Melvora", false},
        {"mnuVSTInst_2", "Sine", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        ui.messages.clear();
        ui.fileDialogs.clear();
        Global_MidiImport_Warning = 1;
        ProjectChanged = false;
        QString seen;
        // A dialog that runs its own loop is read and closed from inside it.
        QTimer::singleShot(200, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && seen.isEmpty()) {
                seen = modal->windowTitle();
                modal->close();
            }
        });
        Choose(QString::fromLatin1(r.item));
        if (r.fileDialog) {
            ASSERT_FALSE(ui.fileDialogs.empty()) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(ui.fileDialogs.back().title, r.caption);
        } else {
            QWidget* w = nullptr;
            (void)QTest::qWaitFor(
                [&] { return !seen.isEmpty() || (w = ShownWindowTitled(QString::fromLatin1(r.caption))) != nullptr; },
                1000);
            if (seen.isEmpty()) {
                ASSERT_NE(w, nullptr) << testing::PrintToString(ui.Texts());
                w->close();
            } else {
                EXPECT_EQ(seen.toStdString(), r.caption);
            }
        }
        QTest::qWait(220);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The main window takes input again: no modal window, and its menu opens.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main->isEnabled());
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main->FileMenu()->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main->FileMenu()));
        main->FileMenu()->close();
    }

    // The main toolbar's button 9: the metronome set-up, by a click on the button.
    {
        test::ClickToolButton(main->CoolToolBar3(), 9);
        QWidget* metronome = ShownWindowTitled("Metronome setup");
        ASSERT_NE(metronome, nullptr);
        metronome->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main->isEnabled());
    }

    // The panes and tool windows the Windows menu shows and hides.
    const struct {
        const char* item;
        std::function<QWidget*()> window;
    } toggles[] = {
        {"mnuWindows_0", [&] { return main->Picture1(); }},
        {"mnuWindows_1", [&] { return main->MdiArea()->findChild<QWidget*>("frmKeyboardSetupFrame"); }},
        {"mnuWindows_2", [&] { return ShownWindowTitled("Marks"); }},
        {"mnuWindows_4", [&] { return static_cast<QWidget*>(main->MdiArea()->findChild<frmChannelProperties*>()); }},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.item);
        QWidget* w = t.window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        Choose(QString::fromLatin1(t.item));
        EXPECT_FALSE(w->isVisible());
        Choose(QString::fromLatin1(t.item));
        EXPECT_TRUE(w->isVisible());
    }
    // The open child windows follow the menu's items, "Recorder controls" last;
    // choosing one activates it.
    QMenu* windows = main->MenuTop("mnuWintdowsTop");
    QMenuBar* bar = main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windows->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows));
    const QList<QAction*> listed = windows->actions();
    ASSERT_GE(listed.size(), 9);
    EXPECT_EQ(listed[5]->objectName(), "mnuWindows_5");
    EXPECT_TRUE(listed[6]->isSeparator());
    EXPECT_EQ(listed.back()->text(), "Recorder controls");
    QAction* marksItem = nullptr;
    for (qsizetype i = 7; i + 1 < listed.size(); ++i)
        if (listed[i]->text() == "Marks") marksItem = listed[i];
    ASSERT_NE(marksItem, nullptr);
    QTest::mouseClick(windows, Qt::LeftButton, {}, windows->actionGeometry(marksItem).center());
    ASSERT_NE(main->MdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->windowTitle(), "Marks");

    // "Video tutorials" shows the video pane under the channel list.
    QWidget* video = main->PictureVideoList();
    ASSERT_NE(video, nullptr);
    video->hide();
    main->Picture1_Resize();
    Global_ShowVideoList = 0;
    Choose("mnuWindows_5");
    EXPECT_EQ(Global_ShowVideoList, -1);
    EXPECT_TRUE(video->isVisible());
    EXPECT_LE(main->ChannelsPane()->geometry().bottom(), video->y());

    // The song key of the Music Creator: shown, enabled.
    EXPECT_TRUE(Item("mnuProject_0")->isVisible());
    EXPECT_TRUE(Item("mnuProject_0")->isEnabled());
    // The plug-in menus are there from the start.
    EXPECT_TRUE(main->MenuTop("mnuVSTInstTOP")->menuAction()->isVisible());
    EXPECT_TRUE(main->MenuTop("mnuVSTInstTOP")->menuAction()->isEnabled());
}
