/*
 * Adapts the save and load functions of the section owners to the two signatures a table row
 * takes, and joins them in one constant table. Writers append at the writer's position, while
 * readers choose a decoder from the version in their directory entry. The two orders differ on
 * purpose: rows stand in write order, but the tempo, the channel table and the instrument list
 * must be loaded before the sections that depend on them. What one reader learns for later steps
 * travels in SectionLoadContext. The lookup functions at the end hand out views of and pointers
 * into the table, not copies.
 */
#include "project/ProjectSectionTable.h"

#include <algorithm>
#include <array>
#include <memory>

#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/OutputFX.h"
#include "platform/ui/Ui.h"
#include "project/ProjectSections.h"
#include "vst/VSTProjectSections.h"

namespace mvr {
namespace {

std::int32_t Version(const SectionLoadContext& c) { return c.Entry().Version; }
std::int64_t Position(const SectionLoadContext& c) { return c.Entry().Position; }

// Global_Channels_Array
bool WriteChannels(io::BinaryWriter& w, const SectionSaveContext&) {
    WriteChannelsArray(w);
    return true;
}
bool ReadChannels(io::BinaryReader& r, SectionLoadContext& c) {
    // Only version 3 has the current layout. The old reader treats 2 as version 2 and any other
    // number as version 1.
    return (Version(c) == 3 ? ReadChannelsArray(r) : ReadChannelsArrayOld(r, Version(c))).ok;
}

// Channel_Class_Data: one payload per channel in use, in slot order.
bool WriteChannelPayloads(io::BinaryWriter& w, const SectionSaveContext&) {
    // No count precedes the payloads. The reader takes ChannelCount of them one after the other,
    // so leaving out a slot in use would make it run on into the next section.
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) {
            if (!cc->SaveData_To_File_V2(w, w.Pos())) return false;
        } else {
            ChannelClass empty;  // a channel without events still has its payload
            // The reader finds the slot of a payload by this ID alone, so an empty channel needs
            // it as much as a full one.
            empty.ChannelID = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
            if (!empty.SaveData_To_File_V2(w, w.Pos())) return false;
        }
    }
    return true;
}
// Reads one payload into a new event list and gives it to the channel in use
// with its ID, with a hidden editor window.
bool ReadChannelPayload(io::BinaryReader& r, SectionLoadContext& c) {
    auto cc = std::make_shared<ChannelClass>();
    // Payloads lie back to back, so each starts where the last one left the reader. Only the whole
    // section has a directory position.
    const LoadResult result =
        Version(c) == 1 ? cc->LoadData_From_File_V1(r, r.Pos()) : cc->LoadData_From_File_V2(r, r.Pos());
    if (!result.ok || !r.Ok()) return false;
    const std::int32_t slot = GetChannelIndex(cc->ChannelID);
    // The payload has already been consumed here, so success is returned and the next one is read
    // from the right place.
    if (slot < 0) return true;  // a list of no channel in the table is dropped
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    if (o.ChannelClass) return true;  // a second list for the same channel is dropped
    o.ChannelClass = std::move(cc);
    CreateChannelEditor(slot, true);
    // Dropped lists return earlier, so this counts only audio channels that really received a
    // list.
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) ++c.AudioChannelsLoaded;
    return true;
}
bool ReadChannelPayloads(io::BinaryReader& r, SectionLoadContext& c) {
    // Needs the file's channel table in place, for the count as well as for the lookup by ID.
    // Global_Channels_Array therefore has read place 1 and this section place 3.
    for (std::int32_t k = 0; k < ChannelCount; ++k)
        if (!ReadChannelPayload(r, c)) return false;
    return true;
}

// Channels_List_Data
bool WriteChannelsList(io::BinaryWriter& w, const SectionSaveContext&) {
    return ProjectChannelsList().SaveData_To_File_V1(w, w.Pos());
}
bool ReadChannelsList(io::BinaryReader& r, SectionLoadContext& c) {
    return ProjectChannelsList().LoadData_From_File_V1(r, Position(c));
}

// Marks_Array
bool WriteMarks(io::BinaryWriter& w, const SectionSaveContext&) {
    WriteMarksArray(w);
    return true;
}
bool ReadMarks(io::BinaryReader& r, SectionLoadContext& c) {
    // Versions before 3 store mark times in milliseconds and are converted with SongBPM, so
    // GlobalVariables (place 0) has to be read before this section (place 5).
    return (Version(c) == 3 ? ReadMarksArray(r) : ReadMarksArrayOld(r, Version(c))).ok;
}

