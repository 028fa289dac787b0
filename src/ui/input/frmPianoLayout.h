#pragma once
// "Piano layout": a drawn piano of six octaves on which the user picks notes
// with the mouse: the notes of a custom QChord (chord mode), or the note and
// velocity of a note key (single-note mode, with a volume and, where allowed,
// the variable octave). "Test" sounds the picked notes for two seconds on the
// caller's channel; a right button held on a key sounds that key on output 0.
// The caller creates the window, sets it up, shows it (with Show) and reads the
// result with GetChord and GetVolume when it raises Closed with exit value 1.
// The window is deleted when it closes.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "input/PianoLayoutLogic.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmPianoLayout : public QWidget {
    Q_OBJECT
public:
    // `owner` is the window it is shown over and stays above (not its parent,
    // so that it stays usable while the owner is disabled).
    explicit frmPianoLayout(QWidget* owner = nullptr);
    ~frmPianoLayout() override;

    // The channel slot "Test" plays on.
    std::int32_t TestOutputChannel = 0;
    // Whether SetMode may show the "Variable Octave" box; true once loaded.
    bool AllowVariableOctave = true;

    // Element 0 the count, then the notes.
    void SetChord(const std::uint8_t* Chord);
    void GetChord(PianoLayoutLogic::ChordArray& Chord) const { logic_.GetChord(Chord); }
    void SetVolume(std::int32_t Volume);
    std::int32_t GetVolume() const;
    void SetMode(std::int32_t Mode);
    // Shows the window over its owner.
    void Show();

    const PianoLayoutLogic& Logic() const { return logic_; }
    QCheckBox* Check1() const { return check1_; }
    QWidget* Key(std::int32_t Index) const { return keys_[static_cast<std::size_t>(Index)]; }
    QTimer* Timer1() { return &timer1_; }
    // The notes a running test sounds.
    const std::vector<std::int32_t>& TestNotes() const { return testNotes_; }

    // The buttons.
    void Test_Click();
    void Ok_Click();
    void Cancel_Click();
    // The test timer's tick: the test's notes end.
    void Timer1_Timer();

Q_SIGNALS:
    void Closed(std::int32_t ExitValue, std::int32_t VariableOctave);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check1_Click();
    void Redraw();
    void EndTest();
    std::int32_t KeyOf(QObject* widget) const;

    PianoLayoutLogic logic_;
    QPointer<QWidget> owner_;
    std::array<QWidget*, PianoLayoutLogic::kKeys> keys_{};
    std::array<QLabel*, PianoLayoutLogic::kKeys> letters_{};
    std::array<QLabel*, PianoLayoutLogic::kOctaves> headers_{};
    std::array<QFrame*, PianoLayoutLogic::kOctaves> frames_{};
    QCheckBox* check1_;
    QWidget* volumeGroup_;
    QScrollBar* hScroll1_;
    QLineEdit* text1_;
    QTimer timer1_;
    std::int32_t testSlot_ = 0;
    std::vector<std::int32_t> testNotes_;
    std::int32_t rightNote_ = -1;  // the note a held right button sounds
    bool typing_ = false;
    bool closed_ = false;
};

}  // namespace mvr
