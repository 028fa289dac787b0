#pragma once
// The player of one audio channel while the song runs. A song loop (playback,
// the recording runs, the export) makes one per audio channel in use, binds it
// to the channel and to the output mixer of the channel's effect chain
// (InitData), positions it (SetTimePos) and calls Play on every pass with the
// song time. The player opens each clip of the channel's current take as a
// decoding file stream when the clip becomes due, adds it to its own mixer
// (MixStream, which carries the channel's effect slot), starts it at the right
// offset, applies the clip's fades, and frees it at its end; it applies the
// channel's volume and pan curves to the chain's output (PostFXMixStream). Up to
// 11 clips sound at once.
//
// Audio path: clip streams -> MixStream (the slot's effects; mute) -> the chain's
// input mixer -> plug-in effects -> the chain's output mixer (PostFXMixStream:
// volume and pan) -> the run's mixer.
//
// Main thread only: the loop is the only caller. The engine pulls the streams on
// its own threads; nothing here runs there.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/EventRecords.h"
#include "output/AudioLibraryCalls.h"

namespace mvr {

class ChannelClass;

// Where the players find clip number FileN's WAV file: the project's clip file,
// installed by the program's wiring. Unset, no file is found (clips are silent).
std::function<std::string(std::int32_t FileN)>& AudioClipFileOf();

// One clip sounding (or due to start on the next pass).
struct AudioVoice {
    bool Active = false;      // the voice holds a clip
    bool Reposition = false;  // position the stream on the next update pass
    bool Started = false;     // the stream has been positioned and started
    std::int32_t StartMS = 0;
    std::int32_t FadeInFromMS = 0;
    std::int32_t FadeInToMS = 0;
    double FadeInRate = 0.0;  // volume percent per millisecond
    std::int32_t FadeOutFromMS = 0;
    std::int32_t FadeOutToMS = 0;
    double FadeOutRate = 0.0;
    std::int32_t Volume = -1;  // last set by a fade, 0..100; -1: none set
    bool FadingIn = false;
    bool FadingOut = false;
    AudioLib::Handle Stream = 0;  // 0: the clip's file could not be opened (silent for its length)
    std::int32_t EndMS = 0;
    std::int32_t EventID = 0;  // the clip event the voice plays
};

class AudioChannelPlayerClass {
public:
    static constexpr std::int32_t kVoices = 11;

    AudioLib::Handle MixStream = 0;        // the player's own mixer (decoding, 44100 Hz stereo)
    AudioLib::Handle PostFXMixStream = 0;  // the chain's output mixer: the channel's volume and pan

    AudioChannelPlayerClass() = default;
    // Stops every voice, releases the effects set on MixStream and frees it.
    ~AudioChannelPlayerClass();
    AudioChannelPlayerClass(const AudioChannelPlayerClass&) = delete;
    AudioChannelPlayerClass& operator=(const AudioChannelPlayerClass&) = delete;

    // Binds the player to the channel of ChannelTable slot WChannelI and creates
    // MixStream (decoding when MixStream_DecodeMode; every loop passes true).
    void InitData(std::int32_t WChannelI, AudioLib::Handle PostFXMixStream, bool MixStream_DecodeMode);
    // Stops every voice and makes the clip of the take at or after CurTimeBeats
    // the next to start (one that spans it starts at once, part-way through).
    void SetTimePos(double CurTimeBeats);
    // One pass at song time CurTimeMS (= TimePos_To_TimeMS(CurTimeBeats)); false
    // when no clip sounds and none is due.
    bool Play(std::int32_t CurTimeMS, double CurTimeBeats);
    void SetMuteStatus(bool NewStatus);

    // Read access for the loops' tests.
    std::int16_t GetTake() const { return Take; }
    bool IsMuted() const { return Muted; }
    std::int32_t GetCurVolume() const { return CurVolume; }
    std::int32_t GetCurPan() const { return CurPan; }
    const AudioVoice& Voice(std::int32_t h) const { return Voices[static_cast<std::size_t>(h)]; }

private:
    // The next clip of the take from event I (I itself counting when IncludeI);
    // -1 at the list's end. Sets NextEndBeats to the clip's end.
    std::int32_t FindNextClip(std::int32_t I, bool IncludeI, double& StartBeats);
    // One voice, or every voice for -1.
    void StopVoices(std::int32_t h);
    std::int32_t ChooseVoice(std::int32_t T);
    // Makes the first clip of the take that spans CurTimeBeats or starts after
    // it the pending clip; a clip a voice already plays is passed over.
    void FindPendingFrom(double CurTimeBeats);
    bool VoicePlays(std::int32_t EventID) const;
    // Whether the pending clip is still the event it was, a clip of the take.
    bool PendingStillValid();
    void ApplySlotEffects();
    // Puts the voice's stream at song time CurTimeMS of its clip.
    void PositionVoice(const AudioVoice& v, std::int32_t CurTimeMS);
    void StartClip(std::int32_t CurTimeMS, const AudioClipData& Clip, double StartBeats, std::int32_t EventID);
    void UpdateVoices(std::int32_t CurTimeMS, bool& Sounding);

    std::int16_t Take = 0;
    std::int32_t NextEventI = -1;
    std::int32_t NextEventID = 0;
    double NextStartBeats = 0.0;
    double NextEndBeats = 0.0;
    std::shared_ptr<ChannelClass> ChannelEvents;
    std::int32_t WChannelI = -1;
    std::int32_t PanVolSlot = -1;
    std::int32_t CurVolume = 0;
    std::int32_t CurPan = 0;
    std::array<AudioVoice, kVoices> Voices{};
    bool Muted = false;
    // The list's revision when the pending clip was last looked for.
    std::uint64_t SeenRevision = 0;
};

}  // namespace mvr
