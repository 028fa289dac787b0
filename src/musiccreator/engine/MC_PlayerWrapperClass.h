#pragma once
// One accompaniment part played on its own (style keys, the key set-up's test
// play, the events editor's preview, Music Creator events in channels and their
// render): the part player of the chosen style behind one object. A style
// above 4 has no player: the part sounds nothing and Play ends at once.
// Releasing the wrapper releases its player, which silences it.

#include <memory>

#include "musiccreator/engine/PartPlayer.h"
#include "output/PartPlayers.h"

namespace mvr {

class MC_PlayerWrapperClass final : public MCPartPlayer {
public:
    // Stores the style and creates its player (the one made before is released).
    void SetStyle(std::int32_t Style) override;
    // Also the wrapper's ShowKeyStatus; a distorted guitar takes the channel's patches.
    void SetClassParams(double StartTime, double EvLength, std::int32_t WorkChannelI, bool RecMode) override;
    // A bass part then reports its lead-in in PrePatternLength and either skips
    // it (PlayBassPreEvent false) or, with AutoAddPreLength, plays that much longer.
    void LoadData(const std::array<std::uint8_t, 201>& Block) override;
    bool Play(double CurTime) override;
    void MuteActiveNotes() override;
    void SetMuteStatus(std::int16_t NewStatus) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;

    std::int32_t Style() const { return style_; }
    // The player of the style (nullptr: none).
    mc_PartPlayer* Player() const { return player_.get(); }

private:
    std::int32_t style_ = -1;
    std::unique_ptr<mc_PartPlayer> player_;
};

}  // namespace mvr
