// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::ClipMenuChosen(std::int32_t) {}
void AudioEditorModel::WavView_DblClick(std::int32_t) {}
void AudioEditorModel::EndPreview() {}
void AudioEditorModel::StartPreview(std::uint32_t, std::int32_t) {}

}  // namespace mvr
