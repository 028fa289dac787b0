// The Music Creator undo snapshot: its bytes, round trips through its work
// file and the undo stacks, the lanes' Auto switches, and damaged or missing
// files, which leave the song as it was.

#include "ArrangerTestSupport.h"

#include <bit>
#include <filesystem>

#include "model/ModelTestSupport.h"
#include "model/UndoModule.h"
#include "platform/files/AtomicFile.h"

namespace mvr::test::mc_arr {
namespace {

using namespace arranger;

// Checks the snapshot byte by byte against a layout built by hand, then restores it directly,
// through a file and through undo. The layout is the key (two integers), then the bars, events and
// lanes, each array led by its upper bound. FillSong supplies a song with known values, Bytes
// builds the expected records, and Int32At and PutInt32 read and alter single counts. The number
// of bars in use is not stored: a restore works it out again from the song, so tests look at
// pvUbound_BarsData separately.
constexpr std::size_t kEmptySnapshot = 24994;  // 12 + 8 x 101 + 4 + 236 x 101 + 4 + 55 x 6
// Each + 4 steps over the count in front of an array. The first event lies at 824 and the first
// lane at 24664, so the counts themselves are at kFirstEvent - 4 and kFirstLane - 4.
constexpr std::size_t kFirstEvent = 12 + 8 * 101 + 4;
constexpr std::size_t kFirstLane = kFirstEvent + 236 * 101 + 4;

// A float is stored as its 32 bits unchanged, so the comparison is exact. This is a free function,
// so a float interrupts a chain of Bytes calls.
Bytes& F32(Bytes& b, float v) { return b.i32(std::bit_cast<std::int32_t>(v)); }

std::int32_t Int32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // The lowest byte comes first. The step through uint8_t matters where char is signed: a byte
    // of 0xFF would otherwise widen to 0xFFFFFFFF and set all the higher bytes too.
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}
void PutInt32(std::string& s, std::size_t at, std::int32_t v) {
    // Overwrites four bytes in place, so the length stays the same and at + 3 must lie within the
    // string.
    for (std::size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

class SnapshotTest : public ArrangerTest {
protected:
    // A song touching every field: key, a bar with a chord, an event with
    // every field set, and a lane.
    static void FillSong() {
        MCSong.KeyNote = 9;
        MCSong.KeyMode = 1;
        BarsData& bar = MCSong.Bars[0];
        bar.ChordNote = 4;
        bar.ChordType = 3;
        bar.HasChord = -1;
        // Two different bytes, so a swapped byte order would be noticed.
        bar.BarMoveFlag = 0x1234;
        bar.Selected = -1;
        MCData& d = MCSong.Events[0];
        d.Used = -1;
        d.StartTime = 8.5f;
        d.Length = 3.25f;
        d.Selected = -1;
        d.IsTemplate = -1;
        d.BarMoveFlag = 2;
        d.BarMoveStart = 0.5f;
        d.BarMoveLength = 3.0f;
        d.ChannelIndex = 7;
        d.PlayLength = 3;
        d.TrackID = 5;
        d.ID = -2147483000;
        for (std::size_t i = 0; i < d.CtrlData.size(); ++i) d.CtrlData[i] = static_cast<std::uint8_t>(i);
        MCChannelData& c = MCSong.Channels[0];
        c.DisplayOrder = 2;
        c.TrackID = 5;
        c.ChannelID = 70000;
        // The literal is 20 characters long with its spaces and fills the field; no terminating
        // zero is copied.
        std::memcpy(c.StyleName.data(), "Bass Guitar         ", 20);
        c.InstanceN = 1;
        c.Style = 3;
        c.Auto = -1;
        c.PlayerSlot = 4;
        c.Used = -1;
        // The last of the lane's 21 reserved bytes, which shows that the reserved block is stored
        // to its end.
        c.Reserved[20] = 0xAB;
    }
    std::string Path(const std::string& name) const { return dir / name; }
};

TEST_F(SnapshotTest, AnEmptySongsSnapshotHasItsSize) {
    const std::string s = MCSnapshotBytes();
    EXPECT_EQ(s.size(), kEmptySnapshot);
    // The function takes numbers of records, while the snapshot stores upper bounds, each one
    // less: 100, 100 and 5.
    EXPECT_EQ(MCSnapshotSize(101, 101, 6), static_cast<std::int64_t>(kEmptySnapshot));
    EXPECT_EQ(Int32At(s, 8), 100);  // UB: the whole bar array, not the bars in use
    EXPECT_EQ(Int32At(s, kFirstEvent - 4), 100);
    EXPECT_EQ(Int32At(s, kFirstLane - 4), 5);
}

TEST_F(SnapshotTest, EveryFieldIsStoredInItsPlace) {
    FillSong();
    const std::string s = MCSnapshotBytes();
    ASSERT_EQ(s.size(), kEmptySnapshot);
    Bytes head;
    head.i32(9).i32(1).i32(100).u8(4).u8(3).i16(-1).i16(0x1234).i16(-1);
    EXPECT_EQ(s.substr(0, 20), head.str());

    Bytes event;
    // The fields follow one another without padding. They add up to 236 bytes for an event, 201 of
    // them control data, and to 55 for a lane, so inserting or reordering a field moves everything
    // after it.
    event.i16(-1);
    F32(event, 8.5f);
    F32(event, 3.25f);
    event.i16(-1).i16(-1).i16(2);
    F32(event, 0.5f);
    F32(event, 3.0f);
    event.u8(7).i32(3).i16(5).i32(-2147483000);
    for (int i = 0; i < 201; ++i) event.u8(static_cast<std::uint8_t>(i));
    EXPECT_EQ(s.substr(kFirstEvent, 236), event.str());

    Bytes lane;
    lane.u8(2).i16(5).i32(70000).text("Bass Guitar", 20).u8(1).u8(3).i16(-1).u8(4).i16(-1).fill(20).u8(0xAB);
    EXPECT_EQ(s.substr(kFirstLane, 55), lane.str());
}

TEST_F(SnapshotTest, SaveLoadSaveGivesTheSameBytes) {
    FillSong();
    AddLaneRecord(1, 6);
    // FillSong already uses slot 0, so 120 more events make 121, which no longer fit in 101 slots;
    // the array grows to 142.
    for (int i = 0; i < 120; ++i) AddEvent(6, static_cast<float>(i) * 0.75f, 0.5f);  // grows the event array
    const std::string before = MCSnapshotBytes();
    ASSERT_TRUE(UNDO_SaveToFile(Path("mc.undo")));

    // Another song in the arrays (the lanes keep their Auto switches).
    MCSong.KeyNote = 0;
    MCSong.Events.assign(101, MCData{});
    // The bar array is given another size as well, because the restore must bring back the length
    // of the array and not just its contents.
    MCSong.Bars.assign(300, BarsData{});
    MCSong.Channels[1].Used = 0;
    FitBarsToSong(true);
    // Makes sure that the song really differs, or the comparison after the load would prove
    // nothing.
    ASSERT_NE(MCSnapshotBytes(), before);
    ASSERT_TRUE(UNDO_LoadFromFile(Path("mc.undo")));
    EXPECT_EQ(MCSnapshotBytes(), before);
    EXPECT_EQ(MCSong.Events.size(), 142u);
    // 89.75 / 4 is a little over 22 bars, plus 10 spare ones makes 32.
    EXPECT_EQ(MCSong.pvUbound_BarsData, 32);  // fitted to the restored song (ends at 89.75)

    ASSERT_TRUE(UNDO_SaveToFile(Path("again.undo")));
    std::string a, b;
    ASSERT_TRUE(fs::ReadWholeFile(Path("mc.undo"), a));
    ASSERT_TRUE(fs::ReadWholeFile(Path("again.undo"), b));
    EXPECT_EQ(a, b);
}

TEST_F(SnapshotTest, TheLanesKeepTheirSizeAndAutoSwitches) {
    FillSong();
    const std::string snapshot = MCSnapshotBytes();  // lanes 0..5, lane 0 in use with Auto on
    // Lanes added after the snapshot, in an array grown to 16 records.
    MCSong.Channels.resize(16);
    for (std::int16_t t = 1; t <= 10; ++t) AddLaneRecord(1, t);
    ASSERT_EQ(MCSong.Channels.size(), 16u);
    // Lane 0 has Auto on in the snapshot and off now, lane 9 is in use only now. Both switches
    // must stay as they are, even on the lane that the restore frees.
    MCSong.Channels[0].Auto = 0;
    MCSong.Channels[9].Auto = 0;

    ASSERT_TRUE(RestoreMCSnapshot(snapshot));
    ASSERT_EQ(MCSong.Channels.size(), 16u);
    EXPECT_EQ(MCSong.Channels[0].Used, -1);
    EXPECT_EQ(MCSong.Channels[0].ChannelID, 70000);
    EXPECT_EQ(MCSong.Channels[0].Auto, 0);  // not part of undo
    // The snapshot has six lanes and the array sixteen. The records beyond the snapshot are freed,
    // not removed.
    for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(MCSong.Channels[i].Used, 0) << i;
    EXPECT_EQ(MCSong.Channels[9].Auto, 0);
    EXPECT_EQ(MCSong.Channels[10].Auto, -1);

    // A snapshot with more lanes than the array grows it.
    for (std::int16_t t = 1; t <= 10; ++t) AddLaneRecord(2, t);
    const std::string wide = MCSnapshotBytes();
    // The reset takes the array back to six records, so this restore has to grow it to sixteen.
    ResetMusicCreatorSong();
    ASSERT_TRUE(RestoreMCSnapshot(wide));
    ASSERT_EQ(MCSong.Channels.size(), 16u);
    EXPECT_EQ(MCSong.Channels[10].Used, -1);
    EXPECT_EQ(MCSong.Channels[10].Style, 2);
    EXPECT_EQ(MCSong.Channels[15].Used, 0);
}

TEST_F(SnapshotTest, AnAutoSwitchSurvivesUndoAndRedo) {
    AddLaneRecord(0, 0);
    // The step is pushed before the change, because it stores the song as it stands at that
    // moment.
    ASSERT_TRUE(UndoPush(UndoPushKind::MusicCreator, "change chord"));
    SetChord(2, 5, 0);
    MCSong.Channels[0].Auto = 0;
    UndoModule::Undo();
    EXPECT_EQ(MCSong.Bars[2].HasChord, 0);
    EXPECT_EQ(MCSong.Channels[0].Auto, 0);
    // Switched on between undo and redo. At the time of the undo it was off, so redo must keep the
    // current switch and not the one from then.
    MCSong.Channels[0].Auto = -1;
    UndoModule::Redo();
    EXPECT_EQ(MCSong.Bars[2].HasChord, -1);
    EXPECT_EQ(MCSong.Channels[0].Auto, -1);
}

TEST_F(SnapshotTest, ADamagedSnapshotLeavesTheSongAsItWas) {
    FillSong();
    const std::string good = MCSnapshotBytes();
    AddLaneRecord(4, 9);
    AddEvent(9, 4.0f, 4.0f);
    // The song now differs from the good snapshot by a lane and an event, so even a partly applied
    // restore would be noticed.
    const std::string song = MCSnapshotBytes();
    const std::int32_t lastBar = MCSong.pvUbound_BarsData;

    struct Case {
        const char* what;
        std::string bytes;
    };
    const auto with = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        PutInt32(s, at, v);
        return s;
    };
    // The cut cases end inside each section in turn. The length must match the counts exactly, so
    // one byte more is refused too. An upper bound of -1 stands for an empty array, so -2 is the
    // first invalid one. The huge bound needs 64-bit arithmetic: 8 x 2147483648 bytes does not fit
    // in 32 bits.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"key only", good.substr(0, 7)},
        {"cut in the bars", good.substr(0, 100)},
        {"cut in the events", good.substr(0, kFirstEvent + 300)},
        {"before the lane count", good.substr(0, kFirstLane - 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"bar count -2", with(8, -2)},
        {"bar count too large", with(8, 101)},
        {"bar count huge", with(8, 0x7FFFFFFF)},
        {"event count small", with(kFirstEvent - 4, 99)},
        {"event count negative", with(kFirstEvent - 4, -1000)},
        {"lane count large", with(kFirstLane - 4, 6)},
        {"lane count -2", with(kFirstLane - 4, -2)},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(RestoreMCSnapshot(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(MCSnapshotBytes(), song) << c.what;
        // The bars in use are not part of the snapshot bytes, so they are compared on their own.
        EXPECT_EQ(MCSong.pvUbound_BarsData, lastBar);
    }

    // Through the file: logged, the song kept.
    ASSERT_TRUE(fs::WriteWorkFile(Path("bad.undo"), good.substr(0, 5000)));
    // The log is emptied first, so the single entry expected below comes from this load.
    ui.log.clear();
    EXPECT_FALSE(UNDO_LoadFromFile(Path("bad.undo")));
    EXPECT_EQ(MCSnapshotBytes(), song);
    ASSERT_EQ(ui.log.size(), 1u);
    EXPECT_NE(ui.log[0].find("bad.undo"), std::string::npos);
}

TEST_F(SnapshotTest, EmptyArraysInASnapshotAreTakenAndTheBarsRefitted) {
    Bytes b;
    // The key is followed by three upper bounds of -1, so the whole snapshot is 20 bytes long.
    b.i32(2).i32(0).i32(-1).i32(-1).i32(-1);
    ASSERT_TRUE(RestoreMCSnapshot(b.str()));
    EXPECT_EQ(MCSong.KeyNote, 2);
    EXPECT_TRUE(MCSong.Events.empty());
    EXPECT_EQ(MCSong.Channels.size(), 6u);  // kept, all free
    for (const MCChannelData& c : MCSong.Channels) EXPECT_EQ(c.Used, 0);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 10);
    // The bar array was restored empty, and the refit has to enlarge it to hold bars 0 to 10.
    EXPECT_GE(MCSong.Bars.size(), 11u);
    // The song goes on: an event can be added again.
    AddLaneRecord(0, 0);
    EXPECT_EQ(AddEvent(0, 0.0f, 4.0f), 0);
    // The event array grows from 0 by its usual step of 41, and the event takes slot 0.
    EXPECT_EQ(MCSong.Events.size(), 41u);
}

TEST_F(SnapshotTest, AFileThatCannotBeWrittenIsLoggedAndRestoresNothing) {
    FillSong();
    const std::string song = MCSnapshotBytes();
    const std::string missing = Path("no-such-folder/mc.undo");
    ui.log.clear();
    EXPECT_FALSE(UNDO_SaveToFile(missing));
    ASSERT_EQ(ui.log.size(), 1u);
    EXPECT_NE(ui.log[0].find("could not be written"), std::string::npos);
    EXPECT_FALSE(UNDO_LoadFromFile(missing));
    // The failed load adds its own entry to the one from the failed save, and the song stays as it
    // was.
    EXPECT_EQ(ui.log.size(), 2u);
    EXPECT_EQ(MCSnapshotBytes(), song);
}

}  // namespace
}  // namespace mvr::test::mc_arr
