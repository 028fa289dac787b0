#include "input/FingerpickCatalogue.h"

#include <charconv>
#include <set>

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

// The semitones above the root of a chord type's tones, the root's 0 among them;
// empty for a type the table does not have.
std::set<std::int32_t> ChordTones(std::int32_t chordType) {
    if (!IsChordTypeInTable(chordType)) return {};
    const std::string& intervals = ChordTypeTable[static_cast<std::size_t>(chordType)].Intervals;
    if (intervals.empty()) return {};
    std::set<std::int32_t> tones{0};
    for (const char c : intervals) tones.insert(HexDigitValue(std::string(1, c)) % 12);
    return tones;
}

// Where a chord type has its third and its fifth (semitones above the root, -1
// none): the third a major, minor or else a suspended one (fourth, second),
// the fifth a perfect, diminished or augmented one.
struct TriadSteps {
    std::int32_t Third = -1;
    std::int32_t Fifth = -1;
};
TriadSteps StepsOf(const std::set<std::int32_t>& tones) {
    TriadSteps steps;
    for (const std::int32_t t : {4, 3, 5, 2})
        if (tones.count(t) != 0) {
            steps.Third = t;
            break;
        }
    for (const std::int32_t f : {7, 6, 8})
        if (tones.count(f) != 0) {
            steps.Fifth = f;
            break;
        }
    return steps;
}

// The triad a chord type is heard as: 0 major, 1 minor, -1 neither (no third).
std::int32_t TriadQuality(std::int32_t chordType) {
    const TriadSteps steps = StepsOf(ChordTones(chordType));
    if (steps.Third < 0) return -1;
    return steps.Third == 3 ? 1 : 0;
}

// The catalogue's first pattern written for a chord type.
std::optional<std::int32_t> FirstPatternOf(std::int32_t chordType) {
    for (const FingerpickPatternInfo& info : FingerpickPatterns)
        if (info.ChordType == chordType) return info.PatternNumber;
    return std::nullopt;
}

// The pattern of the chord's own type that stands in for `number`, written for
// another type: the same-named minor pattern for a minor chord, else the
// catalogue's first pattern of the chord's type.
std::optional<std::int32_t> OwnTypePattern(std::int32_t number, std::int32_t fileType, std::int32_t chordType) {
    const std::int32_t entry = FindFingerpickEntry(number);
    if (chordType == 1 && fileType == 0 && entry >= 0) {
        const std::int16_t minor = FingerpickPatterns[static_cast<std::size_t>(entry)].MinorIndex;
        if (minor >= 0 && static_cast<std::size_t>(minor) < FingerpickPatterns.size())
            return FingerpickPatterns[static_cast<std::size_t>(minor)].PatternNumber;
    }
    return FirstPatternOf(chordType);
}

// The pattern of a triad quality (0 major, 1 minor) that stands in for
// `number`: its same-named twin where it has one, else the catalogue's first.
std::optional<std::int32_t> QualityPattern(std::int32_t number, std::int32_t quality) {
    const std::int32_t entry = FindFingerpickEntry(number);
    if (entry >= 0) {
        const FingerpickPatternInfo& info = FingerpickPatterns[static_cast<std::size_t>(entry)];
        for (const FingerpickPatternInfo& other : FingerpickPatterns)
            if (other.ChordType == quality && text::EqualsNoCase(other.Name, info.Name)) return other.PatternNumber;
    }
    return FirstPatternOf(quality);
}

// Semitones from a pattern's root up to the chord's.
std::int32_t RootShift(std::int32_t root, std::int32_t base) {
    if (base < 0) return 0;
    return root >= base ? root - base : root + 12 - base;
}

FittedFingerpick Fitted(std::int32_t number, FingerpickFile&& file) {
    FittedFingerpick out;
    out.PatternNumber = number;
    out.Name = std::move(file.Name);
    out.Length = file.Length;
    out.Rows = std::move(file.Rows);
    return out;
}

// Every note of the rows moved by `shift` and from its step in the pattern's
// chord onto the same step of the chord's; false when a note has no place.
bool MoveOntoChord(std::vector<FingerpickRow>& rows, std::int32_t base, std::int32_t patternType, std::int32_t shift,
                   std::int32_t chordType) {
    const std::set<std::int32_t> from = ChordTones(patternType);
    const std::set<std::int32_t> to = ChordTones(chordType);
    if (base < 0 || from.empty() || to.empty()) return false;
    const TriadSteps source = StepsOf(from);
    const TriadSteps target = StepsOf(to);
    for (FingerpickRow& row : rows) {
        for (std::int16_t& value : row.Strings) {
            if (value <= 0) continue;  // untouched or muted
            const std::int32_t step = ((value - base) % 12 + 12) % 12;
            std::int32_t move = 0;
            if (step == 0) {
                move = 0;
            } else if (step == source.Third) {
                if (target.Third < 0) return false;
                move = target.Third - source.Third;
            } else if (step == source.Fifth) {
                if (target.Fifth < 0) return false;
                move = target.Fifth - source.Fifth;
            } else if (to.count(step) == 0) {
                return false;  // a tone of the pattern's own that the chord does not have
            }
            value = static_cast<std::int16_t>(value + shift + move);
        }
    }
    return true;
}

}  // namespace

std::optional<FittedFingerpick> FitFingerpickPattern(std::int32_t number, std::int32_t Root, std::int32_t ChordType) {
    std::optional<FingerpickFile> file = ReadFingerpickPattern(number);
    if (!file) return std::nullopt;
    if (file->ChordType >= 0 && file->ChordType != ChordType) {
        if (const std::optional<std::int32_t> own = OwnTypePattern(number, file->ChordType, ChordType)) {
            // One switch: a file that no longer matches its catalogue entry is not followed further.
            number = *own;
            file = ReadFingerpickPattern(number);
            if (!file || (file->ChordType >= 0 && file->ChordType != ChordType)) return std::nullopt;
        } else {
            const std::int32_t quality = TriadQuality(ChordType);
            if (quality < 0) return std::nullopt;
            if (file->ChordType != quality) {
                const std::optional<std::int32_t> stand = QualityPattern(number, quality);
                if (!stand) return std::nullopt;
                number = *stand;
                file = ReadFingerpickPattern(number);
                if (!file || file->ChordType != quality) return std::nullopt;
            }
            if (file->Rows.empty() ||
                !MoveOntoChord(file->Rows, file->BaseChord, file->ChordType, RootShift(Root, file->BaseChord),
                               ChordType))
                return std::nullopt;
            return Fitted(number, std::move(*file));
        }
    }
    if (file->Rows.empty()) return std::nullopt;
    const std::int32_t shift = RootShift(Root, file->BaseChord);
    for (FingerpickRow& row : file->Rows)
        for (std::int16_t& value : row.Strings)
            if (value > 0) value = static_cast<std::int16_t>(value + shift);
    return Fitted(number, std::move(*file));
}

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
