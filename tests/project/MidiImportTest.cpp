// The Standard MIDI File import: reading files of every shape, and the channels
// it builds from them.

#include <gtest/gtest.h>

#include <initializer_list>

#include "MidiExchangeFixture.h"
#include "project/MidiFileExport.h"
#include "project/MidiImport_Class.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins byte runs in order into one buffer. Chunk, Header, Track and Smf build on it, so a test
// can write a whole file as nested lists and damage just the part it is about.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The length goes out high byte first and counts the data alone, not the 8 bytes of id and length
// before it. For 200 bytes of data the four length bytes are 00 00 00 C8.
Bytes Chunk(const std::string& id, const Bytes& data) {
    Bytes out(id.begin(), id.end());
    const auto n = static_cast<std::uint32_t>(data.size());
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The payload is three 16-bit numbers, high byte first: format, track count and ticks per beat. A
// division of 1000 is written as 03 E8, and 192 as 00 C0. Format and track count are stored in
// their low byte alone, so values above 255 do not fit.
Bytes Header(int division, int format = 1, int tracks = 1) {
    return Chunk("MThd", {0, static_cast<std::uint8_t>(format), 0, static_cast<std::uint8_t>(tracks),
                          static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division & 0xFF)});
}

// A track chunk of events and its end-of-track event.
Bytes Track(const Bytes& events) { return Chunk("MTrk", Cat({events, {0x00, 0xFF, 0x2F, 0x00}})); }

// The header keeps its default track count of 1 however many tracks follow. Tests that pass two or
// more tracks and expect events from all of them therefore also show that the importer follows the
// chunks and not the count.
Bytes Smf(int division, std::initializer_list<Bytes> tracks) {
    Bytes out = Header(division);
    for (const Bytes& t : tracks) out = Cat({out, Track(t)});
    return out;
}

// A set-tempo meta event after `delta` (one byte) at `bpm`.
Bytes TempoEvent(std::uint8_t delta, int bpm) {
    // The division drops the remainder: 110 BPM gives 545454 microseconds per beat, and the tests
    // still expect exactly 110 back, so the reader has to round to the nearest tempo. A bpm of 0
    // must not be passed.
    const std::uint32_t us = 60000000u / static_cast<std::uint32_t>(bpm);
    // The tempo takes three bytes, high byte first: 100 BPM is 600000, or 09 27 C0. Below 4 BPM
    // the value would no longer fit in 24 bits. The delta must stay under 0x80, since a set top
    // bit would announce another delta byte.
    return {delta, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
            static_cast<std::uint8_t>(us)};
}

// One note as the tests compare it. The defaulted comparison is exact for start and length too, so
// expected values must be what ticks divided by the division give, such as 96 / 192 = 0.5.
struct Imported {
    double start;
    int key;
    int velocity;
    double length;
    bool operator==(const Imported&) const = default;
};

// GoogleTest picks this up to print a note in a failed comparison; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const Imported& n) {
    return os << "{" << n.start << " key " << n.key << " vel " << n.velocity << " len " << n.length << "}";
}

// The argument is a slot in the channel table, not a MIDI channel: in the settings test below,
// MIDI channel 9 lies in slot 4. The slot must hold a channel, because its object is dereferenced
// unchecked.
std::vector<Imported> NotesOf(int slot) {
    std::vector<Imported> out;
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    // Events are linked by index, and a negative index ends the chain, so an empty channel gives
    // an empty list.
    for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(i, start, type, id, data);
        // std::get throws if the event holds anything but a note, so a stray event of another type
        // fails the test and is not skipped.
        const NoteData* n = std::get<const NoteData*>(data);
        out.push_back({start, n->Note, n->Velocity, n->Length});
    }
    return out;
}

class MidiImportTest : public MidiExchangeTest {
protected:
    // Writes the bytes to a real file first, so the path-based entry point is tested with its file
    // reading. Each call uses the same file name and the same importer; tests that need an
    // importer with no earlier state make their own.
    bool Import(const Bytes& file) {
        const std::string path = dir.Write("in.mid", std::string(file.begin(), file.end()));
        return importer.ImportMidi(path, texts);
    }
    MidiImport_Class importer;
    ProjectInfoRecord texts;
};

