#pragma once
// The project file (".mvr"): a fixed header, a directory of named and versioned
// sections, and the sections one after the other. This module holds the byte
// layout of the header and the directory and the checks a reader makes before it
// trusts a directory. The sections themselves are the rows of
// ProjectSectionTable.h; what each holds belongs to its owner (ProjectSections.h
// and the subsystems named there).
//
//     offset 0    "MVR2"                    tag
//     offset 4    "01"                      format version
//     offset 6    N (32-bit)                last directory index: 14, or 11 without the synthesizer
//     offset 10   N + 1 directory entries   each: name (text), position (1-based), version
//     ...         zeros up to offset 509
//     offset 510  the first section (position 511), the others following without gaps
//
// Numbers are little-endian, Booleans 16-bit (-1 true), texts a 16-bit byte count
// and their stored bytes (Windows-1252, or UTF-8 where that cannot hold them),
// positions 1-based.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// The project files' extension.
inline constexpr std::string_view kProjectExtension = ".mvr";
inline constexpr std::string_view kProjectTag = "MVR2";
inline constexpr std::string_view kProjectFormatVersion = "01";
// The first bytes of a project file of the program's first generation.
inline constexpr std::string_view kVersion1ProjectTag = "Melvora File v:";
inline constexpr std::int64_t kDirectoryPosition = 11;      // offset 10
inline constexpr std::int64_t kDirectoryAreaBytes = 500;    // offsets 10..509
inline constexpr std::int64_t kFirstSectionPosition = 511;  // offset 510

// The section names, exactly as the directory holds them.
inline constexpr const char* Section_GlobalChannelsArray = "Global_Channels_Array";
inline constexpr const char* Section_ChannelClassData = "Channel_Class_Data";
inline constexpr const char* Section_ChannelsListData = "Channels_List_Data";
inline constexpr const char* Section_MarksArray = "Marks_Array";
inline constexpr const char* Section_GlobalVariables = "GlobalVariables";
inline constexpr const char* Section_PanVolData = "PanVol_Data";
inline constexpr const char* Section_FXData = "FX_Data";
inline constexpr const char* Section_EventsEditorSetup = "EventsEditor_Setup";
inline constexpr const char* Section_MusicCreatorData = "MusicCreator_Data";
inline constexpr const char* Section_TempoListData = "TempoList_Data";
inline constexpr const char* Section_SFListData = "SFList_Data";
inline constexpr const char* Section_PCMChannelsDSPData = "Member_PCMChannelsDSP_Data";
inline constexpr const char* Section_OutputChannelsDSPData = "Member_OutputChannelsDSP_Data";
inline constexpr const char* Section_OutputChannelSettings = "Member_OutputChannelSettings";
inline constexpr const char* Section_OutputChannelVSTi = "Member_OutputChannelVSTi";

struct ProjectSectionEntry {
    std::string Name;
    std::int32_t Position = 0;  // 1-based position of the section's first byte
    std::int32_t Version = 0;
};

template <class IO>
constexpr void Fields(IO& f, ProjectSectionEntry& e) {
    f(io::Text16{e.Name});
    f(e.Position);
    f(e.Version);
}
// With an empty name.
static_assert(io::RecordBytes<ProjectSectionEntry>() == 10);

// Writes the tag, the format version and N, and moves to position 511, leaving
// the directory area (zeros) to be filled by WriteProjectDirectory.
void WriteProjectHeader(io::BinaryWriter& w, std::int32_t LastIndex);
// Writes the entries packed at position 11 and moves back to where the writer
// was. False, with nothing written, when they do not fit the 500-byte area.
bool WriteProjectDirectory(io::BinaryWriter& w, const std::vector<ProjectSectionEntry>& Entries);

enum class ProjectFileKind {
    Project,              // "MVR2" and a format version the reader knows
    Version1,             // "Melvora File v:": the first generation's file
    InvalidFormat,        // neither
    VersionNotSupported,  // "MVR2" with a format version above 1
};

struct ProjectHeader {
    ProjectFileKind Kind = ProjectFileKind::InvalidFormat;
    std::string Version1Text;  // the two characters after "Melvora File v:"
};

// Reads the tag and the format version from the start of the file (the reader
// is left after what it read).
ProjectHeader ReadProjectHeader(io::BinaryReader& r);

// Reads N at offset 6 and the N + 1 entries from offset 10. False (structural
// damage) when N is negative or the entries run past the directory area, a
// name is not printable text, or a position lies outside the sections (before
// position 511 or past the end of the file); `Reason` then says which, in words
// for the user ("the file ends before section FX_Data"). The file is the
// reader's bytes, or, given its size, a file of which the reader holds the
// beginning.
bool ReadProjectDirectory(io::BinaryReader& r, std::vector<ProjectSectionEntry>& Entries,
                          std::string* Reason = nullptr, std::int64_t FileSize = -1);

// The 1-based position just after the bytes of entry Index: the nearest start
// of another section that lies after it (or at its own start, for a later
// entry: the section is then empty), or the end of the file.
std::int64_t SectionEnd(const std::vector<ProjectSectionEntry>& Entries, std::size_t Index, std::int64_t FileSize);

}  // namespace mvr
