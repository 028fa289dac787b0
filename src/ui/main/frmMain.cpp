#include "ui/main/frmMain.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "musiccreator/engine/PatternFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/FingerpickCatalogue.h"
#include "input/InputHandler.h"
#include "ui/audio/AudioEditorWindows.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmSelChannelsView.h"
#include "model/GlobalChannelsManager.h"
#include "program/MsgManager.h"
#include <QMdiSubWindow>
#include "ui/input/HotKeyWindows.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "base/TextRoutines.h"
#include "model/UndoModule.h"
#include "program/HotKeyRunner.h"
#include "program/Startup.h"
#include "ui/program/KeyboardFocus.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmAbout.h"
#include "ui/program/frmConsole.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmStartUp.h"
#include "ui/program/QtUi.h"
#include "ui/program/frmStatus.h"
#include "ui/program/SmallWindows.h"
#include "output/DLSListClass.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "output/midiapi.h"
#include "ui/output/frmSF2Error.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "program/ExchangeCommands.h"
#include "project/MidiImport_Class.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/transport/RunTimer.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/program/CommandGuard.h"
#include "audio/AudioRecorder.h"
#include "model/ClipboardClass.h"
#include "musiccreator/engine/DrumsEdClipFile.h"
#include "output/GCM_Midi.h"
#include "program/StepTrace.h"
#include "base/NoteNames.h"
#include "ui/channels/frmTestChannelClass.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/support/frmContainer.h"
#include "ui/transport/frmMarks.h"
#include "ui/transport/frmRecorder.h"
#include "vst/PluginFaults.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTList.h"
#include "vst/VSTMenus.h"
#include "vst/VSTScan.h"
#include "ui/kestrin/frmKestrin.h"
#include "ui/vst/VSTPluginWindows.h"
#include "base/Utilities.h"
#include "platform/registry/Registry.h"
#include <filesystem>
#include <chrono>
#include <thread>

