#pragma once
// The transport window, "Recorder/Playback Controls": record, play and stop, the
// four position buttons, the four recording options and the time display. Its
// buttons run the transport's commands (TransportCommands.h), which the main
// window's toolbar and the hot keys run too. A small tool window owned by the
// main window, kept for the program's whole run: the user's close hides it.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "model/ViewInterfaces.h"

class QCheckBox;
class QLabel;

namespace mvr {

namespace controls {
class wbButton;
}

class frmRecorder : public QWidget, public RecorderView {
    Q_OBJECT
public:
    // The window's inside is never higher than this.
    static constexpr int kMaxInsideHeight = 172;

    explicit frmRecorder(QWidget* owner);
    ~frmRecorder() override;

    // RecorderView
    void SetLengthText(const std::string& Text) override;
    void ChannelDeleted(std::int32_t ID) override;
    void NameChanged(std::int32_t wChannelID) override;
    // Shows a song position (beats) in the time display.
    void UpdateTimeDisplay(double Msec) override;
    void UpdateTitle(std::int32_t nChannelID) override;
    void SetOptionCheck(RecorderOption Option, std::int32_t Value) override;
    void SetScrollEventsEditor(bool) override {}
    void UnselectChannel() override;

    // The buttons as the program presses them.
    void Button_Rec();
    void Button_Stop();
    void Button_Play(bool ShowPianoLayout);
    void wbButton1_Click(std::int16_t Index);

    // Record, play and "Scroll events editor" are off while a run goes.
    void SetRunControlsEnabled(bool Enabled);

    // The channel the window records to; -1 when none.
    std::int32_t ChannelID() const { return channelID_; }
    QString TimeText() const;
    // Where else the time display's text goes (the main window's position label).
    std::function<void(const std::string& Text)> TimeShown;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCheckBox* MakeCheck(const char* Name, const char* Caption, int X, int Y, int W);
    void OptionClicked(RecorderOption Option, QCheckBox* Box);

    std::int32_t channelID_ = -1;
    controls::wbButton* rec_;
    controls::wbButton* play_;
    QCheckBox* check1_;  // "Scroll events editor"
    QCheckBox* check2_;  // "Overwrite data"
    QCheckBox* check3_;  // "View Piano layout on Playback"
    QCheckBox* check4_;  // "Use Metronome"
    QLabel* time_[2];    // the display and its shadow
    QLabel* length_;
};

}  // namespace mvr
