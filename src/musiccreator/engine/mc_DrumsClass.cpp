/*
 * Plays or renders a drum pattern whose hits are scaled to beats when loaded. NextDue is the one
 * place that takes hits, moving curI_ through them in stored order; live play, single stepping and
 * rendering all draw on it and so share that position. Optional groups are looked up in the
 * player's own block at each hit, so switching one takes effect during play. Notes sent live are
 * flagged by number until MuteActiveNotes ends them.
 */
#include "musiccreator/engine/mc_DrumsClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/PatternFiles.h"
#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

constexpr std::uint8_t kLowestRowNote = 27;
constexpr std::uint8_t kHighestRowNote = 87;
constexpr std::uint8_t kLoudest = 100;  // percent
constexpr double kSameInstant = 0.001;  // beats

std::int32_t Intensity(std::int32_t ChannelIndex) {
    if (ChannelIndex < 0 || ChannelIndex >= kChannelTableSlots) return 0;
    return ChannelTable[static_cast<std::size_t>(ChannelIndex)].Intensity;
}

// The channel's Intensity in percent of a hit's velocity, within 0..127.
std::int32_t LiveVelocity(std::int32_t ChannelIndex, std::int32_t Vol) {
    // Intensity 80 and a hit of 127 give 101.6, so 102.
    const double v = RoundHalfEven(static_cast<double>(Intensity(ChannelIndex) * Vol) / 100.0);
    return static_cast<std::int32_t>(std::clamp(v, 0.0, 127.0));
}

}  // namespace

// Once an optional cymbal has come up, later regular cymbals of the same instant are held back, so
// the optional one replaces them. Order matters: a regular cymbal that came first has already been
// let through. Other notes are unaffected.
bool mc_DrumsClass::CymbalRule::Sounds(double Beat, std::int32_t Note, bool Optional) {
    if (std::abs(Beat - instant_) > kSameInstant) {
        optionalCymbal_ = false;
        instant_ = Beat;
    }
    const bool cymbal = IsCymbalNote(Note);
    const bool sounds = Optional || !cymbal || !optionalCymbal_;
    if (cymbal && Optional) optionalCymbal_ = true;
    return sounds;
}

mc_DrumsClass::~mc_DrumsClass() { MuteActiveNotes(); }

void mc_DrumsClass::SetMuteStatus(std::int16_t NewStatus) {
    if (NewStatus == mute_) return;
    if (NewStatus == -1) MuteActiveNotes();
    mute_ = NewStatus;
}

// Takes at most one hit. A hit not yet due leaves d reset and curI_ in place; a switched-off
// optional hit is consumed and leaves Optional set without a note, which is how callers tell the
// two apart.
void mc_DrumsClass::NextDue(double CurTime, Due& d) {
    d = Due{};
    if (curI_ >= hits_.size()) {
        d.Note = kPatternDone;
        return;
    }
    const Hit& h = hits_[curI_];
    if (CurTime - StartTime < h.Beat) return;
    d.Beat = h.Beat;
    d.Optional = h.Group != 0;
    if (!d.Optional || ConstMCCtrlBlock(block_.data()).OptionalOn(h.Group)) {
        d.Note = rowNotes_[h.Row - 1U];
        // Volume is a percentage capped at 100 on loading, so the result stays within 127; 50
        // gives 64.
        d.Vol = static_cast<std::int32_t>(RoundHalfEven(h.Volume * 1.27));
    }
    ++curI_;
}

void mc_DrumsClass::GetNextNote(double CurTime, std::int32_t& Note, std::int32_t& Vol, std::int16_t& EvIsOptional) {
    Due d;
    NextDue(CurTime, d);
    EvIsOptional = d.Optional ? -1 : 0;
    Note = d.Note;
    // Vol keeps the caller's value when no note is returned.
    if (d.Note >= 0) Vol = d.Vol;
}

bool mc_DrumsClass::Play(double CurTime) {
    const bool result = !(CurTime - StartTime > EvLength);
    CymbalRule rule;
    Due d;
    for (;;) {
        NextDue(CurTime, d);
        if (d.Note >= 0) {
            const std::int32_t velocity = LiveVelocity(WorkChannelI, d.Vol);
            // The cymbal rule is asked first so that it sees each note, even one that muting or
            // zero velocity then silences.
            if (rule.Sounds(d.Beat, d.Note, d.Optional) && mute_ == 0 && velocity > 0) {
                MCNotes().ChannelNoteOn(WorkChannelI, d.Note, velocity, RecMode);
                sounding_[static_cast<std::size_t>(d.Note)] = true;
            }
            continue;
        }
        // Must be tested before the return below, or a switched-off hit would delay the due hits
        // behind it until the next call.
        if (d.Optional) continue;  // a switched-off optional hit
        // Running out of hits ends the part even before EvLength is reached.
        if (d.Note == kPatternDone) return false;
        return result;  // nothing more is due
    }
}