namespace mvr {

bool EnsureFolder(const std::string& path) {
    if (fs::IsFolder(path)) return true;
    if (fs::CreateFolder(path)) return true;
    ui::MsgBox("Could not create folder: \r\n" + path + "\r\nMelvora will exit now", ui::Buttons::OK,
               ui::Icon::Error);
    return false;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Melvora"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);
    // The top bar is the keyboard pane: it takes the keyboard focus so that keys
    // play, and the keys released there run the hot keys.
    CreateTopBar();
    keyboardPane_ = picture2_;
    // A plug-in that faults while it takes its events is reported here, on the
    // main thread, not on the audio thread that met the fault. So is a damaged
    // pattern file a part player met, once no run is going on.
    pluginFaultTimer_.setInterval(250);
    ConnectCommand(&pluginFaultTimer_, &QTimer::timeout, this, [] {
        ShowPendingPluginFaults();
        if (!IsBusy())
            for (const std::string& notice : TakeDamagedPatternNotices()) ui::ShowWarning(notice);
    });
    pluginFaultTimer_.start();

    CreateMenus();
    // Room for the top bar and the three tool windows stacked on the right.
    resize(1024, 780);
    RegisterMainWindow(this, keyboardPane_, &hotKeyTimer_);
    InstallHotKeys(this, keyboardPane_, &hotKeyTimer_, nullptr);
    recPianoLayout_ = new frmREC_PianoLayout(this);
    SetProgramClosing(false);
    songWindows_ = std::make_unique<SongWindows>(*this);
    // The Music Creator window, hidden until the start-up shows it.
    InstallMusicCreatorWindow(this);
    InstallRunWindows();
    // The channels' editor windows open in the frame: installed before the
    // start-up makes any channel.
    InstallEditorWindows(mdi_);
    InstallAudioEditorMaker(CreateAudioEditorWindow);
    InstallEditorOverlayChooser();
    // The keyboard window, hidden until the start-up places it; its layouts load with the settings.
    InstallKeyboardSetupWindow(this, mdi_);
    // The channel properties panel, hidden until the start-up places it; its
    // "Set template..." opens the new-channel wizard on the channel shown.
    if (frmChannelProperties* panel = InstallChannelPropertiesWindow(mdi_))
        panel->OpenTemplateWizard = [](std::int32_t ChannelID) { ShowAddChannelTemplate_AsProperties(ChannelID); };
    InstallExportWindows();
    // The loaded plug-ins' windows are children of the frame.
    InstallVSTPluginWindows(mdi_);

    // The channel pane draws the project's channel list; the project's frame is this window.
    ChannelsListModel& list = ProjectChannelsList();
    list.UseSingleColor = -2;
    list.SingleColorBackground = 1;
    auto* channelsDock = new QDockWidget(QStringLiteral("Channels"), this);
    channelsDock->setObjectName(QStringLiteral("ChannelsDock"));
    channelsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    channelsDock->setTitleBarWidget(new QWidget(channelsDock));
    CreateLeftPane(channelsDock);
    channelsDock->setWidget(picture1_);
    addDockWidget(Qt::LeftDockWidgetArea, channelsDock);
    CreateVideoListPane();
    channelsPane_->Logic().ShowAddChannelTemplate = [] { ShowAddChannelTemplate(); };
    ConnectCommand(channelsPane_, &ChannelsList::ChannelClicked, this, &frmMain::ChannelsList1_ChannelClicked);
    ConnectCommand(channelsPane_, &ChannelsList::ChannelDblClicked, this, &frmMain::ChannelsList1_ChannelDblClicked);
    ConnectCommand(channelsPane_, &ChannelsList::UpdatePropertiesWindow, this,
                   &frmMain::ChannelsList1_UpdatePropertiesWindow);
    Views().Frame = this;
    // The hot keys reach this window's toolbar and menus.
    InstallMainWindowHotKeys();
    InstallBarsRunWindows();
}

void frmMain::ChannelsList1_ChannelClicked(std::int32_t ID) {
    SendMsg(Msg_SelectChannel, ID);
    // The channel's editor window gets the focus when it is shown in the normal state.
    const std::int32_t slot = GetChannelIndex(ID);
    if (slot < 0) return;
    const ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    QWidget* editor = IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])
                          ? dynamic_cast<QWidget*>(o.AudioEditor.get())
                          : dynamic_cast<QWidget*>(o.EventsEditor.get());
    if (!editor) return;
    QWidget* frame = EditorFrameOf(editor);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    if (!frame->isVisible() || (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    if (sub) mdi_->setActiveSubWindow(sub);
    else editor->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
}

void frmMain::ChannelsList1_ChannelDblClicked(std::int32_t ID) {
    SendMsg(Msg_SelectChannel, ID);
    const std::int32_t slot = GetChannelIndexEx(ID, false);
    if (slot >= 0 && ChannelTable[static_cast<std::size_t>(slot)].IsMCChannel == -1) {
        if (Views().MusicCreator) Views().MusicCreator->ShowNormalAndFocus();
        return;
    }
    ShowChannelEditor(ID);
}

void frmMain::ChannelsList1_UpdatePropertiesWindow(std::int32_t ID) { SendMsg(Msg_SelectChannel, ID); }

frmMain::~frmMain() {
    InstallCommandRestore(nullptr);
    RemoveEditorWindows();
    RemoveMainWindowHotKeys();
    if (!unloaded_) {
        FinishRunsNow();
        RunViews() = RunWindows{};
        // A load that ended the program half-way leaves no file open behind it.
        CloseDrumsEdClipFile();
    }
    if (Views().Frame == this) Views().Frame = nullptr;
    if (Views().Main == this) Views().Main = nullptr;
    ExportViews() = ExportWindows{};
    RemoveVSTPluginWindows(mdi_);
    delete status_;
}

frmStatus& frmMain::Status() {
    if (!status_) {
        status_ = new frmStatus(nullptr);
        status_->SetCentreOver(this);
    }
    return *status_;
}

void frmMain::InstallExportWindows() {
    ExportWindows& w = ExportViews();
    w.ShowStatus = [this](const std::string& Label1, const std::string& Label2, std::atomic<bool>* EscClears) {
        ShowStatus(Label1, Label2, true);
        status_->Esc_CancelsRecording = EscClears != nullptr;
        status_->SetCancelFlag(EscClears);
        status_->raise();
        status_->activateWindow();
        // Over the disabled windows, the progress window alone hears the user.
        SetLoopInputWindow(status_);
    };
    w.SetStatusLabel2 = [this](const std::string& Label2) {
        if (status_) status_->Label2()->setText(QString::fromStdString(Label2));
    };
    w.CloseStatus = [this] { UnloadStatus(); };
    w.DisableMainWindows = [] { mvr::DisableMainWindows(); };
    w.EnableMainWindows = [] { mvr::EnableMainWindows(); };
}

void frmMain::InstallRunWindows() {
    RunWindows& w = RunViews();
    w.RecordingKeyboard = recPianoLayout_;
    w.SetPlaybackControlsEnabled = [this](bool Enabled) { SetPlaybackControlsEnabled(Enabled); };
    w.FocusMainPane = [] { FocusMainPane(); };
    w.DriveRun = DriveRunFromTimer;
    InstallRecordingInputs();
    // A command that fails gives back the controls a run that never started took.
    InstallCommandRestore([this] {
        if (!IsBusy()) SetPlaybackControlsEnabled(true);
    });
}

namespace {

void Step(const std::string& step) { steps::Record(step); }

}  // namespace

bool MouseStatusShown = false;

void frmMain::InstallMainWindowHotKeys() {
    // The hot keys reach this window's toolbar and menus.
    HotKeyServices& keys = HotKeyHooks();
    keys.CoolToolBar3_ButtonClicked = [this](std::int32_t Index) { CoolToolBar3_ButtonClicked(Index); };
    keys.mnuEdit_Click = [this](std::int32_t Index) { mnuEdit_Click(Index); };
    keys.mnuMarks_Click = [this](std::int32_t Index) { mnuMarks_Click(Index); };
    keys.mnuPlaybackOptions_Click = [this](std::int32_t Index) { mnuPlaybackOptions_Click(Index); };
    keys.CheckSpeedBarValue = [this] { CheckSpeedBarValue(); };
    keys.SetRecSpeedBar = [this](std::int32_t Value) {
        if (CoolHBar* bar = CoolHBar1()) bar->SetValue(Value);
        CheckSpeedBarValue();
    };
}

void frmMain::RemoveMainWindowHotKeys() {
    HotKeyServices& keys = HotKeyHooks();
    keys.CoolToolBar3_ButtonClicked = nullptr;
    keys.mnuEdit_Click = nullptr;
    keys.mnuMarks_Click = nullptr;
    keys.mnuPlaybackOptions_Click = nullptr;
    keys.CheckSpeedBarValue = nullptr;
    keys.SetRecSpeedBar = nullptr;
}

bool frmMain::MDIForm_Load(const std::string& commandLine) {
    steps::Clear();
    Step("Load.1 LoadVideoList");
    LoadVideoList();
    Step("Load.2 frmStartUp.Show");
    if (frmStartUp* splash = frmStartUp::Instance()) splash->SetOwner(this);
    // The record options' pictures come from the host form, which this first use loads.
    Step("Load.3 CoolToolBar6.zImg");
    frmContainer& container = frmContainer::Instance();
    // An option that starts on (the editor scrolling) shows its lit picture and
    // its menu item's tick from the start, as the recorder's box does, not only
    // after its first answer.
    const RecordingOptionState& state = RecordingOptions();
    const struct {
        bool On;
        OptionMenuEntry Item;
    } options[4] = {{state.UseMetronome, OptionMenuEntry::Metronome_Enable},
                    {state.OverwriteData, OptionMenuEntry::Record_Overwrite},
                    {state.ViewPianoLayout, OptionMenuEntry::Playback_ShowPianoLayout},
                    {state.ScrollEventsEditor, OptionMenuEntry::Playback_AutoScroll}};  // the bar's order
    if (CoolToolBar* bar = CoolToolBar6())
        for (int i = 0; i < 4; ++i) bar->SetzImg(i, options[i].On ? container.Image2(i) : container.Image1(i));
    for (const auto& o : options) SetMenuTick(o.Item, o.On);
    SetMenuTick(OptionMenuEntry::Playback_UseRecSpeed, state.UseRecSpeed);
    // Its timer ends a WAV preview before a recording, a playback or an export.
    RunViews().EndWavPreview = [] {
        if (frmContainer::Loaded()) frmContainer::Instance().AudPlayWav_Timer_Timer();
    };
    Step("Load.4 CoolHBar3.RaiseOnMouseMove");
    if (CoolHBar* amplification = CoolHBar3()) amplification->RaiseOnMouseMove = true;
    AudioInputGain = 1.0;
    Step("Load.5 Disable");
    setEnabled(false);

    const std::string lower = text::ToLower(commandLine);
    Step("Load.6 --console");
    if (lower.find("--console") != std::string::npos) {
        auto* console = new frmConsole(this);
        console->show();
    }
    Step("Load.7 --internalscanner");
    if (lower.find("--internalscanner") != std::string::npos) useInternalScanner_ = true;

    Step("Load.8 InitSubsystems");
    try {
        if (!InitSubsystems()) return false;
    } catch (const PathLookupError&) {
        return false;  // the lookup has shown its message
    }

    Step("Load.9 Picture_VideoList");
    if (Global_ShowVideoList != 0) {
        if (QWidget* pane = PictureVideoList()) pane->show();
        Picture1_Resize();
    }
    // Until the default list names a usable SoundFont (or the output is a MIDI
    // device) the SoundFont error window offers its ways out (a window of its own,
    // centred on the screen: this one is disabled until the load ends); the empty
    // project started below loads the fonts.
    Step("Load.10 Load_DefaultList");
    if (Startup_CheckDefaultSoundFonts([this] { return RunSoundFontErrorWindow(nullptr); }) ==
        SoundFontCheck::EndProgram)
        return false;
    Step("Load.11 FillAudioInputs");
    FillAudioInputs();
    // The tool windows are made with this window; they stay hidden until placed.
    Step("Load.12 tool windows loaded hidden");
    if (auto* keyboard = mdi_->findChild<frmKeyboardSetup*>()) keyboard->Frame()->hide();
    if (auto* panel = mdi_->findChild<frmChannelProperties*>()) panel->hide();
    if (QWidget* recorder = songWindows_->Recorder()) recorder->hide();
    if (QWidget* marks = songWindows_->Marks()) marks->hide();
    Step("Load.13 ChannelsList1.UseSingleColor");
    ChannelsList1().UseSingleColor = -2;
    ChannelsList1().SingleColorBackground = 1;
    Step(Views().MusicCreator ? "Load.14 MusicCreator.ShowAtStartUp" : "Load.14 MusicCreator.ShowAtStartUp (no window)");
    if (MusicCreatorView* mc = Views().MusicCreator) mc->ShowAtStartUp(Global_MC_StartWindowState);
    Step("Load.15 NewProject");
    NewProject();
    Step("Load.16 CheckSpeedBarValue");
    CheckSpeedBarValue();
    Step("Load.17 frmTestMisc");
    if (IsDebugMode()) (new frmTestMisc(this))->show();
    Step("Load.18 ArrangeToolWindows");
    Step("Load.19 tool windows shown");
    songWindows_->ShowAtStartUp();
    Step("Load.20 Enable_And_SetFocus");
    Enable_And_SetFocus();
    Step("Load.21 frmStartUp.Timer1");
    if (frmStartUp* splash = frmStartUp::Instance()) splash->Timer1()->start();
    Step("Load.22 mnuKeyboardTuning");
    SetKeyboardTuningCaptions();
    Step("Load.23 command line");
    OpenCommandLineProject(commandLine);
    if (lower == "-mousestatus") {
        (new frmMouseStatus(this))->show();
        MouseStatusShown = true;
    }

    // From here on each step ignores its own failure. The help window, owned by
    // this one, places itself low over it as it first shows (where the window
    // manager has put this window by then), and opens on its introduction when
    // the settings ask.
    Step("Load.24 frmHTMLView placement");
    frmHTMLView* help = frmHTMLView::Instance(this);
    Step("Load.25 help on start-up");
    if (Global_ShowHelpOnStartUp == 1) {
        help->SetHTMLFile(QStringLiteral("intro.html"));
        help->show();
        MenuChecks.Options_ShowHelpOnStartUp = true;
    }
    // The first run ends with the welcome window, modal over the main window: the
    // program takes no input until the user closes it, and the "Test" button
    // comes after it.
    Step("Load.26 frmVideoFirstTime");
    if (Global_FirstRun != 0) {
        auto* welcome = new frmVideoFirstTime(this);
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        welcome->setWindowModality(Qt::ApplicationModal);
        ConnectCommand(welcome, &QDialog::finished, this, [this] {
            MarkDialogClosed();
            ShowTestButton();
        });
        welcome->show();
    } else {
        ShowTestButton();
    }
    return true;
}

void frmMain::ShowTestButton() {
    Step("Load.27 Command1");
    if (!IsDebugMode()) return;
    QAbstractButton* test = Command1();
    if (!test) return;
    // The developer's test window of the channel list, one at a time.
    if (!test->property("connected").toBool()) {
        test->setProperty("connected", true);
        ConnectCommand(test, &QAbstractButton::clicked, this, [this] {
            auto* window = findChild<frmTestChannelClass*>();
            if (!window) {
                window = new frmTestChannelClass(this);
                window->setWindowFlag(Qt::Window);
                window->setAttribute(Qt::WA_DeleteOnClose);
            }
            window->show();
            window->raise();
        });
    }
    test->setVisible(true);
}

void frmMain::SetKeyboardTuningCaptions() {
    const std::size_t notation = CurrentNotation();
    for (int i = 1; i <= 11; ++i) {
        QAction* item = findChild<QAction*>(QStringLiteral("mnuKeyboardTuning_%1").arg(i));
        if (!item) continue;
        item->setText(QString::fromStdString(NoteNameTable[notation][static_cast<std::size_t>(i)]));
        item->setVisible(true);
    }
}

bool frmMain::InitSubsystems() {
    Step("Init.1 EnsureFolder");
    const std::string patterns = AppPaths().GetPath("patterns");
    if (!EnsureFolder(patterns)) return false;
    if (!EnsureFolder(fs::Join(patterns, "Drums"))) return false;
    const std::string temp = AppPaths().GetPath("temp");
    if (!EnsureFolder(temp)) return false;

    Step("Init.2 KeyboardObject, MainRecorder");
    KeyboardReader();
    MainRecorder() = std::make_unique<RecorderClass>();
    Step("Init.3 ShownOutChannelI");
    ShownOutChannelI = -1;
    Step("Init.4 chord tables");
    InitGuitarTuning();
    InitGuitarOpenStrings();
    InitChordTypes();
    LoadChordDictionary(fs::Join(fs::ProgramFolder(), "data/chords.txt"));
    // Loaded by the load's pictures already.
    Step("Init.5 frmContainer");
    frmContainer::Instance();
    Step("Init.6 OutputDeviceID, MidiInDeviceID");
    ActiveOutDevice = -1;
    Global_MidiSetup_InDevice = -1;
    Step("Init.7 IndexFingerpickPatterns");
    IndexFingerpickPatterns();
    Step("Init.8 Load_Settings");
    Load_Settings();
    RemoveAbandonedSavesOfRecentProjects();
    Step("Init.9 Load_KeyAccessTable");
    Startup_LoadKeyAccessTable();
    Step("Init.10 OpenOutputDevice");
    // The synthesizer's default SoundFonts are read while its device opens.
    if (ActiveOutDevice == DirectXDeviceID) DLSList().PrefetchDefaultList();
    OpenOutputDevice(ActiveOutDevice, true);
    Step("Init.11 ClearVSTList");
    ClearVSTList();
    Step("Init.12 ScanVSTPlugins");
    if (DirectXOutputActive != 0) ScanVSTPluginsAtStartUp();
    // The two list menus; the windows show them as soon as they are built.
    Step("Init.13 BuildVSTiListMenu, BuildVSTFxListMenu");
    BuildVSTiListMenu();
    BuildVSTFxListMenu();
    Step("Init.14 Clipboards");
    ResetClipboards();
    Step("Init.15 UndoEnabled");
    UndoEnabled = true;

    // The keyboard device follows this window; only an X11 window has an id the
    // keyboard library knows.
    Step("Init.16 Input_Open");
    InputHooks().MainWindowHandle = [this]() -> std::int32_t {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
        return static_cast<std::int32_t>(winId());
    };
    InputHooks().ProgramHasKeyboard = &ProgramHasKeyboard;
    Input_Open();
    LoadKeyboardSetupData();

    Step("Init.17 drumsedclip.dat");
    OpenDrumsEdClipFile(fs::Join(temp, kDrumsEdClipFileName));

    Step("Init.18 CoolHBar2");
    std::int32_t left = 0;
    GetMasterVolume(left);
    if (CoolHBar* master = CoolHBar2()) {
        master->SetValue(MasterVolumeBarValue(left));
        master->RaiseOnMouseMove = true;
    }
    return true;
}

void frmMain::ScanVSTPluginsAtStartUp() {
    if (!VST_EnablePlugins_Setting) {
        ConsoleLog("VST Plugins disabled");
        return;
    }
    ConsoleLog("VST Plugins enabled");
    VSTScanOptions options;
    options.Progress = ShowVSTScanStatus;
    // A damaged list is told once, at the first reading (the scanner and the
    // reading after it then find the list rebuilt).
    options.ListRead = [](const VSTListReadResult& stored) {
        const std::string damage = VSTListDamage(stored);
        if (damage.empty()) return;
        const std::string path = GetVSTListPath();
        ConsoleLog("The VST list " + path + " is damaged: " + damage);
        ui::MsgBox("The VST list " + path + " is damaged: " + damage +
                       ".\r\nThe plug-ins missing from it are scanned again.",
                   ui::Buttons::OK, ui::Icon::Warning);
    };
    // The check only compares the folders with the list; it loads no plug-in.
    const bool changed = ScanVSTPlugins(true, false, true, options) == 1;
    options.ListRead = nullptr;
    if (changed) {
        // Off until the scans have ended: a start that dies in a plug-in starts
        // the next time with plug-ins switched off.
        registry::SaveSetting(kSettingsApp, kSettingsSection, "VST_EnablePlugins_Setting", "False");
        const std::string scanner = fs::Join(fs::ProgramFolder(), kScannerProgramName);
        const std::string marker = GetScannerMarkerPath();
        if (!fs::IsFile(scanner) || useInternalScanner_) {
            ui::MsgBox("Couldn't find Kestrin. Melvora will scan the files", ui::Buttons::OK, ui::Icon::Warning);
            ScanVSTPlugins(true, false, false, options);
        } else {
            // The splash on the screen before the scanner runs: this thread paints
            // nothing while it waits for it.
            if (frmStartUp* splash = frmStartUp::Instance()) PaintNow(splash);
            // The scanner's path alone is its command line, quoted for the blanks it may hold.
            const std::string command = "\"" + scanner + "\"";
            const auto takeMarker = [&marker] {
                std::error_code ec;
                return std::filesystem::remove(fs::ToPath(marker), ec);
            };
            takeMarker();  // an old marker never counts
            bool scanned = false;
            for (int run = 0; run < 3 && !scanned; ++run) {
                ShellAndWait(command, 1);
                scanned = takeMarker();
            }
            while (!scanned && ui::MsgBox("Error loading some VSTs. Try again ?", ui::Buttons::YesNo,
                                          ui::Icon::Warning) == ui::Answer::Yes) {
                ShellAndWait(command, 1);
                scanned = takeMarker();
            }
            // Reads the list the scanner wrote.
            ScanVSTPlugins(true, false, true, options);
        }
    }
    ChDirToAppPath();
    // Stored on: written only when it was not already (a check that found
    // nothing new leaves the settings file as it was).
    registry::SaveSetting(kSettingsApp, kSettingsSection, "VST_EnablePlugins_Setting", "True");
}

void frmMain::Enable_And_SetFocus() {
    setEnabled(true);
    activateWindow();
    setFocus();
    keyboardPane_->setFocus();
}

void frmMain::setVisible(bool visible) {
    // The pane activates one of its child windows as it is shown, and that window
    // gives the focus to its first control (the keyboard window's combo box, which
    // keeps its keys from the hot keys). The keyboard pane keeps the focus the
    // start-up or the load gave it, so that the first Enter plays the song.
    const bool paneHadFocus = visible && !isVisible() && focusWidget() == keyboardPane_;
    QMainWindow::setVisible(visible);
    if (paneHadFocus) keyboardPane_->setFocus();
}

bool frmMain::MDIForm_QueryUnload() {
    // A maximized Music Creator opens normal at the next start.
    Step(Views().MusicCreator ? "Close.1 MusicCreator.WindowState" : "Close.1 MusicCreator.WindowState (no window)");
    if (MusicCreatorView* mc = Views().MusicCreator) {
        const std::int32_t state = mc->WindowState();
        Global_MC_StartWindowState = state == 2 ? 0 : state;
    }
    // A recording, practice or playback ends first, with its own end steps.
    Step("Close.2 Button_Stop");
    FinishRunsNow();
    Step("Close.3 DoEvents");
    ui::DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step("Close.4 AskSaveChanges");
    return AskSaveChanges() != 2;
}

void frmMain::MDIForm_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    SetProgramClosing(true);
    FinishRunsNow();
    RunViews() = RunWindows{};
    Step("Unload.1 frmContainer");
    frmContainer::Unload();
    Step("Unload.2 Clear_ProjectData");
    Clear_ProjectData();
    Step("Unload.3 Input_CloseDevice");
    Input_CloseDevice();
    InputHooks().MainWindowHandle = nullptr;
    InputHooks().ProgramHasKeyboard = nullptr;
    // The settings and the hot keys are written by one routine, which tells the
    // user once when either cannot be. The VST list is written only when this
    // run loaded it (or its reset was asked for): a run with plug-ins disabled
    // leaves the stored list as it was.
    Step("Unload.4 Save_Settings");
    Step("Unload.5 SaveVSTList");
    if (std::string error; !SaveVSTList(false, &error)) ConsoleLog("Could not save the VST list: " + error);
    Step("Unload.6 Save_KeyAccessTable");
    Shutdown_SaveSettings();
    Step("Unload.7 CloseOutputDevice");
    ResetDLSList();  // frees the SoundFonts
    CloseOutputDevice(true);
    Step("Unload.8 Corvane FreeDLL");
    corvane::FreeDLL();
    pluginFaultTimer_.stop();
    Step("Unload.9 VST_FreeDLL");
    melvora::VST_FreeDLL();
    Step("Unload.10 VST_CloseWindowsThread");
    melvora::VST_CloseWindowsThread();
    Step("Unload.11 DrumsEdClipFile");
    CloseDrumsEdClipFile();
    Step("Unload.12 End");
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A close that arrives while the events of a close request run (a second click
    // on the close box) waits for that request's answer.
    if (closeRequestRunning_) {
        event->ignore();
        return;
    }
    closeRequestRunning_ = true;
    const bool goOn = MDIForm_QueryUnload();
    closeRequestRunning_ = false;
    if (!goOn) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
    QApplication::quit();
}

// --- The project's frame -----------------------------------------------------------------

void frmMain::SetCaption(const std::string& Caption) { setWindowTitle(QString::fromStdString(Caption)); }

void frmMain::LockUpdate(bool Freeze) { mvr::LockUpdate(Freeze ? this : nullptr); }

void frmMain::ShowStatus(const std::string& Line1, const std::string& Line2, bool Visible) {
    frmStatus& status = Status();
    status.Label1()->setText(QString::fromStdString(Line1));
    status.Label2()->setText(QString::fromStdString(Line2));
    if (Visible) status.show();
}

void frmMain::UnloadStatus() {
    SetLoopInputWindow(nullptr);
    if (status_) {
        status_->SetCancelFlag(nullptr);
        status_->hide();
        status_->deleteLater();
    }
    status_ = nullptr;
}

// --- The File menu's save question -----------------------------------------------------------

int frmMain::AskSaveChanges() {
    if (!ProjectChanged) return 7;
    const ui::Answer a = ui::MsgBox("File has changed. Save changes ?", ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (a == ui::Answer::No) return 7;
    if (a != ui::Answer::Yes) return 2;
    // A save that failed (its message shown) keeps the project as a cancel does:
    // the changes are not thrown away by the New, Open or close that asked.
    const bool saved =
        !ProjectPath.empty() ? SaveProject_To_File(ProjectPath, false, true) : SaveProjectAsDialog();
    return saved ? 7 : 2;
}

void frmMain::OpenCommandLineProject(const std::string& commandLine) {
    if (commandLine.empty()) {
        std::string templ;
        try {
            templ = fs::Join(AppPaths().GetPath("templates"), "default.mvr");
        } catch (const PathLookupError&) {
            return;  // the lookup has shown its message
        }
        if (!fs::IsFile(templ)) return;
        ui::DoEvents();
        if (!LoadProject_From_File(templ, false, false)) return;
        // The template opens as a new, untitled project.
        ProjectPath.clear();
        ProjectInfo.Comment.clear();
        ProjectInfo.Title = "Untitled";
        Update_MainCaption();
        return;
    }
    std::string path = commandLine;
    if (path.front() == '"') path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
    if (path.empty() || !fs::IsFile(path)) return;
    ui::DoEvents();
    setEnabled(false);
    LoadProject_From_File(path, true, true);
    Enable_And_SetFocus();
}

}  // namespace mvr
