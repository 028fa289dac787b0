#include "ui/main/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/FingerpickCatalogue.h"
#include "input/InputHandler.h"
#include "input/windows/frmREC_PianoLayout.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "base/TextRoutines.h"
#include "model/UndoModule.h"
#include "program/Startup.h"
#include "program/windows/WindowRoutines.h"
#include "program/windows/frmAbout.h"
#include "program/windows/frmConsole.h"
#include "program/windows/frmHTMLView.h"
#include "program/windows/frmStartUp.h"
#include "program/windows/frmStatus.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "transport/ExportServices.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "transport/windows/RunTimer.h"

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
    // The keyboard pane takes the keyboard focus so that keys play.
    keyboardPane_ = mdi_;
    keyboardPane_->setFocusPolicy(Qt::StrongFocus);
    hotKeyTimer_.setInterval(10);
    // A plug-in that faults while it takes its events is reported here, on the
    // main thread, not on the audio thread that met the fault.
    pluginFaultTimer_.setInterval(250);
    connect(&pluginFaultTimer_, &QTimer::timeout, this, [] { melvora::ShowPendingPluginFaults(); });
    pluginFaultTimer_.start();

    // Undo and Redo run whether or not a recording or playback runs.
    mnuEditTop_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEditTop_->setObjectName(QStringLiteral("mnuEditTop"));
    const std::array<void (*)(), 2> commands = {UndoModule::Undo, UndoModule::Redo};
    for (int i = 0; i < 2; ++i) {
        mnuEdit_[i] = mnuEditTop_->addAction(i == 0 ? QStringLiteral("Undo") : QStringLiteral("Redo"));
        mnuEdit_[i]->setObjectName(QStringLiteral("mnuEdit_%1").arg(i));
        mnuEdit_[i]->setEnabled(false);
        connect(mnuEdit_[i], &QAction::triggered, this, [command = commands[static_cast<std::size_t>(i)]] {
            try {
                command();
            } catch (const std::exception& e) {
                ConsoleLog(std::string("Undo or redo failed: ") + e.what());
            }
        });
    }
    connect(mnuEditTop_, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });

    CreatePlayMenu();

    mnuHelpTop_ = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* contents = mnuHelpTop_->addAction(QStringLiteral("Contents..."));
    mnuHelpTop_->addSeparator();
    QAction* about = mnuHelpTop_->addAction(QStringLiteral("About"));
    connect(contents, &QAction::triggered, this, [] { ShowHelpPage("contents"); });
    connect(about, &QAction::triggered, this, [this] {
        auto* dialog = new frmAbout(this);
        dialog->exec();
    });
    resize(1024, 720);
    RegisterMainWindow(this, keyboardPane_, &hotKeyTimer_);
    recPianoLayout_ = new frmREC_PianoLayout(this);
    InstallRunWindows();
    InstallExportWindows();
}

frmMain::~frmMain() {
    if (!unloaded_) {
        FinishRunsNow();
        RunViews() = RunWindows{};
    }
    ExportViews() = ExportWindows{};
    delete status_;
}

void frmMain::InstallExportWindows() {
    ExportWindows& w = ExportViews();
    w.ShowStatus = [this](const std::string& Label1, const std::string& Label2, std::atomic<bool>* EscClears) {
        // Without a parent: the main window is disabled while the window shows,
        // and Esc must still reach it.
        if (!status_) {
            status_ = new frmStatus(nullptr);
            status_->SetCentreOver(this);
        }
        status_->Label1()->setText(QString::fromStdString(Label1));
        status_->Label2()->setText(QString::fromStdString(Label2));
        status_->Esc_CancelsRecording = EscClears != nullptr;
        status_->SetCancelFlag(EscClears);
        status_->show();
        status_->raise();
        status_->activateWindow();
    };
    w.SetStatusLabel2 = [this](const std::string& Label2) {
        if (status_) status_->Label2()->setText(QString::fromStdString(Label2));
    };
    w.CloseStatus = [this] {
        if (!status_) return;
        status_->SetCancelFlag(nullptr);
        status_->hide();
        status_->deleteLater();
        status_ = nullptr;
    };
    w.DisableMainWindows = [] { mvr::DisableMainWindows(); };
    w.EnableMainWindows = [] { mvr::EnableMainWindows(); };
}

