// Writes the accompaniment patterns the program ships, into the program folder's
// "patterns" folder:
//   Drums\<Group - Name>   twelve one-bar drum patterns, four groups of three
//   GuitarDist\<name>.txt  six distorted-guitar riffs ("1" the default)
//   bass\<name>.txt        six bass fills ("1 hit" the default)
//   bass\<name>.pre        three bass lead-ins of one to two beats
//   guitarclean.txt        the picking patterns of clean guitar and piano chords
//   fingerpick\<n>.txt     two finger-picking patterns, each for major and minor
//
// Usage: MakePatterns <patterns folder>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/PatternFiles.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

using namespace mvr;

namespace {

constexpr const char* kEol = "\r\n";  // the files' line ends, as the program's own editors write them

// ---------------------------------------------------------------- drums ---

// The drum editor's bar: its end marker at pixel 304, sixteen sixteenths of 19.
constexpr std::int32_t kBarLength = 304;
constexpr std::int32_t kSixteenth = kBarLength / 16;

// General MIDI drum notes used below.
enum Drum : std::uint8_t {
    Kick = 36, SideStick = 37, Snare = 38, Clap = 39, LowFloorTom = 41, ClosedHat = 42, LowTom = 45,
    OpenHat = 46, HiMidTom = 48, Crash = 49, Ride = 51, China = 52, RideBell = 53, Tambourine = 54,
    Cowbell = 56, Shaker = 82,
};

// One row of a pattern written as a drum tab of sixteen sixteenths: "X" an
// accent (100 %), "x" a normal hit (80 %), "o" a soft one (60 %), "g" a ghost
// note (35 %), "." nothing. Group 0 always plays; 1..5 an optional group.
struct TabLine {
    int Row;  // 1..6
    int Group;
    const char* Tab;
};

struct DrumSheet {
    const char* Name;  // "Group - Name"
    std::array<std::uint8_t, kDrumRows> RowNotes;
    std::array<const char*, kDrumOptionalGroups> Titles;
    std::vector<TabLine> Lines;  // at one instant, the hits keep this order
};

std::uint8_t TabVolume(char c) {
    switch (c) {
        case 'X': return 100;
        case 'x': return 80;
        case 'o': return 60;
        case 'g': return 35;
        default: throw std::runtime_error(std::string("unknown drum tab mark '") + c + "'");
    }
}

DrumPattern BuildDrumPattern(const DrumSheet& sheet) {
    DrumPattern p;
    p.RowNotes = sheet.RowNotes;
    p.PatternLength = kBarLength;
    for (std::size_t g = 0; g < sheet.Titles.size(); ++g) p.OptionalTitles[g] = sheet.Titles[g] ? sheet.Titles[g] : "";
    for (const TabLine& line : sheet.Lines) {
        if (std::string(line.Tab).size() != 16) throw std::runtime_error(std::string(sheet.Name) + ": a tab is not 16 steps");
        for (int step = 0; step < 16; ++step) {
            const char c = line.Tab[step];
            if (c == '.') continue;
            DrumHit h;
            h.Time = step * kSixteenth;
            h.OptionalGroup = static_cast<std::uint8_t>(line.Group);
            h.Row = static_cast<std::uint8_t>(line.Row);
            h.Volume = TabVolume(c);
            p.Hits.push_back(h);
        }
    }
    // Ascending time; hits of one instant stay in the order of their lines.
    std::stable_sort(p.Hits.begin(), p.Hits.end(), [](const DrumHit& a, const DrumHit& b) { return a.Time < b.Time; });
    return p;
}

std::vector<DrumSheet> DrumSheets() {
    return {
        // Rock: kick on one and three, backbeat on two and four, eighth-note hi-hat.
        // The optional crash comes first on the downbeat, so that it takes the
        // hi-hat's place there when it is switched on.
        {"Rock - Straight", {Kick, Snare, ClosedHat, OpenHat, Crash, LowFloorTom}, {"Crash on one"},
         {{5, 1, "X..............."},
          {3, 0, "X.x.X.x.X.x.X.x."},
          {2, 0, "....X.......X..."},
          {1, 0, "X.......X.x....."}}},
        {"Rock - Driving", {Kick, Snare, ClosedHat, OpenHat, Crash, LowFloorTom}, {"Ghost notes"},
         {{3, 0, "XoXoXoXoXoXoXoXo"},
          {2, 0, "....X.......X..."},
          {2, 1, ".......g.g.....g"},
          {1, 0, "X.....x.X.x....."}}},
        {"Rock - Half time", {Kick, Snare, ClosedHat, OpenHat, HiMidTom, LowTom}, {"Tom fill"},
         {{3, 0, "X.x.x.x.X.x.x.x."},
          {2, 0, "........X......."},
          {1, 0, "X.....x...x....."},
          {5, 1, "............Xx.."},
          {6, 1, "..............Xx"}}},
        // Pop: dance floor, ballad and an upbeat groove.
        {"Pop - Four on the floor", {Kick, Clap, ClosedHat, OpenHat, Tambourine, Crash}, {"Tambourine"},
         {{1, 0, "X...X...X...X..."},
          {2, 0, "....X.......X..."},
          {3, 0, "x...x...x...x..."},
          {4, 0, "..x...x...x...x."},
          {5, 1, "o.x.o.x.o.x.o.x."}}},
        {"Pop - Ballad", {Kick, SideStick, ClosedHat, OpenHat, Shaker, Crash}, {"Shaker"},
         {{1, 0, "X.......X.x....."},
          {2, 0, "....x.......x..."},
          {3, 0, "x.o.x.o.x.o.x.o."},
          {5, 1, "ogxgogxgogxgogxg"}}},
        {"Pop - Upbeat", {Kick, Snare, ClosedHat, OpenHat, Clap, Crash}, {"Hand claps"},
         {{1, 0, "X.....x.X.....x."},
          {2, 0, "....X.......X..."},
          {5, 1, "....x.......x..."},
          {3, 0, "x.x.x.x.x.x.x..."},
          {4, 0, "..............x."}}},
        // Funk: sixteenth-note hi-hat, syncopated kicks, ghost notes.
        {"Funk - Sixteenths", {Kick, Snare, ClosedHat, OpenHat, Cowbell, Crash}, {"Ghost notes"},
         {{3, 0, "XoxoXoxoXoxoXoxo"},
          {2, 0, "....X.......X..."},
          {2, 1, ".......g.g....g."},
          {1, 0, "X.x.......x..x.."}}},
        {"Funk - Syncopated", {Kick, Snare, ClosedHat, OpenHat, Cowbell, Crash}, {"Ghost notes"},
         {{1, 0, "X..x..x...x..x.."},
          {3, 0, "x.x.x...x.x.x.x."},
          {4, 0, "......x........."},
          {2, 0, "....X.......X..."},
          {2, 1, ".g.....g..g....g"}}},
        {"Funk - Open hat", {Kick, Snare, ClosedHat, OpenHat, Cowbell, Crash}, {"Cowbell"},
         {{1, 0, "X.........x.x..."},
          {2, 0, "....X.......X..."},
          {3, 0, "x.x.x.x.x.x.x..."},
          {4, 0, "..............x."},
          {5, 1, "X...x...X...x..."}}},
        // Metal: double kick, the thrash skank beat, the gallop.
        {"Metal - Double kick", {Kick, Snare, Ride, China, Crash, LowTom}, {"China"},
         {{1, 0, "xxxxxxxxxxxxxxxx"},
          {2, 0, "....X.......X..."},
          {3, 0, "x.x.x.x.x.x.x.x."},
          {4, 1, "X...X...X...X..."}}},
        {"Metal - Thrash", {Kick, Snare, Ride, China, Crash, RideBell}, {"Crash accents"},
         {{3, 0, "x.x.x.x.x.x.x.x."},
          {5, 1, "X.......X......."},
          {1, 0, "X...X...X...X..."},
          {2, 0, "..X...X...X...X."}}},
        {"Metal - Gallop", {Kick, Snare, ClosedHat, Crash, HiMidTom, LowTom}, {"Tom fill"},
         {{1, 0, "X.xxX.xxX.xxX.xx"},
          {2, 0, "....X.......X..."},
          {3, 0, "x.x.x.x.x.x.x.x."},
          {5, 1, "............XX.."},
          {6, 1, "..............XX"}}},
    };
}

// ---------------------------------------------------------------- riffs ---

// A riff note: semitones above the part's root, its start and length in beats,
// its sound ("" plain, "m" muted, "h" harmonics).
struct RiffNote {
    int Semitones;
    double Beat;
    double Length;
    const char* Sound = "";
};

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The riff's lines in time order; at one instant, note-offs before note-ons.
std::string RiffText(const std::string& name, const std::vector<RiffNote>& notes) {
    struct Line {
        double Beat;
        int Order;  // 0 off, 1 on
        std::string Text;
    };
    std::vector<Line> lines;
    for (const RiffNote& n : notes) {
        lines.push_back({n.Beat, 1, Number(n.Beat) + ":" + std::to_string(n.Semitones) + "on" + n.Sound});
        lines.push_back({n.Beat + n.Length, 0, Number(n.Beat + n.Length) + ":" + std::to_string(n.Semitones) + "off"});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.Beat != b.Beat ? a.Beat < b.Beat : a.Order < b.Order; });
    if (lines.size() > 31) throw std::runtime_error("riff " + name + " has more than 31 lines");
    std::string text;
    for (const Line& l : lines) text += l.Text + kEol;
    return text;
}

