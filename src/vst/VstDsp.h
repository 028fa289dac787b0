#pragma once
// The mixer graph through which the SoundFont synthesizer's streams reach the
// sound device: the main mixer (playing, or decoding for an export) and the idle
// mixer. A rebuild frees the main mixer and attaches to a new one, once each,
// the stream of every output a MIDI channel in use plays through, output 9's
// stream (the metronome's drum output) and, on request, output 0's (practice
// without a channel). Only with the synthesizer as the output; main thread.
//
// The outputs' effect chains and the VST instruments join this graph with the
// plug-in host: until then every output is routed without effects and an
// instrument output is left out.

#include <cstdint>

#include "output/AudioLibraryCalls.h"

namespace mvr {

extern AudioLib::Handle MainMixer;
extern AudioLib::Handle IdleMixer;

void RebuildAudioRouting(bool DecodeMode, bool RouteOutput0);
AudioLib::Handle GetMainMixer();

// Forgets both mixers (freed with the engine); for tests and a closed device.
void ResetAudioRouting();

}  // namespace mvr
