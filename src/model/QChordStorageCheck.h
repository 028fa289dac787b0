#pragma once
// A developer's check that an event list keeps QChords without loss: 101 random
// QChords are added to the list, read back by their event indexes and compared
// field by field.

#include <cstdint>

namespace mvr {

class ChannelClass;

inline constexpr std::int32_t kQChordCheckEvents = 101;

// The number of fields that differ (0: the list stores QChords without loss).
// Adds kQChordCheckEvents events to CC.
std::int32_t RunQChordStorageCheck(ChannelClass& CC);

}  // namespace mvr
