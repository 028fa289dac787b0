#include "audio/AudioRecorder.h"

namespace mvr {

std::int32_t RecFile = -1;

void Init_AudioRecorder() { RecFile = -1; }

}  // namespace mvr