TEST_F(MidiImportTest, RunningStatusCarriesOnAcrossEventsAndTracks) {
    // The second event, 10 3E 64, has no status byte: its delta is 16 and it reuses 0x90 for key
    // 62. The end-of-track event between the two tracks must leave that status in place, or 05 40
    // 50 could not be read as a note-on.
    ASSERT_TRUE(Import(Smf(192, {{0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64},
                                 // A track that starts with a data byte uses the last status.
                                 {0x05, 0x40, 0x50}})));
    // The list is in file order, not time order: tick 5 of the second track stands after tick 16
    // of the first. Ticks start again from 0 in each track.
    const auto& e = importer.Events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Kind, kMidiImportNoteOn);
    EXPECT_EQ(e[0].Value, 60);
    EXPECT_EQ(e[0].Tick, 0);
    EXPECT_EQ(e[1].Value, 62);
    EXPECT_EQ(e[1].Tick, 16);
    EXPECT_EQ(e[2].Value, 0x40);
    EXPECT_EQ(e[2].Tick, 5);
    EXPECT_EQ(e[2].Velocity, 0x50);
}

TEST_F(MidiImportTest, ASetTempoAtTickZeroIsTheSongTempoAndLaterOnesAreChanges) {
    // The delta 8F 00 carries seven bits per byte: 15 * 128 + 0 = 1920 ticks, which is beat 10 at
    // 192 ticks per beat. In the second track 0x60 is 96 ticks, or beat 0.5.
    ASSERT_TRUE(Import(Smf(192, {Cat({TempoEvent(0, 100), {0x8F, 0x00, 0x90, 60, 100}, TempoEvent(0, 150)}),
                                 // A tempo at tick 0 in a later track replaces the song tempo; a
                                 // later one in any track is a change.
                                 Cat({TempoEvent(0, 90), TempoEvent(0x60, 110)})})));
    EXPECT_EQ(SongBPM, 90);
    // The changes come out by beat, although the one at beat 10 is read from the file first.
    const auto& changes = TempoMap.ListedChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].BeatN, 0.5);
    EXPECT_EQ(changes[0].TempoBPM, 110);
    EXPECT_EQ(changes[1].BeatN, 10.0);  // after the note at tick 1920, with a delta of 0
    EXPECT_EQ(changes[1].TempoBPM, 150);
}

TEST_F(MidiImportTest, ThousandsOfTempoChangesAllArrive) {
    Bytes events = TempoEvent(0, 120);
    // Each step is 96 ticks, half a beat, so 2000 of them end at beat 1000. The tempo runs from 60
    // to 159 and starts over, so no change repeats the tempo before it.
    for (int i = 0; i < 2000; ++i) events = Cat({events, TempoEvent(0x60, 60 + i % 100)});
    ASSERT_TRUE(Import(Smf(192, {events})));
    EXPECT_EQ(TempoMap.ListedChanges().size(), 2000u);
    EXPECT_EQ(TempoMap.ListedChanges().back().BeatN, 1000.0);
}

