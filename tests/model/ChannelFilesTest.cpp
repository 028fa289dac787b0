/*
 * Pins down the bytes in which a channel's event list is stored, as project payloads of versions 1
 * and 2 and as an undo image, and what a load makes of damaged input. Expected bytes are built
 * field by field and compared as hex, so a mistake shared by writer and reader cannot cancel
 * itself out. Tests that patch an image rely on the 23-byte event slot: ID 4, start 8, type 1,
 * data index 4, valid 2, next 4. Saving a project payload compacts the list in memory, while the
 * undo image keeps slots where they are.
 */
#include <cmath>
#include <fstream>
#include <iterator>

#include "ModelTestSupport.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class ChannelFiles : public ModelTest {};

// Positions count from 1, so the default writes at the very start. The channel is not const
// because saving compacts its list.
std::string SaveV2(ChannelClass& cc, std::int64_t pos = 1) {
    io::BinaryWriter w;
    EXPECT_TRUE(cc.SaveData_To_File_V2(w, pos));
    return w.Take();
}

std::string UndoImage(ChannelClass& cc) {
    io::BinaryWriter w;
    cc.UNDO_SaveData_To_File(w);
    return w.Take();
}

// One event of every kind, with settings in every field.
struct Sample {
    QChordData chord;
    NoteData note = Note(60, 1.5, 100);
    BlockPayload payload{};
    MCEventData mc;
    AudioClipData clip;
    // Values sit at both ends of the block payload (bytes 0 and 100) and far into the style
    // settings (byte 199), so a field written too short or shifted changes the expected bytes.
    Sample() {
        chord.Count = 3;
        chord.SetNameText("Am");
        chord.Octave = 3;
        chord.Guitar = -1;
        chord.Length = 4.0;
        chord.Root = 9;
        chord.ChordType = 1;
        chord.Notes = {57, 60, 64, 0, 0, 0};
        chord.Repeat = 1;
        chord.Volume = 90;
        chord.Picking = -1;
        chord.PatternNumber = 7;
        chord.StepCount = 2;
        chord.Steps = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
        chord.StepTime = -1002;
        payload[0] = 1;
        payload[100] = 2;
        mc.ChordNote = 2;
        mc.ChordType = 1;
        mc.Length = 8.0;
        mc.PrePatternLength = 0.5;
        mc.Style = 3;
        mc.CtrlData[0] = 2;
        mc.CtrlData[199] = 9;
        clip.LengthMS = 1234;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = 800;
        clip.Take = 1;
        clip.FileN = 3;
    }
    // The starts 2, 0, 0, 8, 16 and 4 are out of order on purpose: slot order then differs from
    // chain order, and the two events at 0 test the tie.
    void AddTo(ChannelClass& cc) const {
        cc.AddNewEvent(EventType_Note, 2, &note);
        cc.AddNewEvent(EventType_QChord, 0, &chord);
        cc.AddNewEvent(EventType_PatchChange, 0, std::int32_t{33});
        cc.AddNewEvent(EventType_Block, 8, &payload);
        cc.AddNewEvent(EventType_MCEvent, 16, &mc);
        cc.AddNewEvent(EventType_AudioClip, 4, &clip);
    }
};

// The expected payload, written from the stored layouts.
std::string SampleV2Bytes(std::int32_t channelID) {
    Bytes b;
    // The first number is the highest slot index, not a count: 5 stands for six events.
    b.i32(5).i32(channelID);
    // Slots in the order added; links in start order: 1, 2, 0, 5, 3, 4.
    Event(b, kFirstID + 0, 2.0, 0, 0, -1, 5);
    // No field of the payload names the first event. Slot 1 is the head because it is the one slot
    // that no link points to.
    Event(b, kFirstID + 1, 0.0, 1, 0, -1, 2);
    // A patch change has no record in a store: its data index holds the patch number 33 itself.
    // The other events each use record 0 of their own store.
    Event(b, kFirstID + 2, 0.0, 3, 33, -1, 0);
    Event(b, kFirstID + 3, 8.0, 4, 0, -1, 4);
    Event(b, kFirstID + 4, 16.0, 5, 0, -1, -1);
    Event(b, kFirstID + 5, 4.0, 6, 0, -1, 3);
    b.i32(kFirstID + 6);
    // QChords: Count, Name, Octave, Guitar, Length, Root, ChordType, Notes,
    // Repeat, Volume, Picking, PatternNumber, StepCount, Steps, StepTime.
    b.i32(1).u8(3).text("Am", 10).u8(3).i16(-1).f64(4.0).u8(9).u8(1);
    b.u8(57).u8(60).u8(64).fill(3).u8(1).u8(90).i16(-1).i16(7).u8(2).u8(1).u8(2).u8(3).fill(7).i16(-1002);
    // Notes.
    b.i32(1).u8(60).u8(100).f64(1.5);
    // Blocks: Used, Name, Payload.
    b.i32(1).i16(-1).fill(20).u8(1).fill(99).u8(2);
    // Music Creator events: root, type, length, lead-in, used, style, settings.
    b.i32(1).u8(2).u8(1).f64(8.0).f64(0.5).i16(-1).u8(3).u8(2).fill(198).u8(9).fill(1);
    // Audio clips: Used, LengthMS, FadeInEndMS, FadeOutStartMS, Take, FileN.
    b.i32(1).i16(-1).i32(1234).i32(-1).i32(800).i16(1).i32(3);
    return b.str();
}

