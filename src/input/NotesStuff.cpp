/*
 * Fills the shared tables of chord types, guitar tuning and dictionary chords, then answers from
 * them which frets or notes a chord has. The dictionary text is split into tokens and stored as
 * one flat chord list, in which each group covers a stretch. BuildQChord takes piano notes
 * straight from a type's interval digits, or goes through SetGuitarVoicing to GetGuitarFingering,
 * which tries the dictionary first and otherwise builds frets from the tuning. InitGuitarTuning
 * must run before InitGuitarOpenStrings, and both, with InitChordTypes, before a guitar voicing is
 * built.
 */
#include "input/NotesStuff.h"

#include <algorithm>

#include "base/TextRoutines.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

std::array<ChordTypeEntry, kChordTypeSlots> ChordTypeTable;
std::int32_t ChordTypeLastIndex = 11;
std::array<std::array<std::int32_t, 6>, 2> GuitarTuning{};
std::array<std::array<std::int32_t, 7>, 2> OpenStringNotes{};
std::array<ChordGroup, kChordGroupSlots> ChordGroups;
std::array<DictionaryChord, kDictionaryChords> DictionaryChords;
std::int32_t ChordGroupLast = -1;
std::int32_t MainGroupsEnd = 0;
std::int32_t DictionaryChordCount = 0;

namespace {

// Pitch classes (from A) and MIDI notes of the guitar's standard tuning, highest
// string first.
constexpr std::array<std::int32_t, 6> kStandardPitch = {7, 2, 10, 5, 0, 7};
// Entries follow the string order of kStandardPitch, which InitGuitarOpenStrings relies on: note
// 64 is an E, pitch class 7 counted from A.
constexpr std::array<std::int32_t, 6> kStandardGuitarNotes = {64, 59, 55, 50, 45, 40};
constexpr std::array<std::int32_t, 4> kStandardBassNotes = {43, 38, 33, 28};

// Characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view s) {
    // Lengths are taken in characters, not bytes: the diminished sign is one character but two
    // bytes in UTF-8.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        char32_t cp;
        bool ok;
        i += text::DecodeUtf8(s, i, cp, ok);
    }
    return n;
}

// The text without its last `count` characters.
std::string_view DropLastChars(std::string_view s, std::size_t count) {
    // `count` must not exceed the characters in `s`, because the unsigned subtraction would wrap
    // round. FindDictionaryChord checks this before it calls.
    std::size_t keep = CharCount(s) - count, i = 0;
    for (std::size_t n = 0; n < keep; ++n) {
        char32_t cp;
        bool ok;
        i += text::DecodeUtf8(s, i, cp, ok);
    }
    return s.substr(0, i);
}

// The dictionary file's tokenizer, one line at a time.
class LineTokens {
public:
    explicit LineTokens(std::string_view line) : line_(line) {}

    // An empty result means the end of the line or an empty pair of quotes. Quotes keep separators
    // inside a token; the line "C#m", x46654 yields C#m and then x46654.
    std::string Next() {
        while (pos_ < line_.size() && IsSeparator(line_[pos_])) ++pos_;
        std::string token;
        if (pos_ < line_.size() && line_[pos_] == '"') {
            ++pos_;
            while (pos_ < line_.size() && line_[pos_] != '"' && !IsLineEnd(line_[pos_])) token += line_[pos_++];
            // The closing quote is consumed here, or the next call would take it for an opening
            // one.
            if (pos_ < line_.size() && line_[pos_] == '"') ++pos_;
            return token;
        }
        while (pos_ < line_.size() && !IsSeparator(line_[pos_]) && !IsLineEnd(line_[pos_]) && line_[pos_] != '"')
            token += line_[pos_++];
        return token;
    }

private:
    static bool IsSeparator(char c) { return c == '\t' || c == ',' || c == ' '; }
    static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

    std::string_view line_;
    std::size_t pos_ = 0;
};

