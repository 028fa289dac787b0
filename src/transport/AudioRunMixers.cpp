/*
 * Adapts AudioChannelsMixer and its channel players to the interfaces the song loops use,
 * forwarding each call to the wrapped object.
 */
#include "transport/AudioRunMixers.h"

#include "audio/AudioChannelPlayer.h"
#include "audio/AudioChannelsMixer.h"

namespace mvr {

namespace {

class ChannelRunPlayer final : public AudioRunPlayer {
public:
    // Takes sole ownership; the player must not be null, since the methods dereference it
    // unchecked.
    explicit ChannelRunPlayer(std::unique_ptr<AudioChannelPlayerClass> player) : player_(std::move(player)) {}
    void SetTimePos(double TimePos) override { player_->SetTimePos(TimePos); }
    bool Play(std::int32_t CurTimeMS, double CurTimeBeats) override { return player_->Play(CurTimeMS, CurTimeBeats); }
    void SetMuteStatus(bool Muted) override { player_->SetMuteStatus(Muted); }

private:
    std::unique_ptr<AudioChannelPlayerClass> player_;
};

class ChannelsRunMixer final : public AudioRunMixer {
public:
    explicit ChannelsRunMixer(bool DecodeMode) : mixer_(DecodeMode) {}
    // A zero handle counts as a mixer that could not be made.
    bool Made() const { return mixer_.Handle() != 0; }
    std::uint32_t MixerHandle() const override { return mixer_.Handle(); }
    std::unique_ptr<AudioRunPlayer> AddChannel(std::int32_t Slot, std::int32_t ChannelID, double StartPos) override {
        std::unique_ptr<AudioChannelPlayerClass> player = mixer_.AddChannel(Slot, ChannelID, StartPos);
        // Null is passed on unwrapped, so a caller can test the result; the recording run then
        // keeps that channel silent.
        if (!player) return nullptr;
        return std::make_unique<ChannelRunPlayer>(std::move(player));
    }
    void Play() override { mixer_.Play(); }

private:
    AudioChannelsMixer mixer_;
};

}  // namespace

std::unique_ptr<AudioRunMixer> NewAudioRunMixer(bool DecodeMode) {
    auto mixer = std::make_unique<ChannelsRunMixer>(DecodeMode);
    // The unusable mixer is destroyed on this return, and the caller gets null.
    if (!mixer->Made()) return nullptr;
    return mixer;
}

}  // namespace mvr