// With no events the payload ends after the highest index -1 and the channel ID, without a next ID
// or store counts. The ID counter therefore starts at kFirstID again after the load.
TEST_F(ChannelFiles, EmptyChannelWritesEightBytes) {
    ChannelClass cc;
    cc.ChannelID = 12;
    EXPECT_EQ(Hex(SaveV2(cc)), Hex(Bytes().i32(-1).i32(12).str()));
    ChannelClass loaded;
    io::BinaryReader r(Bytes().i32(-1).i32(12).str());
    ASSERT_TRUE(loaded.LoadData_From_File_V2(r, 1).ok);
    EXPECT_EQ(loaded.ChannelID, 12);
    EXPECT_EQ(loaded.GetTotalEvents(), -1);
    EXPECT_EQ(loaded.FirstEventI, -1);
    EXPECT_EQ(loaded.GetNextEventID(), kFirstID);
}

TEST_F(ChannelFiles, VersionTwoPayloadIsByteExactAndReadsBack) {
    ChannelClass cc;
    cc.ChannelID = 7;
    Sample().AddTo(cc);
    const std::string bytes = SaveV2(cc);
    EXPECT_EQ(Hex(bytes), Hex(SampleV2Bytes(7)));

    ChannelClass loaded;
    io::BinaryReader r(bytes);
    const LoadResult result = loaded.LoadData_From_File_V2(r, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 0);
    // The reader's position also counts from 1, so after reading N bytes it stands at N + 1.
    EXPECT_EQ(r.Pos(), static_cast<std::int64_t>(bytes.size()) + 1);
    EXPECT_EQ(loaded.ChannelID, 7);
    EXPECT_EQ(ChainIDs(loaded), (std::vector<std::int32_t>{kFirstID + 1, kFirstID + 2, kFirstID, kFirstID + 5,
                                                           kFirstID + 3, kFirstID + 4}));
    EXPECT_EQ(loaded.GetNextEventID(), kFirstID + 6);
    EXPECT_EQ(RecordOf<QChordData>(loaded, kFirstID + 1)->StepTime, -1002);
    EXPECT_EQ(RecordOf<MCEventData>(loaded, kFirstID + 4)->CtrlData[199], 9);
    EXPECT_EQ(RecordOf<AudioClipData>(loaded, kFirstID + 5)->FadeOutStartMS, 800);
    EXPECT_TRUE(loaded.CheckList());
    // Writing the loaded list again has to give the same bytes, which covers the fields not
    // checked one by one above.
    EXPECT_EQ(Hex(SaveV2(loaded)), Hex(bytes));

    // The older writer stops after the block store.
    io::BinaryWriter v1;
    ASSERT_TRUE(loaded.SaveData_To_File_V1(v1, 1));
    // What falls away is the Music Creator store, a 4-byte count and one record of 222 bytes, and
    // the audio clip store, a count and 20 bytes: 250 bytes in all. The slots of those two events
    // stay in the event table.
    const std::size_t blocksEnd = bytes.size() - (4 + 222) - (4 + 20);
    EXPECT_EQ(Hex(v1.Data()), Hex(bytes.substr(0, blocksEnd)));
}

