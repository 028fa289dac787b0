#pragma once
// The plug-in host over the loaded plug-ins and the effect chains, as the
// project file, the channel dialogs, the channel table, the output effects and
// the mixer graph ask for it. The start-up installs each of these once.
// Main thread only.

#include <string>

#include "output/AudioLibraryCalls.h"

namespace mvr {

class PluginHost;
class ChannelFxChainHost;
class EffectChainStore;
class ChainEffectLoader;
class LoadedInstrumentStreams;

// The loaded effects as the chains use them.
ChainEffectLoader& LoadedEffectsForChains();
// The loaded instruments as the mixer graph routes them.
LoadedInstrumentStreams& LoadedInstrumentsForRouting();
// The project file's plug-in host.
PluginHost& VSTProjectHost();
// The chains as the channel properties' plug-in page edits them.
ChannelFxChainHost& VSTChannelFxChains();
// The chains by key, as the channel table compares and takes them over.
EffectChainStore& VSTEffectChainStore();
// The wrapper stream of the loaded instrument under a key; 0 when none.
AudioLib::Handle InstrumentWrapperStream(const std::string& Key);
// A channel's chain took a change: every other output bound to the same
// instrument refers to its effects.
void ShareChannelFxChain(std::int32_t ChannelID, std::int32_t VSTiHandle);

}  // namespace mvr
