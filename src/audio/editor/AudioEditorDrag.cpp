// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::WavView_MouseDown(std::int32_t, std::int32_t, std::int32_t, double, double) {}
void AudioEditorModel::WavView_MouseMove(std::int32_t, std::int32_t, std::int32_t, double, double) {}
void AudioEditorModel::WavView_MouseUp(std::int32_t, std::int32_t, std::int32_t, double, double) {}
void AudioEditorModel::WavView_Click(std::int32_t) {}
void AudioEditorModel::EventDeleted(std::int32_t) {}
void AudioEditorModel::SetMouseMoveReserved(std::int32_t) {}
void AudioEditorModel::HideMoveOutlines() {}
void AudioEditorModel::Form_KeyPress(std::int32_t) {}

}  // namespace mvr