// A loaded payload keeps its stored links only when they are the chain a
// re-sort would make; any other chain is linked afresh in (start, slot) order.
TEST_F(ChannelFiles, StoredLinksOtherThanTheSortedChainAreLinkedAfresh) {
    const std::string stored = SampleV2Bytes(7);
    // A link lies after the 8 header bytes, the slots before it and 19 bytes of its own slot. For
    // slot 2 that is 8 + 46 + 19 = 73.
    const auto linkAt = [](std::int32_t slot) { return 8 + static_cast<std::size_t>(slot) * 23 + 19; };
    const struct Case {
        const char* what;
        // The second case gives the chain 2, 1, 0, 5, 3, 4, which is in start order but turns the
        // tie at 0 round, and that alone is enough to relink. The third puts slot 5 (start 4)
        // before slot 0 (start 2). The fourth ends the chain at slot 0, so slots 5, 3 and 4 form a
        // second one.
        std::vector<std::pair<std::int32_t, std::int32_t>> links;  // slot, its next
    } cases[] = {
        {"as stored", {}},
        {"equal starts against slot order", {{2, 1}, {1, 0}}},
        {"a later start first", {{1, 2}, {2, 5}, {5, 0}, {0, 3}}},
        {"two chains", {{0, -1}}},
        {"a link past the slots", {{4, 6}}},
        {"a loop", {{4, 1}}},
    };
    const std::vector<std::int32_t> sorted{kFirstID + 1, kFirstID + 2, kFirstID, kFirstID + 5, kFirstID + 3,
                                           kFirstID + 4};
    for (const Case& c : cases) {
        std::string bytes = stored;
        for (const auto& [slot, next] : c.links) bytes.replace(linkAt(slot), 4, Bytes().i32(next).str());
        ChannelClass loaded;
        io::BinaryReader r(bytes);
        ASSERT_TRUE(loaded.LoadData_From_File_V2(r, 1).ok) << c.what;
        EXPECT_EQ(ChainIDs(loaded), sorted) << c.what;
        EXPECT_TRUE(loaded.CheckList()) << c.what;
        // Once linked afresh, the list saves to the undamaged payload, so the repair touched
        // nothing but the links.
        EXPECT_EQ(Hex(SaveV2(loaded)), Hex(stored)) << c.what;
    }
}

TEST_F(ChannelFiles, PayloadIsWrittenAtItsPosition) {
    ChannelClass cc;
    cc.ChannelID = 3;
    AddNote(cc, 0);
    io::BinaryWriter w;
    w.WriteBytes("HEADER");
    // The six header bytes fill positions 1 to 6, so the payload begins at 7.
    ASSERT_TRUE(cc.SaveData_To_File_V2(w, 7));
    const std::string bytes = w.Take();
    ChannelClass loaded;
    io::BinaryReader r(bytes);
    ASSERT_TRUE(loaded.LoadData_From_File_V2(r, 7).ok);
    // The total is the highest valid slot, so 0 means that one event was loaded.
    EXPECT_EQ(loaded.GetTotalEvents(), 0);
    EXPECT_EQ(bytes.substr(0, 6), "HEADER");
}

TEST_F(ChannelFiles, IdsAreRenumberedOnSaveOnly) {
    // Three notes carrying the IDs 17, 3 and 250; no QChords: the Long 0 is
    // followed by the note count at once.
    Bytes b;
    // Highest slot 2, channel ID 1.
    b.i32(2).i32(1);
    Event(b, 17, 0.0, 0, 0, -1, 1);
    Event(b, 3, 1.0, 0, 1, -1, 2);
    Event(b, 250, 2.0, 0, 2, -1, -1);
    b.i32(251).i32(0).i32(3);
    for (std::uint8_t n : {60, 62, 64}) b.u8(n).u8(100).f64(1.0);
    b.i32(0).i32(0).i32(0);
    ChannelClass cc;
    io::BinaryReader r(b.str());
    ASSERT_TRUE(cc.LoadData_From_File_V2(r, 1).ok);
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{17, 3, 250}));
    EXPECT_EQ(cc.GetNextEventID(), 251);

    // The save numbers the events from kFirstID in the bytes it writes, so the IDs 17, 3 and 250
    // become kFirstID, kFirstID + 1 and kFirstID + 2.
    const std::string saved = SaveV2(cc);
    Bytes expected;
    expected.i32(2).i32(1);
    Event(expected, kFirstID, 0.0, 0, 0, -1, 1);
    Event(expected, kFirstID + 1, 1.0, 0, 1, -1, 2);
    Event(expected, kFirstID + 2, 2.0, 0, 2, -1, -1);
    expected.i32(kFirstID + 3).i32(0).i32(3);
    for (std::uint8_t n : {60, 62, 64}) expected.u8(n).u8(100).f64(1.0);
    expected.i32(0).i32(0).i32(0);
    EXPECT_EQ(Hex(saved), Hex(expected.str()));
    // Anything that still holds an event's ID from before the save can go on using it.
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{17, 3, 250}));  // memory keeps its IDs
}

