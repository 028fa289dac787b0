/*
 * Moves drum hits between memory and two small binary files that share one layout: a count, an
 * optional pattern length, then fixed-size records. Both writers end in WriteCounted and both
 * readers in ParseCounted, so the layout and the treatment of damaged counts are each kept in one
 * place. A pattern goes into the temporary file, comes back as a buffer, and is composed into a
 * pattern again with the row notes and titles. The temporary file's path depends on a process-wide
 * counter, so the counter has to be advanced before the path is asked for.
 */
#include "musiccreator/drums/DrumEditorFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/AppPaths_Class.h"
#include "musiccreator/engine/DrumsEdClipFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"
#include "platform/files/PathUtil.h"

namespace mvr {

namespace {

// DrumPatternTempFile reads this at each call, so a path obtained earlier no longer matches once
// the counter grows.
std::int32_t gDrumEditorCounter = 0;

// The records after a head of `HeadBytes` whose first four bytes are the count.
DrumEditorFileRead ParseCounted(std::string_view Bytes, std::int64_t HeadBytes, bool HasLength) {
    DrumEditorFileRead out;
    out.Opened = true;
    io::BinaryReader r{std::string(Bytes)};
    if (r.Size() >= 4) out.StoredCount = r.ReadInt32();
    if (HasLength && r.Size() >= HeadBytes) out.PatternLength = r.ReadInt32();
    // Whole records only: a 28-byte temporary file has 20 bytes after its head, so held is 2, and
    // a stored count of 5 is cut to 2.
    const std::int64_t held = r.Size() > HeadBytes ? (r.Size() - HeadBytes) / kDrumHitBytes : 0;
    std::int64_t count = out.StoredCount;
    if (count < 0 || count > held) {
        out.CountMended = true;
        count = std::clamp<std::int64_t>(count, 0, held);
    }
    // Seek positions count from 1, so records at byte offset 8 start at position 9.
    r.Seek(1 + HeadBytes);
    for (std::int64_t i = 0; i < count; ++i) {
        DrumHit h;
        io::ReadFields(r, h);
        // A rejected hit has already been read in full, so the next record still starts at the
        // right byte.
        if (IsPlaceableDrumHit(h)) out.Hits.push_back(h);
        else ++out.SkippedHits;
    }
    return out;
}

std::string ReadAll(std::istream& in) {
    // A seek on a stream still marked failed does nothing, so old error flags go first.
    in.clear();
    in.seekg(0);
    std::ostringstream all;
    // With an empty file this insertion fails only on `all`, whose text is then empty and parses
    // as count 0.
    all << in.rdbuf();
    in.clear();
    return std::move(all).str();
}

// Writes the count 0 and `Head` from offset 0, then the hits, then the real
// count over the first four bytes; nothing after the hits is touched.
bool WriteCounted(std::iostream& File, std::string_view HeadAfterCount, const std::vector<DrumHit>& Hits) {
    io::BinaryWriter w;
    // Until the real count replaces this 0, a reader takes the file as holding no hits.
    w.WriteInt32(0);
    if (!HeadAfterCount.empty()) w.WriteBytes(HeadAfterCount);
    for (const DrumHit& h : Hits) io::WriteFields(w, h);
    File.clear();
    File.seekp(0);
    File.write(w.Data().data(), static_cast<std::streamsize>(w.Size()));
    io::BinaryWriter count;
    count.WriteInt32(static_cast<std::int32_t>(Hits.size()));
    File.seekp(0);
    File.write(count.Data().data(), static_cast<std::streamsize>(count.Size()));
    File.flush();
    // The outcome is taken before clear() wipes it; the clearing leaves a long-lived stream usable
    // for the next call.
    const bool ok = static_cast<bool>(File);
    File.clear();
    return ok;
}

// Opens a file for reading and writing at byte positions, creating it when
// missing and keeping what it holds.
bool OpenForUpdate(const std::string& Path, std::fstream& File) {
    { std::ofstream create(Path, std::ios::binary | std::ios::app); }
    // Opening with in and out neither creates nor truncates a file, which is why the append-mode
    // open comes first.
    File.open(Path, std::ios::binary | std::ios::in | std::ios::out);
    return File.is_open();
}

}  // namespace

std::int32_t DrumEditorCounter() { return gDrumEditorCounter; }

std::int32_t NextDrumEditorCounter() { return ++gDrumEditorCounter; }

void ResetDrumEditorCounter() { gDrumEditorCounter = 0; }

std::string DrumPatternTempFile() {
    return fs::Join(AppPaths().GetPath("temp"), kDrumPatternTempFilePrefix + std::to_string(gDrumEditorCounter));
}

bool IsPlaceableDrumHit(const DrumHit& Hit) {
    return Hit.Row >= 1 && Hit.Row <= kDrumRows && Hit.OptionalGroup <= kDrumOptionalGroups;
}

DrumEditorFileRead ParseDrumTempFile(std::string_view Bytes) {
    return ParseCounted(Bytes, kDrumTempFileHeadBytes, true);
}

DrumEditorFileRead ParseDrumClipFile(std::string_view Bytes) {
    return ParseCounted(Bytes, kDrumClipFileHeadBytes, false);
}

bool WriteDrumTempFile(const std::string& Path, std::int32_t PatternLength, const std::vector<DrumHit>& Hits) {
    std::fstream file;
    if (!OpenForUpdate(Path, file)) return false;
    io::BinaryWriter length;
    length.WriteInt32(PatternLength);
    // Passed as the bytes after the count, the length lands at offset 4, where ParseCounted reads
    // it.
    return WriteCounted(file, length.Data(), Hits);
}

DrumEditorFileRead ReadDrumTempFile(const std::string& Path) {
    std::ifstream file(Path, std::ios::binary);
    if (!file.is_open()) return {};
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return {};
    return ParseDrumTempFile(bytes);
}

bool WriteDrumClip(std::iostream& File, const std::vector<DrumHit>& Hits) { return WriteCounted(File, {}, Hits); }

DrumEditorFileRead ReadDrumClip(std::iostream& File) { return ParseDrumClipFile(ReadAll(File)); }

bool WriteDrumsEdClip(const std::vector<DrumHit>& Hits) {
    std::fstream* file = DrumsEdClipFile();
    return file != nullptr && WriteDrumClip(*file, Hits);
}

DrumEditorFileRead ReadDrumsEdClip() {
    std::fstream* file = DrumsEdClipFile();
    if (file == nullptr) return {};
    return ReadDrumClip(*file);
}

DrumPatternBuffer LoadDrumPatternBuffer(const std::string& TempFile) {
    const DrumEditorFileRead read = ReadDrumTempFile(TempFile);
    DrumPatternBuffer out;
    out.PatternLength = read.PatternLength;
    out.Hits = read.Hits;
    // Counts the hits kept, not the stored count: 5 records with one skipped give 4. A file that
    // cannot be opened gives an empty buffer of length 0.
    out.PatternHitCount = static_cast<std::int32_t>(out.Hits.size());
    return out;
}

bool WritePatternToDrumTempFile(const DrumPattern& Pattern, const std::string& TempFile) {
    return WriteDrumTempFile(TempFile, Pattern.PatternLength, Pattern.Hits);
}

DrumPattern ComposeDrumPattern(const std::array<std::int32_t, kDrumRows>& RowNotes,
                               const std::array<std::string, kDrumOptionalGroups>& Titles,
                               const DrumPatternBuffer& Buffer) {
    DrumPattern out;
    // Notes are limited before narrowing to a byte: 300 becomes 87, whereas a bare cast would wrap
    // it to 44.
    for (std::size_t i = 0; i < RowNotes.size(); ++i)
        out.RowNotes[i] = static_cast<std::uint8_t>(std::clamp(RowNotes[i], kLowestDrumRowNote, kHighestDrumRowNote));
    out.PatternLength = Buffer.PatternLength;
    out.OptionalTitles = Titles;
    out.Hits = Buffer.Hits;
    return out;
}

}  // namespace mvr