// A power chord (root and fifth) at `beat` on `root`.
void PowerChord(std::vector<RiffNote>& notes, int root, double beat, double length, const char* sound = "") {
    notes.push_back({root, beat, length, sound});
    notes.push_back({root + 7, beat, length, sound});
}

struct Riff {
    std::string Name;
    std::vector<RiffNote> Notes;
};

std::vector<Riff> Riffs() {
    std::vector<Riff> riffs;
    {
        // The default: a power chord struck on one and on three.
        Riff r{"1", {}};
        PowerChord(r.Notes, 0, 0, 2);
        PowerChord(r.Notes, 0, 2, 2);
        riffs.push_back(r);
    }
    {
        // Palm-muted eighths on the root, power chords on one and three.
        Riff r{"Chug", {}};
        for (int i = 0; i < 8; ++i) {
            if (i % 4 == 0) PowerChord(r.Notes, 0, i * 0.5, 0.5);
            else r.Notes.push_back({0, i * 0.5, 0.5, "m"});
        }
        riffs.push_back(r);
    }
    {
        // The gallop: an eighth and two sixteenths per beat, muted, opened by a power chord.
        Riff r{"Gallop", {}};
        for (int beat = 0; beat < 4; ++beat) {
            if (beat == 0) PowerChord(r.Notes, 0, 0, 0.5);
            else r.Notes.push_back({0, beat * 1.0, 0.5, "m"});
            r.Notes.push_back({0, beat + 0.5, 0.25, "m"});
            r.Notes.push_back({0, beat + 0.75, 0.25, "m"});
        }
        riffs.push_back(r);
    }
    {
        // Power chords climbing root, minor third, fourth, back to the third.
        Riff r{"Climb", {}};
        PowerChord(r.Notes, 0, 0, 1.5);
        PowerChord(r.Notes, 3, 1.5, 1);
        PowerChord(r.Notes, 5, 2.5, 1);
        r.Notes.push_back({3, 3.5, 0.5, "m"});
        riffs.push_back(r);
    }
    {
        // A power chord left ringing, then harmonics on the octave, the fifth above it and two octaves.
        Riff r{"Harmonics", {}};
        PowerChord(r.Notes, 0, 0, 2);
        r.Notes.push_back({12, 2, 2, "h"});
        r.Notes.push_back({19, 2.5, 1.5, "h"});
        r.Notes.push_back({24, 3, 1, "h"});
        riffs.push_back(r);
    }
    {
        // A syncopated muted breakdown with a half-step slide up to the power chord.
        Riff r{"Breakdown", {}};
        r.Notes.push_back({0, 0, 0.5, "m"});
        r.Notes.push_back({0, 0.75, 0.5, "m"});
        PowerChord(r.Notes, 0, 1.5, 1);
        r.Notes.push_back({0, 2.5, 0.5, "m"});
        r.Notes.push_back({1, 3, 0.25, "m"});
        r.Notes.push_back({0, 3.25, 0.25, "m"});
        PowerChord(r.Notes, 1, 3.5, 0.5);
        riffs.push_back(r);
    }
    return riffs;
}

