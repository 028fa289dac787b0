// PLACEHOLDER: replaced by its owner before merging.

#include "audio/editor/AudioEditorModel.h"

namespace mvr {

void AudioEditorModel::Copy_SelectedEvents_To_Clipboard() {}
void AudioEditorModel::Paste_Events_From_Clipboard(double) {}
std::int32_t AudioEditorModel::CrossfadeSelected() { return 0; }
void AudioEditorModel::LimitFadeIn(AudioClipData&) {}
void AudioEditorModel::LimitFadeOut(AudioClipData&) {}

}  // namespace mvr
