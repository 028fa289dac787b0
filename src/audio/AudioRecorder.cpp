#include "audio/AudioRecorder.h"

namespace mvr {

std::int32_t RecFile = -1;
bool AudioRecordingActive = false;
bool AudioRecStopRequest = false;
double VolumeAmplification = 1.0;

void Init_AudioRecorder() {
    RecFile = -1;
    AudioRecordingActive = false;
    AudioRecStopRequest = false;
}

}  // namespace mvr
