#pragma once
// The timeline debug window ("Debug Form"): a timeline of its own over the
// script and the video, with a slider and Play/Pause, the script's absolute
// times, and the trace lines every timeline writes.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tools/lumetra/VideoPosWrapperClass.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

namespace mvr::lumetra {

class ClockedTimer;

// An absolute time as the window lists it: up to 15 significant digits, no 0
// before the point, a blank before a number that is not negative (" 5", "-1", " .5").
std::string AbsTimeText(double value);

class frmTestVideoWrapper final : public QWidget, public TimelineDebugLog {
public:
    frmTestVideoWrapper(ScriptModel& script, ActiveMovieControl& media, QWidget* parent = nullptr);
    ~frmTestVideoWrapper() override;

    void DebugLog(const std::string& line) override;
    void DebugLog2(const std::string& line) override;
    VideoPosWrapperClass& Wrapper() { return *wrapper_; }
    // Called when the user closes the window; the program ends there.
    std::function<void()> onUserClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command1_Click();
    void Command13_Click();
    void Timer1_Timer();

    ScriptModel& script_;
    std::unique_ptr<VideoPosWrapperClass> wrapper_;
    bool SettingSlider = false;
    QLineEdit* Text1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* dbgText = nullptr;
    QPlainTextEdit* dbgText2 = nullptr;
    ClockedTimer* Timer1 = nullptr;
};

}  // namespace mvr::lumetra
