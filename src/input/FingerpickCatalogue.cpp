#include "input/FingerpickCatalogue.h"

#include <charconv>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "input/NotesStuff.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::vector<FingerpickPatternInfo> FingerpickPatterns;
std::int32_t FingerpickLast = -1;

namespace {

std::string FingerpickFolder() { return fs::Join(AppPaths().GetPath("patterns"), "fingerpick"); }

// The value of a string character: "x" untouched, "m" muted, else the string's
// open note plus the fret (a digit; other characters count as fret 0).
std::int16_t StringValue(char c, std::size_t string) {
    if (c == 'x') return kPickUntouched;
    if (c == 'm') return kPickMuted;
    const std::int32_t fret = (c >= '0' && c <= '9') ? c - '0' : 0;
    return static_cast<std::int16_t>(OpenStringNotes[0][5 - string] + fret);
}

// A file name's number when the name (without ".txt") is a plain decimal
// number, as its number would be written back ("12", not "012" or "x12").
std::optional<std::int16_t> PlainNumber(std::string_view head) {
    std::int32_t value = 0;
    const char* first = head.data();
    const char* last = first + head.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || head.empty() || std::to_string(value) != head) return std::nullopt;
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

}  // namespace

std::string FingerpickPatternPath(std::int32_t number) {
    return fs::Join(FingerpickFolder(), std::to_string(number) + ".txt");
}

FingerpickFile ParseFingerpickText(std::string_view bytes, bool headerOnly) {
    FingerpickFile file;
    bool inRows = false;
    // Lines are read as their bytes: the rows' characters are single bytes, and
    // only the name is text to show.
    for (const std::string& rawLine : SplitText(std::string(bytes), '\n')) {
        std::string line = rawLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inRows && text::ToLower(text::TrimBlanks(line)) == "[pick pattern]") {
            if (headerOnly) break;
            inRows = true;
            continue;
        }
        const auto parts = SplitText(line, '=');
        if (parts.size() != 2) continue;
        if (!inRows) {
            const std::string key = text::ToLower(text::TrimBlanks(parts[0]));
            const std::string value = text::TrimBlanks(parts[1]);
            if (key == "name") {
                file.Name = text::FromStoredText(value);
            } else if (key == "basechord") {
                file.BaseChord = FindNoteName(value);
            } else if (key == "chordtype") {
                file.ChordType = FindChordType(value);
            } else if (key == "length") {
                file.Length = LeadingNumber(value);
            }
        } else {
            FingerpickRow row;
            row.Time = LeadingNumber(text::TrimBlanks(parts[0]));
            std::string strings = text::TrimBlanks(parts[1]);
            if (strings.size() < 6) strings.append(6 - strings.size(), 'x');
            for (std::size_t k = 0; k < 6; ++k) row.Strings[k] = StringValue(strings[k], k);
            file.Rows.push_back(row);
        }
    }
    return file;
}

std::optional<FingerpickFile> ReadFingerpickPattern(std::int32_t number) {
    std::string path;
    try {
        path = FingerpickPatternPath(number);
    } catch (const PathLookupError&) {
        return std::nullopt;  // the lookup has said which folder is missing
    }
    std::string bytes;
    if (!fs::ReadWholeFile(fs::Resolve(path), bytes)) return std::nullopt;
    return ParseFingerpickText(bytes);
}

void IndexFingerpickPatterns() {
    FingerpickPatterns.clear();
    for (const fs::FolderEntry& entry : fs::ListFolder(FingerpickFolder())) {
        if (FingerpickPatterns.size() > INT16_MAX) break;  // entries are numbered in 16 bits
        if (entry.isFolder || entry.name.size() < 4 || !text::EqualsNoCase(entry.name.substr(entry.name.size() - 4), ".txt"))
            continue;
        const std::optional<std::int16_t> number = PlainNumber(std::string_view(entry.name).substr(0, entry.name.size() - 4));
        if (!number) continue;
        std::string bytes;
        if (!fs::ReadWholeFile(entry.path, bytes)) continue;
        const FingerpickFile file = ParseFingerpickText(bytes, true);
        FingerpickPatternInfo info;
        info.PatternNumber = *number;
        info.Name = file.Name;
        // A base chord or chord type that names nothing is passed over: the
        // entry keeps 0 there.
        if (file.BaseChord >= 0) info.BaseChord = static_cast<std::uint8_t>(file.BaseChord);
        if (file.ChordType >= 0) info.ChordType = static_cast<std::uint8_t>(file.ChordType);
        FingerpickPatterns.push_back(info);
    }
    FingerpickLast = static_cast<std::int32_t>(FingerpickPatterns.size()) - 1;
    for (std::size_t j = 0; j < FingerpickPatterns.size(); ++j) {
        FingerpickPatternInfo& major = FingerpickPatterns[j];
        if (major.ChordType != 0) continue;
        for (std::size_t k = 0; k < FingerpickPatterns.size(); ++k) {
            const FingerpickPatternInfo& minor = FingerpickPatterns[k];
            if (k != j && minor.ChordType == 1 && text::EqualsNoCase(minor.Name, major.Name)) {
                major.MinorIndex = static_cast<std::int16_t>(k);
                break;
            }
        }
    }
}

std::int32_t FindFingerpickEntry(std::int32_t number) {
    for (std::size_t i = 0; i < FingerpickPatterns.size(); ++i)
        if (FingerpickPatterns[i].PatternNumber == number) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace mvr
