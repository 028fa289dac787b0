#pragma once
// Recording audio clips to WAV files.

#include <cstdint>

namespace mvr {

// The open recording file, -1 when none is open.
extern std::int32_t RecFile;

// Marks the recording file as closed; run once at start-up.
void Init_AudioRecorder();

}  // namespace mvr