TEST_F(MidiImportTest, ChunkWalk) {
    const Bytes note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    // A chunk of another kind is passed over; 1 to 4 stray bytes at the end are ignored.
    EXPECT_TRUE(Import(Cat({Header(192), Chunk("XFIH", {1, 2, 3}), Track(note), {0, 0, 0, 0}})));
    EXPECT_EQ(importer.Events().size(), 2u);
    // Bytes after an end-of-track inside its chunk do not hide the next track.
    MidiImport_Class second;
    // The chunk length covers the five extra bytes as well. The reader has to continue from the
    // end of the chunk, not from the end-of-track event, to find the next MTrk.
    const Bytes padded = Chunk("MTrk", Cat({note, {0x00, 0xFF, 0x2F, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}}));
    const std::string path = dir.Write("pad.mid", [&] {
        const Bytes f = Cat({Header(192), padded, Track({0x00, 0x91, 62, 100, 0x60, 0x81, 62, 0})});
        return std::string(f.begin(), f.end());
    }());
    ASSERT_TRUE(second.ImportMidi(path, texts));
    // Two events from each track; a count of 2 would mean the second track was lost.
    EXPECT_EQ(second.Events().size(), 4u);

    // Damaged files end the import with false, and never loop.
    const struct {
        const char* what;
        // Each file breaks one rule. The length FFFFFFF8 is -8 as a signed number, which cancels
        // the 8-byte chunk head and would lead a careless walk back to the same chunk for ever. In
        // the last case each delta is 2^28 - 1 ticks: eight of them make 2^31 - 8, which still
        // fits a signed 32-bit tick, and the ninth goes past it.
        Bytes file;
    } damaged[] = {
        {"5 stray bytes", Cat({Header(192), Track(note), {0, 0, 0, 0, 0}})},
        {"negative chunk length", Cat({Header(192), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF8}, note})},
        {"an event past the end", Cat({Header(192), {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x90, 60}})},
        {"a track longer than the file", Cat({Header(192), {'M', 'T', 'r', 'k', 0, 0, 0x10, 0}, note})},
        {"a tempo of 0 microseconds", Smf(192, {{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}})},
        {"a time past 2^31 ticks", Smf(192, {{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1,
                                             0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1,
                                             0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1,
                                             0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1,
                                             0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1}})},
    };
    for (const auto& d : damaged) {
        // A fresh importer for each file keeps the result of one case from depending on what the
        // case before left behind.
        MidiImport_Class fresh;
        const std::string p = dir.Write("bad.mid", std::string(d.file.begin(), d.file.end()));
        EXPECT_FALSE(fresh.ImportMidi(p, texts)) << d.what;
    }
}

TEST_F(MidiImportTest, SystemMessagesAreSteppedOverAndEndTheRunningStatus) {
    ASSERT_TRUE(Import(Smf(192, {{0x00, 0x90, 60, 100,
                                  0x00, 0xF4,                    // no data
                                  0x00, 0xF2, 0x10, 0x20,        // song position: two data bytes
                                  0x00, 0xF7, 0x02, 0x43, 0x12,  // an escape with its length
                                  0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,
                                  0x00, 0x40, 0x40,              // data bytes without a status: passed over
                                  0x10, 0x80, 60, 0}})));
    // Two events mean that 40 40 was not played as a note under the old 0x90. Tick 16 means that
    // those bytes were not taken for a delta time either, as only the 0x10 before the note-off
    // counts.
    const auto& e = importer.Events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].Kind, kMidiImportNoteOff);
    EXPECT_EQ(e[1].Tick, 16);
}

// An escape in a later track goes on right after its bytes. (Built with clang, the
// reader once took the position before reading the escape's length and went back
// to the start of the file; the fuzz input that found it is in the corpus.)
TEST_F(MidiImportTest, AnEscapeLaterInTheFileIsSteppedOver) {
    // The escape is F7, a length of 1 and the byte 7F. Reading must resume at the 0x60 after it,
    // which is the delta of the note-off.
    ASSERT_TRUE(Import(Smf(192, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0},
                                 {0x00, 0x91, 62, 100, 0x00, 0xF7, 0x01, 0x7F, 0x60, 0x81, 62, 0}})));
    const auto& e = importer.Events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[3].Kind, kMidiImportNoteOff);
    EXPECT_EQ(e[3].Channel, 1);
    EXPECT_EQ(e[3].Tick, 96);
}

TEST_F(MidiImportTest, NamesAndTextsBecomeTitleAndComment) {
    texts.Comment = "kept\r\n";
    // The round brackets matter: they make 200 bytes of 'z', while braces would make a list of
    // just two bytes.
    const Bytes longText(200, 'z');
    // The length 81 48 is 1 * 128 + 72 = 200. If the reader took a single length byte or stopped
    // early, the 'z' bytes would be read as events and the later texts and notes would be lost.
    ASSERT_TRUE(Import(Smf(192, {Cat({{0x00, 0xFF, 0x03, 5}, Bytes{'F', 'i', 'r', 's', 't'},
                                      {0x00, 0xFF, 0x01, 2, 'h', 'i'},
                                      {0x00, 0xFF, 0x7F, 0x81, 0x48}, longText,  // 200 bytes skipped whole
                                      {0x00, 0xFF, 0x02, 1, 0xE9},
                                      {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}}),
                                 {0x00, 0xFF, 0x03, 3, 'S', 'e', 'c'}})));
    EXPECT_EQ(texts.Title, "First");
    EXPECT_EQ(texts.Comment, "kept\r\nhi\r\n\xC3\xA9\r\n");
    EXPECT_EQ(importer.Events().size(), 2u);
}

