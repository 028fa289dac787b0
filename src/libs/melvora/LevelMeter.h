#pragma once
// The level meter that the export runs on its decoding mixer: it keeps the latest
// left and right level of every channel it ran on, for the main thread to read.

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::libmelvora {

inline constexpr int kLevelListSize = 200;

// The meter routine; the first call in a process also empties the level list.
audio::DspProc get_GetLevelDSP_memaddress();

// The meter itself (also reachable through the address above).
void GetLevelDSP(audio::Handle dsp, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user);

// Index of the channel's entry among those in use, or -1.
std::int32_t GetLevelListI(audio::Handle channel);
// The channel's last levels; 51 and 50 for a channel the meter never saw.
void GetRMSLevel(audio::Handle channel, std::int32_t& left, std::int32_t& right);
// Entries in use (0..200).
std::int32_t LevelListCount();

// For tests: forget everything, as a newly loaded library.
void ResetLevelMeterForTests();

}  // namespace mvr::libmelvora
