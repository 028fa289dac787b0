#pragma once
// "Output device setup": the output device for the next start, the synthesizer's
// buffer length (applied at once) and the MIDI-in device, with a test of each.

#include <QTimer>
#include <array>
#include <cstdint>

#include "input/TestOutputChord.h"
#include "ui/program/UnloadingDialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmSetUpMidiDevice : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmSetUpMidiDevice(QWidget* owner);
    ~frmSetUpMidiDevice() override;

    bool OutputTestRunning() const { return outTestRunning_; }
    std::uint32_t TestStream() const { return testStream_; }

protected:
    void Closing() override;
    void reject() override;

private:
    void OutputSelected();
    void SliderChanged();
    void OutputTest();
    void OutputTestTick();
    void EndOutputTest();
    void MidiInTest();
    void MidiInTick();
    void Ok();
    void Cancel();

    QListWidget* List1_;
    QListWidget* List2_;
    QPushButton* Command4_;
    QCheckBox* Check1_;
    QScrollBar* HScroll1_;
    QLabel* Label8_;
    QLabel* Label2_;
    QTimer Timer1_;
    QTimer outTestTimer_;

    std::int32_t keptDevice_ = 0;
    std::int32_t keptBuffer_ = 0;
    bool sliderQuiet_ = false;
    // The input poller had the MIDI-in device open when the dialog opened.
    bool inputHadMidiIn_ = false;
    std::array<std::int32_t, 129> keyCopy_{};

    // The running output test: the test sound's stream, or the test chord.
    bool outTestRunning_ = false;
    std::uint32_t testStream_ = 0;
    TestOutputChord testChord_;
};

// The Options menu's "Output Device setup", owned by the main window, which takes
// no input until it closes.
frmSetUpMidiDevice* ShowOutputDeviceDialog();

}  // namespace mvr
