#pragma once
// The sections of the project file that the project module writes and reads
// itself: the channel table's and the marks' older forms with their
// conversions, the project settings ("GlobalVariables"), the automation curves'
// framing ("PanVol_Data"), the events editors' overlay lists and settings
// ("EventsEditor_Setup") and the output channels' settings
// ("Member_OutputChannelSettings"). Writers write at the writer's position and
// leave it after their last byte; readers read at the reader's position. A
// reader returns false for a section it cannot read (truncated, or a count the
// bytes cannot hold); the loader then takes its "Error loading file" path.

#include <array>
#include <cstdint>
#include <string>

#include "model/GlobalChannelsManager.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// --- Global_Channels_Array, versions 1 and 2 ----------------------------------------------

struct OldChannelRecord {  // OldChannelRecordV1 (65 bytes), OldChannelRecordV2 (67 bytes)
    std::int32_t ChannelID = 0;
    std::string Name;  // 50 characters
    std::uint8_t Intensity = 0;
    std::int16_t Patch = 0;
    std::uint8_t Pan = 0;
    std::uint8_t OutputIndex = 0;
    std::int16_t Mute = 0;
    std::int16_t Solo = 0;
    std::int16_t InUse = 0;
    std::int16_t IsMCChannel = 0;  // version 2 only
};
using OldChannelRecordV1 = OldChannelRecord;
using OldChannelRecordV2 = OldChannelRecord;

// Fill Target from an old record: the fields it has, the patch 0 on the drum
// output 9 or above 127 (PatchByte0 the resulting patch), and this version's
// defaults for the rest (style 4, keyboard file "Default").
void Convert_ChannelRecord_V1(const OldChannelRecordV1& Old, ChannelRecord& Target);
void Convert_ChannelRecord_V2(const OldChannelRecordV2& Old, ChannelRecord& Target);
// The section in version 1 or 2: 110 old records and ChannelsCount, converted
// and made the channel table (AdoptChannelTable).
LoadResult ReadChannelsArrayOld(io::BinaryReader& r, std::int32_t Version);

// --- Marks_Array, versions 1 and 2 -------------------------------------------------------

struct OldMark {  // OldMarkV1; OldMarkV2 adds the colour
    std::int16_t InUse = 0;
    std::int32_t StartMs = 0;
    std::int32_t EndMs = 0;  // -1: no end
    std::string Name;
    std::int32_t Colour = 0;
};
using OldMarkV1 = OldMark;
using OldMarkV2 = OldMark;

// Times above 0 become beats at SongBPM; 0 and below are taken over unchanged.
// Version 1 marks are white.
void Convert_Mark_V1(const OldMarkV1& Old, MarkRecord& Target);
void Convert_Mark_V2(const OldMarkV2& Old, MarkRecord& Target);
LoadResult ReadMarksArrayOld(io::BinaryReader& r, std::int32_t Version);

// --- GlobalVariables -------------------------------------------------------------------------

// The section's record. Version 1 ends after the comment; version 2 adds the
// keyboard tuning, version 3 the project ID, the installation ID and the clip count.
struct GlobalVariablesRecord {
    std::int32_t CurrentInput = 0;
    std::int32_t NotesOctave = 0;
    std::int32_t QChordsOctave = 0;
    std::int32_t ReservedA = 0;
    std::int32_t SongBPM = 0;
    std::int32_t MetronomeVolume = 0;
    std::int32_t MetronomeNote = 0;
    bool ShowMCBarNotes = false;
    bool ShowBars = false;
    std::int32_t ReservedB = 0;
    std::int32_t ReservedC = 0;
    bool ViewBeats = false;
    std::int32_t UseMetronome = 0;
    std::string Title, Author, Comment;
    std::int32_t KeyboardTuning = 0;
    std::int32_t ProjectID = 0;
    std::int32_t InstallationID = 0;
    std::int32_t AudioFilesCreated = 0;
};

inline constexpr std::int32_t kGlobalVariablesVersion = 3;

// The fields a section of `Version` holds.
template <class IO>
constexpr void Fields(IO& f, GlobalVariablesRecord& g, std::int32_t Version = kGlobalVariablesVersion) {
    f(g.CurrentInput);
    f(g.NotesOctave);
    f(g.QChordsOctave);
    f(g.ReservedA);
    f(g.SongBPM);
    f(g.MetronomeVolume);
    f(g.MetronomeNote);
    f(io::Bool16{g.ShowMCBarNotes});
    f(io::Bool16{g.ShowBars});
    f(g.ReservedB);
    f(g.ReservedC);
    f(io::Bool16{g.ViewBeats});
    f(g.UseMetronome);
    f(io::Text16{g.Title});
    f(io::Text16{g.Author});
    f(io::Text16{g.Comment});
    if (Version < 2) return;
    f(g.KeyboardTuning);
    if (Version < 3) return;
    f(g.ProjectID);
    f(g.InstallationID);
    f(g.AudioFilesCreated);
}
// With empty texts.
static_assert(io::RecordBytes<GlobalVariablesRecord>() == 68);

// Version 3, with SaveID as the project ID.
void WriteGlobalVariables(io::BinaryWriter& w, std::int32_t SaveID);
// Versions 1 to 3. Sends the metronome message with the switch read. The
// installation ID of the file (version 3; this installation's for older ones)
// goes to FileInstallationID. A tempo of 0 or below becomes 80, the keyboard
// tuning is taken modulo 12, a project ID outside 0..1000000 becomes 0 and a
// negative clip count 0; nothing changes when the section cannot be read.
bool ReadGlobalVariables(io::BinaryReader& r, std::int32_t Version, std::int32_t& FileInstallationID);

// --- PanVol_Data -------------------------------------------------------------------------------

// Version 2: the 32 outputs' volume and pan curves, then the 100 audio-channel
// curve slots.
bool WritePanVolData(io::BinaryWriter& w);
// Versions 1 (the outputs' curves alone, in the older curve form) and 2. Every
// output gets new curves, its curve editors closed.
bool ReadPanVolData(io::BinaryReader& r, std::int32_t Version);

// --- EventsEditor_Setup ------------------------------------------------------------------------

// Version 2: per MIDI channel in use, its ID, its overlay list and its
// editor's settings record.
bool WriteEventsEditorSetup(io::BinaryWriter& w);
// Versions 1 and 2: one entry per MIDI channel in use (ChannelCount minus the
// audio channels). SectionEnd (1-based, exclusive) tells which size the version-2
// settings records have (60 bytes, or 56 in files of an older writer). An entry
// for a channel that is not a MIDI channel in use is read past and skipped. An
// overlay count outside 0..100 or a section too short for its entries fails.
bool ReadEventsEditorSetup(io::BinaryReader& r, std::int32_t Version, std::int64_t SectionEnd);

// --- Member_OutputChannelSettings -------------------------------------------------------------

// Reads the output channels' table and binds each instrument output to the
// loaded instrument of its key (the instruments are loaded just before); an
// output whose instrument is not loaded plays no instrument. A table naming
// more than 32 outputs shows its message and is not read; the load goes on.
// False for a section too short for its records.
bool ReadOutputChannelSection(io::BinaryReader& r);

// The audio channels in use among slots 0..99.
std::int32_t Count_AudioChannels();

}  // namespace mvr
