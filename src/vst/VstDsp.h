#pragma once
// The mixer graph through which the SoundFont synthesizer's streams and the VST
// instruments reach the sound device, and the effect chains it routes them
// through. The collection holds one chain per output (keyed "<n>out") and one
// per audio channel (keyed by its ID in decimal); audio channels are wired by
// their players. A rebuild frees the main mixer (playing, or decoding for an
// export) and attaches to a new one, once per output that a MIDI channel in use
// plays through, the output's source (its instrument's wrapper stream or its
// SoundFont stream) through the chain serving it, then output 9's stream (the
// metronome's drum output) and, on request, output 0's (practice without a
// channel); loaded instruments that no used output routes play into the idle
// mixer. Only with the synthesizer as the output; main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/AudioLibraryCalls.h"
#include "vst/FxChain.h"

namespace mvr {

extern AudioLib::Handle MainMixer;
extern AudioLib::Handle IdleMixer;

// What the graph asks of the loaded VST instruments.
class LoadedInstrumentStreams {
public:
    virtual ~LoadedInstrumentStreams() = default;
    // The loaded instruments' keys in load order.
    virtual std::vector<std::string> InstrumentKeys() = 0;
    // The instrument's wrapper stream; 0 when none is loaded under the key.
    virtual AudioLib::Handle WrapperHandle(const std::string& Key) = 0;
    // Switches the instrument off and on again, so that it starts afresh.
    virtual void Resume(const std::string& Key) = 0;
};
// Installs them (not owned; nullptr: no instrument is loaded). Returns the previous.
LoadedInstrumentStreams* InstallInstrumentStreams(LoadedInstrumentStreams* streams);

void RebuildAudioRouting(bool DecodeMode, bool RouteOutput0);
AudioLib::Handle GetMainMixer();

// Forgets both mixers (freed with the engine); for tests and a closed device.
void ResetAudioRouting();

// ---- The chains ----------------------------------------------------------------

// The chain under a key; nullptr when none.
ChannelVSTData* FindFxChain(const std::string& Key);
// The keys in the order the chains were added.
std::vector<std::string> FxChainKeys();
// Adds a chain under a key; false (the chain dropped) when the key is taken.
bool AddFxChain(const std::string& Key, std::unique_ptr<ChannelVSTData> Chain);
// A new, empty collection; the old chains go, with their effects.
void NewFxChainCollection();
// Removes the first chain until none is left.
void ClearFxChains();
// One chain per output, 0 to 31, under "<n>out".
void CreateOutputFxChains();
// The chains still missing after a project was read: the outputs', then those
// of the audio channels in use.
void EnsureFxChains();
// A new chain for an audio channel (its output mixer), 0 for a MIDI channel or
// an unknown ID. A chain left under the ID by a deleted channel is replaced,
// its effects released.
AudioLib::Handle AddAudioChannelFxChain(std::int32_t ChannelID);
// The chain serving a channel: with a Key, the chain under it; an audio
// channel's own; for a MIDI channel its output's, or, on an instrument output,
// the chain of the lowest output bound to the same instrument. nullptr when the
// channel or the chain is unknown.
ChannelVSTData* GetChannelFxChain(std::int32_t ChannelID, const std::string& Key);
// With the synthesizer as the output: the chains made while a MIDI device was
// the output, and those whose mixers went with a restarted engine, get mixers of
// the running engine (see ChannelVSTData::RenewMixers). Run after every opening
// of the output device; the next routing rebuild attaches them.
void RenewFxChainMixers();
// Every other output bound to the instrument refers to Chain's effects.
void CopyFxChainToSharedOutputs(ChannelVSTData& Chain, std::int32_t VSTiHandle);

}  // namespace mvr
