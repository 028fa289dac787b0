// The project module's own sections in their older versions, with their
// conversions, and the checks the readers make of values read from a file.

#include "ProjectTestSupport.h"
#include "project/LoadProject.h"
#include "project/ProjectSections.h"

namespace mvr::test {
namespace {

// Feeds project sections to their readers and checks the tables and globals they fill. Old
// versions are built byte by byte with the test builder, while current ones come from the
// program's own writers and are sometimes altered before reading. ProjectTest's SetUp resets the
// program and starts a new project before each test, but rounds of a loop inside one test share
// the same globals. Several tests also check the reader's end position, which a field of the wrong
// width would shift.
class ProjectSectionsTest : public ProjectTest {};

// An old channel record (65 bytes, or 67 with version 2's Music Creator flag).
Bytes& OldChannel(Bytes& b, std::int32_t id, const std::string& name, std::int16_t patch, std::uint8_t output,
                  std::int16_t inUse, bool v2, std::int16_t mc = 0) {
    // The widths add up to 4 + 50 + 1 + 2 + 1 + 1 + 2 + 2 + 2 = 65 bytes. The 30 is read back as
    // Pan and the -1 after the zero as Solo, so the order here has to follow the stored layout.
    b.i32(id).text(name, 50).u8(90).i16(patch).u8(30).u8(output).i16(0).i16(-1).i16(inUse);
    if (v2) b.i16(mc);
    return b;
}

TEST_F(ProjectSectionsTest, OldChannelTablesAreConverted) {
    struct Case {
        std::uint8_t output;
        std::int16_t patch;
        std::int16_t expected;
    };
    for (const bool v2 : {false, true}) {
        // Patch 35 survives on output 2 but becomes 0 on output 9, the drum output; patch 200
        // becomes 0 even on output 2.
        for (const Case c : {Case{9, 35, 0}, Case{2, 35, 35}, Case{2, 200, 0}}) {
            Bytes b;
            // The flag of -1 is passed for both versions, but OldChannel writes it only for
            // version 2, which is why version 1 must end with IsMCChannel 0.
            OldChannel(b, 4, "Lead", c.patch, c.output, -1, v2, -1);
            // The old section stores every slot of the table, used or not, and the channel count
            // comes after them.
            for (int i = 1; i < kChannelTableSlots; ++i) OldChannel(b, 0, "", 0, 0, 0, v2);
            b.i32(1);
            io::BinaryReader r(b.str());
            ASSERT_TRUE(ReadChannelsArrayOld(r, v2 ? 2 : 1).ok);
            EXPECT_TRUE(r.AtEnd());
            const ChannelRecord& rec = ChannelTable[0];
            EXPECT_EQ(rec.Patch, c.expected) << int(c.output) << " " << c.patch;
            EXPECT_EQ(rec.PatchByte0, c.expected);
            EXPECT_EQ(rec.ChannelID, 4);
            EXPECT_EQ(rec.Pan, 30);
            EXPECT_EQ(rec.Solo, -1);
            EXPECT_EQ(rec.IsMCChannel, v2 ? -1 : 0);
            EXPECT_EQ(rec.IsAudio, 0);
            EXPECT_EQ(ChannelCount, 1);
            // Every slot gets the defaults, in use or not.
            for (const ChannelRecord& any : {ChannelTable[0], ChannelTable[55]}) {
                EXPECT_EQ(any.KeyboardSetupFile, "Default");
                EXPECT_EQ(any.Style, 4);
            }
        }
    }
}

TEST_F(ProjectSectionsTest, OldMarksBecomeBeatsAtTheProjectTempo) {
    SongBPM = 120;
    for (const std::int32_t version : {1, 2}) {
        Bytes b;
        // The start is in milliseconds: 1500 ms at 120 beats a minute is 1500 * 120 / 60000 = 3
        // beats. The end of -1 is a marker and must stay -1 instead of being converted. The 5 is
        // the byte count of the name that follows.
        b.i16(-1).i32(1500).i32(-1).i16(5).raw("Verse");
        if (version == 2) b.i32(0x00FF00);
        for (int i = 1; i < kMarksSlots; ++i) {
            b.i16(0).i32(0).i32(0).i16(0);
            if (version == 2) b.i32(0);
        }
        b.i32(1);
        io::BinaryReader r(b.str());
        ASSERT_TRUE(ReadMarksArrayOld(r, version).ok);
        EXPECT_EQ(MarksCount, 1);
        EXPECT_EQ(MarksTable[0].StartPos, 3.0);
        EXPECT_EQ(MarksTable[0].EndPos, -1.0);
        EXPECT_EQ(MarksTable[0].Name, "Verse");
        // Version 1 stores no colour, so its marks get 16777215, which is 0xFFFFFF.
        EXPECT_EQ(MarksTable[0].Colour, version == 1 ? 16777215 : 0x00FF00);
    }
}

TEST_F(ProjectSectionsTest, GlobalVariablesOfEachVersionAndTheValuesTheReaderMends) {
    struct Case {
        std::int32_t version;
        std::int32_t tempo, tuning, projectID, installation;
        std::int32_t wantTempo, wantTuning, wantID, wantInstallation;
    };
    KeyboardTuning = 3;
    // Tuning wraps into 0 to 11: 14 gives 2, -1 gives 11 and -25 gives -25 + 36 = 11. Tempos of 0
    // and -20 become 80, and project IDs of -5 and 2000000 become 0. Before version 3 no
    // installation is stored, so the fixture's 4242 is expected.
    for (const Case c : {Case{3, 100, 14, 77, 9, 100, 2, 77, 9}, Case{3, 0, -1, -5, 1, 80, 11, 0, 1},
                         Case{3, -20, -25, 2000000, 1, 80, 11, 0, 1}, Case{2, 90, 4, 0, 0, 90, 4, 0, 4242},
                         Case{1, 90, 4, 0, 0, 90, 3, 0, 4242}}) {
        // Version 1 stores no tuning and must leave this 3 alone; without the reset it would find
        // the value read in the round before.
        KeyboardTuning = 3;
        ProjectID = 55;
        Bytes b;
        b.i32(1).i32(2).i32(4).i32(0).i32(c.tempo).i32(60).i32(40).i16(-1).i16(0).i32(-1).i32(4).i16(-1).i32(0);
        b.i16(2).raw("T1").i16(0).i16(0);
        if (c.version >= 2) b.i32(c.tuning);
        if (c.version >= 3) b.i32(c.projectID).i32(c.installation).i32(12);
        io::BinaryReader r(b.str());
        std::int32_t installation = 0;
        ProjectID = 0;
        ASSERT_TRUE(ReadGlobalVariables(r, c.version, installation));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(SongBPM, c.wantTempo) << c.tempo;
        EXPECT_EQ(KeyboardTuning, c.wantTuning) << c.tuning;
        EXPECT_EQ(ProjectID, c.wantID) << c.projectID;
        EXPECT_EQ(installation, c.wantInstallation);
        EXPECT_EQ(ProjectInfo.Title, "T1");
        EXPECT_FALSE(ShowBars);
        EXPECT_FALSE(RecordingOptions().UseMetronome);
    }
    // A short section changes nothing.
    SongBPM = 100;
    io::BinaryReader shortSection(Bytes().i32(1).i32(3).str());
    std::int32_t installation = 0;
    EXPECT_FALSE(ReadGlobalVariables(shortSection, 3, installation));
    EXPECT_EQ(SongBPM, 100);
}

TEST_F(ProjectSectionsTest, AProjectCommentOfMoreThan32767BytesComesBackWhole) {
    // Texts carry an unsigned 16-bit count: a long comment (a MIDI import adds a
    // line for every text event of the file) is neither cut at 32767 bytes nor
    // read back as a negative count that refuses the file.
    ProjectInfo.Comment = std::string(50000, 'c');
    ProjectInfo.Author = "A";
    io::BinaryWriter w;
    WriteGlobalVariables(w, 0);
    // Emptied so that the texts checked below can only have come from the written bytes.
    ProjectInfo = ProjectInfoRecord{};
    io::BinaryReader r(w.Data());
    std::int32_t installation = 0;
    ASSERT_TRUE(ReadGlobalVariables(r, 3, installation));
    EXPECT_TRUE(r.AtEnd());
    // Taken as a signed 16-bit number, a count of 50000 would be 50000 - 65536 = -15536.
    EXPECT_EQ(ProjectInfo.Comment.size(), 50000u);
    EXPECT_EQ(ProjectInfo.Author, "A");
}

TEST_F(ProjectSectionsTest, EditorSetupEntriesOfBothRecordSizesAndOfUnknownChannels) {
    const std::int32_t a = AddMidiChannel("A", 0);
    const std::int32_t b = AddMidiChannel("B", 1);
    AddAudioChannel("Voice");
    const std::int32_t idA = Rec(a).ChannelID, idB = Rec(b).ChannelID;
    // The reader is told the number of entries and where the section ends, but not the record
    // size. The two entries take 76 + 72 = 148 bytes with 60-byte records and 72 + 68 = 140 with
    // 56-byte ones.
    for (const std::int32_t record : {60, 56}) {
        // Cleared for each size, or the second round could pass on the values left by the first.
        for (auto& o : ChannelObjects) o.EditorSetup = EventsEditorSetup{};
        Bytes s;
        // An entry for channel 150, which is not in the table: read past.
        s.i32(150).i32(2).i32(idA).i32(idB).i32(16).f64(0.25).fill(static_cast<std::size_t>(record - 12));
        s.i32(idA).i32(1).i32(idB).i32(8).f64(0.5).fill(static_cast<std::size_t>(record - 12));
        const std::string bytes = s.str() + "next section";
        io::BinaryReader r(bytes);
        // Positions count from 1, so the section's end is its size plus 1. The reader must stop
        // there and leave the text of the next section unread.
        ASSERT_TRUE(ReadEventsEditorSetup(r, 2, static_cast<std::int64_t>(s.size()) + 1)) << record;
        EXPECT_EQ(r.Pos(), static_cast<std::int64_t>(s.size()) + 1);
        const EventsEditorSetup& setupA = ChannelObjects[static_cast<std::size_t>(a)].EditorSetup;
        EXPECT_EQ(setupA.GridDivision, 8);
        EXPECT_EQ(setupA.NewNoteLength, 0.5);
        EXPECT_EQ(setupA.CView_GetTotalChannels(), 1);
        EXPECT_EQ(ChannelObjects[static_cast<std::size_t>(b)].EditorSetup.GridDivision, 1);  // untouched
    }
    // An overlay count the section cannot hold.
    Bytes bad;
    // 101 overlay IDs would need 404 bytes, but the section ends right after the count.
    bad.i32(idA).i32(101);
    io::BinaryReader r(bad.str());
    EXPECT_FALSE(ReadEventsEditorSetup(r, 1, static_cast<std::int64_t>(bad.size()) + 1));
}

TEST_F(ProjectSectionsTest, OutputChannelSettingsBindOnlyLoadedInstruments) {
    OutputChannels[3].IsVSTi = -1;
    OutputChannels[3].VSTiKey = "12";
    OutputChannels[3].VSTiMidiChannel = 4;
    io::BinaryWriter w;
    WriteOutputChannelSettings(w);
    io::BinaryReader r(w.Data());
    // No instrument with key 12 is loaded here, so reading succeeds but clears the whole binding:
    // flag, key and MIDI channel.
    ASSERT_TRUE(ReadOutputChannelSection(r));
    EXPECT_EQ(OutputChannels[3].IsVSTi, 0);
    EXPECT_EQ(OutputChannels[3].VSTiKey, "");
    EXPECT_EQ(OutputChannels[3].VSTiMidiChannel, 0);

    // A table of more outputs than the program has: the message once, the table kept.
    OutputChannels[5].Name = "Kept";
    std::string many = w.Data();
    // The section starts with its output count, low byte first, so this makes it claim 40 outputs.
    // The reader still returns true: the message replaces a failed load.
    many[0] = 40;
    io::BinaryReader r2(many);
    EXPECT_TRUE(ReadOutputChannelSection(r2));
    EXPECT_EQ(OutputChannels[5].Name, "Kept");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "Error: Output channels number is higher than supported\r\nVSTi mapping will be reset"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
}

TEST_F(ProjectSectionsTest, AnAudioChannelLosesAnEffectSlotThatIsNotAnAudioSlot) {
    // The slot of output 5 for an audio channel read from a file.
    const std::int32_t voice = AddAudioChannel("Voice");
    Rec(voice).AudioOutputIndex = 5;
    io::BinaryWriter w;
    WriteChannelsArray(w);
    io::BinaryReader r(w.Data());
    const LoadResult result = ReadChannelsArray(r);
    ASSERT_TRUE(result.ok);
    // A repair is counted but does not refuse the file, so ok stays true as well.
    EXPECT_EQ(result.repaired, 1);
    EXPECT_GE(Rec(voice).AudioOutputIndex, kFirstAudioOutputIndex);
}

TEST_F(ProjectSectionsTest, PatchesAtOrBeyondTheirListsLastEntryBecomeZero) {
    const std::int32_t melodic = AddMidiChannel("M", 0);
    const std::int32_t drums = AddMidiChannel("D", 9);
    const std::int32_t fine = AddMidiChannel("F", 1);
    // The last entry of a list already counts as out of range, so the highest patch that is kept
    // is size - 2.
    Rec(melodic).Patch = static_cast<std::int16_t>(MelodicPatchList.size() - 1);
    Rec(drums).Patch = static_cast<std::int16_t>(DrumPatchList.size() - 1);
    // Output 1 is checked against the melodic list, so this patch must stay. It only works while
    // the melodic list is at least two entries longer than the drum list.
    Rec(fine).Patch = static_cast<std::int16_t>(DrumPatchList.size());  // beyond the drum list, inside the melodic one
    Check_PatchIndexes();
    EXPECT_EQ(Rec(melodic).Patch, 0);
    EXPECT_EQ(Rec(drums).Patch, 0);
    EXPECT_EQ(Rec(fine).Patch, static_cast<std::int16_t>(DrumPatchList.size()));
}

}  // namespace
}  // namespace mvr::test
