/*
 * Plays or renders a bass line of which one note sounds at a time. Loading resolves each item's
 * degree to a note once, and Play then walks the items with CurI while Render_GetEvents reads them
 * without moving it. Both rely on the items standing in beat order. The held note and its output
 * are remembered so that its note-off can be sent later, also when the player is destroyed.
 */
#include "musiccreator/engine/mc_BassClass.h"

#include <algorithm>
#include <string>

#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/PatternFiles.h"

namespace mvr {

mc_BassClass::~mc_BassClass() { MuteActiveNotes(); }

void mc_BassClass::SetMuteStatus(std::int16_t NewStatus) {
    if (NewStatus == muteStatus_) return;
    // Only -1 ends the held note at once; any other non-zero status just keeps new notes from
    // starting.
    if (NewStatus == -1) MuteActiveNotes();
    muteStatus_ = NewStatus;
}

bool mc_BassClass::Play(double CurTime) {
    const double pos = CurTime - StartTime;
    const bool result = !(pos > EvLength);
    // Catches up on everything due, so a late call sends several items in turn. CurI also advances
    // while muted, so unmuting resumes at the current position instead of replaying missed notes.
    while (CurI >= 0 && CurI <= TotalEvents && pos >= items_[static_cast<std::size_t>(CurI)].Beat) {
        const std::int32_t note = notes_[static_cast<std::size_t>(CurI)];
        ++CurI;
        if (note < 0) continue;  // off the ladder: played as if the line were not there
        // One note at a time: the held note ends where the next one starts.
        MuteActiveNotes();
        if (muteStatus_ != 0) continue;
        soundingOut_ = PartOutput(WorkChannelI);
        MCNotes().OutNoteOn(soundingOut_, note, PartVelocity(WorkChannelI), RecMode);
        sounding_ = note;
    }
    return result;
}

Render_MidiEventColClass& mc_BassClass::Render_GetEvents(Render_MidiEventColClass& List) {
    if (muteStatus_ != 0) return List;
    const std::int32_t out = PartOutput(WorkChannelI);
    std::int32_t previous = -1;
    for (std::int32_t i = 0; i <= TotalEvents; ++i) {
        const double t = StartTime + items_[static_cast<std::size_t>(i)].Beat;
        if (t - StartTime >= EvLength) break;
        const std::int32_t note = notes_[static_cast<std::size_t>(i)];
        if (note < 0) continue;
        // The old note ends at the beat where the next begins, and its end is added first. Items
        // at beats 0 and 2 with EvLength 4 give on at 0, off and on at 2, off at 4.
        if (previous >= 0) AddRenderEvent(List, out, t, previous, 0);
        AddRenderEvent(List, out, t, note, 127);
        previous = note;
    }
    if (previous >= 0) AddRenderEvent(List, out, StartTime + EvLength, previous, 0);
    return List;
}

// Uses the output stored at note-on, so the note-off reaches the right place even if the channel's
// output has changed since.
void mc_BassClass::MuteActiveNotes() {
    if (sounding_ < 0) return;
    const std::int32_t note = sounding_;
    sounding_ = -1;
    MCNotes().OutNoteOff(soundingOut_, note, 100, RecMode);
}

void mc_BassClass::LoadData(const std::uint8_t* Block) {
    // A local copy takes the cleared flags, so the caller's block stays as it was.
    std::array<std::uint8_t, mcblock::kBytes> copy{};
    std::copy_n(Block, copy.size(), copy.begin());
    MCCtrlBlock b(copy.data());
    std::optional<std::string> leadIn, fill;
    if (b.PreSet() == -1) {
        leadIn = ReadPatternFile(kBassFolder, b.PreName(), ".pre");
        if (!leadIn) b.SetPreSet(0);
    }
    if (b.FillSet() == -1) {
        fill = ReadPatternFile(kBassFolder, b.FillName(), ".txt");
        if (!fill) b.SetFillSet(0);
    }
    LoadPattern(copy.data(), ReadBassPattern(leadIn ? std::optional<std::string_view>(*leadIn) : std::nullopt,
                                             fill ? std::optional<std::string_view>(*fill) : std::nullopt));
}

void mc_BassClass::LoadPattern(const std::uint8_t* Block, const BassPattern& Pattern) {
    std::copy_n(Block, block_.size(), block_.begin());
    const ConstMCCtrlBlock b(block_.data());
    ladder_ = BuildBassLadder(b.KeyRoot(), b.ChordNote());
    const std::size_t count = std::min(Pattern.Items.size(), items_.size());
    for (std::size_t i = 0; i < count; ++i) {
        items_[i] = Pattern.Items[i];
        notes_[i] = BassDegreeNote(ladder_, items_[i].Degree).value_or(-1);
    }
    // With no items this is -1, which keeps both the play and render loops from running.
    TotalEvents = static_cast<std::int32_t>(count) - 1;
    // PRE_Start is kept only if lead-in items were really loaded, since SkipPrePattern subtracts
    // it from the beats.
    preLastIndex_ = std::min(Pattern.PreLastIndex, TotalEvents);
    PRE_Start = preLastIndex_ >= 0 ? Pattern.PreStart : 0.0;
    CurI = 0;
}

// Moves the fill items to the front and shifts them to start at beat 0. With preLastIndex_ 1,
// PRE_Start 4 and beats 0, 2, 4, 6, the items left are at 0 and 2 and TotalEvents is 1. Without a
// lead-in it only rewinds.
void mc_BassClass::SkipPrePattern() {
    const std::int32_t first = preLastIndex_ + 1;
    std::int32_t n = 0;
    for (std::int32_t i = first; i <= TotalEvents; ++i, ++n) {
        items_[static_cast<std::size_t>(n)] = items_[static_cast<std::size_t>(i)];
        items_[static_cast<std::size_t>(n)].Beat -= PRE_Start;
        notes_[static_cast<std::size_t>(n)] = notes_[static_cast<std::size_t>(i)];
    }
    TotalEvents = n - 1;
    preLastIndex_ = -1;
    PRE_Start = 0.0;
    CurI = 0;
}

}  // namespace mvr
