#pragma once
// The drums part player: one bar-long drum pattern file named in the part's
// block, played once from StartTime, its optional hit groups switched on or off
// by the block. Its notes go out by channel (the channel's drum output).
//
// Cymbal rule: at one instant, a regular cymbal hit is dropped when an optional
// cymbal hit was taken before it (the file's order of hits decides), so that a
// switched-on optional crash replaces the ride under it. Live and rendered alike.
//
// A damaged pattern file plays as an empty pattern; hits whose row or group
// names no row or group are skipped, a hit before the bar's start plays at its
// start, and a volume above 100 counts as 100. A
// hit whose velocity comes out 0 is silent: no note-on (which would be a
// note-off) is sent or rendered for it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PartPlayer.h"

namespace mvr {

class mc_DrumsClass final : public mc_PartPlayer {
public:
    // What GetNextNote hands back in Note besides a drum note.
    static constexpr std::int32_t kNothingDue = -1;
    static constexpr std::int32_t kPatternDone = -1000;

    mc_DrumsClass() = default;
    // Ends the notes it has sounding.
    ~mc_DrumsClass() override;
    mc_DrumsClass(const mc_DrumsClass&) = delete;
    mc_DrumsClass& operator=(const mc_DrumsClass&) = delete;

    void SetMuteStatus(std::int16_t NewStatus) override;
    // Sends every hit due at CurTime; false once past EvLength (the due hits of
    // that call still sound) or once the hits have run out.
    bool Play(double CurTime) override;
    // Note-offs for the notes it has sounding; it then holds none.
    void MuteActiveNotes() override;
    // Hands out the next hit once due at CurTime: Note is its drum note and Vol
    // its volume x 1.27; kNothingDue when it is not due yet or (EvIsOptional -1)
    // its optional group is switched off; kPatternDone after the last hit.
    void GetNextNote(double CurTime, std::int32_t& Note, std::int32_t& Vol, std::int16_t& EvIsOptional);
    // The hits before StartTime + EvLength as note-ons on the channel's output,
    // at volume x 1.27 (no note-offs; nothing when muted). Marks nothing
    // sounding; rewinds.
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
    // Copies the block and, when its PatternSet is -1, loads the pattern it
    // names from the "Drums" folder. Notes still sounding end first; rewinds.
    void LoadData(const std::uint8_t* Block) override;
    // The same with the pattern file's content already read (nothing: no such file).
    void LoadData(const std::uint8_t* Block, const std::optional<DrumPatternRead>& File);

    // Switches optional group OptionalN + 1 (OptionalN 0..4): -1 on, 0 off.
    void Extra_SetOptionalStatus(std::int32_t OptionalN, std::int16_t NewStatus);
    // The title of group OptN + 1 (OptN 0..4) when a loaded hit belongs to it, else "".
    std::string Extra_GetOptionalName(std::int32_t OptN) const;
    // Plays the pattern again from its first hit.
    void Extra_ReStart();

    // The loaded hits; -1 while no pattern is loaded.
    std::int32_t HitCount() const { return loaded_ ? static_cast<std::int32_t>(hits_.size()) : -1; }
    // The PatternSet of the player's copy of the block: 0 after a missing or
    // foreign file.
    std::int16_t PatternSet() const { return ConstMCCtrlBlock(block_.data()).PatternSet(); }

private:
    struct Hit {
        double Beat = 0.0;  // within the bar
        std::uint8_t Group = 0;
        std::uint8_t Row = 1;
        std::uint8_t Volume = 0;
    };
    struct Due {
        std::int32_t Note = kNothingDue;
        std::int32_t Vol = 0;
        bool Optional = false;
        double Beat = 0.0;
    };
    // At one instant (hits within 0.001 beat), whether the next hit sounds.
    class CymbalRule {
    public:
        bool Sounds(double Beat, std::int32_t Note, bool Optional);

    private:
        bool optionalCymbal_ = false;
        double instant_ = 0.0;
    };

    void NextDue(double CurTime, Due& d);
    void UsePattern(const DrumPattern& Pattern);
    void Unload();

    std::array<std::uint8_t, mcblock::kBytes> block_{};
    std::array<std::uint8_t, kDrumRows> rowNotes_{};
    std::array<std::string, kDrumOptionalGroups> titles_;
    std::vector<Hit> hits_;
    bool loaded_ = false;
    std::size_t curI_ = 0;  // the next hit, from 0
    std::array<bool, 128> sounding_{};
    std::int16_t mute_ = 0;
};

}  // namespace mvr
