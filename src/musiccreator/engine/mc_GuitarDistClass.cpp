/*
 * Plays a riff's timed lines as notes, live or rendered. LoadData reads and parses the file and
 * hands the items to LoadRiff, which resets the player and works out the base note and each line's
 * due beat. Play moves CurI forward through the lines as the clock reaches them, while
 * Render_GetEvents walks the whole list and leaves CurI alone. Both take pitches from NoteOf and
 * times from due_, so they agree.
 */
#include "musiccreator/engine/mc_GuitarDistClass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "musiccreator/engine/PatternFiles.h"

namespace mvr {
namespace {

constexpr std::int32_t kRenderVelocity = 127;

// One bad item rejects the whole riff. An infinite beat, for instance, would make every later
// line's due beat infinite too, and none of them would play.
bool Usable(const std::vector<RiffItem>& Items) {
    if (Items.size() > static_cast<std::size_t>(kRiffMaxItems)) return false;
    return std::all_of(Items.begin(), Items.end(), [](const RiffItem& i) {
        return (i.Kind == kRiffNoteOn || i.Kind == kRiffNoteOff) && std::isfinite(i.Beat);
    });
}

}  // namespace

mc_GuitarDistClass::~mc_GuitarDistClass() { MuteActiveNotes(); }

void mc_GuitarDistClass::SetPatches(std::int32_t Default, std::int32_t Harmonics, std::int32_t Muted) {
    DefaultPatch = Default;
    HarmonicsPatch = Harmonics;
    MutedPatch = Muted;
}

void mc_GuitarDistClass::SetMuteStatus(std::int16_t NewStatus) {
    if (NewStatus == muteStatus_) return;
    if (NewStatus == -1) MuteActiveNotes();
    muteStatus_ = NewStatus;
}

std::int32_t mc_GuitarDistClass::PatchOf(const RiffItem& Item) const {
    switch (Item.Sound) {
        case RiffSound::Muted: return MutedPatch;
        case RiffSound::Harmonics: return HarmonicsPatch;
        default: return DefaultPatch;
    }
}

std::int32_t mc_GuitarDistClass::NoteOf(std::size_t i) const {
    const std::int32_t note = baseNote_ + items_[i].Semitones;
    return note >= 0 && note <= 127 ? note : -1;
}

// The reset comes before the items are checked, so a rejected riff leaves both lists empty and
// TotalEvents at -1, and Play finds nothing to do.
void mc_GuitarDistClass::LoadRiff(const std::uint8_t* Block, std::vector<RiffItem> Items) {
    curPatch_ = -1;
    std::copy_n(Block, mcblock::kBytes, block_.begin());
    CurI = 0;
    TotalEvents = -1;
    items_.clear();
    due_.clear();

    const ConstMCCtrlBlock b(block_.data());
    baseNote_ = b.ChordNote() + 36;
    // Roots below 40 go up an octave: chord note 3 gives 39 and so 51, while chord note 4 gives 40
    // and stays. An Octave of 1 then makes these 63 and 52.
    if (baseNote_ < 40) baseNote_ += 12;
    baseNote_ += 12 * b.Octave();

    if (!Usable(Items)) return;
    items_ = std::move(Items);
    double reached = 0.0;
    // A running maximum keeps due_ from ever falling: beats 0, 2, 1 become 0, 2, 2, and a negative
    // first beat becomes 0.
    for (const RiffItem& item : items_) {
        reached = std::max(reached, item.Beat);
        due_.push_back(reached);
    }
    TotalEvents = static_cast<std::int32_t>(items_.size()) - 1;
}

void mc_GuitarDistClass::LoadData(const std::uint8_t* Block) {
    const ConstMCCtrlBlock b(Block);
    if (b.RiffSet() != -1) {
        LoadRiff(Block, {});
        return;
    }
    const std::optional<std::string> bytes = ReadPatternFile(kRiffFolder, b.RiffName(), ".txt");
    if (!bytes) {
        LoadRiff(Block, {});
        // This must follow LoadRiff, which copies the caller's block over block_ and would undo
        // the change.
        MCCtrlBlock(block_.data()).SetRiffSet(0);
        return;
    }
    LoadRiff(Block, ParseRiff(*bytes));
}

bool mc_GuitarDistClass::Play(double CurTime) {
    const double elapsed = CurTime - StartTime;
    // The result is settled before the loop, so a late call still plays what is left: with
    // EvLength 4 and elapsed 4.1, a line due at 3.9 goes out and the call returns false.
    const bool result = !(elapsed > EvLength);
    while (CurI <= TotalEvents) {
        const auto i = static_cast<std::size_t>(CurI);
        // Lines at or after the part's end belong to no part, live or rendered.
        if (!(due_[i] < EvLength) || !(elapsed >= due_[i])) break;
        const RiffItem& item = items_[i];
        const std::int32_t note = NoteOf(i);
        if (note >= 0) {
            if (item.Kind == kRiffNoteOn) {
                if (muteStatus_ == 0) {
                    if (item.Sound == RiffSound::Plain) curPatch_ = DefaultPatch;
                    held_.On(*this, note);
                }
            } else {
                held_.Off(*this, note);
            }
        }
        // Muted and out-of-range lines are passed as well, so unmuting does not replay them.
        ++CurI;
    }
    return result;
}

Render_MidiEventColClass& mc_GuitarDistClass::Render_GetEvents(Render_MidiEventColClass& List) {
    if (muteStatus_ != 0) return List;
    const std::int32_t output = PartOutput(WorkChannelI);
    std::array<bool, 128> held{};
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!(due_[i] < EvLength)) break;
        const std::int32_t note = NoteOf(i);
        if (note < 0) continue;
        const double t = StartTime + due_[i];
        bool& h = held[static_cast<std::size_t>(note)];
        // A note that is struck again while held is ended first, at the same time. A note-off line
        // for a note that is not held adds nothing.
        if (h) AddRenderEvent(List, output, t, note, 0);
        if (items_[i].Kind == kRiffNoteOn) AddRenderEvent(List, output, t, note, kRenderVelocity);
        h = items_[i].Kind == kRiffNoteOn;
    }
    const double end = StartTime + EvLength;
    // Notes the riff leaves open are closed at the part's end, so no rendered note runs on past
    // it.
    for (std::int32_t note = 0; note < 128; ++note)
        if (held[static_cast<std::size_t>(note)]) AddRenderEvent(List, output, end, note, 0);
    return List;
}

void mc_GuitarDistClass::MuteActiveNotes() { held_.ReleaseAll(*this); }

}  // namespace mvr
