/*
 * Holds the output channels' records and gives them their starting values, numbering names from 1
 * and outputs from 0.
 */
#include "output/OutputChannels.h"

namespace mvr {

std::array<OutputChannelRecord, kOutputChannelCount> OutputChannels;

void InitOutputChannels() {
    for (int n = 0; n < kOutputChannelCount; ++n) {
        auto& oc = OutputChannels[static_cast<std::size_t>(n)];
        oc.PatchEnabled = -1;
        oc.IsVSTi = 0;
        oc.Name = "Channel " + std::to_string(n + 1);
        oc.OutputNumber = static_cast<std::uint8_t>(n);
    }
    // Must follow the loop, which writes a plain name here too.
    OutputChannels[kDrumOutput].Name = "Channel 10 (Drums)";
    OutputChannels[kDrumOutput].IsDrums = -1;
}

}  // namespace mvr
