#pragma once
// The 32 output channels every MIDI project channel plays through, and their
// stored form in the project file.

#include <array>
#include <cstdint>
#include <string>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

inline constexpr int kOutputChannelCount = 32;
inline constexpr int kDrumOutput = 9;

// The key of output n's effect chain: n followed by "out".
inline std::string OutputChainKey(std::int32_t Output) { return std::to_string(Output) + "out"; }

struct OutputChannelRecord {
    std::string Name;
    std::int16_t PatchEnabled = 0;     // -1: a channel's patch change is applied
    std::int16_t IsDrums = 0;          // -1 on the drum output only
    std::int16_t IsVSTi = 0;           // plays a loaded VST instrument
    std::string VSTiKey;               // key of that instrument
    std::int32_t VSTiHandle = 0;
    std::uint8_t OutputNumber = 0;     // equal to the record's own index
    std::uint8_t VSTiMidiChannel = 0;  // MIDI channel 0..15 on the instrument
    std::int16_t Reserved = 0;         // kept as read
};

template <class IO>
constexpr void Fields(IO& f, OutputChannelRecord& oc) {
    f(io::Text16{oc.Name});
    f(io::Bool16{oc.PatchEnabled});
    f(io::Bool16{oc.IsDrums});
    f(io::Bool16{oc.IsVSTi});
    f(io::Text16{oc.VSTiKey});
    f(oc.VSTiHandle);
    f(oc.OutputNumber);
    f(oc.VSTiMidiChannel);
    f(oc.Reserved);
}
// With both texts empty.
static_assert(io::RecordBytes<OutputChannelRecord>() == 18);

extern std::array<OutputChannelRecord, kOutputChannelCount> OutputChannels;

// The start-up defaults: names "Channel 1".."Channel 32" ("Channel 10 (Drums)" on
// the drum output), patches enabled, no instruments, OutputNumber = index.
void InitOutputChannels();

// What a cleared project starts with: no instrument bindings and the default
// names; the drum output marked again.
void ClearOutputChannels();

// The project-file section: the upper bound 31 as a 32-bit value, then the 32
// records field by field.
void WriteOutputChannelSettings(io::BinaryWriter& w);
// Reads the section at the reader's position. An upper bound above 31 names
// outputs the program does not have: nothing more is read (TooManyOutputs);
// any other bound is followed by the 32 records. Damaged when the bytes are
// short. Only Read changes the outputs. Each record keeps its own index as
// OutputNumber whatever the file holds, and an instrument MIDI channel above 15
// becomes 0.
enum class OutputSettingsResult { Read, TooManyOutputs, Damaged };
OutputSettingsResult ReadOutputChannelSettings(io::BinaryReader& r);

}  // namespace mvr