TEST_F(ChannelFiles, EventsWhoseDataIsMissingOrUnplayableAreDropped) {
    Bytes b;
    const double nan = std::nan("");
    const struct {
        // The events get the IDs 100 to 107, and two survive: 100 and 107. Dropped are a start
        // that is not a number, a negative one, one of 3e8 and an infinite one, then the unknown
        // type 9 and a data index of 5 where three notes are stored.
        double start;
        std::uint8_t type;
        std::int32_t data;
    } events[] = {{1, 0, 0}, {nan, 0, 1}, {-1, 0, 2}, {3e8, 0, 0}, {INFINITY, 0, 1},
                  {2, 9, 0},  {3, 0, 5},   {4, 0, 2}};
    b.i32(7).i32(1);
    std::int32_t id = 100;
    for (const auto& e : events) Event(b, id++, e.start, e.type, e.data, -1, -1);
    b.i32(id).i32(0).i32(3);
    for (std::uint8_t n : {60, 62, 64}) b.u8(n).u8(100).f64(1.0);
    b.i32(0).i32(0).i32(0);
    ChannelClass cc;
    io::BinaryReader r(b.str());
    const LoadResult result = cc.LoadData_From_File_V2(r, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 6);
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{100, 107}));
    // Event 107 pointed at note record 2. It must still read key 64 after record 1, which no
    // surviving event uses, has been removed.
    EXPECT_EQ(NoteOf(cc, 107)->Note, 64);
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 2);  // the records no event keeps are gone
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(ChannelFiles, DuplicateIdsAreNumberedAfresh) {
    Bytes b;
    b.i32(1).i32(1);
    // Both events are patch changes, so the patch numbers 1 and 2 stand in the slots and all five
    // store counts can be 0.
    Event(b, 5, 0.0, 3, 1, -1, 1);
    Event(b, 5, 1.0, 3, 2, -1, -1);
    b.i32(6).i32(0).i32(0).i32(0).i32(0).i32(0);
    ChannelClass cc;
    io::BinaryReader r(b.str());
    const LoadResult result = cc.LoadData_From_File_V2(r, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_GT(result.repaired, 0);
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{kFirstID, kFirstID + 1}));
    // The counter goes on from the new numbers and not from the stored next ID of 6.
    EXPECT_EQ(IdOf(cc, AddNote(cc, 5)), kFirstID + 2);
}

TEST_F(ChannelFiles, DamagedPayloadsAreRefused) {
    const std::string good = SampleV2Bytes(7);
    // Every cut of a payload is refused and leaves an empty list.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        ChannelClass cc;
        // The list starts with a note in it, so the checks below also show that a refused load
        // clears what was there before.
        AddNote(cc, 1);
        io::BinaryReader r(good.substr(0, cut));
        EXPECT_FALSE(cc.LoadData_From_File_V2(r, 1).ok) << cut;
        EXPECT_EQ(cc.GetTotalEvents(), -1);
        EXPECT_EQ(cc.GetStoreCount(EventType_Note), 0);
        EXPECT_TRUE(cc.CheckList());
    }
    // Counts that the bytes cannot hold are refused before anything is sized by them.
    const std::string counts[] = {
        Bytes().i32(0x7FFFFFFF).i32(1).fill(64).str(),
        Bytes().i32(-2).i32(1).str(),
        Bytes().i32(0).i32(1).raw(good.substr(8, 23)).i32(0).i32(0x7FFFFFFF).fill(40).str(),
        Bytes().i32(0).i32(1).raw(good.substr(8, 23)).i32(0).i32(-1).fill(40).str(),
    };
    // The first two inputs spoil the highest slot index, where -1 is the lowest value allowed and
    // means an empty list. The other two hold one good slot and then a bad QChord count, for which
    // -1 is not valid either.
    for (const auto& bytes : counts) {
        ChannelClass cc;
        io::BinaryReader r(bytes);
        EXPECT_FALSE(cc.LoadData_From_File_V2(r, 1).ok);
        EXPECT_EQ(cc.GetTotalEvents(), -1);
    }
    ChannelClass cc;
    io::BinaryReader r(good);
    // The position itself lies past the end of the bytes, so even an intact payload is refused.
    EXPECT_FALSE(cc.LoadData_From_File_V2(r, static_cast<std::int64_t>(good.size()) + 5).ok);
}

