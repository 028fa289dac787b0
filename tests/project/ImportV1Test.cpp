// Project files of the first generation: fixtures of versions 01 to 03 built here
// from the layout, imported through the project loader.

#include "ProjectTestSupport.h"
#include "project/LoadProject.h"

namespace mvr::test {
namespace {

// One event as the test writes it, with its time in milliseconds from the start of the song. The
// lists below fill it by position, so the order of the members matters.
struct V1Event {
    std::int32_t ms;
    std::uint8_t status, note, velocity;
};

// The members stand in the order in which Bytes() writes them, with the events going to a separate
// block further on. Tests fill them by position, so a new member belongs at the end.
struct V1Channel {
    std::string name;
    std::int32_t patch = 0;
    std::uint8_t volume = 100;
    std::int32_t pan = 64;
    std::vector<V1Event> events;
};

// A version-1 file: header, settings, the unused fields of its version, 15
// channel headers and 15 event lists.
struct V1File {
    // Written as raw characters and also read with std::stoi to choose the optional fields, so it
    // must start with a number and stay two characters long for the fixed offsets used below.
    std::string version = "03";
    std::string title = "Old song", author, comment;
    std::int32_t metronomeVolume = 60, beatMs = 750, metronomeNote = 40;
    // The importer adds both shifts to each note number: 1 and 1 move note 64 to 66.
    std::int32_t shiftA = 0, shiftB = 0;
    // The index decides the output: channels[0] is imported on output 1, channels[2] on output 3.
    std::array<V1Channel, 15> channels;

