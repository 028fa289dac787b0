/*
 * Keeps the shared output channel table in its start-up, cleared and stored forms. Both resets
 * write the default names and mark the drum output, and the writer puts the upper bound 31 ahead
 * of the records. The reader fills a local table and replaces the shared one only after the last
 * record has been read without error, so a failed read leaves the current outputs in place.
 */
#include "model/OutputChannels.h"

namespace mvr {

std::array<OutputChannelRecord, kOutputChannelCount> OutputChannels;

namespace {

constexpr std::int32_t kStoredUpperBound = kOutputChannelCount - 1;

std::string DefaultName(int index) {
    if (index == kDrumOutput) return "Channel 10 (Drums)";
    return "Channel " + std::to_string(index + 1);
}

}  // namespace

void InitOutputChannels() {
    for (int n = 0; n < kOutputChannelCount; ++n) {
        auto& oc = OutputChannels[static_cast<std::size_t>(n)];
        oc.PatchEnabled = -1;
        oc.IsVSTi = 0;
        oc.Name = DefaultName(n);
        oc.OutputNumber = static_cast<std::uint8_t>(n);
    }
    OutputChannels[kDrumOutput].IsDrums = -1;
}

// PatchEnabled and OutputNumber are not touched here, so InitOutputChannels has to run first to
// give them their values.
void ClearOutputChannels() {
    for (int n = 0; n < kOutputChannelCount; ++n) {
        auto& oc = OutputChannels[static_cast<std::size_t>(n)];
        oc.IsVSTi = 0;
        oc.VSTiHandle = 0;
        oc.VSTiKey.clear();
        oc.Name = DefaultName(n);
        oc.VSTiMidiChannel = 0;
    }
    OutputChannels[kDrumOutput].IsDrums = -1;
}

void WriteOutputChannelSettings(io::BinaryWriter& w) {
    w.WriteInt32(kStoredUpperBound);
    for (const auto& oc : OutputChannels) io::WriteFields(w, oc);
}

OutputSettingsResult ReadOutputChannelSettings(io::BinaryReader& r) {
    const std::int32_t bound = r.ReadInt32();
    if (!r.Ok()) return OutputSettingsResult::Damaged;
    if (bound > kStoredUpperBound) return OutputSettingsResult::TooManyOutputs;
    std::array<OutputChannelRecord, kOutputChannelCount> read;
    for (int n = 0; n < kOutputChannelCount; ++n) {
        auto& oc = read[static_cast<std::size_t>(n)];
        io::ReadFields(r, oc);
        oc.OutputNumber = static_cast<std::uint8_t>(n);  // the stored number is not used: a record's number is its index
        // MIDI channels are counted from 0, so 15 is kept and 16 becomes 0.
        if (oc.VSTiMidiChannel > 15) oc.VSTiMidiChannel = 0;
        if (!r.Ok()) return OutputSettingsResult::Damaged;
    }
    OutputChannels = std::move(read);
    return OutputSettingsResult::Read;
}

}  // namespace mvr