// The fingering of dictionary chord `number`, from the lowest string.
void ReadFingering(std::int32_t number, GuitarFrets& frets) {
    // The caller must have checked `number` against the dictionary's range.
    const std::string& f = DictionaryChords[static_cast<std::size_t>(number)].Fingering;
    for (std::size_t j = 0; j < 6; ++j) {
        // A text shorter than six characters, or a character that is neither a digit nor x, leaves
        // the string open (fret 0).
        std::int32_t fret = 0;
        if (j < f.size()) {
            const char c = f[j];
            if (c == 'x' || c == 'X') fret = -1;
            else if (c >= '0' && c <= '9') fret = c - '0';
        }
        // The text starts at the lowest string and the array at the highest, so "x32010" is stored
        // as 0, 1, 0, 2, 3, -1.
        frets[5 - j] = fret;
    }
}

// The first dictionary chord of chord type T on root R among the searched groups,
// -1 when none.
std::int32_t FindDictionaryChord(std::int32_t T, std::int32_t R) {
    const std::string symbol = text::ToLower(ChordTypeTable[static_cast<std::size_t>(T)].Symbol);
    const std::size_t symbolChars = CharCount(symbol);
    // Names are compared with the first row of spellings, whatever notation is currently shown.
    const std::string root = text::ToLower(NoteNameTable[0][static_cast<std::size_t>(Get_PitchClass(R))]);
    // After ClearChordDictionary MainGroupsEnd is 0 while ChordGroupLast is -1; taking the minimum
    // keeps the loop from running on an empty dictionary.
    const std::int32_t lastGroup = std::min({MainGroupsEnd, ChordGroupLast, kChordGroupSlots - 1});
    for (std::int32_t g = 0; g <= lastGroup; ++g) {
        const ChordGroup& group = ChordGroups[static_cast<std::size_t>(g)];
        if (text::ToLower(group.Symbol) != symbol) continue;
        const std::int32_t end = std::min<std::int32_t>(group.First + group.Count, DictionaryChordCount);
        for (std::int32_t i = std::max<std::int32_t>(group.First, 0); i < end; ++i) {
            const std::string& name = DictionaryChords[static_cast<std::size_t>(i)].Name;
            // A name shorter than the symbol names no root.
            if (CharCount(name) < symbolChars) continue;
            // The group's symbol has matched already, so the name's ending is cut by length and
            // not compared: "C#m" in a group with symbol "m" leaves "C#".
            if (text::ToLower(DropLastChars(name, symbolChars)) == root) return i;
        }
    }
    return -1;
}

// A fingering that covers every tone of chord type T on root R before it doubles
// one: each string, from the highest, takes its lowest fret (up to 20) that
// plays a tone not yet taken, or any chord tone once all are taken.
void BuildFingering(std::int32_t T, std::int32_t R, GuitarFrets& frets) {
    // C major (R = 0, intervals 4 and 7) has the tones 3, 7 and 10 counted from A. The strings
    // from the highest take frets 0, 1 and 0, which cover all three, and then 2, 3 and 0, which
    // double them.
    std::array<bool, 12> isTone{}, taken{};
    // Roots count from C but GuitarTuning counts from A, and C lies 3 semitones above A.
    const std::int32_t rootA = Get_PitchClass(R + 3);
    isTone[static_cast<std::size_t>(rootA)] = true;
    for (char digit : ChordTypeTable[static_cast<std::size_t>(T)].Intervals)
        isTone[static_cast<std::size_t>(Get_PitchClass(rootA + HexDigitValue(std::string_view(&digit, 1))))] = true;
    // Distinct pitch classes are counted, so an interval digit that repeats a tone does not make
    // the search wait for a tone that cannot come.
    const auto toneCount = std::count(isTone.begin(), isTone.end(), true);
    std::int32_t takenCount = 0;
    for (std::size_t s = 0; s < 6; ++s) {
        frets[s] = -1;
        for (std::int32_t fret = 0; fret <= 20; ++fret) {
            const auto pc = static_cast<std::size_t>(Get_PitchClass(GuitarTuning[0][s] + fret));
            if (!isTone[pc]) continue;
            if (!taken[pc]) {
                taken[pc] = true;
                ++takenCount;
            } else if (takenCount < toneCount) {
                continue;  // another tone is still missing
            }
            frets[s] = fret;
            break;
        }
    }
}

}  // namespace

