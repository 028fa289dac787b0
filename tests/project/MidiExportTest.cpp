// The Standard MIDI File export: its byte cases, and whole exports read back by
// an independent parser.

#include <gtest/gtest.h>

#include <algorithm>

#include "MidiExchangeFixture.h"
#include "program/ExchangeCommands.h"
#include "project/MidiFileExport.h"
#include "transport/ExportRendering.h"

namespace mvr::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MidiFileBytes, VariableLengthQuantitiesAndLongBytes) {
    const struct {
        std::int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},           {127, {0x7F}},          {128, {0x81, 0x00}},
        {192, {0x81, 0x40}},   {480, {0x83, 0x60}},    {16384, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},       {0x10000000, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x00}},
    };
    for (const auto& c : cases) {
        Bytes out;
        Write_VarLength(out, c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
    EXPECT_EQ(Get_LongByte(1, 0x12345678), 0x78);
    EXPECT_EQ(Get_LongByte(4, 0x12345678), 0x12);
    EXPECT_EQ(Get_LongByte(0, 0x12345678), 0);
    EXPECT_EQ(Get_LongByte(5, 0x12345678), 0);
}

TEST(MidiFileBytes, TempoTrack) {
    TempoChangeClass map;
    EXPECT_EQ(MidiTempoTrackData(120, map), (Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}));

    map.AddTempoChange(2.5, 100);  // 480 ticks, 600,000 microseconds
    const Bytes one = MidiTempoTrackData(120, map);
    EXPECT_EQ(Bytes(one.begin() + 7, one.end() - 4), (Bytes{0x83, 0x60, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}));

    // Each delta is the difference of rounded absolute ticks (38.4 and 76.8 give
    // 38 and 77), so the changes stay on their beats however many there are.
    TempoChangeClass close;
    close.AddTempoChange(0.2, 130);
    close.AddTempoChange(0.4, 140);
    const Bytes two = MidiTempoTrackData(120, close);
    EXPECT_EQ(two[7], 38);
    EXPECT_EQ(two[14], 39);

    TempoChangeClass many;
    for (int i = 1; i <= 500; ++i) many.AddTempoChange(i * 0.2, 60 + i % 50);
    const Bytes long_ = MidiTempoTrackData(120, many);
    std::int64_t tick = 0;
    for (std::size_t at = 7; at + 4 < long_.size(); at += 6) {
        std::int32_t delta = 0;
        while (long_[at] & 0x80) delta = (delta << 7) | (long_[at++] & 0x7F);
        delta = (delta << 7) | long_[at++];
        tick += delta;
    }
    EXPECT_EQ(tick, 19200);  // beat 100 exactly

    // The slowest tempo a set-tempo event holds; a change of 0 BPM is left out.
    TempoChangeClass odd;
    odd.AddTempoChange(1.0, 0);
    EXPECT_EQ(MidiTempoTrackData(3, odd), (Bytes{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFileBytes, TextTrack) {
    auto text = [](const Bytes& d) { return std::string(d.begin(), d.end()); };
    EXPECT_EQ(text(MidiTextTrackData({"Song", "", ""}, "- 01/02/2024")),
              text(Bytes{0x00, 0xFF, 0x01, 27}) + "Song - Created with Melvora" + text(Bytes{0x00, 0xFF, 0x01, 12}) +
                  "- 01/02/2024" + text(Bytes{0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(text(MidiTextTrackData({"T", "Ann", "a\r\nb"}, "- d")),
              text(Bytes{0x00, 0xFF, 0x01, 9}) + "T - a - b" + text(Bytes{0x00, 0xFF, 0x02, 3}) + "Ann" +
                  text(Bytes{0x00, 0xFF, 0x01, 3}) + "- d" + text(Bytes{0x00, 0xFF, 0x2F, 0x00}));
    // Lengths of 128 and more are variable-length quantities; texts stop at 255.
    const Bytes longTitle = MidiTextTrackData({std::string(300, 'x'), std::string(200, 'y'), "c"}, "- d");
    EXPECT_EQ(Bytes(longTitle.begin(), longTitle.begin() + 5), (Bytes{0x00, 0xFF, 0x01, 0x81, 0x7F}));
    EXPECT_EQ(Bytes(longTitle.begin() + 5 + 255, longTitle.begin() + 5 + 255 + 5), (Bytes{0x00, 0xFF, 0x02, 0x81, 0x48}));
    // Single-byte characters: é is one byte.
    const Bytes accented = MidiTextTrackData({"Café", "", "x"}, "-");
    EXPECT_EQ(accented[3], 8);  // "Café - x"
    EXPECT_EQ(accented[7], 0xE9);
    EXPECT_EQ(MidiExportDateText(std::chrono::system_clock::now()).size(), 12u);
}

class MidiExportTest : public MidiExchangeTest {};

TEST_F(MidiExportTest, AnExportedSongReadsBackWithTheSameNotes) {
    SongBPM = 100;
    TempoMap.AddTempoChange(2.0, 140);
    ChannelClass& piano = MidiChannel(0, 0, 5, 30);
    Note(piano, 0.0, 60, 100, 1.0);
    Note(piano, 1.5, 64, 90, 0.5);
    ChannelClass& drums = MidiChannel(1, 9, 0, 64);
    Note(drums, 0.0, 36, 127, 0.25);
    ChannelClass& bass = MidiChannel(2, 1, 33, 64);
    Note(bass, 0.5, 40, 80, 2.0);
    // Output 17 shares MIDI channel 1 with the bass, with its own patch and pan.
    ChannelClass& pad = MidiChannel(3, 17, 89, 100);
    Note(pad, 2.0, 70, 60, 1.0);
    UpdateSongLength();

    const std::string path = dir / "song.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"My song", "Me", ""}));
    const std::vector<std::string> lines = ParsedLines(path);
    const std::vector<std::string> expected = {
        "type 1 division 192 tracks 6",
        "tempo 0 0 600000",
        "tempo 0 384 428571",
        "text 1 My song - Created with Melvora",
        "copyright 1 Me",
        // The channel's patch and pan, then its output's pan curve at beat 0.
        "program 2 port 0 ch 0 at 0 5",
        "cc10 2 port 0 ch 0 at 0 30",
        "cc10 2 port 0 ch 0 at 0 30",
        "note 2 port 0 ch 0 key 60 0-192 vel 100",
        "note 2 port 0 ch 0 key 64 288-384 vel 90",
        "program 3 port 0 ch 1 at 0 33",
        "cc10 3 port 0 ch 1 at 0 64",
        "cc10 3 port 0 ch 1 at 0 64",
        "note 3 port 0 ch 1 key 40 96-480 vel 80",
        "program 4 port 0 ch 9 at 0 0",
        "cc10 4 port 0 ch 9 at 0 64",
        "cc10 4 port 0 ch 9 at 0 64",
        "note 4 port 0 ch 9 key 36 0-48 vel 127",
        "program 5 port 1 ch 1 at 0 89",
        "cc10 5 port 1 ch 1 at 0 100",
        "cc10 5 port 1 ch 1 at 0 100",
        "note 5 port 1 ch 1 key 70 384-576 vel 60",
    };
    // The volume curves add their cc7 lines (checked below); the date text is the export's own.
    std::vector<std::string> got;
    for (const std::string& l : lines)
        if (l.rfind("cc7 ", 0) != 0 && l.rfind("text 1 - ", 0) != 0) got.push_back(l);
    EXPECT_EQ(got, expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "text 1 " + MidiExportDateText(std::chrono::system_clock::now())),
              lines.end());
    for (const char* volume : {"cc7 2 port 0 ch 0 at 0 124", "cc7 5 port 1 ch 1 at 0 124"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), volume), lines.end()) << volume;
    EXPECT_EQ(status.front(), "show Exporting to midi / 0 %");
    EXPECT_EQ(status[status.size() - 2], "100 %");
    EXPECT_EQ(status.back(), "close");
    EXPECT_FALSE(MidiCaptureMode);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MidiExportTest, AChordsNotesStartAndEndOnTheSameTick) {
    // Notes due together are all started at their tick: a player starts one
    // event a step, and the export's step is one tick, so without this a chord
    // of three notes came out on ticks 192, 193 and 194.
    ChannelClass& piano = MidiChannel(0, 0);
    for (int key : {60, 64, 67}) Note(piano, 1.0, key, 100, 1.0);
    Note(piano, 2.0, 72, 100, 0.5);
    UpdateSongLength();
    const std::string path = dir / "chord.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"Chord", "", ""}));
    std::vector<std::string> notes;
    for (const std::string& l : ParsedLines(path))
        if (l.rfind("note ", 0) == 0) notes.push_back(l);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"note 2 port 0 ch 0 key 60 192-384 vel 100",
                                               "note 2 port 0 ch 0 key 64 192-384 vel 100",
                                               "note 2 port 0 ch 0 key 67 192-384 vel 100",
                                               "note 2 port 0 ch 0 key 72 384-480 vel 100"}));
}

// A note pasted over another of its key: each note-on is ended by a note-off of
// its own, the later note ending the earlier one, and the key sounds until the
// last of them ends. Before, the earlier note's end was swallowed and the file
// held one note-off fewer than note-ons.
TEST_F(MidiExportTest, ANoteOverTheSameKeyEndsTheNoteBeforeIt) {
    const struct {
        const char* what;
        double secondStart, secondLength;
        std::vector<std::string> notes;
    } cases[] = {
        {"overlapping the end", 1.0, 2.0, {"key 60 0-192 vel 100", "key 60 192-576 vel 90"}},
        {"inside it", 1.0, 0.5, {"key 60 0-192 vel 100", "key 60 192-384 vel 90"}},
        {"at the same start", 0.0, 1.0, {"key 60 0-0 vel 100", "key 60 0-384 vel 90"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobalChannels();
        ChannelClass& piano = MidiChannel(0, 0);
        Note(piano, 0.0, 60, 100, 2.0);
        Note(piano, c.secondStart, 60, 90, c.secondLength);
        Note(piano, 0.5, 62, 80, 0.5);  // another key is left alone
        UpdateSongLength();
        const std::string path = dir / "overlap.mid";
        ASSERT_TRUE(Export_MidiFile(path, {"Overlap", "", ""}));
        std::vector<std::string> notes;
        for (const std::string& l : ParsedLines(path)) {
            if (l.rfind("note 2 port 0 ch 0 ", 0) == 0) notes.push_back(l.substr(19));
            EXPECT_TRUE(l.rfind("again", 0) != 0 && l.rfind("unended", 0) != 0) << l;
        }
        std::vector<std::string> expected = c.notes;
        expected.push_back("key 62 96-192 vel 80");
        std::sort(notes.begin(), notes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(notes, expected);
    }
}

TEST_F(MidiExportTest, AFileWhoseNameDiffersOnlyInCaseIsLeftAlone) {
    dir.Write("song.mid", "another file");
    ASSERT_TRUE(Export_MidiFile(dir / "Song.mid", {"Song", "", ""}));
    EXPECT_EQ(dir.Read("song.mid"), "another file");
    EXPECT_EQ(dir.Read("Song.mid").substr(0, 4), "MThd");
}

TEST_F(MidiExportTest, TracksOnlyForOutputsThatChannelsPlayThrough) {
    ChannelClass& a = MidiChannel(0, 3);
    Note(a, 0.0, 60, 100, 1.0);
    MidiChannel(1, 4);  // a channel without notes still gets its patch and pan track
    UpdateSongLength();
    // Output 6's curve sends its pan during the capture, but no channel plays there.
    SetCurveStartValue(OutputPanMaps[6], 10);
    const std::string path = dir / "few.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"t", "", ""}));
    const std::string bytes = dir.Read("few.mid");
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[11]), 4);  // tempo, text, outputs 3 and 4
    const std::vector<std::string> lines = ParsedLines(path);
    EXPECT_EQ(lines.front(), "type 1 division 192 tracks 4");
    for (const std::string& l : lines) EXPECT_EQ(l.find("ch 6 "), std::string::npos) << l;
}

TEST_F(MidiExportTest, AProjectWithoutMidiChannelsGivesTheTempoAndTextTracks) {
    AddChannel(50, true, 0, true, "audio");
    const std::string path = dir / "empty.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"t", "", ""}));
    EXPECT_EQ(ParsedLines(path).front(), "type 1 division 192 tracks 2");
    EXPECT_TRUE(ui.messages.empty());  // no capture ran, so no warning either
}

TEST_F(MidiExportTest, AudioChannelsAreLeftOutWithOneWarning) {
    AddChannel(50, true, 0, true, "audio");
    Note(MidiChannel(1, 2), 0.0, 50, 100, 1.0);
    UpdateSongLength();
    const std::string path = dir / "mixed.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"t", "", ""}));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kMidiCaptureAudioWarning});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ParsedLines(path).front(), "type 1 division 192 tracks 3");
}

TEST_F(MidiExportTest, MutedChannelsAreCapturedInFull) {
    ChannelClass& a = MidiChannel(0, 0);
    Note(a, 0.0, 60, 100, 1.0);
    ChannelTable[0].Mute = -1;
    ChannelClass& b = MidiChannel(1, 1);
    Note(b, 0.0, 62, 100, 1.0);
    ChannelTable[1].Solo = -1;
    UpdateSongLength();
    const std::string path = dir / "muted.mid";
    ASSERT_TRUE(Export_MidiFile(path, {"t", "", ""}));
    const std::vector<std::string> lines = ParsedLines(path);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "note 2 port 0 ch 0 key 60 0-192 vel 100"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "note 3 port 0 ch 1 key 62 0-192 vel 100"), lines.end());
}

