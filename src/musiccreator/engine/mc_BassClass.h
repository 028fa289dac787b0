#pragma once
// The bass part: one note at a time, the scale degrees of a fill pattern
// (optionally after a lead-in that starts before the part itself) played on a
// pentatonic ladder built from the block's key root with the chord root
// inserted. Live notes go out by the channel's output number.

#include <array>
#include <cstdint>

#include "musiccreator/engine/BassPatterns.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PartPlayer.h"

namespace mvr {

class mc_BassClass final : public mc_PartPlayer {
public:
    ~mc_BassClass() override;

    double PRE_Start = 0.0;          // beats of the loaded lead-in; 0 for none or after SkipPrePattern
    std::int32_t CurI = 0;           // next item to play
    std::int32_t TotalEvents = -1;   // last item (-1: none)

    void SetMuteStatus(std::int16_t NewStatus) override;
    bool Play(double CurTime) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
    void MuteActiveNotes() override;
    // Reads the lead-in and fill files the block names (a file not found
    // clears its set flag in the player's copy), then LoadPattern.
    void LoadData(const std::uint8_t* Block) override;
    // Takes the block and a pattern already read; rewinds.
    void LoadPattern(const std::uint8_t* Block, const BassPattern& Pattern);

    double PreStart() const override { return PRE_Start; }
    // Drops the lead-in: the part starts with its fill at StartTime.
    void SkipPrePattern() override;

    // The player's copy of the block.
    ConstMCCtrlBlock Block() const { return ConstMCCtrlBlock(block_.data()); }
    // Item i's beat from StartTime and its note (-1: its degree is off the ladder).
    double ItemBeat(std::int32_t i) const { return items_[static_cast<std::size_t>(i)].Beat; }
    std::int32_t ItemNote(std::int32_t i) const { return notes_[static_cast<std::size_t>(i)]; }
    std::int32_t PreLastIndex() const { return preLastIndex_; }
    const BassLadder& Ladder() const { return ladder_; }

private:
    std::array<std::uint8_t, mcblock::kBytes> block_{};
    BassLadder ladder_;
    std::array<BassItem, kBassMaxItems> items_{};
    std::array<std::int32_t, kBassMaxItems> notes_{};
    std::int32_t preLastIndex_ = -1;
    std::int32_t sounding_ = -1;     // the note this player holds (-1: none)
    std::int32_t soundingOut_ = 0;   // and the output it holds it on
    std::int16_t muteStatus_ = 0;    // non-zero: muted
};

}  // namespace mvr
