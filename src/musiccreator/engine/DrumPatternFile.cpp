/*
 * Converts drum patterns between memory and their stored bytes, and reads and writes them as
 * files. ReadHead does the checking for both parsers and leaves the reader at the first hit, where
 * ParseDrumPattern carries on. DrumPatternBytes must write the fields in the order ReadHead reads
 * them. Problems travel as a status with a text, which NoteIfDamaged turns into a message for the
 * user.
 */
#include "musiccreator/engine/DrumPatternFile.h"

#include <string>

#include "musiccreator/engine/PatternFiles.h"
#include "platform/files/AtomicFile.h"

namespace mvr {

namespace {

constexpr std::size_t kMagicBytes = 13;
constexpr std::size_t kVersionBytes = 2;
// These checks stop the build if a constant and its text stop agreeing, since the offsets below
// rely on the two sizes.
static_assert(std::char_traits<char>::length(kDrumPatternMagic) == kMagicBytes);
static_assert(std::char_traits<char>::length(kDrumPatternVersion) == kVersionBytes);
// Magic, version, row notes, PatternLength and HitCount.
constexpr std::int64_t kFixedHeadBytes = kMagicBytes + kVersionBytes + kDrumRows + 4 + 4;

bool HasMagic(std::string_view Bytes) {
    // The size test has to come first, because substr throws when its start lies past the end of
    // the view.
    return Bytes.size() >= kMagicBytes + kVersionBytes && Bytes.substr(0, kMagicBytes) == kDrumPatternMagic &&
           Bytes.substr(kMagicBytes, kVersionBytes) == kDrumPatternVersion;
}

// Stores the text and returns the status, so a caller can record a problem and leave in one
// statement.
DrumPatternStatus Damaged(DrumPatternRead& out, std::string problem) {
    out.Problem = std::move(problem);
    return DrumPatternStatus::Damaged;
}

// Reads everything before the hits into `out`; leaves `r` at the first hit and
// `count` holding HitCount. Ok, or why not (with the problem said).
DrumPatternStatus ReadHead(io::BinaryReader& r, DrumPatternRead& out, std::int32_t& count) {
    count = 0;
    if (!HasMagic(r.Data())) return DrumPatternStatus::NotAPattern;
    // The fixed part is 13 + 2 + 6 + 4 + 4 = 29 bytes. Titles vary in length, so each is checked
    // as it is read.
    if (r.Size() < kFixedHeadBytes) return Damaged(out, "the file ends inside its header");
    // Seek counts positions from 1: magic and version fill 1 to 15, and the row notes start at 16.
    r.Seek(1 + static_cast<std::int64_t>(kMagicBytes + kVersionBytes));
    io::FieldReader f(r);
    f(out.Pattern.RowNotes);
    f(out.Pattern.PatternLength);
    f(count);
    for (std::size_t g = 0; g < out.Pattern.OptionalTitles.size(); ++g) {
        out.Pattern.OptionalTitles[g] = r.ReadText16();  // empty, and the reader failed, when it runs past the end
        if (!r.Ok())
            return Damaged(out, "the file ends inside the title of optional hits " + std::to_string(g + 1));
    }
    // Tested after the titles, so a pattern refused for its length or count still carries the
    // titles that were read.
    if (out.Pattern.PatternLength <= 0)
        return Damaged(out, "its pattern length is " + std::to_string(out.Pattern.PatternLength));
    // ParseDrumPattern converts the count to an unsigned size, where -1 would become enormous.
    if (count < 0) return Damaged(out, "its hit count is " + std::to_string(count));
    return DrumPatternStatus::Ok;
}

}  // namespace

DrumPatternRead ParseDrumPatternHeader(std::string_view Bytes) {
    DrumPatternRead out;
    io::BinaryReader r{std::string(Bytes)};
    // ReadHead needs somewhere to put the count; here it is checked but not passed on.
    std::int32_t count = 0;
    out.Status = ReadHead(r, out, count);
    return out;
}

DrumPatternRead ParseDrumPattern(std::string_view Bytes) {
    DrumPatternRead out;
    io::BinaryReader r{std::string(Bytes)};
    std::int32_t count = 0;
    out.Status = ReadHead(r, out, count);
    if (out.Status != DrumPatternStatus::Ok) return out;
    // Compared before resizing, so a false count cannot cause a huge allocation, and in 64 bits,
    // so the product cannot overflow. With 20 bytes left and a count of 3, 21 are needed and the
    // text says 2 of its 3 hits.
    if (static_cast<std::int64_t>(count) * kDrumHitBytes > r.Remaining()) {
        out.Status = Damaged(out, "the file holds " + std::to_string(r.Remaining() / kDrumHitBytes) + " of its " +
                                      std::to_string(count) + " hits");
        return out;
    }
    out.Pattern.Hits.resize(static_cast<std::size_t>(count));
    for (DrumHit& h : out.Pattern.Hits) io::ReadFields(r, h);
    return out;
}

std::string DrumPatternBytes(const DrumPattern& Pattern) {
    io::BinaryWriter w;
    // Counts two length bytes per title but not the title text, so this is a lower estimate when
    // titles are used.
    w.Reserve(kFixedHeadBytes + 2 * kDrumOptionalGroups +
              static_cast<std::int64_t>(Pattern.Hits.size()) * kDrumHitBytes);
    w.WriteBytes(kDrumPatternMagic);
    w.WriteBytes(kDrumPatternVersion);
    io::FieldWriter f(w);
    std::array<std::uint8_t, kDrumRows> rows = Pattern.RowNotes;
    std::int32_t length = Pattern.PatternLength;
    std::int32_t count = static_cast<std::int32_t>(Pattern.Hits.size());
    f(rows);
    f(length);
    f(count);
    for (const std::string& title : Pattern.OptionalTitles) w.WriteText16(title);
    for (const DrumHit& h : Pattern.Hits) io::WriteFields(w, h);
    return w.Take();
}

std::optional<DrumPatternRead> ReadDrumPatternFile(std::string_view Name) {
    const std::optional<std::string> bytes = ReadPatternFile(kDrumPatternFolder, Name, "");
    // Only a file that could not be read gives nothing; one with bad contents comes back with its
    // status set.
    if (!bytes) return std::nullopt;
    DrumPatternRead read = ParseDrumPattern(*bytes);
    // Falls back to the plain name, so that a message can still say which pattern is meant.
    read.Path = FindPatternFile(kDrumPatternFolder, Name, "").value_or(std::string(Name));
    return read;
}

void NoteIfDamaged(const DrumPatternRead& Read) {
    if (Read.Status != DrumPatternStatus::Damaged) return;
    NoteDamagedPattern("The drum pattern \"" + Read.Path + "\" is damaged: " + Read.Problem +
                       ". It plays as an empty pattern.");
}

bool WriteDrumPatternFile(const std::string& Path, const DrumPattern& Pattern, std::string* Error) {
    // The bytes are complete in memory before the file is replaced.
    return fs::ReplaceFileAtomically(Path, DrumPatternBytes(Pattern), Error);
}

}  // namespace mvr
