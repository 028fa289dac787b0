// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::ImportWavFile(std::int16_t, double) {}

}  // namespace mvr