TEST_F(ChannelFiles, VersionOnePayloadConvertsFromMillisecondsAtTheSongTempo) {
    SongBPM = 120;
    Bytes b;
    // Version 1 stores times as whole milliseconds, which makes its event slot 19 bytes long
    // instead of 23.
    b.i32(1).i32(3);
    // ID, start in ms, type, data index, valid, next.
    b.i32(5).i32(1500).u8(0).i32(0).i16(-1).i32(1);
    // The stored links run from the event at 1500 ms to this one at 0 ms. The load has to put them
    // in start order, hence the IDs 6, 5 below.
    b.i32(6).i32(0).u8(1).i32(0).i16(-1).i32(-1);
    b.i32(7);
    // One 41-byte QChord: count, name, octave, guitar, length ms, root, type,
    // notes, repeat, volume, step count, steps, step time.
    b.i32(1).u8(3).text("G", 10).u8(2).i16(0).i32(500).u8(7).u8(0).u8(55).u8(59).u8(62).fill(3);
    // This layout has no picking or pattern number between the volume and the step count. The step
    // time is the last field, as in version 2.
    b.u8(1).u8(80).u8(2).u8(1).u8(3).fill(8).i16(120);
    b.i32(1).u8(60).u8(90).i32(750);  // one 6-byte note
    b.i32(1).i16(-1).text("Block", 20).fill(101, 'x');
    ChannelClass cc;
    io::BinaryReader r(b.str());
    ASSERT_TRUE(cc.LoadData_From_File_V1(r, 1).ok);
    EXPECT_EQ(r.AtEnd(), true);
    EXPECT_EQ(cc.ChannelID, 3);
    // At 120 beats a minute a beat lasts 500 ms, so 1500 ms become 3 beats. In the same way the
    // note's 750 ms become 1.5 beats and the QChord's 500 ms become 1.
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{6, 5}));
    EXPECT_EQ(cc.GetNextEventID(), 7);
    EXPECT_DOUBLE_EQ(NoteOf(cc, 5)->Length, 1.5);
    const QChordData* q = RecordOf<QChordData>(cc, 6);
    EXPECT_DOUBLE_EQ(q->Length, 1.0);
    EXPECT_EQ(q->Notes[2], 62);
    EXPECT_EQ(q->StepTime, 120);
    EXPECT_EQ(q->Steps[1], 3);
    // The block record is kept although neither event refers to it.
    EXPECT_EQ(cc.GetStoreCount(EventType_Block), 1);
    EXPECT_EQ(cc.GetStoreCount(EventType_MCEvent), 0);
    // Version 1 has no bytes for these two stores, so they must come out empty but with their
    // usual bound of 30, ready for new events.
    EXPECT_EQ(cc.GetStoreUpperBound(EventType_MCEvent), 30);
    EXPECT_EQ(cc.GetStoreUpperBound(EventType_AudioClip), 30);
    EXPECT_TRUE(cc.CheckList());

    // The cuts begin behind the 8 header bytes and advance by 7, so they fall at varying places
    // within the slots and records.
    for (std::size_t cut = 8; cut < b.size(); cut += 7) {
        ChannelClass damaged;
        io::BinaryReader part(b.str().substr(0, cut));
        EXPECT_FALSE(damaged.LoadData_From_File_V1(part, 1).ok) << cut;
    }
}

// The undo form is the exact image of the list: slots, free ones included,
// links, IDs and counts.
TEST_F(ChannelFiles, UndoImageIsTheExactList) {
    ChannelClass cc;
    cc.ChannelID = 9;
    AddNote(cc, 1.0, 60, 2.0);
    Bytes b;
    // The header takes 24 bytes. Its -1.0 is the channel length not yet worked out, and its last
    // field is the slot bound 50, so 51 slots follow, of which 50 are blank.
    b.i32(0).i32(9).f64(-1.0).i32(0).i32(50);
    Event(b, kFirstID, 1.0, 0, 0, -1, -1);
    b.fill(50 * 23);
    b.i32(kFirstID + 1);
    // Each store writes its count, its bound and then every record up to the bound, used or not: a
    // bound of 30 means 31 records, here of 49 bytes each.
    b.i32(0).i32(30).fill(31 * 49);
    // The one note used is followed by 30 blank records of 10 bytes.
    b.i32(1).i32(30).u8(60).u8(100).f64(2.0).fill(30 * 10);
    b.i32(0).i32(30).fill(31 * 123);
    b.i32(0).i32(30).fill(31 * 222);
    b.i32(0).i32(30).fill(31 * 20);
    EXPECT_EQ(Hex(UndoImage(cc)), Hex(b.str()));
}

