#pragma once
// The output picker ("Midi Channels list"): chooses the output a MIDI channel
// plays on and, in its popups, binds outputs to loaded VST instruments (the
// bindings change the outputs at once, OK or not).
//
// The properties panel's "Output:" button opens a new one each time:
//     auto* w = ShowMidiOutChannelSelect(ChannelID, CurrentOutput);
//     ConnectCommand(w, &frmMidiOutChannelSelect::ChannelSelected, this, [](int Index) {
//         SendMsg(Msg_SetOutputChannel, CurrentChannelID, Index, true); });
// The main windows take no input while it is open and get it back as it closes.

#include <QPoint>
#include <cstdint>

#include "ui/program/UnloadingDialog.h"
#include "vst/MidiOutChannelSelectLogic.h"

class QMenu;
class QTreeWidget;

namespace mvr {

class frmMidiOutChannelSelect : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmMidiOutChannelSelect(QWidget* owner);
    ~frmMidiOutChannelSelect() override;

    // The channel the picker was opened for (its effects change when OK shares
    // an instrument's effects with a newly bound output).
    std::int32_t ChannelID = 0;

    // Selects the row of an output (0..31).
    void SelectOutput(std::int32_t Output);
    const MidiOutChannelSelectLogic& Logic() const { return logic_; }
    QMenu* OutputMenu() const { return mnuOutputTOP_; }
    QMenu* MidiChannelMenu() const { return mnuMidiChannelTOP_; }

Q_SIGNALS:
    // OK with the chosen output 0..31, before the window unloads.
    void ChannelSelected(int Index);
    // However the window unloads.
    void FormClosed();

protected:
    void Closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRows();
    void ShowRow(std::int32_t Output);
    void ListMouseUp(const QPoint& At);
    void ShowOutputMenu(const QPoint& At);
    void OutputCommand(std::int32_t Index);
    void NewVSTiCommand(std::int32_t Index);
    void MidiChannelCommand(std::int32_t Index);
    std::int32_t SelectedOutput() const;
    void Ok();

    QTreeWidget* ListView1_;
    QMenu* mnuOutputTOP_;
    QMenu* mnuVstList_;
    QMenu* mnuMidiChannelTOP_;
    MidiOutChannelSelectLogic logic_;
    bool ok_ = false;
};

// A new picker for the channel, its output's row selected, shown over the main
// windows.
frmMidiOutChannelSelect* ShowMidiOutChannelSelect(std::int32_t ChannelID, std::int32_t CurrentOutput);

}  // namespace mvr