void InitGuitarTuning() {
    GuitarTuning[0] = {7, 2, 10, 5, 0, 7};
    GuitarTuning[1] = {10, 5, 0, 7, 0, 0};
}

void InitGuitarOpenStrings() {
    // Each string's note is its standard note moved by the nearest way (-6..+5)
    // to its tuning's pitch class.
    auto shift = [](std::int32_t tuning, std::size_t standardString) {
        // Adding 6 before the wrap and taking it off afterwards gives the nearest way. A lowest
        // string tuned from E (7) to D (5) gives 4 - 6 = -2, so note 40 becomes 38.
        return Get_PitchClass(tuning - kStandardPitch[standardString] + 6) - 6;
    };
    for (auto& row : OpenStringNotes) row.fill(0);
    for (std::size_t s = 0; s < 6; ++s) OpenStringNotes[0][s] = kStandardGuitarNotes[s] + shift(GuitarTuning[0][s], s);
    // The bass's four strings share their pitch classes with the guitar's third to sixth strings,
    // hence the offset of 2 into kStandardPitch.
    for (std::size_t s = 0; s < 4; ++s) OpenStringNotes[1][s] = kStandardBassNotes[s] + shift(GuitarTuning[1][s], s + 2);
}

void InitChordTypes() {
    for (auto& e : ChordTypeTable) e = ChordTypeEntry{};
    // The position in this list is the chord type's number, which stored chords refer to, so the
    // order must stay. "47A" means 4, 7 and 10 semitones above the root.
    const ChordTypeEntry filled[] = {
        {"47", "major", ""},         {"37", "minor", "m"},          {"36", "diminished", "\u00B0"},
        {"47A", "seventh", "7"},     {"37A", "minor seventh", "m7"}, {"47B", "major seventh", "maj7"},
        {"27", "suspended 2", "sus2"}, {"57", "suspended 4", "sus4"}, {"7", "fifth", "5"},
        {"479", "sixth", "6"},       {"247A", "ninth", "9"},        {"48", "augmented", "+"},
    };
    std::copy(std::begin(filled), std::end(filled), ChordTypeTable.begin());
    ChordTypeLastIndex = static_cast<std::int32_t>(std::size(filled)) - 1;
}

void ClearChordDictionary() {
    for (auto& g : ChordGroups) g = ChordGroup{};
    for (auto& c : DictionaryChords) c = DictionaryChord{};
    ChordGroupLast = -1;
    MainGroupsEnd = 0;
    DictionaryChordCount = 0;
}

bool ReadChordDictionary(std::string_view bytes) {
    ClearChordDictionary();
    std::int32_t group = -1, chords = 0;
    // Whether a "----" line named the last main group (group 0 included).
    bool mainEndMarked = false;
    // A group's size is known only when the next group starts or reading ends; it is the number of
    // chords read since its First.
    auto closeGroup = [&] {
        if (group >= 0) {
            ChordGroup& g = ChordGroups[static_cast<std::size_t>(group)];
            g.Count = static_cast<std::int16_t>(chords - g.First);
        }
    };
    // Every exit goes through here, so a fault also leaves the last group's count and the totals
    // matching what was stored. Without a "----" line the lookup may search all groups read.
    auto finish = [&](bool ok) {
        closeGroup();
        if (!mainEndMarked) MainGroupsEnd = group;
        ChordGroupLast = group;
        DictionaryChordCount = chords;
        return ok;
    };
    for (const std::string& line : SplitLines(text::FromStoredText(bytes))) {
        LineTokens tokens(line);
        const std::string first = tokens.Next();
        const std::string key = text::ToLower(first);
        // Blank lines, and lines whose first token is empty, are skipped.
        if (key.empty()) continue;
        if (key == "-") {
            if (group + 1 >= kChordGroupSlots) return finish(false);
            // The previous group must be closed before `group` moves on, since closeGroup works on
            // the current index.
            closeGroup();
            ++group;
            ChordGroup& g = ChordGroups[static_cast<std::size_t>(group)];
            g.Name = tokens.Next();
            g.First = static_cast<std::int16_t>(chords);
        } else if (key == "--") {
            if (group < 0) return finish(false);
            const std::string symbol = tokens.Next();
            // NULL stands for the empty symbol, which is how the major type is written in
            // ChordTypeTable.
            ChordGroups[static_cast<std::size_t>(group)].Symbol = text::EqualsNoCase(symbol, "NULL") ? "" : symbol;
        } else if (key == "----") {
            // Later groups are still stored and their chords can be reached by number, but
            // FindDictionaryChord does not search them.
            MainGroupsEnd = group;
            mainEndMarked = true;
        } else {
            if (chords >= kDictionaryChords) return finish(false);
            DictionaryChord& c = DictionaryChords[static_cast<std::size_t>(chords)];
            c.Name = first;
            c.Fingering = tokens.Next();
            c.Extra = tokens.Next();
            ++chords;
        }
    }
    return finish(true);
}

