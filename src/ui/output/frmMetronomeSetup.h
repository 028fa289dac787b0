#pragma once
// "Metronome setup": the project tempo, the metronome click's note and its
// volume, each a text box and a scroll bar, and a test of the click.

#include <QTimer>
#include <array>
#include <cstdint>

#include "output/MetronomeSetupLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmMetronomeSetup : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmMetronomeSetup(QWidget* owner);
    ~frmMetronomeSetup() override;

    bool Testing() const { return testing_; }
    // Clicks sent by the running test.
    std::int32_t TestClicks() const { return clicks_; }

protected:
    void Closing() override;

private:
    void RowTextChanged(int row);
    void RowScrolled(int row);
    void Set();
    void ToggleTest();
    void StopTest();
    void TestTick(bool force);

    std::array<QLineEdit*, 3> Text1_{};
    std::array<QScrollBar*, 3> HScroll1_{};
    QPushButton* Command3_;
    QTimer testTimer_;
    MetronomeSetupLogic logic_;
    bool scrollWriting_ = false;
    bool testing_ = false;
    std::int64_t lastClick_ = 0;
    std::int32_t clicks_ = 0;
};

// Opens the metronome dialog owned by the main window (the main windows take no
// input until it closes); nothing while a recording or playback runs. The Metronome
// menu's "Setup Metronome" and the hot key of the same name run it. Returns the
// window, or nullptr when it was not opened.
frmMetronomeSetup* ShowMetronomeDialog();

}  // namespace mvr