TEST_F(ChannelFiles, UndoRestoresSlotsIdsAndCounts) {
    ChannelClass cc;
    cc.ChannelID = 4;
    Sample().AddTo(cc);
    // Together with the six sample events this makes 66, more than the 51 slots a new list has, so
    // the image must also carry a list that has grown.
    for (int k = 0; k < 60; ++k) AddNote(cc, k * 0.25, static_cast<std::uint8_t>(k));
    cc.DeleteEvent(kFirstID + 2, -1);
    cc.DeleteEvent(kFirstID + 10, -1);
    // Working out the length fills the cached value, so the image carries a real length and not
    // the -1 of a fresh list.
    cc.Get_ChannelLength_Beats();
    const std::string image = UndoImage(cc);

    ChannelClass restored;
    io::BinaryReader r(image);
    const LoadResult result = restored.UNDO_LoadData_From_File(r);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 0);
    EXPECT_EQ(restored.ChannelID, 4);
    // Slots are compared as well as IDs: the two deleted events leave holes, and a restore that
    // closed them would keep the IDs but move the events.
    EXPECT_EQ(ChainSlots(restored), ChainSlots(cc));
    EXPECT_EQ(ChainIDs(restored), ChainIDs(cc));
    EXPECT_EQ(restored.GetNextFreeI(), cc.GetNextFreeI());
    EXPECT_EQ(restored.GetLengthCache(), cc.GetLengthCache());
    EXPECT_EQ(Hex(UndoImage(restored)), Hex(image));
    EXPECT_TRUE(restored.CheckList());
}

