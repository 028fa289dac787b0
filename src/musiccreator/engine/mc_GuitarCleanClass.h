#pragma once
// The clean-guitar and piano part player: the block holds a whole QChord with
// its picking pattern, which a chord player (PartPlayers().NewQChord) voices and
// times against the shared song clock; this player only turns the chord
// player's note messages into notes on the part's channel. Without a chord
// player, or with a block whose Initialised byte is 0, the part is silent, live
// and rendered. A note-off goes out only for a note the player holds. A
// finger-picking chord that no pattern fits strums its chord instead.

#include <array>
#include <cstdint>
#include <memory>

#include "musiccreator/engine/HeldOutNotes.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PartPlayer.h"
#include "output/PartPlayers.h"

namespace mvr {

class mc_GuitarCleanClass final : public mc_PartPlayer {
public:
    // The octave a chord of relative notes plays in.
    static constexpr std::int16_t kActiveOctave = 3;

    ~mc_GuitarCleanClass() override;
    void SetMuteStatus(std::int16_t NewStatus) override;
    bool Play(double CurTime) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
    void MuteActiveNotes() override;
    // A new chord player for the block's chord, timed from StartTime (set it first).
    void LoadData(const std::uint8_t* Block) override;

    // The block's Initialised byte was not 0 and a chord player was made.
    bool Playing() const { return playing_; }

private:
    std::array<std::uint8_t, mcblock::kBytes> block_{};
    std::unique_ptr<QChordPlayer> chord_;
    bool playing_ = false;
    std::int16_t muteStatus_ = 0;
    HeldOutNotes held_;
};

}  // namespace mvr