// GlobalVariables
bool WriteGlobals(io::BinaryWriter& w, const SectionSaveContext& c) {
    WriteGlobalVariables(w, c.SaveID);
    return true;
}
bool ReadGlobals(io::BinaryReader& r, SectionLoadContext& c) {
    // The installation ID is filled in by reference and stays in the context for the rest of the
    // load.
    return ReadGlobalVariables(r, Version(c), c.FileInstallationID);
}

// PanVol_Data
bool WritePanVol(io::BinaryWriter& w, const SectionSaveContext&) { return WritePanVolData(w); }
bool ReadPanVol(io::BinaryReader& r, SectionLoadContext& c) { return ReadPanVolData(r, Version(c)); }

// FX_Data
bool WriteFX(io::BinaryWriter& w, const SectionSaveContext&) {
    WriteFXData(w);
    return true;
}
bool ReadFX(io::BinaryReader& r, SectionLoadContext& c) { return ReadFXData(r, Version(c)); }

// EventsEditor_Setup
bool WriteEditorSetup(io::BinaryWriter& w, const SectionSaveContext&) { return WriteEventsEditorSetup(w); }
bool ReadEditorSetup(io::BinaryReader& r, SectionLoadContext& c) {
    // The end is passed because the settings records come in two sizes and the version does not
    // tell which. For the last section it is r.Size() + 1, the position after the last byte.
    return ReadEventsEditorSetup(r, Version(c), SectionEnd(c.Entries, c.Index, r.Size()));
}

// MusicCreator_Data
bool WriteMusicCreator(io::BinaryWriter& w, const SectionSaveContext&) { return WriteMusicCreatorData(w, w.Pos()); }
bool ReadMusicCreator(io::BinaryReader& r, SectionLoadContext& c) {
    // Each version has its own loader. Anything other than 1 or 2 is handed to the version 3
    // loader, so this dispatch does not itself limit the version.
    if (Version(c) == 1) return ReadMusicCreatorDataV1(r, Position(c));
    if (Version(c) == 2) return ReadMusicCreatorDataV2(r, Position(c));
    return ReadMusicCreatorDataV3(r, Position(c));
}

// TempoList_Data
bool WriteTempoList(io::BinaryWriter& w, const SectionSaveContext&) { return TempoMap.Save_to_File_V1(w, w.Pos()); }
bool ReadTempoList(io::BinaryReader& r, SectionLoadContext& c) { return TempoMap.Load_From_File_V1(r, Position(c)); }

// SFList_Data
bool WriteFontList(io::BinaryWriter& w, const SectionSaveContext&) { return DLSList().Save_to_File_V1(w, w.Pos()); }
bool ReadFontList(io::BinaryReader& r, SectionLoadContext& c) { return DLSList().Load_From_File_V1(r, Position(c)); }

// The plug-in sections: a failure is told and the file goes on.
bool WriteAudioChains(io::BinaryWriter& w, const SectionSaveContext&) {
    if (!SaveAudioChannelFxChains(w)) ui::MsgBox("Error saving VST Status for Audio channels");
    return true;
}
bool ReadAudioChains(io::BinaryReader& r, SectionLoadContext&) {
    // Returning true after a failure does not misplace the next section, because a reader is
    // placed at its own directory position first.
    if (!LoadAudioChannelFxChains(r)) ui::MsgBox("Error loading VST Plugins settings (Audio Channels)");
    return true;
}
bool WriteOutputChains(io::BinaryWriter& w, const SectionSaveContext&) {
    if (!SaveOutputFxChains(w)) ui::MsgBox("Error saving VST Status for midi Channels");
    return true;
}
bool ReadOutputChains(io::BinaryReader& r, SectionLoadContext&) {
    if (!LoadOutputFxChains(r)) ui::MsgBox("Error loading VST Plugins settings (Midi Channels)");
    return true;
}
bool WriteInstruments(io::BinaryWriter& w, const SectionSaveContext&) {
    if (!SaveVSTInstruments(w)) ui::MsgBox("Error saving VSTi list");
    return true;
}
bool ReadInstruments(io::BinaryReader& r, SectionLoadContext&) {
    if (!LoadVSTInstruments(r)) ui::MsgBox("Error loading VST Instruments");
    return true;
}