// ----------------------------------------------------------------- bass ---

// Degrees climb the key's pentatonic ladder from the chord root (0); 3 is the
// fifth above on the scale's chords, -2 the fifth below.
struct BassLine {
    std::string Name;
    std::vector<std::pair<double, int>> Items;  // beat, degree
};

std::string BassText(const BassLine& line, bool leadIn) {
    std::string text;
    for (const auto& [beat, degree] : line.Items)
        text += (leadIn ? "-" : "") + Number(beat) + ":" + std::to_string(degree) + kEol;
    return text;
}

std::vector<BassLine> BassFills() {
    return {
        {"1 hit", {{0, 0}}},
        {"Roots", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"Root and fifth", {{0, 0}, {1, 3}, {2, 0}, {3, -2}}},
        {"Eighths", {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2.5, 0}, {3, 0}, {3.5, 0}}},
        {"Walk up", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"Syncopated", {{0, 0}, {0.75, 0}, {1.5, 3}, {2, 0}, {2.75, -1}, {3.5, -2}}},
    };
}

// Lead-ins: beats before the event's start, the first line's the lead-in's length.
std::vector<BassLine> BassLeadIns() {
    return {
        {"Approach", {{1, -2}, {0.5, -1}}},
        {"Run down", {{2, 4}, {1.5, 3}, {1, 2}, {0.5, 1}}},
        {"Pickup", {{1.5, 0}, {1, -2}, {0.5, -1}}},
    };
}