void frmMain::CreatePlayMenu() {
    // The transport's commands, under the names the hot keys give them.
    mnuPlayTop_ = menuBar()->addMenu(QStringLiteral("&Play"));
    mnuPlayTop_->setObjectName(QStringLiteral("mnuPlayTop"));
    const char* captions[4] = {"Record", "Play song", "Stop recording/playing", "Start Practice mode"};
    for (int i = 0; i < 4; ++i) {
        if (i == 3) mnuPlayTop_->addSeparator();
        mnuPlay_[i] = mnuPlayTop_->addAction(QString::fromLatin1(captions[i]));
        mnuPlay_[i]->setObjectName(QStringLiteral("mnuPlay_%1").arg(i));
    }
    mnuPlay_[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuPlay_[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(mnuPlay_[0], &QAction::triggered, this, [] { Transport_Record(); });
    connect(mnuPlay_[1], &QAction::triggered, this, [] { Transport_Play(RecordingOptions().ViewPianoLayout); });
    connect(mnuPlay_[2], &QAction::triggered, this, [] {
        // Stops recording, practice or playback.
        Transport_Stop();
        if (PracticeRecorder()) PracticeRecorder()->EndRecording = true;
    });
    connect(mnuPlay_[3], &QAction::triggered, this, [] { StartPractice(); });
}

void frmMain::InstallRunWindows() {
    RunWindows& w = RunViews();
    w.RecordingKeyboard = recPianoLayout_;
    w.SetPlaybackControlsEnabled = [this](bool Enabled) { SetPlaybackControlsEnabled(Enabled); };
    w.FocusMainPane = [] { FocusMainPane(); };
    w.DriveRun = DriveRunFromTimer;
}

void frmMain::SetPlaybackControlsEnabled(bool Enabled) {
    mnuEditTop_->menuAction()->setEnabled(Enabled);
    mnuHelpTop_->menuAction()->setEnabled(Enabled);
    // The transport's record and play; its stop stays.
    mnuPlay_[0]->setEnabled(Enabled);
    mnuPlay_[1]->setEnabled(Enabled);
    mnuPlay_[3]->setEnabled(Enabled);
}

bool frmMain::MDIForm_Load(const std::string& commandLine) {
    if (frmStartUp* splash = frmStartUp::Instance()) splash->SetOwner(this);
    setEnabled(false);

    const std::string lower = text::ToLower(commandLine);
    if (lower.find("--console") != std::string::npos) {
        auto* console = new frmConsole(this);
        console->show();
    }
    if (lower.find("--internalscanner") != std::string::npos) useInternalScanner_ = true;

    try {
        if (!InitSubsystems()) return false;
    } catch (const PathLookupError&) {
        return false;  // the lookup has shown its message
    }

    Enable_And_SetFocus();
    if (frmStartUp* splash = frmStartUp::Instance()) splash->Timer1()->start();

    // From here on each step ignores its own failure. The help window is placed low
    // over the main window, and opens on its introduction when the settings ask.
    frmHTMLView* help = frmHTMLView::Instance(this);
    const QRect frame = frameGeometry();
    help->move(frame.x() + TwipsToPixels(60), frame.y() + TwipsToPixels(6900));
    const int helpHeight = frame.height() - (help->y() + TwipsToPixels(600));
    if (helpHeight > 0) help->resize(help->width(), helpHeight);
    if (Global_ShowHelpOnStartUp == 1) {
        help->SetHTMLFile(QStringLiteral("intro.html"));
        help->show();
        MenuChecks.Options_ShowHelpOnStartUp = true;
    }
    return true;
}

bool frmMain::InitSubsystems() {
    const std::string patterns = AppPaths().GetPath("patterns");
    if (!EnsureFolder(patterns)) return false;
    if (!EnsureFolder(fs::Join(patterns, "Drums"))) return false;
    if (!EnsureFolder(AppPaths().GetPath("temp"))) return false;

    InitGuitarTuning();
    InitGuitarOpenStrings();
    InitChordTypes();
    LoadChordDictionary(fs::Join(fs::ProgramFolder(), "data/chords.txt"));
    IndexFingerpickPatterns();

    ActiveOutDevice = -1;
    Global_MidiSetup_InDevice = -1;
    Load_Settings();

    OpenOutputDevice(ActiveOutDevice, true);

    // The keyboard device follows this window; only an X11 window has an id the
    // keyboard library knows.
    InputHooks().MainWindowHandle = [this]() -> std::int32_t {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
        return static_cast<std::int32_t>(winId());
    };
    Input_Open();
    LoadKeyboardSetupData();
    UndoEnabled = true;

    // The SoundFont error window comes with the sound-output windows; until then
    // a default list that names no usable SoundFont leaves the synthesizer
    // without fonts. The empty project's SoundFonts: the new-project step will
    // make this load when it starts the empty project.
    Startup_CheckDefaultSoundFonts(nullptr);
    Startup_LoadDefaultSoundFonts();
    return true;
}

void frmMain::UpdateEditMenu() {
    mnuEdit_[0]->setText(QString::fromStdString(UndoModule::UndoCaptionText()));
    mnuEdit_[0]->setEnabled(UndoModule::UndoCount() != -1);
    mnuEdit_[1]->setText(QString::fromStdString(UndoModule::RedoCaptionText()));
    mnuEdit_[1]->setEnabled(UndoModule::RedoCount() != -1);
}

void frmMain::Enable_And_SetFocus() {
    setEnabled(true);
    activateWindow();
    setFocus();
    keyboardPane_->setFocus();
}

bool frmMain::MDIForm_QueryUnload() {
    // A recording, practice or playback ends first, with its own end steps.
    FinishRunsNow();
    QApplication::processEvents();
    return true;
}

void frmMain::MDIForm_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    FinishRunsNow();
    RunViews() = RunWindows{};
    Input_CloseDevice();
    InputHooks().MainWindowHandle = nullptr;
    Save_Settings();
    ResetDLSList();  // frees the SoundFonts
    CloseOutputDevice(true);
    corvane::FreeDLL();
    pluginFaultTimer_.stop();
    melvora::VST_FreeDLL();
    melvora::VST_CloseWindowsThread();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!MDIForm_QueryUnload()) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
    QApplication::quit();
}

}  // namespace mvr
