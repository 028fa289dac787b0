#include "project/ProjectFile.h"

namespace mvr {
namespace {

// Bytes of an entry: the name's count and bytes, the position and the version.
std::int64_t EntryBytes(const ProjectSectionEntry& e) {
    return io::RecordBytes<ProjectSectionEntry>() + static_cast<std::int64_t>(e.Name.size());
}

// Section names are short printable ANSI words.
bool PlausibleName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) return false;
    }
    return true;
}

}  // namespace

void WriteProjectHeader(io::BinaryWriter& w, std::int32_t LastIndex) {
    w.Seek(1);
    w.WriteBytes(kProjectTag);
    w.WriteBytes(kProjectFormatVersion);
    w.WriteInt32(LastIndex);
    // The directory area stays zero until the directory is written.
    w.Seek(kFirstSectionPosition);
}

bool WriteProjectDirectory(io::BinaryWriter& w, const std::vector<ProjectSectionEntry>& Entries) {
    std::int64_t bytes = 0;
    for (const ProjectSectionEntry& e : Entries) bytes += EntryBytes(e);
    if (bytes > kDirectoryAreaBytes) return false;
    const std::int64_t back = w.Pos();
    w.Seek(kDirectoryPosition);
    for (const ProjectSectionEntry& e : Entries) io::WriteFields(w, e);
    w.Seek(back);
    return true;
}

ProjectHeader ReadProjectHeader(io::BinaryReader& r) {
    ProjectHeader h;
    r.Seek(1);
    const std::string tag = r.ReadBytes(static_cast<std::int64_t>(kProjectTag.size()));
    const std::string version = r.ReadBytes(2);
    if (tag != kProjectTag) {
        r.Seek(1);
        const std::string v1 = r.ReadBytes(static_cast<std::int64_t>(kVersion1ProjectTag.size()));
        const std::string v1Version = r.ReadBytes(2);
        if (v1 == kVersion1ProjectTag && r.Ok()) {
            h.Kind = ProjectFileKind::Version1;
            h.Version1Text = v1Version;
        }
        return h;
    }
    // The version is read as a decimal number from its leading digits; text that
    // does not start with a digit counts as 0.
    std::int32_t number = 0;
    for (const char c : version) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    h.Kind = number > 1 ? ProjectFileKind::VersionNotSupported : ProjectFileKind::Project;
    return h;
}

bool ReadProjectDirectory(io::BinaryReader& r, std::vector<ProjectSectionEntry>& Entries, std::string* Reason,
                          std::int64_t FileSize) {
    const auto refuse = [&](const std::string& why) {
        if (Reason) *Reason = why;
        return false;
    };
    const auto damaged = [&] {
        return refuse(r.RanPastEnd() ? "the file ends inside the section directory" : "the section directory is damaged");
    };
    Entries.clear();
    if (FileSize < 0) FileSize = r.Size();
    if (!r.Seek(7)) return damaged();
    const std::int32_t last = r.ReadInt32();
    // An entry takes at least 10 bytes: at most 50 fit the area.
    if (!r.Ok() || last < 0 || last >= kDirectoryAreaBytes / 10) return damaged();
    const std::int64_t areaEnd = kDirectoryPosition + kDirectoryAreaBytes;
    for (std::int32_t i = 0; i <= last; ++i) {
        ProjectSectionEntry e;
        io::ReadFields(r, e);
        if (!r.Ok() || r.Pos() > areaEnd || !PlausibleName(e.Name)) return damaged();
        if (e.Position > FileSize + 1) return refuse("the file ends before section " + e.Name);
        if (e.Position < kFirstSectionPosition) return refuse("the section directory is damaged");
        Entries.push_back(std::move(e));
    }
    return true;
}

std::int64_t SectionEnd(const std::vector<ProjectSectionEntry>& Entries, std::size_t Index, std::int64_t FileSize) {
    const std::int64_t start = Entries.at(Index).Position;
    std::int64_t end = FileSize + 1;
    for (std::size_t j = 0; j < Entries.size(); ++j) {
        const std::int64_t p = Entries[j].Position;
        // A later entry at the same position follows an empty section.
        if ((p > start || (p == start && j > Index)) && p < end) end = p;
    }
    return end;
}

}  // namespace mvr
