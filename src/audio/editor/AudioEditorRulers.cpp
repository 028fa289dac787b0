// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::UpdateTimeRule() {}
void AudioEditorModel::UpdateMCNotesRule() {}
std::string AudioEditorModel::ChordCaptionOfBar(std::int32_t) { return {}; }

}  // namespace mvr
