#include "ui/main/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cstdlib>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/FingerpickCatalogue.h"
#include "input/InputHandler.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "program/windows/WindowRoutines.h"
#include "program/windows/frmAbout.h"
#include "program/windows/frmConsole.h"
#include "program/windows/frmHTMLView.h"
#include "program/windows/frmStartUp.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"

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
}

frmMain::~frmMain() = default;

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
    return true;
}

void frmMain::Enable_And_SetFocus() {
    setEnabled(true);
    activateWindow();
    setFocus();
    keyboardPane_->setFocus();
}

bool frmMain::MDIForm_QueryUnload() {
    QApplication::processEvents();
    return true;
}

void frmMain::MDIForm_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Input_CloseDevice();
    InputHooks().MainWindowHandle = nullptr;
    Save_Settings();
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
