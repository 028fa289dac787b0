#include "vst/VstDsp.h"

#include <array>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"

namespace mvr {

AudioLib::Handle MainMixer = 0;
AudioLib::Handle IdleMixer = 0;

namespace {

constexpr std::uint32_t kMixerRate = 44100;
constexpr std::int32_t kMetronomeOutput = 9;

}  // namespace

void RebuildAudioRouting(bool DecodeMode, bool RouteOutput0) {
    if (DirectXOutputActive == 0) return;
    // A mixer of an engine that was freed since (the device changed) is made anew.
    if (IdleMixer == 0 || AudioLib::ChannelIsActive(IdleMixer) != AudioLib::kActivePlaying) {
        IdleMixer = AudioLib::Mixer_StreamCreate(kMixerRate, 2, 0);
        AudioLib::ChannelPlay(IdleMixer, false);
    }
    if (MainMixer != 0 && AudioLib::ChannelIsActive(MainMixer) != AudioLib::kActiveStopped)
        AudioLib::StreamFree(MainMixer);  // drops what was attached
    MainMixer = AudioLib::Mixer_StreamCreate(kMixerRate, 2, DecodeMode ? AudioLib::kStreamDecode : 0);
    if (!DecodeMode) AudioLib::ChannelPlay(MainMixer, true);

    std::array<bool, kOutputChannelCount> done{};
    const auto route = [&](std::int32_t n) {
        if (n < 0 || n >= kOutputChannelCount || done[static_cast<std::size_t>(n)]) return;
        done[static_cast<std::size_t>(n)] = true;
        if (OutputChannels[static_cast<std::size_t>(n)].IsVSTi != 0) return;
        AudioLib::Mixer_StreamAddChannel(MainMixer, GetSynthStream(n), 0);
    };
    for (std::int32_t slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (r.InUse == -1 && !IsAudioChannel(r)) route(r.OutputIndex);
    }
    route(kMetronomeOutput);
    if (RouteOutput0) route(0);
}

AudioLib::Handle GetMainMixer() { return MainMixer; }

void ResetAudioRouting() {
    MainMixer = 0;
    IdleMixer = 0;
}

}  // namespace mvr