    std::string Bytes() const {
        // The qualifier is needed because inside V1File the plain name Bytes means this member
        // function.
        test::Bytes b;
        b.raw("Melvora File v:").raw(version);
        for (const std::string* t : {&title, &author, &comment}) {
            // Each text is a 32-bit length followed by its characters. The title's length lies at
            // offset 17, after the 15-character signature and the 2-character version.
            b.i32(static_cast<std::int32_t>(t->size()));
            b.raw(*t);
        }
        b.i32(metronomeVolume).i32(beatMs).i32(metronomeNote);
        // No test checks these four values, but their 16 bytes must be there for the shifts to be
        // read from the right place.
        b.i32(1).i32(2).i32(3).i32(4);
        b.i32(shiftA).i32(shiftB);
        const int v = std::stoi(version);
        // Version 01 has neither this field nor the next, version 02 has only this one, and 03 has
        // both.
        if (v > 1) b.i32(1).i16(3).raw("abc").fill(5);  // field 9
        if (v >= 3) b.i32(1).fill(2 * 38);               // field 10: n = 1, two records
        b.i32(1).u8(1).fill(23).i16(2).raw("xy");         // field 11
        // All 15 headers come before the first event list, and empty channels are written too,
        // since a channel is known only by its position.
        for (const V1Channel& c : channels) {
            b.i32(static_cast<std::int32_t>(c.name.size()));
            b.raw(c.name);
            b.i32(c.patch).u8(c.volume).i32(c.pan);
        }
        for (const V1Channel& c : channels) {
            // An event takes 8 bytes: the time, then status, note and velocity packed from the low
            // byte up. Status 0x90, note 60 and velocity 100 give 0x643C90.
            b.i32(static_cast<std::int32_t>(c.events.size()));
            for (const V1Event& e : c.events)
                b.i32(e.ms).i32(e.status | (e.note << 8) | (e.velocity << 16));
        }
        return b.str();
    }
};

// The notes of a channel: note, start and length in beats, velocity.
struct Got {
    int note;
    double start, length;
    int velocity;
    // Compares the doubles exactly, so expected values must be computed the same way as the
    // importer's, or be exact fractions such as 0.5.
    bool operator==(const Got&) const = default;
};

// Follows the channel's event chain from its first index until a negative one ends it. Every event
// in it is taken to be a note.
std::vector<Got> NotesOf(std::int32_t slot) {
    std::vector<Got> out;
    const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    for (std::int32_t s = cc.FirstEventI; s >= 0; s = cc.Get_NextEventI(s)) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        cc.ReadEvent(s, start, type, id, data);
        const NoteData* n = std::get<const NoteData*>(data);
        out.push_back({n->Note, start, n->Length, n->Velocity});
    }
    return out;
}

class ImportV1Test : public ProjectTest {
protected:
    bool Import(const V1File& f) { return LoadProject_From_Bytes(f.Bytes(), dir / "old.mvr", true, false); }
};

TEST_F(ImportV1Test, EveryVersionImportsItsChannelsAndNotes) {
    for (const char* version : {"01", "02", "03"}) {
        V1File f;
        f.version = version;
        // Volume 127 becomes intensity 100, and 750 ms at 80 BPM is one beat.
        f.channels[0] = V1Channel{"Piano", 5, 127, 40, {{0, 0x90, 60, 100}, {750, 0x80, 60, 0}}};
        f.channels[2] = V1Channel{"Bass", 33, 64, 70, {{1500, 0x91, 40, 80}}};  // never released
        // The fixture's author is empty, and an empty author must not replace the one already set.
        ProjectInfo.Author = "kept author";
        ui.messages.clear();
        ASSERT_TRUE(Import(f)) << version;
        EXPECT_EQ(ui.messages.front().text,
                  "Note that Melvora 2 save files are not compatible with Melvora 1.\r\n"
                  "If you plan to keep using Melvora 1, don't overwrite the files \r\n"
                  "created with it.");
        EXPECT_EQ(ui.messages.front().icon, ui::Icon::Warning);
        EXPECT_EQ(SongBPM, 80);
        EXPECT_EQ(ProjectInfo.Title, "Old song");
        EXPECT_EQ(ProjectInfo.Author, "kept author");
        EXPECT_EQ(MetronomeVolume, 60);
        EXPECT_EQ(MetronomeNote, 40);
        EXPECT_TRUE(ProjectChanged);
        EXPECT_EQ(ProjectPath, "");
        ASSERT_EQ(CountChannels(), 2);
        EXPECT_EQ(text::TrimBlanks(Rec(0).Name), "Piano");
        EXPECT_EQ(Rec(0).OutputIndex, 1);
        EXPECT_EQ(Rec(0).Intensity, 100);
        EXPECT_EQ(Rec(0).Patch, 5);
        EXPECT_EQ(Rec(0).Pan, 40);
        // Channel 2 had no events and is not created: the bass keeps output 3.
        EXPECT_EQ(Rec(1).OutputIndex, 3);
        EXPECT_EQ(NotesOf(0), (std::vector<Got>{{60, 0.0, 1.0, 100}}));
        // 5000 ms at 80 BPM.
        ASSERT_EQ(NotesOf(1).size(), 1u);
        EXPECT_DOUBLE_EQ(NotesOf(1)[0].length, 5000.0 / 750.0);
        EXPECT_DOUBLE_EQ(NotesOf(1)[0].start, 2.0);
        EXPECT_EQ(ChannelNameCounter, 2);
    }
}

TEST_F(ImportV1Test, TempoFromTheBeatLength) {
    struct Case {
        std::int32_t beatMs, bpm;
    };
    // 60000 / 700 is 85.7, which rounds to 86. A beat length of 0 falls back to 80 BPM.
    for (const Case c : {Case{750, 80}, Case{0, 80}, Case{500, 120}, Case{700, 86}}) {
        V1File f;
        f.beatMs = c.beatMs;
        f.channels[0] = V1Channel{"A", 0, 100, 64, {{700, 0x90, 60, 90}, {1400, 0x80, 60, 0}}};
        ASSERT_TRUE(Import(f)) << c.beatMs;
        EXPECT_EQ(SongBPM, c.bpm) << c.beatMs;
        // Beats come from the integer tempo: 700 ms at 86 BPM is not one beat.
        EXPECT_DOUBLE_EQ(NotesOf(0)[0].start, 700.0 / (60000.0 / c.bpm));
    }
}

TEST_F(ImportV1Test, NoteOnAgainShiftWrapAndOtherMessages) {
    V1File f;
    f.shiftA = 1;
    f.shiftB = 1;
    // A second note-on ends the sounding note of its key and starts another even at velocity 0,
    // which is why three notes are expected. The release 0x8F ends a note begun with 0x90, so the
    // channel nibble does not matter.
    f.channels[0].events = {{0, 0x90, 64, 100},   {375, 0x90, 64, 0},  // closes the first at 375 ms
                            {750, 0x80, 64, 50},  {800, 0xB0, 7, 100},  // a controller: ignored
                            {1500, 0x90, 127, 70}, {2250, 0x8F, 127, 0}};
    ASSERT_TRUE(Import(f));
    // The shift of +2 moves 64 to 66 and 127 to 1.
    EXPECT_EQ(NotesOf(0), (std::vector<Got>{{66, 0.0, 0.5, 100}, {66, 0.5, 0.5, 0}, {1, 2.0, 1.0, 70}}));
}

TEST_F(ImportV1Test, AnEventListOfANegativeCountMakesNoChannel) {
    // A count of 0 or less has no events behind it: the channel is left out and
    // the lists after it are read on, as for an empty list.
    V1File f;
    f.channels[0] = {"A", 0, 100, 64, {{0, 0x90, 60, 90}}};
    f.channels[2] = {"C", 0, 100, 64, {{0, 0x90, 62, 90}}};
    std::string bytes = f.Bytes();
    // Channel 2's count: after channel 1's list (4 + 8 bytes), before channel 3's (4 + 8).
    const std::size_t at = bytes.size() - 12 * 4 - 12 - 4;
    // Makes sure the offset hits an empty count before it is overwritten. The 12 * 4 bytes taken
    // off are the empty lists of the last twelve channels.
    ASSERT_EQ(bytes.substr(at, 4), std::string(4, '\0'));
    bytes.replace(at, 4, Bytes().i32(-1).str());
    ASSERT_TRUE(LoadProject_From_Bytes(bytes, dir / "old.mvr", false, false));
    ASSERT_EQ(CountChannels(), 2);
    EXPECT_EQ(ChannelTable[0].OutputIndex, 1);
    EXPECT_EQ(ChannelTable[1].OutputIndex, 3);
    EXPECT_EQ(NotesOf(1), (std::vector<Got>{{62, 0.0, 5000.0 / 750.0, 90}}));
}

// The user sees both the reason and the general loading error.
TEST_F(ImportV1Test, AVersionAbove3IsRefused) {
    V1File f;
    f.version = "04";
    EXPECT_FALSE(Import(f));
    EXPECT_TRUE(Shown("Format Version not supported"));
    EXPECT_TRUE(ShownFileError("Error loading file", dir / "old.mvr", "the first-generation project cannot be read"));
    EXPECT_EQ(CountChannels(), 0);
}

TEST_F(ImportV1Test, ValuesTheFileCannotMeanFailTheImport) {
    const V1Channel good{"A", 0, 100, 64, {{0, 0x90, 60, 90}}};
    std::vector<std::pair<std::string, std::string>> damaged;
    // Turns the file into bytes at once, so the raw byte edits further down can join the same
    // list.
    const auto add = [&damaged](const std::string& what, V1File f) { damaged.emplace_back(what, f.Bytes()); };
    V1File f;
    f.channels[0] = good;
    {
        V1File c = f;
        c.beatMs = -750;
        add("negative beat length", c);
    }
    {
        V1File c = f;
        // 60000 / 200000 is 0.3, which rounds to 0 BPM.
        c.beatMs = 200000;
        add("beat length that gives no tempo", c);
    }
    {
        V1File c = f;
        c.channels[0].patch = 70000;
        add("patch beyond a patch number", c);
    }
    {
        V1File c = f;
        c.channels[0].pan = 300;
        add("pan beyond a byte", c);
    }
    {
        V1File c = f;
        c.shiftA = 2147483647;
        c.shiftB = 5;
        add("note shift that overflows", c);
    }
    {
        V1File c = f;
        c.channels[0].events = {{-10, 0x90, 60, 90}};
        add("time before the song", c);
    }
    {
        V1File c = f;
        c.channels[0].events = {{1000, 0x90, 60, 90}, {500, 0x80, 60, 0}};
        add("note that ends before it starts", c);
    }
    std::string negativeTitle = f.Bytes();
    // Only the length changes; the title's characters stay behind it.
    negativeTitle.replace(17, 4, Bytes().i32(-3).str());
    damaged.emplace_back("negative title length", negativeTitle);
    std::string hugeCount = f.Bytes();
    // Counted from the end: fourteen empty lists of 4 bytes, the single 8-byte event, then the
    // 4-byte count itself.
    hugeCount.replace(hugeCount.size() - 4 - 8 - 14 * 4, 4, Bytes().i32(0x7FFFFFF0).str());
    damaged.emplace_back("event count past the end", hugeCount);
    // 60 bytes end inside the four values before the shifts, well ahead of any channel header.
    damaged.emplace_back("truncated", f.Bytes().substr(0, 60));

    for (const auto& [what, bytes] : damaged) {
        // Cleared each round, so an error from the file before cannot satisfy the check.
        ui.messages.clear();
        EXPECT_FALSE(LoadProject_From_Bytes(bytes, dir / "old.mvr", false, false)) << what;
        EXPECT_TRUE(ShownFileError("Error loading file", dir / "old.mvr", "the first-generation project cannot be read"))
            << what;
        // Holds also where the damage lies in the event lists, after all channel headers have been
        // read.
        EXPECT_EQ(CountChannels(), 0) << what;
        EXPECT_EQ(SongBPM, 80) << what;
    }
}

}  // namespace
}  // namespace mvr::test
