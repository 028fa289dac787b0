#pragma once
// The audio channels of one song loop mixed into one mixer stream: playing for
// playback and the recording runs, decoding for an export (which pulls it). Each
// channel joins through its effect chain: its player's mixer goes into the
// chain's input, the chain's output (which carries the channel's volume and pan)
// into this mixer. A channel without a chain (a chain never made for it) plays
// through a stage mixer of its own in the chain's place. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "output/AudioLibraryCalls.h"

namespace mvr {

class AudioChannelPlayerClass;

class AudioChannelsMixer {
public:
    explicit AudioChannelsMixer(bool DecodeMode);
    // Frees the mixer and the stage mixers; release the players first.
    ~AudioChannelsMixer();
    AudioChannelsMixer(const AudioChannelsMixer&) = delete;
    AudioChannelsMixer& operator=(const AudioChannelsMixer&) = delete;

    // 0 when the engine could not make the mixer (no engine runs).
    AudioLib::Handle Handle() const { return mixer_; }
    bool Decoding() const { return decode_; }

    // A player bound to the audio channel of ChannelTable slot Slot (ID
    // ChannelID), positioned at StartPos and joined to the mixer; nullptr when
    // there is no mixer or the slot holds no audio channel.
    std::unique_ptr<AudioChannelPlayerClass> AddChannel(std::int32_t Slot, std::int32_t ChannelID, double StartPos);
    // Starts the mixer (a decoding one is then pulled by its mixer).
    void Play();

private:
    AudioLib::Handle mixer_ = 0;
    bool decode_ = false;
    std::vector<AudioLib::Handle> stages_;  // stand-ins for missing chains
};

}  // namespace mvr
