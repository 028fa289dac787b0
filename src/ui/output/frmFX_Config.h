#pragma once
// The effect editor: the parameters of one effect (reverb, chorus, flanger, echo
// or distortion) of one output or audio channel, its on/off switch, a test sound
// through it, and its named presets in the config folder.

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "output/FXConfigLogic.h"
#include "ui/program/UnloadingDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace mvr {

class frmFX_Config : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmFX_Config(QWidget* owner);
    ~frmFX_Config() override;

    // The channel-table index of the channel whose effect is edited, and the
    // caller's number of the effect (0 reverb .. 4 distortion).
    std::int32_t WChannelI = 0;
    std::int32_t CallerModeI = 0;

    // Shows effect WMode with a copy of the record `dataoffset` (16, 28 or 20 bytes).
    void SetMode(const std::string& WMode, const std::string& dataoffset);
    // The edited record of the current effect as the sliders were last taken in
    // (Ok, Test, Save).
    const std::string& StructOffset() const { return record_; }
    QCheckBox* Enabled() const { return chkEnabled_; }
    std::string WMode() const { return wMode_; }
    std::int32_t TestStream() const { return static_cast<std::int32_t>(testStream_); }

Q_SIGNALS:
    // Once, when the window closes: the "Enabled" box and 1 after Ok, else 0.
    void Closed(bool enabled, int result);

protected:
    void Closing() override;

private:
    void TakeSliders();
    void ShowSliders();
    void FillPresets();
    void Load();
    void Save();
    void Delete();
    void Ok();
    void Test();
    void EndTest();
    void FreeTestStream();
    std::string PresetFolder() const;

    QComboBox* combo_;
    QPushButton* cmdLoad_;
    QPushButton* cmdSave_;
    QPushButton* cmdDelete_;
    std::array<QWidget*, 5> panels_{};
    std::array<QScrollBar*, kFXSliderCount> sliders_{};
    QCheckBox* chkEnabled_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
    QPushButton* cmdTest_;
    QTimer timer_;

    std::string wMode_;
    const FXEffectInfo* effect_ = nullptr;
    std::string record_;
    int result_ = 0;
    std::uint32_t testStream_ = 0;
    bool testNotes_ = false;
};

// The effects tab's way in: opens the editor of effect EffectIndex (0 reverb ..
// 4 distortion) of the channel at table index ChannelIndex (its output's effect
// slot, or its audio slot), owned by the main window, which stays disabled until
// the editor closes; Ok records the undo step "SetUp Effect" and stores the record
// and the switch, then runs Taken (the caller's handling of the new switch)
// before the effects go back on the stream. Only while the synthesizer is the
// output; returns the window.
frmFX_Config* ShowChannelFXEditor(std::int32_t ChannelIndex, std::int32_t EffectIndex,
                                  std::function<void(bool Enabled)> Taken = nullptr);

}  // namespace mvr
