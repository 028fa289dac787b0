#pragma once
// Kestrin's only window: it runs one full plug-in scan in a process of its own,
// so that a plug-in that crashes while it is probed ends only this program. The
// window stays hidden until the scan logs its first plug-in; the newest line of
// the log stands at the top. After a complete scan the empty marker file
// "kestrin.out" in the config folder tells the main program that the scan ended.

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mvr {

// The scanner program's file, beside the main program.
inline constexpr const char* kScannerProgramName = "kestrin";

class frmKestrin : public QWidget {
    Q_OBJECT

public:
    explicit frmKestrin(QWidget* parent = nullptr);
    ~frmKestrin() override;

    // The start-up: the program folder as current folder, the custom plug-in
    // folder from the settings, the engine on its "no sound" device, the named
    // folders, an empty list and log; then Timer1 runs. False when the program
    // must end (its message has been shown).
    bool Form_Load();
    // One line into the log, on top of the earlier ones; the first shows the window.
    void AppendLog(const std::string& Line);
    // The log as the program wrote it: each line followed by CR LF, newest first.
    const std::string& LogText() const { return logText_; }
    bool Scanning() const { return scanning_; }
    // The extra plug-in folder as read at start-up (and filled by the scan when empty).
    const std::string& CustomPath() const { return customPath_; }

    QLabel* Label1() const { return label1_; }
    QPlainTextEdit* textbox1() const { return textbox1_; }
    QTimer* Timer1() { return &timer1_; }

    // How the program ends: after the scan (0, the marker written) or when it
    // cannot scan (1). The program leaves its event loop; tests record the code.
    std::function<void(int)> EndProgram;

    // The longest time one plug-in's probe may take. A probe that runs longer
    // has hung the program: the probe's entry is written to disk as not
    // loadable because it did not answer, and OnProbeTimeout ends the process
    // without the marker, as a crash would.
    std::chrono::milliseconds ProbeLimit{10000};
    std::function<void()> OnProbeTimeout;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1_Timer();
    void Form_Unload();
    void RunScan();
    // The watchdog over the probes: armed with the path of the file probed.
    void ArmProbeWatch(const std::string& path);
    void DisarmProbeWatch();
    void StopProbeWatch();

    QLabel* label1_;
    QPlainTextEdit* textbox1_;
    QTimer timer1_;
    std::string logText_;
    std::string customPath_;  // the settings' VST_CustomPath, read at start-up
    bool scanning_ = false;
    bool engineStarted_ = false;

    std::mutex watchLock_;
    std::condition_variable watchWake_;
    std::thread watch_;
    bool watchArmed_ = false;
    bool watchStop_ = false;
    std::chrono::steady_clock::time_point watchDeadline_{};
    // What the watchdog writes when the probe does not come back: the list with
    // the probed file's entry marked as not answering, made before the probe.
    std::string noAnswerFile_;
    std::string noAnswerBytes_;
};

}  // namespace mvr
