#pragma once
// The messages a loopback MIDI device received, as the tests compare them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/midi/LoopbackMidi.h"

namespace mvr::test {

// A short message as "status data1 data2" in hexadecimal.
inline std::string HexMsg(std::uint32_t m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X", m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF);
    return buf;
}

// The messages the device received since the last call.
inline std::vector<std::string> TakeSentMessages(midi::LoopbackMidi& device) {
    std::vector<std::string> out;
    for (const auto& m : device.Sent()) out.push_back(HexMsg(m.message));
    device.ClearSent();
    return out;
}

// Only the note messages (on and off) among them.
inline std::vector<std::string> TakeSentNotes(midi::LoopbackMidi& device) {
    std::vector<std::string> out;
    for (const std::string& m : TakeSentMessages(device))
        if (m[0] == '8' || m[0] == '9') out.push_back(m);
    return out;
}

}  // namespace mvr::test