void LoadChordDictionary(const std::string& path) {
    // Cleared first, so a file that is missing or cannot be read leaves no chords of an earlier
    // load.
    ClearChordDictionary();
    std::string bytes;
    if (!fs::IsFile(path)) {
        ui::MsgBox("Cannot open '" + path + "'", ui::Buttons::OK, ui::Icon::Error);
        return;
    }
    if (!fs::ReadWholeFile(fs::Resolve(path), bytes) || !ReadChordDictionary(bytes))
        ui::MsgBox("Cannot load chord file", ui::Buttons::OK, ui::Icon::Warning);
}

// Examples: "7" is 55 - 48 = 7, and "b" is raised to "B", 66 - 55 = 11. Only the first character
// counts, and other characters are not rejected.
std::int32_t HexDigitValue(std::string_view ch) {
    if (ch.empty()) return 0;
    const auto c = static_cast<unsigned char>(ch[0]);
    const std::int32_t upper = (c >= 'a' && c <= 'z') ? c - 32 : c;
    return upper <= 64 ? upper - 48 : upper - 55;
}

std::int32_t FindChordType(const std::string& name) {
    const std::string wanted = text::ToLower(text::TrimBlanks(name));
    // Stopping at ChordTypeLastIndex keeps an empty name from matching the unnamed slots behind
    // it.
    for (std::int32_t t = 0; t <= ChordTypeLastIndex && t < kChordTypeSlots; ++t)
        if (text::ToLower(ChordTypeTable[static_cast<std::size_t>(t)].Name) == wanted) return t;
    return -1;
}

std::int32_t FindNoteName(const std::string& name) {
    // An empty first name means the note names have not been set up yet.
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    const std::string wanted = text::ToLower(text::TrimBlanks(name));
    for (const auto& style : NoteNameTable)
        for (std::size_t pc = 0; pc < 12; ++pc)
            if (text::ToLower(style[pc]) == wanted) return static_cast<std::int32_t>(pc);
    return -1;
}

std::int32_t GetGuitarFingering(std::int32_t Chord, std::int32_t Root, GuitarFrets& Frets) {
    // Every string starts as not played, so a return of -1 leaves no frets from an earlier call.
    Frets.fill(-1);
    if (Chord >= 0 && Chord <= 39) {
        // For these codes Root is a chord's number in the dictionary, not a pitch.
        if (Root < 0 || Root >= DictionaryChordCount) return -1;
        ReadFingering(Root, Frets);
        return Root;
    }
    if (Chord >= 60) {
        const std::int32_t T = Chord - 60;
        if (!IsChordTypeInTable(T)) return -1;
        const std::int32_t found = FindDictionaryChord(T, Root);
        if (found >= 0) {
            ReadFingering(found, Frets);
            return found;
        }
        // Nothing suitable in the dictionary: the code is turned into the one for a built
        // fingering, and 62 (minor seventh would be 64) becomes 42.
        Chord = T + 40;
    }
    if (Chord >= 40 && Chord <= 59) {
        BuildFingering(Chord - 40, Root, Frets);
        return 0;
    }
    return -1;
}