TEST_F(MidiExportTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    Note(MidiChannel(0, 0), 0.0, 60, 100, 1.0);
    UpdateSongLength();
    EXPECT_FALSE(Export_MidiFile(dir / "no/folder/x.mid", {"t", "", ""}));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error exporting file"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(status.back(), "close");
    EXPECT_EQ(MidiCaptureLength[0], 0);  // the buffers are released
}

TEST_F(MidiExportTest, TheCaptureShowsItsProgress) {
    Note(MidiChannel(0, 0), 0.0, 60, 100, 9.5);
    UpdateSongLength();
    ASSERT_TRUE(Export_MidiFile(dir / "p.mid", {"t", "", ""}));
    // 95 steps of progress over the song, never above 100.
    EXPECT_NE(std::find(status.begin(), status.end(), "50 %"), status.end());
    EXPECT_EQ(std::count_if(status.begin(), status.end(), [](const std::string& s) { return s == "100 %"; }), 1);
}

TEST(ExportCommands, TheChosenNameGetsItsExtension) {
    const struct {
        const char* chosen;
        const char* ext;
        const char* path;
    } cases[] = {
        {"/a/song", ".mid", "/a/song.mid"},       {"/a/song.mid", ".mid", "/a/song.mid"},
        {"/a/SONG.MID", ".mid", "/a/SONG.MID"},   {"/a/song.wav", ".mid", "/a/song.wav.mid"},
        {".mid", ".mid", ".mid.mid"},             {"x.wma", ".wma", "x.wma"},
        {"/a/take.WAV", ".wav", "/a/take.WAV"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithFileExtension(c.chosen, c.ext), c.path) << c.chosen;
}

TEST_F(MidiExportTest, TheMidiCommandExportsWithTheWindowsOff) {
    Note(MidiChannel(0, 0), 0.0, 60, 100, 1.0);
    UpdateSongLength();
    ExportViews().DisableMainWindows = [this] { status.push_back("disable"); };
    ExportViews().EnableMainWindows = [this] { status.push_back("enable"); };
    RunMidiExportCommand(dir / "cmd", {"t", "", ""});
    EXPECT_EQ(status.front(), "disable");
    EXPECT_EQ(status.back(), "enable");
    EXPECT_EQ(ParsedLines(dir / "cmd.mid").front(), "type 1 division 192 tracks 3");
    // The audio exports need the synthesizer.
    EXPECT_FALSE(AudioExportAllowed());
    EXPECT_EQ(ui.Texts().back(), kAudioExportNeedsSynth);
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Warning);
}

// An exported file holds the song and nothing played live: no export starts
// while the song plays or records (the items are reachable then only where
// something has switched the menus back on).
TEST_F(MidiExportTest, NoExportStartsWhileTheSongPlaysOrRecords) {
    const ChannelManagerServices saved = ChannelServices();
    for (auto run : {&ChannelManagerServices::IsSongPlaying, &ChannelManagerServices::IsRecording,
                     &ChannelManagerServices::IsRecordingWithPlayback}) {
        ChannelServices() = saved;
        ChannelServices().*run = [] { return true; };
        ui.messages.clear();
        EXPECT_FALSE(ExportAllowedNow());
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{kExportNeedsRunStopped});
    }
    ChannelServices() = saved;
    ui.messages.clear();
    EXPECT_TRUE(ExportAllowedNow());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace mvr::test
