#pragma once
// The distorted-guitar part player: a riff of timed note-on and note-off lines
// (RiffFile.h), moved to the part's chord root and octave. Note-on lines name
// the plain, muted or harmonics sound; the player keeps the patch of the plain
// lines it plays (CurPatch) and never switches the channel's patch, since a
// switch would change every channel on that output. Notes outside 0..127 are
// skipped. A note-off goes out only for a note the player holds.

#include <array>
#include <cstdint>
#include <vector>

#include "musiccreator/engine/HeldOutNotes.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PartPlayer.h"
#include "musiccreator/engine/RiffFile.h"

namespace mvr {

class mc_GuitarDistClass final : public mc_PartPlayer {
public:
    ~mc_GuitarDistClass() override;

    // Patch-list indexes of plain, muted ("m") and harmonics ("h") note-on lines.
    std::int32_t DefaultPatch = 0;
    std::int32_t MutedPatch = 0;
    std::int32_t HarmonicsPatch = 0;
    // The next item to play, and the last item's index (-1: no riff).
    std::int32_t CurI = 0;
    std::int32_t TotalEvents = -1;

    void SetMuteStatus(std::int16_t NewStatus) override;
    bool Play(double CurTime) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
    void MuteActiveNotes() override;
    // Reads the riff the block names when its RiffSet is -1; a missing file
    // leaves the part silent, with RiffSet 0 in the player's copy.
    void LoadData(const std::uint8_t* Block) override;
    void SetPatches(std::int32_t Default, std::int32_t Harmonics, std::int32_t Muted) override;

    // As LoadData, with the riff's items given (as ParseRiff returns them)
    // instead of read from the block's riff file. Items that ParseRiff could not
    // have returned (more than 31, a kind other than 1 or 2, a beat that is not
    // finite) leave the part silent.
    void LoadRiff(const std::uint8_t* Block, std::vector<RiffItem> Items);

    // The note semitone 0 of the riff plays: the chord root in 40..51, moved by
    // the block's Octave.
    std::int32_t BaseNote() const { return baseNote_; }
    // The patch of the last plain note-on line played; -1 after loading.
    std::int32_t CurPatch() const { return curPatch_; }
    // The patch-list index an item's line names.
    std::int32_t PatchOf(const RiffItem& Item) const;
    const std::vector<RiffItem>& Items() const { return items_; }
    // The player's copy of the block.
    ConstMCCtrlBlock Block() const { return ConstMCCtrlBlock(block_.data()); }

private:
    // Item i's note, -1 when it falls outside 0..127.
    std::int32_t NoteOf(std::size_t i) const;

    std::array<std::uint8_t, mcblock::kBytes> block_{};
    std::vector<RiffItem> items_;
    // The beat (from StartTime) at which playback reaches each item: its own
    // beat, or the latest beat of the lines before it when they are out of
    // order, never before the part's start. Live and rendered notes both use it.
    std::vector<double> due_;
    std::int32_t baseNote_ = 0;
    std::int32_t curPatch_ = -1;
    HeldOutNotes held_;
    std::int16_t muteStatus_ = 0;
};

}  // namespace mvr