void SetGuitarVoicing(QChordData& QChord, std::int32_t root) {
    if (!IsChordTypeInTable(QChord.ChordType)) return;
    GuitarFrets frets;
    GetGuitarFingering(QChord.ChordType + 60, root, frets);
    std::array<std::uint8_t, 6> notes{};
    std::size_t count = 0;
    // Index 5 is the lowest string, so the notes come out from the lowest string up. C major
    // fretted 0, 1, 0, 2, 3, 0 from the highest gives 40, 48, 52, 55, 60, 64.
    for (std::size_t s = 6; s-- > 0;) {
        if (frets[s] < 0) continue;
        const std::int32_t note = OpenStringNotes[0][s] + frets[s];
        if (note < 0 || note > 127) continue;
        // Two strings can sound the same note: fret 4 on the G string and the open B string are
        // both 59.
        if (std::find(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(count), note) !=
            notes.begin() + static_cast<std::ptrdiff_t>(count))
            continue;
        notes[count++] = static_cast<std::uint8_t>(note);
    }
    if (count == 0) return;
    QChord.Notes = notes;
    QChord.Count = static_cast<std::uint8_t>(count);
}

// The Guitar flag is read from QChord, so the caller must set it beforehand. Root may be any note,
// as only its pitch class is kept.
void BuildQChord(QChordData& QChord, std::int32_t Root, std::int32_t ChordType, std::int32_t Octave, bool SetName) {
    if (NoteNameTable[0][0].empty()) InitNoteNames();
    const std::int32_t root = Get_PitchClass(Root);
    QChord.Root = static_cast<std::uint8_t>(root);
    QChord.ChordType = static_cast<std::uint8_t>(std::clamp<std::int32_t>(ChordType, 0, 255));
    QChord.Octave = static_cast<std::uint8_t>(std::clamp<std::int32_t>(Octave, 0, 255));
    const bool known = IsChordTypeInTable(ChordType);
    if (SetName) {
        QChord.SetNameText(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(root)] +
                           (known ? ChordTypeTable[static_cast<std::size_t>(ChordType)].Symbol : std::string()));
    }
    if (!known) return;  // no intervals to build from: the notes stay
    if (QChord.Guitar != 0) {
        SetGuitarVoicing(QChord, root);
        return;
    }
    // Octave 3 on C starts at 0 + 36 + 12 = 48, so a major chord is 48, 52, 55; octave 0 stores 0,
    // 4, 7.
    const std::int32_t first = Octave <= 0 ? root : root + 12 * Octave + 12;
    std::array<std::uint8_t, 6> notes{};
    std::size_t count = 0;
    auto add = [&](std::int32_t note) {
        // Notes above 127 are dropped, not moved down: G major in octave 9 starts at 127 and keeps
        // that note alone.
        if (count < notes.size() && note >= 0 && note <= 127) notes[count++] = static_cast<std::uint8_t>(note);
    };
    add(first);
    for (char digit : ChordTypeTable[static_cast<std::size_t>(ChordType)].Intervals)
        add(first + HexDigitValue(std::string_view(&digit, 1)));
    QChord.Notes = notes;
    QChord.Count = static_cast<std::uint8_t>(count);
}

// --- Names of stored roots and chord types ---------------------------------------

std::string PartRootName(std::int32_t ChordNote) {
    // The note names must already be set up; unlike BuildQChord, this does not fill them.
    return NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(ChordNote))];
}

std::string PartChordSymbol(std::int32_t ChordType) {
    // Type 255, a QChord of free notes, has no place in the table and gives an empty text, so
    // PartChordName shows just the root.
    return IsChordTypeInTable(ChordType) ? ChordTypeTable[static_cast<std::size_t>(ChordType)].Symbol : std::string();
}

std::string PartChordIntervals(std::int32_t ChordType) {
    return IsChordTypeInTable(ChordType) ? ChordTypeTable[static_cast<std::size_t>(ChordType)].Intervals
                                         : std::string();
}

std::string PartChordName(std::int32_t ChordNote, std::int32_t ChordType) {
    return PartRootName(ChordNote) + PartChordSymbol(ChordType);
}

}  // namespace mvr