// Member_OutputChannelSettings
bool WriteOutputSettings(io::BinaryWriter& w, const SectionSaveContext&) {
    WriteOutputChannelSettings(w);
    return true;
}
bool ReadOutputSettings(io::BinaryReader& r, SectionLoadContext&) { return ReadOutputChannelSection(r); }

// Short names that keep each row of the table below on one line.
constexpr SectionWritten kAlways = SectionWritten::Always;
constexpr SectionWritten kSynth = SectionWritten::WithSynthOutput;

// name, version, when written, read order, writer, reader
constexpr std::array<ProjectSectionRow, 15> kSections = {{
    {Section_GlobalChannelsArray, 3, kAlways, 1, WriteChannels, ReadChannels},
    {Section_ChannelClassData, 2, kAlways, 3, WriteChannelPayloads, ReadChannelPayloads},
    {Section_ChannelsListData, 1, kAlways, 4, WriteChannelsList, ReadChannelsList},
    {Section_MarksArray, 3, kAlways, 5, WriteMarks, ReadMarks},
    {Section_GlobalVariables, 3, kAlways, 0, WriteGlobals, ReadGlobals},
    {Section_PanVolData, 2, kAlways, 2, WritePanVol, ReadPanVol},
    {Section_FXData, 2, kAlways, 6, WriteFX, ReadFX},
    {Section_EventsEditorSetup, 2, kAlways, 7, WriteEditorSetup, ReadEditorSetup},
    {Section_MusicCreatorData, 3, kAlways, 8, WriteMusicCreator, ReadMusicCreator},
    {Section_TempoListData, 1, kAlways, 9, WriteTempoList, ReadTempoList},
    {Section_SFListData, 1, kAlways, 10, WriteFontList, ReadFontList},
    {Section_PCMChannelsDSPData, 1, kAlways, 11, WriteAudioChains, ReadAudioChains},
    {Section_OutputChannelsDSPData, 1, kSynth, 12, WriteOutputChains, ReadOutputChains},
    {Section_OutputChannelSettings, 1, kSynth, 14, WriteOutputSettings, ReadOutputSettings},
    {Section_OutputChannelVSTi, 1, kSynth, 13, WriteInstruments, ReadInstruments},
}};

// Every read-order place is taken once.
constexpr bool ReadOrderIsAPermutation() {
    // With 15 rows and places limited to 0..14, no repeat also means no gap. If two rows both had
    // place 6, the second would find its flag set and the result would be false.
    std::array<bool, kSections.size()> seen{};
    for (const ProjectSectionRow& row : kSections) {
        if (row.ReadOrder < 0 || row.ReadOrder >= static_cast<std::int32_t>(kSections.size())) return false;
        if (seen[static_cast<std::size_t>(row.ReadOrder)]) return false;
        seen[static_cast<std::size_t>(row.ReadOrder)] = true;
    }
    return true;
}
// Checked while compiling, so a new row with a repeated or out-of-range place stops the build.
static_assert(ReadOrderIsAPermutation());

}  // namespace

// The table has static storage, so the span and the row pointers returned below stay valid for the
// whole run.
std::span<const ProjectSectionRow> ProjectSectionTable() { return kSections; }

std::vector<const ProjectSectionRow*> WrittenSections(bool SynthOutput) {
    std::vector<const ProjectSectionRow*> rows;
    // Without the synthesizer the three kSynth rows drop out, leaving 12 rows and a last directory
    // index of 11. With it all 15 are returned and the last index is 14.
    for (const ProjectSectionRow& row : kSections)
        if (row.When == SectionWritten::Always || SynthOutput) rows.push_back(&row);
    return rows;
}

std::vector<const ProjectSectionRow*> SectionsInReadOrder() {
    std::vector<const ProjectSectionRow*> rows;
    for (const ProjectSectionRow& row : kSections) rows.push_back(&row);
    // Places are distinct, so the order is fully determined without a stable sort. It begins
    // GlobalVariables, Global_Channels_Array, PanVol_Data, Channel_Class_Data.
    std::sort(rows.begin(), rows.end(),
              [](const ProjectSectionRow* a, const ProjectSectionRow* b) { return a->ReadOrder < b->ReadOrder; });
    return rows;
}

}  // namespace mvr