TEST_F(MidiImportTest, HeaderRefusals) {
    EXPECT_FALSE(Import({'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 192}));
    // A header chunk must be exactly 6 bytes long; this one has 7.
    EXPECT_FALSE(Import(Cat({Chunk("MThd", {0, 1, 0, 1, 0, 192, 0}), Track({})})));
    EXPECT_FALSE(importer.ImportMidi(dir / "missing.mid", texts));
    // The three refusals so far are silent: the caller learns of them from the return value alone.
    EXPECT_TRUE(ui.messages.empty());
    // The set top bit in the high byte of the division marks time counted in frames, not in ticks
    // per beat. This is the one refusal here that shows a message.
    EXPECT_FALSE(Import(Smf(0xE728, {{}})));  // SMPTE time
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Time format not supported"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(CountChannels(), 0);
}

TEST_F(MidiImportTest, AFileWithoutNoteOnsGivesNoChannels) {
    // Program and volume settings alone create no channel, yet the import succeeds, takes over the
    // tempo and runs its progress to the end.
    ASSERT_TRUE(Import(Smf(192, {Cat({TempoEvent(0, 140), {0x00, 0xC3, 5, 0x00, 0xB3, 7, 100}})})));
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(SongBPM, 140);
    EXPECT_EQ(status.back(), "100 %");
}

TEST_F(MidiImportTest, NotesArePairedEarliestFirst) {
    const struct {
        const char* what;
        int division;
        Bytes events;
        // Times are ticks over the division: 0x60 is 96 / 192 = 0.5 beat, and the delta 81 40 is
        // 192 ticks, or 1 beat. A note is dropped when it has no note-off or comes out too short:
        // one tick at 1000 per beat, 0.001, is lost, while two ticks, 0.002, stay.
        std::vector<Imported> notes;
    } cases[] = {
        {"a second note-on ends the first; a late note-off finds nothing", 192,
         {0x00, 0x90, 60, 100, 0x60, 0x90, 60, 90, 0x60, 0x80, 60, 0, 0x60, 0x80, 60, 0},
         {{0.0, 60, 100, 0.5}, {0.5, 60, 90, 0.5}}},
        {"velocity 0 ends a note", 192, {0x00, 0x90, 60, 100, 0x81, 0x40, 0x90, 60, 0}, {{0.0, 60, 100, 1.0}}},
        {"off before on at the same tick", 192,
         {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x90, 60, 90, 0x60, 0x80, 60, 0},
         {{0.0, 60, 100, 0.5}, {0.5, 60, 90, 0.5}}},
        {"on before off at the same tick: the list's order, not the file's", 192,
         {0x00, 0x90, 60, 100, 0x60, 0x90, 60, 90, 0x00, 0x80, 60, 0, 0x60, 0x80, 60, 0},
         {{0.0, 60, 100, 0.5}}},
        {"an off at the note's own tick", 192, {0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0}, {}},
        {"one tick at 1000 per beat is too short", 1000, {0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0}, {}},
        {"two ticks at 1000 per beat", 1000, {0x00, 0x90, 60, 100, 0x02, 0x80, 60, 0}, {{0.0, 60, 100, 0.002}}},
        {"a note without its off", 192, {0x00, 0x90, 60, 100, 0x60, 0x90, 62, 100, 0x60, 0x80, 62, 0},
         {{0.5, 62, 100, 0.5}}},
    };
    for (const auto& c : cases) {
        // Clears the table so that the imported channel lands in slot 0 for each case; otherwise
        // the count and NotesOf(0) would see the channel of an earlier case.
        ResetGlobalChannels();
        MidiImport_Class fresh;
        const Bytes file = Smf(c.division, {c.events});
        const std::string p = dir.Write("pair.mid", std::string(file.begin(), file.end()));
        ASSERT_TRUE(fresh.ImportMidi(p, texts)) << c.what;
        // Holds for the cases with no notes left too: a note-on creates the channel even if the
        // note itself is dropped. It is an assertion because NotesOf(0) needs the channel to
        // exist.
        ASSERT_EQ(CountChannels(), 1) << c.what;
        EXPECT_EQ(NotesOf(0), c.notes) << c.what;
    }
}

TEST_F(MidiImportTest, EachChannelTakesItsFirstSettings) {
    // The late program change has the delta 9D 20, 29 * 128 + 32 = 3744 ticks; with the 96 ticks
    // before it that is 3840, beat 20.
    ASSERT_TRUE(Import(Smf(192, {
                                    // Channel 0: the program at beat 20 holds for the whole song;
                                    // volume 127; two pans at one tick: the first in the file.
                                    {0x00, 0xB0, 7, 127, 0x00, 0xB0, 10, 20, 0x00, 0xB0, 10, 30, 0x00, 0x90, 60, 100,
                                     0x60, 0x80, 60, 0, 0x9D, 0x20, 0xC0, 40},
                                    // Channel 1: no settings.
                                    {0x00, 0x91, 61, 100, 0x60, 0x81, 61, 0},
                                    // Channel 2: two programs at tick 0; settings alone on channel 3.
                                    {0x00, 0xC2, 7, 0x00, 0xC2, 8, 0x00, 0x92, 62, 100, 0x60, 0x82, 62, 0,
                                     0x00, 0xC3, 9, 0x00, 0xB3, 7, 50},
                                    // Channel 4: only note-ons of velocity 0.
                                    {0x00, 0x94, 64, 0},
                                    // The tenth MIDI channel: the drum kit of the list.
                                    {0x00, 0xC9, 25, 0x00, 0x99, 36, 100, 0x30, 0x89, 36, 0},
                                })));
    // These are MIDI channels counted from 0. Channel 3 is missing because it has settings but no
    // note-on, while channel 4 is there because a note-on of velocity 0 is enough.
    ASSERT_EQ(importer.ChannelsAdded(), (std::vector<std::int32_t>{0, 1, 2, 4, 9}));
    const struct {
        // Slots are filled without gaps, so from the missing channel 3 on, slot and output differ:
        // slot 3 plays on output 4 and slot 4 on output 9.
        int slot;
        std::uint8_t output;
        std::int16_t patch;
        // On a scale other than MIDI's: volume 127 is stored as 100, and a channel without a
        // volume event gets 71.
        std::uint8_t intensity;
        std::uint8_t pan;
        const char* name;
    } expected[] = {
        {0, 0, 40, 100, 20, "Channel 0"}, {1, 1, 0, 71, 64, "Channel 1"}, {2, 2, 7, 71, 64, "Channel 2"},
        {3, 4, 0, 71, 64, "Channel 4"},   {4, 9, 0, 71, 64, "Channel 9"},
    };
    for (const auto& e : expected) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(e.slot)];
        EXPECT_EQ(r.InUse, -1) << e.name;
        EXPECT_EQ(r.OutputIndex, e.output) << e.name;
        EXPECT_EQ(r.Patch, e.patch) << e.name;
        EXPECT_EQ(r.Intensity, e.intensity) << e.name;
        EXPECT_EQ(r.Pan, e.pan) << e.name;
        // Playback and exports send the output's pan curve: it starts where the record shows.
        EXPECT_EQ(OutputPanMaps[e.output].Play_GetValue_At_TimePos(0.0), e.pan) << e.name;
        // The stored name may carry blanks around it, so it is trimmed before the comparison.
        EXPECT_EQ(text::TrimBlanks(r.Name), e.name);
        EXPECT_EQ(r.ChannelID, ChannelObjects[static_cast<std::size_t>(e.slot)].ChannelClass->ChannelID);
    }
    EXPECT_EQ(CountChannels(), 5);
    // Slot 3 is MIDI channel 4, whose note-on of velocity 0 made a channel but no note.
    EXPECT_TRUE(NotesOf(3).empty());
    EXPECT_EQ(NotesOf(4), (std::vector<Imported>{{0.0, 36, 100, 0.25}}));
    // With a kit of program 25 in the list from entry 8, the drums take it.
    ResetGlobalChannels();
    // For drums the patch is a position in this list, not a program number: program 25 is found in
    // entry 8, so the channel gets patch 8. The second entry checks that the choice goes by
    // program.
    DrumPatchList[8] = PatchEntry{"TR-808", 25, 0, 0};
    DrumPatchList[9] = PatchEntry{"Jazz", 32, 0, 0};
    MidiImport_Class again;
    const Bytes drums = Smf(192, {{0x00, 0xC9, 25, 0x00, 0x99, 36, 100, 0x30, 0x89, 36, 0}});
    ASSERT_TRUE(again.ImportMidi(dir.Write("d.mid", std::string(drums.begin(), drums.end())), texts));
    EXPECT_EQ(ChannelTable[0].Patch, 8);
}

TEST_F(MidiImportTest, ProgressRisesPerChannel) {
    ASSERT_TRUE(Import(Smf(192, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0},
                                 {0x00, 0x91, 60, 100, 0x60, 0x81, 60, 0},
                                 {0x00, 0x92, 60, 100, 0x60, 0x82, 60, 0}})));
    // After reading, at 35 %, the channels share 63 points equally: with three of them each adds
    // 21, giving 56, 77 and 98 before the final 100.
    EXPECT_EQ(status, (std::vector<std::string>{"show Loading midi file: / 10 %", "30 %", "35 %", "56 %", "77 %",
                                                "98 %", "100 %"}));
}

