#pragma once
// The project file's sections as one table: each row names a section, the
// version written (a reader takes 1 up to it), when it is written, its writer,
// its reader and its place in the loader's order. The rows stand in the write
// order, which is also the order of the directory's entries; a section to come
// is one more row.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "project/ProjectFile.h"

namespace mvr {

enum class SectionWritten {
    Always,
    WithSynthOutput,  // only while the output is the synthesizer; a reader skips it otherwise, whatever its version
};

// What a section's writer is given.
struct SectionSaveContext {
    std::int32_t SaveID = 0;  // the project ID the file records
};

// What a section's reader is given, and what it learns for the rest of the load.
struct SectionLoadContext {
    const std::vector<ProjectSectionEntry>& Entries;
    std::size_t Index = 0;  // the entry read
    std::int32_t FileInstallationID = 0;
    std::int32_t AudioChannelsLoaded = 0;
    const ProjectSectionEntry& Entry() const { return Entries[Index]; }
};

struct ProjectSectionRow {
    const char* Name;
    std::int32_t Version;
    SectionWritten When;
    std::int32_t ReadOrder;  // 0 is read first
    // Writes the section at the writer's position; false when the save must stop.
    bool (*Write)(io::BinaryWriter& w, const SectionSaveContext& c);
    // Reads the section from the reader (placed at its position); false when it cannot be read.
    bool (*Read)(io::BinaryReader& r, SectionLoadContext& c);
};

std::span<const ProjectSectionRow> ProjectSectionTable();
// The rows a file written with or without the synthesizer output holds, in the write order.
std::vector<const ProjectSectionRow*> WrittenSections(bool SynthOutput);
// Every row in the loader's order.
std::vector<const ProjectSectionRow*> SectionsInReadOrder();

}  // namespace mvr