TEST_F(ChannelFiles, NewEventsAfterAnUndoGoPastEveryRestoredSlot) {
    ChannelClass cc;
    for (int k = 0; k < 5; ++k) AddNote(cc, k);
    cc.DeleteEvent(kFirstID + 1, -1);
    cc.DeleteEvent(kFirstID + 4, -1);  // the highest valid slot is now 3
    // The image holds events in slots 0, 2 and 3. The save after it moves the three events
    // together into slots 0 to 2.
    const std::string snapshot = UndoImage(cc);
    SaveV2(cc);  // compacts the list
    io::BinaryReader r(snapshot);
    ASSERT_TRUE(cc.UNDO_LoadData_From_File(r).ok);
    // The next free slot has to come from the restored list. A value of 3, right for the compacted
    // list, would let the next add overwrite the event in slot 3.
    EXPECT_EQ(cc.GetNextFreeI(), 4);
    EXPECT_EQ(AddNote(cc, 9), 4);
    EXPECT_EQ(cc.GetEvent_I(kFirstID + 3), 3);
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(ChannelFiles, SharedRecordsAreSplit) {
    // Two events on note record 0, in an undo image and in a project payload.
    ChannelClass cc;
    AddNote(cc, 0, 60);
    AddNote(cc, 1, 62);
    std::string image = UndoImage(cc);
    // The offset passes the 24-byte header, slot 0 and the first 13 bytes of slot 1 (ID 4, start
    // 8, type 1), which gives 60.
    const std::size_t dataIndexOfSlot1 = 24 + 23 + 13;
    image.replace(dataIndexOfSlot1, 4, std::string(4, '\0'));
    ChannelClass shared;
    io::BinaryReader r(image);
    ASSERT_TRUE(shared.UNDO_LoadData_From_File(r).ok);
    // Before the patch this event had key 62, so reading 60 confirms that it now takes its data
    // from record 0.
    EXPECT_EQ(NoteOf(shared, kFirstID + 1)->Note, 60);
    const std::string again = UndoImage(shared);
    // The store counts records 0 and 1 and the copy. Record 1 still counts, although no event
    // points to it any more.
    EXPECT_EQ(shared.GetStoreCount(EventType_Note), 3);  // a copy was appended
    EXPECT_NE(shared.GetEventSlot(0).DataIndex, shared.GetEventSlot(1).DataIndex);
    EXPECT_NE(again, image);

    Bytes b;
    b.i32(1).i32(1);
    Event(b, 1, 0.0, 0, 0, -1, 1);
    Event(b, 2, 1.0, 0, 0, -1, -1);
    b.i32(3).i32(0).i32(1).u8(60).u8(100).f64(1.0).i32(0).i32(0).i32(0);
    ChannelClass loaded;
    io::BinaryReader rv2(b.str());
    ASSERT_TRUE(loaded.LoadData_From_File_V2(rv2, 1).ok);
    EXPECT_EQ(loaded.GetStoreCount(EventType_Note), 2);
    // Setting the volume of event 1 shows why the split matters: with a shared record, event 2
    // would change from 100 to 5 along with it.
    loaded.Set_Event_Volume(1, 5, Const_NoValue);
    EXPECT_EQ(NoteOf(loaded, 1)->Velocity, 5);
    EXPECT_EQ(NoteOf(loaded, 2)->Velocity, 100);
}

TEST_F(ChannelFiles, DamagedUndoImages) {
    ChannelClass cc;
    for (int k = 0; k < 4; ++k) AddNote(cc, k);
    const std::string image = UndoImage(cc);
    // The cuts fall in different parts of the image: 0 and 10 in the header, 30 and 200 in the
    // slots, which end at 1197, 1200 in the next ID, 3000 in the note records, and the last one
    // leaves out the final byte.
    for (std::size_t cut : {0ul, 10ul, 30ul, 200ul, 1200ul, 3000ul, image.size() - 1}) {
        ChannelClass damaged;
        io::BinaryReader r(image.substr(0, cut));
        EXPECT_FALSE(damaged.UNDO_LoadData_From_File(r).ok) << cut;
        EXPECT_EQ(damaged.GetTotalEvents(), -1);
        EXPECT_TRUE(damaged.CheckList());
    }
    // A store bound of 2^31 - 1: the check of the count against it must not
    // overflow (the saved input once did, under UBSan), and the records it
    // claims are not there.
    std::string huge = image;
    // Passed over are the header, the 51 slots, the next ID, the whole QChord store (count, bound
    // and 31 records) and the note count. That gives 2732, where the bound of the note store
    // begins.
    const std::size_t noteBound = 24 + 51 * 23 + 4 + 8 + 31 * 49 + 4;
    huge.replace(noteBound, 4, Bytes().i32(std::numeric_limits<std::int32_t>::max()).str());
    std::ifstream saved(MELVORA_SOURCE_DIR "/fuzz/corpus/channel_undo/channel-undo-overflow.bin", std::ios::binary);
    ASSERT_TRUE(saved.is_open());
    const std::string found{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    for (const std::string& input : {huge, found}) {
        ChannelClass refused;
        io::BinaryReader r(input);
        EXPECT_FALSE(refused.UNDO_LoadData_From_File(r).ok);
        EXPECT_EQ(refused.GetTotalEvents(), -1);
        EXPECT_TRUE(refused.CheckList());
    }

    // A chain that loops back, or ends with a link other than -1, is linked
    // afresh by start.
    const struct {
        // The first pair sends slot 2 back to slot 0. The second gives the last event a negative
        // link that is not the end mark.
        std::int32_t slot, next;
    } links[] = {{2, 0}, {3, -1790}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.next);
        std::string damaged = image;
        // The link offset is as in the project payload but behind a header of 24 bytes: for slot 3
        // it is 24 + 69 + 19 = 112.
        damaged.replace(24 + static_cast<std::size_t>(link.slot) * 23 + 19, 4, Bytes().i32(link.next).str());
        ChannelClass relinked;
        io::BinaryReader r(damaged);
        const LoadResult result = relinked.UNDO_LoadData_From_File(r);
        ASSERT_TRUE(result.ok);
        EXPECT_GT(result.repaired, 0);
        // The notes start at 0, 1, 2 and 3 in slot order, so linking by start must bring back the
        // chain from before the damage.
        EXPECT_EQ(ChainIDs(relinked), ChainIDs(cc));
        EXPECT_EQ(relinked.GetEventSlot(3).NextI, -1);
        EXPECT_TRUE(relinked.CheckList());
    }
}

}  // namespace
