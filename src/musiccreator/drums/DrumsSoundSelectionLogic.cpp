/*
 * Translates between positions in a list of sounds, typed words or numbers, and drum notes. An
 * entry's note comes from its position alone, so the searches return positions and NoteOfEntry
 * adds the offset. Load replaces the list while SetMode appends to it, so Load has to run first
 * for the drum names to start at position 0. Listed guards a selection before Play or Outcome
 * turns it into a note.
 */
#include "musiccreator/drums/DrumsSoundSelectionLogic.h"

#include <cmath>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/GCM_Midi.h"
#include "platform/text/Encoding.h"

namespace mvr {

void DrumsSoundSelectionLogic::Load() {
    Entries.assign(DrumNames.begin(), DrumNames.end());
}

void DrumsSoundSelectionLogic::SetMode(std::int32_t WMode) {
    const std::vector<PatchEntry>& source = WMode == 0 ? MelodicPatchList : DrumPatchList;
    PatchNames.clear();
    PatchIndexes.clear();
    for (std::size_t j = 0; j < source.size(); ++j) {
        if (source[j].Program == -1) continue;
        // j is the position in the source list, not a running count, so a skipped patch leaves a
        // gap in the numbers shown.
        Entries.push_back(std::to_string(j) + " - " + source[j].Name);
        PatchNames.push_back(source[j].Name);
        PatchIndexes.push_back(static_cast<std::int32_t>(j));
    }
    // Holds the last index, not the size: three used patches give 2, none gives -1.
    PatchCount = static_cast<std::int32_t>(PatchNames.size()) - 1;
}

std::optional<std::int32_t> DrumsSoundSelectionLogic::WordSearch(const std::string& Text) const {
    const std::string folded = text::ToLower(text::TrimBlanks(Text));
    if (folded.empty()) return std::nullopt;
    const std::vector<std::string> words = SplitText(folded, ' ');
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::string entry = text::ToLower(Entries[i]);
        bool all = true;
        // Words match as substrings in any order.
        for (const std::string& w : words) all = all && entry.find(w) != std::string::npos;
        if (all) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

std::optional<std::int32_t> DrumsSoundSelectionLogic::NumberSearch(const std::string& Text) const {
    const double value = std::nearbyint(LeadingNumber(text::TrimBlanks(Text)));
    // Written as a negated range test so that NaN would be rejected too, and done before the cast
    // so that only values that fit reach it.
    if (!(value >= kFirstPickerNote && value <= kLastPickerNote)) return std::nullopt;
    return EntryOfNote(static_cast<std::int32_t>(value));
}

std::optional<std::int32_t> DrumsSoundSelectionLogic::EntryOfNote(std::int32_t Note) const {
    if (Note < kFirstPickerNote || Note > kLastPickerNote) return std::nullopt;
    const std::int32_t entry = Note - kFirstPickerNote;
    if (!Listed(entry)) return std::nullopt;
    return entry;
}

bool DrumsSoundSelectionLogic::Listed(std::optional<std::int32_t> Entry) const {
    return Entry && *Entry >= 0 && *Entry < static_cast<std::int32_t>(Entries.size());
}

void DrumsSoundSelectionLogic::Play(std::optional<std::int32_t> Selected) const {
    if (!Listed(Selected)) return;
    Midi_NoteOn(kDrumOutput, NoteOfEntry(*Selected), kPickerTestVelocity);
}

DrumPickerOutcome DrumsSoundSelectionLogic::Outcome(DrumPickerAct Act, std::optional<std::int32_t> Selected) const {
    DrumPickerOutcome out;
    // Cancel is tested before the selection, so it closes without a note even when an entry is
    // selected.
    if (Act == DrumPickerAct::Cancel) {
        out.Closes = true;
        return out;
    }
    // Closes stays false here, so the picker remains open after the message.
    if (!Listed(Selected)) {
        out.Message = kSelectPatchMessage;
        return out;
    }
    out.Closes = true;
    out.Note = NoteOfEntry(*Selected);
    return out;
}

}  // namespace mvr
