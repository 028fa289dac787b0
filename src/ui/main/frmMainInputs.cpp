#include "platform/audio/RecordingDevices.h"
#include "ui/main/frmMain.h"

namespace mvr {

void frmMain::FillAudioInputs() {
    // The lists belong to the top bar; without them there is nothing to fill.
    if (!Combo1() || !Combo2()) return;
    audioInputs_.reset();
    audioInputs_ = std::make_unique<AudioInputCombos>(audio::SystemRecording(), Combo1(), Combo2());
    audioInputs_->FillAudioInputs();
}

void frmMain::Combo1_Click() {
    if (audioInputs_) audioInputs_->Combo1_Click();
}

void frmMain::Combo2_Click() {
    if (audioInputs_) audioInputs_->Combo2_Click();
}

void frmMain::InstallRecordingInputs() {
    InstallRecordingDeviceHook([this] { return Combo1(); });
}

}  // namespace mvr
