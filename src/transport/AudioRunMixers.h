#pragma once
// The run mixers of the audio channels that the song loops take through
// RunServices.NewRunMixer: playing for playback and the recording run, decoding
// for the export.

#include <memory>

#include "transport/RunServices.h"

namespace mvr {

std::unique_ptr<AudioRunMixer> NewAudioRunMixer(bool DecodeMode);

}  // namespace mvr
