/*
 * Narrows one of the two patch lists down to numbered rows and sounds test notes for a chosen row.
 * SetMode copies the used entries together with their source indexes, and Search filters that copy
 * into two parallel row lists. A row leads back through its stored index to the source list when a
 * note is played. SetMode has to run before a search can find anything, because Search looks only
 * at the copy.
 */
#include "output/PatchSelectionLogic.h"

#include <cctype>
#include <cmath>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/GCM_Midi.h"

namespace mvr {
namespace {

// The cast to unsigned char matters: tolower does not accept the negative values that a plain char
// can hold for bytes above 127.
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const std::vector<PatchEntry>& SourceList(std::int32_t Mode) { return Mode != 0 ? DrumPatchList : MelodicPatchList; }

}  // namespace

void PatchSelectionLogic::SetMode(std::int32_t Mode) {
    ListMode = Mode;
    AllPatches.clear();
    const std::vector<PatchEntry>& source = SourceList(Mode);
    // The source index is stored because skipping free entries shifts positions: with entries 0
    // and 2 used, position 1 stands for patch 2.
    for (std::size_t j = 0; j < source.size(); ++j)
        if (source[j].Program != -1) AllPatches.push_back({source[j].Name, static_cast<std::int32_t>(j)});
    Search({});
}

void PatchSelectionLogic::Search(const std::string& Text) {
    std::vector<std::string> words;
    for (const std::string& w : SplitText(Text, ' ')) {
        std::string word = Trimmed(w);
        if (!word.empty()) words.push_back(Folded(std::move(word)));
    }
    ShownPatches.clear();
    ShownLines.clear();
    for (std::size_t i = 0; i < AllPatches.size(); ++i) {
        const PatchListEntry& entry = AllPatches[i];
        if (!words.empty()) {
            const std::string name = Folded(entry.Name);
            bool all = true;
            for (const std::string& w : words) all = all && name.find(w) != std::string::npos;
            if (!all) continue;
        }
        ShownPatches.push_back(entry);
        // The number counts all entries, not the shown ones, so an entry keeps its number while a
        // search narrows the list.
        ShownLines.push_back(std::to_string(i) + " - " + entry.Name);
    }
}

std::optional<std::int32_t> PatchSelectionLogic::NumberRow(const std::string& Text) const {
    const double value = std::nearbyint(LeadingNumber(Trimmed(Text)));
    // The negated comparison also turns away a value that is not a number.
    if (!(value >= 0) || value >= static_cast<double>(AllPatches.size())) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> PatchSelectionLogic::PatchOfRow(std::int32_t Row) const {
    if (Row < 0 || Row >= static_cast<std::int32_t>(ShownPatches.size())) return std::nullopt;
    return ShownPatches[static_cast<std::size_t>(Row)].PatchIndex;
}

std::int32_t PatchSelectionLogic::TestOutput(std::int32_t ChannelID) const {
    if (ListMode != 0) return kDrumOutput;
    if (CallersTestOutput >= 0 && CallersTestOutput < kOutputChannelCount) return CallersTestOutput;
    if (ChannelID == Const_NoValue) return GetFreeOutputIndex();
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot < 0) return 0;
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(slot)].OutputIndex;
    return out < kOutputChannelCount ? out : 0;
}

void PatchSelectionLogic::PlayTest(std::int32_t Row, std::int32_t Note, std::int32_t ChannelID) const {
    const std::int32_t patch = PatchOfRow(Row).value_or(0);
    const std::int32_t out = TestOutput(ChannelID);
    // When PatchAt finds no entry, the note still sounds, with whatever patch the output already
    // has.
    if (const PatchEntry* entry = PatchAt(SourceList(ListMode), patch))
        Midi_SetPatch(out, entry->Program, entry->Bank, static_cast<std::int32_t>(entry->Font));
    Midi_NoteOn(out, Note, kPatchTestVelocity);
}

void PatchSelectionLogic::EndTests(std::int32_t ChannelID) const {
    // The output is worked out afresh here, so the list mode, the caller's output and the
    // channel's output must be the same as when the notes began.
    const std::int32_t out = TestOutput(ChannelID);
    for (std::int32_t note : kPatchTestNotes) Midi_NoteOff(out, note, kPatchTestOffVelocity);
}

}  // namespace mvr
