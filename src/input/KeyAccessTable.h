#pragma once
// The hot keys of program functions.

#include <cstdint>

namespace mvr {

struct KeyAccessRequestRecord {
    // Millisecond time (32-bit timer) at which the last modal dialog closed; hot
    // keys pressed within 1000 ms after it are dropped.
    std::int32_t DialogClosedTime = 0;
};
extern KeyAccessRequestRecord KeyAccessRequest;

}  // namespace mvr
