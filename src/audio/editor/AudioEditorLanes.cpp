// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::UpdateView() {}
void AudioEditorModel::UpdateHScrollBar() {}
void AudioEditorModel::HScroll1_Change(std::int32_t) {}
void AudioEditorModel::VScroll1_Change(std::int32_t) {}
void AudioEditorModel::Combo3_Click(std::int32_t) {}
void AudioEditorModel::ScrollTimer_Timer() {}
void AudioEditorModel::Form_Resize(std::int32_t, std::int32_t) {}
void AudioEditorModel::UpdateViewTimer_Timer() {}

}  // namespace mvr