// ------------------------------------------------------- picking patterns ---

// Steps are the chord's notes from the lowest (1) to the highest (6).
std::string GuitarCleanText() {
    const std::vector<std::pair<const char*, std::vector<const char*>>> groups = {
        {"Arpeggio up", {"1 2 3 4 5 6", "1 2 3 4", "1 3 4 5", "1 3 4 6", "2 3 4 5", "1 4 5 6", "1 2 3 4 5 6 5 4"}},
        {"Arpeggio down", {"6 5 4 3 2 1", "6 5 4 3", "5 4 3 2", "6 4 3 1", "4 3 2 1", "6 5 4 3 2 1 2 3"}},
        {"Alternating bass", {"1 4 2 5", "1 5 3 6", "1 4 3 5 2 4 3 5", "1 3 2 4 1 3 2 4", "1 5 2 5", "2 4 1 5", "1 6 3 5 2 6 3 5"}},
        {"Rolls", {"1 3 4 5 6 5 4 3", "1 4 5 6 4 5", "2 4 5 6", "1 5 4 5 6 5 4 5", "1 2 5 6", "1 3 5 4 6", "3 4 5 6 5 4"}},
    };
    std::string text;
    for (const auto& [name, patterns] : groups) {
        text += std::string("[") + name + "]" + kEol;
        for (const char* p : patterns) text += std::string(p) + kEol;
        text += kEol;
    }
    return text;
}

