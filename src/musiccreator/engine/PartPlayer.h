#pragma once
// What every accompaniment part player shares: a part's settings block, a start
// beat, a length and a project channel; then either played live, call by call
// against a rising song position, or rendered at once into an event list.
// Live notes leave through MCNotes() with RecMode as IsLive. Releasing a player
// ends the notes it has sounding. Main thread only.

#include <cstdint>
#include <memory>

#include "output/RenderModule.h"

namespace mvr {

class mc_PartPlayer {
public:
    virtual ~mc_PartPlayer() = default;

    double StartTime = 0.0;         // beat the part starts at; set before LoadData
    double EvLength = 0.0;          // beats
    bool RecMode = false;           // IsLive of every note sent
    std::int32_t WorkChannelI = 0;  // channel-table slot that plays the part
    bool ShowKeyStatus = false;     // guitars: show notes on the recording keyboard

    // -1 mutes (sounding notes end first), 0 unmutes; the same status again does nothing.
    virtual void SetMuteStatus(std::int16_t NewStatus) = 0;
    // Sends what has fallen due at CurTime; false once the part is over.
    virtual bool Play(double CurTime) = 0;
    // Appends the whole part (StartTime for EvLength beats) to List.
    virtual Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) = 0;
    // Note-offs for the notes the player has sounding; it then holds none.
    virtual void MuteActiveNotes() = 0;
    // Takes a 200-byte settings block and loads the pattern it names; rewinds.
    virtual void LoadData(const std::uint8_t* Block) = 0;

    // Bass: the loaded lead-in's length in beats (others: 0), and dropping it.
    virtual double PreStart() const { return 0.0; }
    // The lead-in length a block gives, as PreStart() after LoadData(Block);
    // the bass finds it without loading the whole part.
    virtual double LeadInOf(const std::uint8_t* Block) {
        LoadData(Block);
        return PreStart();
    }
    virtual void SkipPrePattern() {}
    // Distorted guitar: the patches of plain, harmonics and muted lines.
    virtual void SetPatches(std::int32_t /*DefaultPatch*/, std::int32_t /*HarmonicsPatch*/, std::int32_t /*MutedPatch*/) {}
};

// A new player for style 0..4 (piano plays on the clean-guitar player); nullptr
// for any other code.
std::unique_ptr<mc_PartPlayer> NewStylePlayer(std::int32_t Style);

// The distorted-guitar patches of a channel-table slot: its Patch, and the
// patch indexes unpacked from CustomInt1 (harmonics) and CustomInt2 (muted).
void SetChannelPatches(mc_PartPlayer& Player, std::int32_t ChannelIndex);

// Live velocity of a channel's part notes: Intensity x 1.27, halves to even.
std::int32_t PartVelocity(std::int32_t ChannelIndex);
// The output number of a channel-table slot (0 for a slot not in use).
std::int32_t PartOutput(std::int32_t ChannelIndex);

}  // namespace mvr
