#pragma once
// The library's way to its host: the table the program hands over after loading
// the library, read through these calls. Before the table is given (or for an
// entry left unset) each call answers as for an unknown handle.

#include <cstdint>

#include "platform/vst/MelvoraInterface.h"

namespace mvr::libmelvora {

void SetHostCalls(const MelvoraHostCalls* calls);

bool HostPluginInfo(std::uint32_t plugin, vst::AEffect*& effect, std::int32_t& chansIn, std::int32_t& chansOut);
bool HostHoldPlugin(std::uint32_t plugin, bool hold);
// 0 when the channel is unknown.
std::int32_t HostChannelCount(std::uint32_t channel);
bool HostEncodeWrite(std::uint32_t encoder, const void* samples, std::uint32_t lengthBytes);
bool HostRenderingForDevice();
// Whether the calling thread runs a stream routine for the output device, and
// where the chunk asked for starts on the engine's clock.
bool HostDeviceChunk(std::int64_t& engineFrame, std::uint32_t& engineRate, std::uint32_t& streamRate);

}  // namespace mvr::libmelvora
