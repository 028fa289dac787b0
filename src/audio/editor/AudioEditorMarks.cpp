// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::UpdatePlayCursor(bool) {}
void AudioEditorModel::UpdateRecMarkers() {}
void AudioEditorModel::play_HScrollEnabled(bool) {}
void AudioEditorModel::LoadMarks() {}
void AudioEditorModel::DrawMarks() {}
void AudioEditorModel::SelTakeShape_SetRecordingColour(std::int32_t) {}
void AudioEditorModel::SelTakeShape_RestoreColour() {}
std::uint32_t AudioEditorModel::MarkBorderColour(std::uint32_t) { return 0; }

}  // namespace mvr
