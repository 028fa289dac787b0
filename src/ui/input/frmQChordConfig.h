#pragma once
// "QChord Config": edits one QChord. The user picks a root and a chord type and
// a piano voicing, a guitar voicing or custom notes (chosen on the piano layout
// window), an octave, a caption, a volume and a picking style; "Test chord"
// plays it on the caller's channel. The caller creates the window, sets
// TestOutputChannel and the variable octave, loads the record with
// Load_WorkStruct, shows it (with Show), and on Closed with exit value 1 copies
// the edited record out with Get_WorkStruct. The window is deleted when it
// closes.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/VGetTickCount.h"
#include "input/QChordConfigLogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace mvr {

class QChordClass;
class frmPianoLayout;

class frmQChordConfig : public QWidget {
    Q_OBJECT
public:
    // `owner` is the window it is shown over and stays above (not its parent).
    explicit frmQChordConfig(QWidget* owner = nullptr);
    ~frmQChordConfig() override;

    // The channel slot the test plays on.
    std::int32_t TestOutputChannel = 0;
    // Whether the octave list offers "Use Active Octave".
    void SetAllowVariableOctave(bool Allow);
    void Disable_VariableOctave();
    void Load_WorkStruct(const QChordData& Record);
    void Get_WorkStruct(QChordData& Record) const { logic_.Get_WorkStruct(Record); }
    // Shows the window over its owner.
    void Show();

    // Where the test's clock takes its time from (by default the program's
    // millisecond clock).
    VGetTickCount::MsSource TestClockSource;

    const QChordConfigLogic& Logic() const { return logic_; }
    frmPianoLayout* PianoLayout() const { return pianoLayout_; }
    bool Testing() const { return testTimer_.isActive(); }

    // The buttons and the test's tick.
    void Command1_Click();  // "Ok"
    void Command2_Click();  // "Cancel"
    void Command3_Click();  // "Edit"
    void Command5_Click();  // "Test chord" / "Stop"
    void TestTimer_Timer();

Q_SIGNALS:
    void Closed(std::int32_t ExitValue);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Sets every control from the logic's state, without running their handlers.
    void ShowState();
    void FillOctaveList();
    void StopTest();
    void frmPianoLayoutObj_Closed(std::int32_t ExitValue, std::int32_t VariableOctave);

    QChordConfigLogic logic_;
    QPointer<QWidget> owner_;
    QListWidget* list1_;
    QListWidget* list2_;
    QListWidget* list3_;
    QLineEdit* text3_;
    QLineEdit* text2_;
    QLineEdit* text4_;
    QLineEdit* text1_;
    std::array<QRadioButton*, 3> option1_{};
    std::array<QRadioButton*, 5> option2_{};
    QComboBox* combo1_;
    QCheckBox* check1_;
    QCheckBox* check2_;
    QCheckBox* check3_;
    QLabel* label7_;
    QScrollBar* vScroll1_;
    QPushButton* command5_;
    QPointer<frmPianoLayout> pianoLayout_;
    bool showing_ = false;
    bool closed_ = false;

    // The running test.
    QTimer testTimer_;
    std::unique_ptr<VGetTickCount> testClock_;
    std::unique_ptr<QChordClass> testChord_;
    double testStart_ = 0.0;
    bool testEnds_ = false;
    bool stopFlag_ = false;
};

}  // namespace mvr
