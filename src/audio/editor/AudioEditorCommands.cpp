// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

const std::array<AudioEditorModel::ToolbarButton, 16> AudioEditorModel::kToolbarButtons{};
void AudioEditorModel::CoolToolBar1_ButtonClicked(std::int32_t) {}
void AudioEditorModel::Picture4_MouseUp(std::int32_t, std::int32_t, double, double) {}
void AudioEditorModel::Picture4_Click() {}
void AudioEditorModel::LaneMenuChosen(std::int32_t) {}
void AudioEditorModel::AlignMenuChosen(std::int32_t) {}
void AudioEditorModel::TakeLabel_Click(std::int32_t) {}
void AudioEditorModel::VolumeDialog_Closed(std::int32_t, std::int32_t) {}
void AudioEditorModel::ClampPlaybackTake(bool) {}
void AudioEditorModel::Split() {}
void AudioEditorModel::SetFade(bool) {}
void AudioEditorModel::ChangeVolume() {}
void AudioEditorModel::CutSelected() {}
void AudioEditorModel::DeleteSelected() {}

}  // namespace mvr
