#pragma once
// The sound output's state as at program start, for test fixtures: no device
// open, the 32 outputs at their defaults and cleared, the model's globals and
// channel table empty, the patch lists made, no MIDI capture, the MIDI send
// layer reset.

namespace mvr::test {

void ResetSoundOutputState();

}  // namespace mvr::test
