/*
 * Forwards each call to the part player of the chosen style, or does nothing when that style has
 * none. SetStyle has to come first because it creates the player, then SetClassParams, then
 * LoadData, which may lengthen or shorten what was set up.
 */
#include "musiccreator/engine/MC_PlayerWrapperClass.h"

#include "musiccreator/engine/MCStyles.h"

namespace mvr {

void MC_PlayerWrapperClass::SetStyle(std::int32_t Style) {
    style_ = Style;
    player_.reset();  // the old part ends before the new one exists
    player_ = NewStylePlayer(Style);
}

void MC_PlayerWrapperClass::SetClassParams(double StartTime, double EvLength, std::int32_t WorkChannelI,
                                           bool RecMode) {
    if (!player_) return;
    player_->RecMode = RecMode;
    player_->StartTime = StartTime;
    player_->EvLength = EvLength;
    player_->WorkChannelI = WorkChannelI;
    player_->ShowKeyStatus = ShowKeyStatus;
    if (style_ == MCStyle_GuitarDist) SetChannelPatches(*player_, WorkChannelI);
}

void MC_PlayerWrapperClass::LoadData(const std::array<std::uint8_t, 201>& Block) {
    if (!player_) return;
    player_->LoadData(Block.data());
    if (style_ != MCStyle_Bass) return;
    // Asked only after the block is loaded, since the lead-in belongs to the loaded settings.
    const double pre = player_->PreStart();
    PrePatternLength = pre;
    if (pre <= 0.0) return;
    if (!PlayBassPreEvent) {
        player_->SkipPrePattern();
    } else if (AutoAddPreLength) {
        // Adds to the length SetClassParams assigned, so calling that afterwards would undo it.
        // Length 4 with a lead-in of 1 plays 5.
        player_->EvLength += pre;
    }
}

bool MC_PlayerWrapperClass::Play(double CurTime) { return player_ ? player_->Play(CurTime) : false; }

void MC_PlayerWrapperClass::MuteActiveNotes() {
    if (player_) player_->MuteActiveNotes();
}

void MC_PlayerWrapperClass::SetMuteStatus(std::int16_t NewStatus) {
    if (player_) player_->SetMuteStatus(NewStatus);
}

Render_MidiEventColClass& MC_PlayerWrapperClass::Render_GetEvents(Render_MidiEventColClass& List) {
    // Without a player the caller's list comes back untouched.
    return player_ ? player_->Render_GetEvents(List) : List;
}

}  // namespace mvr
