#include "ui/kestrin/frmKestrin.h"

#include <QCloseEvent>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "program/Startup.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "vst/VSTList.h"
#include "vst/VSTScan.h"

namespace mvr {

frmKestrin::frmKestrin(QWidget* parent)
    // Above other windows: the main program's splash, which stays on top while
    // the main program waits for the scan, must not hide it.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmKestrin"));
    setWindowTitle(QStringLiteral("Kestrin"));
    setFixedSize(358, 256);

    label1_ = new QLabel(QStringLiteral("Scanning"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->move(4, 4);
    label1_->adjustSize();

    textbox1_ = new QPlainTextEdit(this);
    textbox1_->setObjectName(QStringLiteral("textbox1"));
    textbox1_->setReadOnly(true);
    textbox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textbox1_->setGeometry(4, 20, 345, 229);

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(100);
    ConnectCommand(&timer1_, &QTimer::timeout, this, &frmKestrin::Timer1_Timer);

    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

frmKestrin::~frmKestrin() {
    StopProbeWatch();
    SetVSTPluginsAlwaysInUse(false);
    Form_Unload();
}

bool frmKestrin::Form_Load() {
    ChDirToAppPath();
    // Read once; the scan may fill this copy, which is never stored.
    customPath_ = registry::GetSetting(kSettingsApp, kSettingsSection, "VST_CustomPath", "");
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) {
        ui::MsgBox("Error initializing the audio engine", ui::Buttons::OK, ui::Icon::Warning, "Error");
        return false;
    }
    engineStarted_ = true;
    // Every save of the list writes the file.
    SetVSTPluginsAlwaysInUse(true);
    if (!Startup_LoadNamedFolders()) return false;
    ClearVSTList();
    logText_.clear();
    textbox1_->clear();
    timer1_.start();
    return true;
}

void frmKestrin::AppendLog(const std::string& Line) {
    if (!isVisible()) {
        show();
        raise();
        ui::DoEvents();
    }
    logText_ = Line + "\r\n" + logText_;
    QString shown = QString::fromStdString(logText_);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textbox1_->setPlainText(shown);
    // The line names the file about to be probed: on the screen before the
    // probe, which may take long or never return.
    PaintNow(this);
}

void frmKestrin::Timer1_Timer() {
    // One tick only: the scan lets window events run, and no later tick may
    // start a second scan inside it.
    timer1_.stop();
    scanning_ = true;
    bool complete = false;
    try {
        RunScan();
        complete = true;
    } catch (const PathLookupError&) {
        // The look-up has shown its message; nothing was scanned.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrin: the plug-in scan failed: %s\n", e.what());
    }
    DisarmProbeWatch();
    scanning_ = false;
    if (!complete) {
        if (EndProgram) EndProgram(1);
        return;
    }
    // The proof of a complete scan for the main program.
    std::string error;
    if (!fs::ReplaceFileAtomically(GetScannerMarkerPath(), "", &error)) {
        std::fprintf(stderr, "kestrin: the scan's marker could not be written: %s\n", error.c_str());
        if (EndProgram) EndProgram(1);
        return;
    }
    if (EndProgram) EndProgram(0);
}

void frmKestrin::RunScan() {
    VSTScanOptions options;
    options.Progress = [this](const std::string& line) { AppendLog(line); };
    options.ConsoleLines = false;
    options.SearchFoldersOnce = false;
    options.CustomPath = &customPath_;
    options.SaveBeforeProbe = true;
    options.ProbeWatch = [this](const std::string& path) {
        if (path.empty()) {
            DisarmProbeWatch();
        } else {
            ArmProbeWatch(path);
        }
    };
    // The config folder first: without it the scan does not run.
    AppPaths().GetPath("config");
    ScanVSTPlugins(true, true, false, options);
}

void frmKestrin::closeEvent(QCloseEvent* event) {
    // The probes need the engine: a close while the scan runs is ignored.
    if (scanning_) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
    if (EndProgram) EndProgram(1);
}

void frmKestrin::Form_Unload() {
    timer1_.stop();
    if (engineStarted_) {
        audio::Free();
        engineStarted_ = false;
    }
}

// --- The probes' watchdog -------------------------------------------------------------------

void frmKestrin::ArmProbeWatch(const std::string& path) {
    // The list as it would stand should the probe never return: made here, on
    // this thread, so the watchdog only writes bytes.
    VSTListTable noAnswer = VSTList();
    for (std::int32_t i = 0; i < noAnswer.ValidCount(); ++i)
        if (noAnswer[i].DllPath == path) noAnswer[i].LoadProblem = kLoadProblemNoAnswer;
    std::string file = GetVSTListPath();
    std::string bytes = VSTListBytes(noAnswer, false);
    std::lock_guard<std::mutex> lock(watchLock_);
    noAnswerFile_ = std::move(file);
    noAnswerBytes_ = std::move(bytes);
    watchArmed_ = true;
    watchDeadline_ = std::chrono::steady_clock::now() + ProbeLimit;
    if (!watch_.joinable()) {
        watch_ = std::thread([this] {
            std::unique_lock<std::mutex> guard(watchLock_);
            while (!watchStop_) {
                if (!watchArmed_) {
                    watchWake_.wait(guard);
                    continue;
                }
                if (watchWake_.wait_until(guard, watchDeadline_) == std::cv_status::timeout && watchArmed_ &&
                    std::chrono::steady_clock::now() >= watchDeadline_) {
                    watchArmed_ = false;
                    // Written under the lock: a probe that returns now waits in
                    // DisarmProbeWatch before its result replaces the entry.
                    std::string error;
                    if (!fs::ReplaceFileAtomically(noAnswerFile_, noAnswerBytes_, &error))
                        std::fprintf(stderr, "kestrin: the VST list could not be written: %s\n", error.c_str());
                    const std::function<void()> timeout = OnProbeTimeout;
                    guard.unlock();
                    if (timeout) {
                        timeout();
                    } else {
                        std::_Exit(2);
                    }
                    guard.lock();
                }
            }
        });
    } else {
        watchWake_.notify_all();
    }
}

void frmKestrin::DisarmProbeWatch() {
    std::lock_guard<std::mutex> lock(watchLock_);
    watchArmed_ = false;
    watchWake_.notify_all();
}

void frmKestrin::StopProbeWatch() {
    {
        std::lock_guard<std::mutex> lock(watchLock_);
        watchStop_ = true;
        watchArmed_ = false;
    }
    watchWake_.notify_all();
    if (watch_.joinable()) watch_.join();
}

}  // namespace mvr