TEST_F(MidiImportTest, AnImportStopsWhenTheTableIsFull) {
    // Leaves one slot free. The first channel of the file takes it and the second finds none, so
    // the import returns false, but the channel already added stays.
    for (int slot = 0; slot < kUserChannelSlots - 1; ++slot) MidiChannel(slot, 0);
    EXPECT_FALSE(Import(Smf(192, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0},
                                  {0x00, 0x91, 60, 100, 0x60, 0x81, 60, 0}})));
    EXPECT_EQ(CountChannels(), kUserChannelSlots);
    EXPECT_EQ(ChannelTable[0].ChannelID, 1000);  // slot 0 kept its channel
}

TEST_F(MidiImportTest, AnExportedSongComesBackWithItsNotes) {
    SongBPM = 96;
    TempoMap.AddTempoChange(4.0, 132);
    ChannelClass& a = MidiChannel(0, 0, 12, 40);
    Note(a, 0.0, 60, 100, 1.0);
    Note(a, 1.25, 67, 80, 0.75);
    ChannelClass& b = MidiChannel(1, 5, 33, 90);
    Note(b, 0.5, 40, 70, 3.5);
    UpdateSongLength();
    const std::string path = dir / "round.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"Round", "", ""}));

    // Empties the channels and the tempo map and sets another tempo, so that what is checked below
    // can only have come from the file.
    ResetGlobalChannels();
    TempoMap.Clear();
    SongBPM = 120;
    ProjectInfoRecord back;
    ASSERT_TRUE(importer.ImportMidi(path, back));
    EXPECT_EQ(SongBPM, 96);
    // Also shows that the song tempo at beat 0 is not listed as a change of its own.
    ASSERT_EQ(TempoMap.ListedChanges().size(), 1u);
    EXPECT_EQ(TempoMap.ListedChanges()[0].BeatN, 4.0);
    EXPECT_EQ(TempoMap.ListedChanges()[0].TempoBPM, 132);
    ASSERT_EQ(CountChannels(), 2);
    EXPECT_EQ(NotesOf(0), (std::vector<Imported>{{0.0, 60, 100, 1.0}, {1.25, 67, 80, 0.75}}));
    EXPECT_EQ(NotesOf(1), (std::vector<Imported>{{0.5, 40, 70, 3.5}}));
    EXPECT_EQ(ChannelTable[0].Patch, 12);
    EXPECT_EQ(ChannelTable[1].OutputIndex, 5);
    EXPECT_EQ(ChannelTable[1].Patch, 33);
    // The exported title comes back as the first line of the comment. The 29 characters end with
    // its carriage return; what follows is left unchecked.
    EXPECT_EQ(back.Comment.substr(0, 29), "Round - Created with Melvora\r");
}

}  // namespace
}  // namespace mvr::test