void mc_DrumsClass::MuteActiveNotes() {
    for (std::size_t n = 0; n < sounding_.size(); ++n) {
        if (!sounding_[n]) continue;
        sounding_[n] = false;
        MCNotes().ChannelNoteOff(WorkChannelI, static_cast<std::int32_t>(n), 100, RecMode);
    }
}

// Shares curI_ with live play, so rendering rewinds the player, even when muted. The velocities
// are the hits' own, without the channel's Intensity.
Render_MidiEventColClass& mc_DrumsClass::Render_GetEvents(Render_MidiEventColClass& List) {
    if (mute_ == 0) {
        const std::int32_t output = PartOutput(WorkChannelI);
        CymbalRule rule;
        Due d;
        curI_ = 0;
        while (curI_ < hits_.size()) {
            const double beat = hits_[curI_].Beat;
            if (beat >= EvLength) break;
            // An infinite time makes the due test pass, so each turn consumes exactly one hit and
            // the loop ends.
            NextDue(std::numeric_limits<double>::infinity(), d);  // always due
            if (d.Note >= 0 && rule.Sounds(d.Beat, d.Note, d.Optional) && d.Vol > 0)
                AddRenderEvent(List, output, StartTime + beat, d.Note, d.Vol);
        }
    }
    curI_ = 0;
    return List;
}

void mc_DrumsClass::Unload() {
    hits_.clear();
    titles_ = {};
    rowNotes_ = {};
    loaded_ = false;
}

void mc_DrumsClass::UsePattern(const DrumPattern& Pattern) {
    // Notes outside the range move to its nearest end: 20 becomes 27 and 100 becomes 87.
    for (std::size_t r = 0; r < rowNotes_.size(); ++r)
        rowNotes_[r] = std::clamp(Pattern.RowNotes[r], kLowestRowNote, kHighestRowNote);
    titles_ = Pattern.OptionalTitles;
    hits_.reserve(Pattern.Hits.size());
    const double length = Pattern.PatternLength;
    for (const DrumHit& h : Pattern.Hits) {
        // NextDue indexes rowNotes_ with Row - 1, so row 0 must not get in.
        if (h.Row < 1 || h.Row > kDrumRows || h.OptionalGroup > kDrumOptionalGroups) continue;
        // The whole pattern spans 4 beats: time 6 in a pattern of length 16 falls on beat 1.5.
        // Negative times move to 0.
        const double beat = std::max(h.Time / length * 4.0, 0.0);
        hits_.push_back({beat, h.OptionalGroup, h.Row, std::min(h.Volume, kLoudest)});
    }
    loaded_ = true;
}

void mc_DrumsClass::LoadData(const std::uint8_t* Block) {
    const ConstMCCtrlBlock b(Block);
    if (b.PatternSet() != -1) {
        LoadData(Block, std::nullopt);
        return;
    }
    const std::string name = b.PatternName();
    // A missing file is cached too, as an empty optional, so its name is not looked up again while
    // the cache holds it.
    const auto file = CachedPattern<std::optional<DrumPatternRead>>(std::string(kDrumPatternFolder) + '/' + name,
                                                                   [&] { return ReadDrumPatternFile(name); });
    LoadData(Block, *file);
}

void mc_DrumsClass::LoadData(const std::uint8_t* Block, const std::optional<DrumPatternRead>& File) {
    // Notes of the old pattern end before it is replaced.
    MuteActiveNotes();
    std::memcpy(block_.data(), Block, block_.size());
    MCCtrlBlock b(block_.data());
    curI_ = 0;
    Unload();
    if (b.PatternSet() != -1) return;
    if (!File || File->Status == DrumPatternStatus::NotAPattern) {
        // Clears the flag in the player's copy only; a damaged file leaves it set.
        b.SetPatternSet(0);  // no such pattern
        return;
    }
    if (File->Status == DrumPatternStatus::Ok) {
        UsePattern(File->Pattern);
        return;
    }
    // A damaged file leaves the pattern empty, and the user learns why.
    NoteIfDamaged(*File);
}

void mc_DrumsClass::Extra_SetOptionalStatus(std::int32_t OptionalN, std::int16_t NewStatus) {
    // OptionalN counts from 0, the block's groups from 1, because group 0 marks a hit that is not
    // optional.
    MCCtrlBlock(block_.data()).SetOptionalValue(OptionalN + 1, NewStatus);
}

std::string mc_DrumsClass::Extra_GetOptionalName(std::int32_t OptN) const {
    if (OptN < 0 || OptN >= kDrumOptionalGroups) return {};
    const auto group = static_cast<std::uint8_t>(OptN + 1);
    // A title is given only if a loaded hit belongs to the group, so unused groups come back as
    // empty names.
    const bool used = std::any_of(hits_.begin(), hits_.end(), [&](const Hit& h) { return h.Group == group; });
    return used ? titles_[static_cast<std::size_t>(OptN)] : std::string();
}

// Only rewinds; notes already sounding go on until MuteActiveNotes.
void mc_DrumsClass::Extra_ReStart() { curI_ = 0; }

}  // namespace mvr