// One finger-picking file: rows of six string marks from the low E string, a
// fret digit, "x" to leave the string as it is.
std::string FingerpickText(const char* name, const char* baseChord, const char* chordType,
                           const std::vector<std::pair<double, const char*>>& rows) {
    std::string text = std::string("name=") + name + kEol + "basechord=" + baseChord + kEol + "chordtype=" + chordType +
                       kEol + "length=4" + kEol + "[pick pattern]" + kEol;
    for (const auto& [time, strings] : rows) text += Number(time) + "=" + strings + kEol;
    return text;
}

struct Fingerpick {
    int Number;
    std::string Text;
};

std::vector<Fingerpick> Fingerpicks() {
    return {
        // Travis picking: the thumb alternates two bass strings while the fingers
        // answer on the off-beats, on the C shape (x32010) and the A minor shape (x02210).
        {1, FingerpickText("Travis", "C", "major",
                           {{0, "x3xxx0"}, {0.5, "xxxx1x"}, {1, "xx2xxx"}, {1.5, "xxx0xx"},
                            {2, "x3xxxx"}, {2.5, "xxxx1x"}, {3, "xx2xx0"}, {3.5, "xxx0xx"}})},
        {2, FingerpickText("Travis", "A", "minor",
                           {{0, "x0xxx0"}, {0.5, "xxxx1x"}, {1, "xx2xxx"}, {1.5, "xxx2xx"},
                            {2, "x0xxxx"}, {2.5, "xxxx1x"}, {3, "xx2xx0"}, {3.5, "xxx2xx"}})},
        // A rolling arpeggio up the chord and back down in eighths.
        {3, FingerpickText("Rolling arpeggio", "C", "major",
                           {{0, "x3xxxx"}, {0.5, "xx2xxx"}, {1, "xxx0xx"}, {1.5, "xxxx1x"},
                            {2, "xxxxx0"}, {2.5, "xxxx1x"}, {3, "xxx0xx"}, {3.5, "xx2xxx"}})},
        {4, FingerpickText("Rolling arpeggio", "A", "minor",
                           {{0, "x0xxxx"}, {0.5, "xx2xxx"}, {1, "xxx2xx"}, {1.5, "xxxx1x"},
                            {2, "xxxxx0"}, {2.5, "xxxx1x"}, {3, "xxx2xx"}, {3.5, "xx2xxx"}})},
    };
}

// ---------------------------------------------------------------- output ---

void WriteText(const std::string& folder, const std::string& name, const std::string& text) {
    if (!fs::CreateFolders(folder)) throw std::runtime_error("cannot create " + folder);
    std::string error;
    const std::string path = fs::Join(folder, name);
    if (!fs::ReplaceFileAtomically(path, text, &error)) throw std::runtime_error("cannot write " + path + ": " + error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePatterns <patterns folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    try {
        for (const Riff& r : Riffs()) WriteText(fs::Join(root, kRiffFolder), r.Name + ".txt", RiffText(r.Name, r.Notes));
        for (const BassLine& b : BassFills()) WriteText(fs::Join(root, kBassFolder), b.Name + ".txt", BassText(b, false));
        for (const BassLine& b : BassLeadIns()) WriteText(fs::Join(root, kBassFolder), b.Name + ".pre", BassText(b, true));
        for (const Fingerpick& f : Fingerpicks())
            WriteText(fs::Join(root, "fingerpick"), std::to_string(f.Number) + ".txt", f.Text);
        const std::string drums = fs::Join(root, kDrumPatternFolder);
        if (!fs::CreateFolders(drums)) throw std::runtime_error("cannot create " + drums);
        for (const DrumSheet& sheet : DrumSheets()) {
            const std::string path = fs::Join(drums, sheet.Name);
            if (!WriteDrumPatternFile(path, BuildDrumPattern(sheet))) throw std::runtime_error("cannot write " + path);
        }
        // Last: the build takes this file as the sign that the folder is complete.
        WriteText(root, "guitarclean.txt", GuitarCleanText());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MakePatterns: %s\n", e.what());
        return 1;
    }
    return 0;
}
