/*
 * Joins the audio channels of a song loop into one mixer stream. AddChannel makes a player for a
 * slot, links it through the channel's effect chain or a substitute stage, and hands it to the
 * caller, who owns it and drives its passes; this class keeps only the mixer and the stages.
 */
#include "audio/AudioChannelsMixer.h"

#include "audio/AudioChannelPlayer.h"
#include "model/GlobalChannelsManager.h"
#include "vst/FxChain.h"
#include "vst/VstDsp.h"

namespace mvr {

namespace {
constexpr std::uint32_t kMixRate = 44100;
}

AudioChannelsMixer::AudioChannelsMixer(bool DecodeMode)
    : mixer_(AudioLib::Mixer_StreamCreate(kMixRate, 2, DecodeMode ? AudioLib::kStreamDecode : 0)),
      decode_(DecodeMode) {}

AudioChannelsMixer::~AudioChannelsMixer() {
    if (mixer_ != 0) AudioLib::StreamFree(mixer_);
    for (AudioLib::Handle stage : stages_) AudioLib::StreamFree(stage);
}

std::unique_ptr<AudioChannelPlayerClass> AudioChannelsMixer::AddChannel(std::int32_t Slot, std::int32_t ChannelID,
                                                                       double StartPos) {
    if (mixer_ == 0 || Slot < 0 || Slot >= kUserChannelSlots) return nullptr;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(Slot)];
    if (!ChannelSlotInUse(Slot) || !IsAudioChannel(r) || r.ChannelID != ChannelID) return nullptr;

    AudioLib::Handle input = 0;
    AudioLib::Handle output = 0;
    if (ChannelVSTData* chain = GetChannelFxChain(ChannelID, "")) {
        input = chain->BassMixHandle_Input();
        output = chain->BassMixHandle_Output();
    }
    // Both ends are needed. One stage then serves as input and output, so it also carries the
    // channel's volume and pan.
    if (input == 0 || output == 0) {
        const AudioLib::Handle stage = CreateChainMixer();
        if (stage == 0) return nullptr;
        stages_.push_back(stage);
        input = output = stage;
    }

    auto player = std::make_unique<AudioChannelPlayerClass>();
    player->InitData(Slot, output, true);
    // Needs the event list that InitData has just bound.
    player->SetTimePos(StartPos);
    // Detaches the output from any mixer it was in before it joins this one.
    AudioLib::Mixer_ChannelRemove(output);
    AudioLib::Mixer_StreamAddChannel(input, player->MixStream, 0);
    AudioLib::Mixer_StreamAddChannel(mixer_, output, 0);
    return player;
}

void AudioChannelsMixer::Play() {
    if (mixer_ != 0) AudioLib::ChannelPlay(mixer_, false);
}

}  // namespace mvr
