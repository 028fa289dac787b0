/*
 * Plays one chord part live and renders it, leaving voicing and timing to a chord player built
 * from the block. LoadData must come first: it copies the block, makes the chord player and sets
 * playing_, which gates both Play and Render_GetEvents. Play polls the chord player with the clock
 * and passes its messages through held_, which MuteActiveNotes empties.
 */
#include "musiccreator/engine/mc_GuitarCleanClass.h"

#include <algorithm>

#include "base/VGetTickCount.h"

namespace mvr {
namespace {
constexpr std::int32_t kRenderVelocity = 127;
}

mc_GuitarCleanClass::~mc_GuitarCleanClass() { MuteActiveNotes(); }

void mc_GuitarCleanClass::SetMuteStatus(std::int16_t NewStatus) {
    if (NewStatus == muteStatus_) return;
    if (NewStatus == -1) MuteActiveNotes();
    muteStatus_ = NewStatus;
}

void mc_GuitarCleanClass::LoadData(const std::uint8_t* Block) {
    std::copy_n(Block, mcblock::kBytes, block_.begin());
    const PartPlayerServices& services = PartPlayers();
    chord_ = services.NewQChord ? services.NewQChord() : nullptr;
    if (chord_ != nullptr) {
        chord_->WorkClock = &SharedSongClock;
        // A finger-pick pattern that fits no way onto the bar's chord never
        // leaves the bar silent: the part strums the chord instead.
        chord_->StrumWithoutPattern = true;
        // StartTime is handed over here, so a StartTime changed later does not reach the chord
        // player until the next load.
        chord_->SetQchordData(ConstMCCtrlBlock(block_.data()).Chord(), kActiveOctave, StartTime);
    }
    playing_ = chord_ != nullptr && ConstMCCtrlBlock(block_.data()).Initialised() != 0;
}

bool mc_GuitarCleanClass::Play(double CurTime) {
    if (!playing_) return false;
    const double elapsed = CurTime - StartTime;
    if (elapsed > EvLength) return false;
    // Notes fall due from the part's start to just before its end, as rendered.
    if (!(elapsed >= 0.0) || !(elapsed < EvLength)) return true;
    QChordPlayer::NoteArray notes{};
    QChordPlayer::NoteArray messages{};
    // The result is the index of the last message, not a count: 0 means one message, and a
    // negative value skips the loop.
    const std::int32_t last = std::min(chord_->GetMsg_On_Time(CurTime, notes, messages), QChordPlayer::kMaxMessages - 1);
    for (std::int32_t i = 0; i <= last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (messages[k] == QChordPlayer::kMsgNoteOn) {
            // A muted part still polls and drops the note-ons, so unmuting joins the chord at its
            // current place.
            if (muteStatus_ == 0) held_.On(*this, notes[k]);
        } else if (messages[k] == QChordPlayer::kMsgNoteOff) {
            held_.Off(*this, notes[k]);
        }
    }
    return true;
}

Render_MidiEventColClass& mc_GuitarCleanClass::Render_GetEvents(Render_MidiEventColClass& List) {
    if (muteStatus_ != 0 || !playing_) return List;
    return chord_->Render_GetEvents(List, PartOutput(WorkChannelI), kRenderVelocity, true, EvLength);
}

void mc_GuitarCleanClass::MuteActiveNotes() { held_.ReleaseAll(*this); }

}  // namespace mvr
