/*
 * Checks the tempo map through its listing, its slots and its two file forms, then the conversion
 * between beats and milliseconds that uses it. Changes sit in slots that are reused after a
 * deletion, while the listing is ordered by beat, so a slot number and a listed index are
 * different things. Most expectations follow from how IDs are given out: from kFirstID upwards,
 * one for each change added. The conversion test works on the shared SongBPM and TempoMap; the
 * others build maps of their own.
 */
#include <cmath>

#include "ModelTestSupport.h"
#include "support/TempDir.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class Tempo : public ModelTest {};

// Asks for index 0, 1, 2 and so on until GetTempoChange answers false, so the result has exactly
// the order and the omissions of the listing.
std::vector<double> ListedBeats(const TempoChangeClass& map) {
    std::vector<double> beats;
    std::int32_t id;
    double beat;
    std::int32_t bpm;
    for (std::int32_t i = 0; map.GetTempoChange(i, id, beat, bpm); ++i) beats.push_back(beat);
    return beats;
}

TEST_F(Tempo, ChangesAreListedByBeat) {
    TempoChangeClass map;
    map.AddTempoChange(16, 100);
    map.AddTempoChange(4, 90);
    map.AddTempoChange(8, 140);
    // The sevens are markers: a value still at 7 was not written by the call.
    std::int32_t id = 7, bpm = 7;
    double beat = 7;
    ASSERT_TRUE(map.GetTempoChange(1, id, beat, bpm));
    EXPECT_EQ(beat, 8);
    EXPECT_EQ(bpm, 140);
    // Beat 8 was added third, hence + 2, although it is listed second.
    EXPECT_EQ(id, kFirstID + 2);
    EXPECT_EQ(ListedBeats(map), (std::vector<double>{4, 8, 16}));
    id = 7, beat = 7, bpm = 7;
    // Three changes have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(map.GetTempoChange(3, id, beat, bpm));
    EXPECT_EQ(beat, 7);

    map.AddTempoChange(8, 60);  // a second change at a used beat is ignored
    EXPECT_EQ(ListedBeats(map), (std::vector<double>{4, 8, 16}));
    // 0 means the beat is taken and -1 that it is free, so the result must not be read as an
    // ordinary yes or no.
    EXPECT_EQ(map.ValidTempoBeatN(8), 0);
    EXPECT_EQ(map.ValidTempoBeatN(9), -1);
}

TEST_F(Tempo, EditingAndSlots) {
    TempoChangeClass map;
    // Beats 0 to 10 fill slots 0 to 10 in order, so slot k holds beat k and ID kFirstID + k.
    for (int k = 0; k < 11; ++k) map.AddTempoChange(k, 100);
    EXPECT_EQ(map.Slots().size(), 11u);
    map.AddTempoChange(11, 100);  // the twelfth
    // One change more than the slots can hold adds ten slots at once: 11 become 21.
    EXPECT_EQ(map.Slots().size(), 21u);

    map.DeleteTempoChange(kFirstID + 3);
    map.AddTempoChange(50, 70);
    EXPECT_EQ(map.Slots()[3].BeatN, 50);
    EXPECT_EQ(map.Slots()[3].ID, kFirstID + 12);  // the slot is reused, the ID is new

    // -1 for the beat or the tempo leaves that value as it is.
    map.SetTempoChange(kFirstID + 12, -1, 75);
    double beat = 0;
    std::int32_t bpm = 0;
    map.GetTempoChange_byID(kFirstID + 12, beat, bpm);
    EXPECT_EQ(beat, 50);
    EXPECT_EQ(bpm, 75);
    map.SetTempoChange(kFirstID + 12, 51, -1);
    map.GetTempoChange_byID(kFirstID + 12, beat, bpm);
    EXPECT_EQ(beat, 51);
    EXPECT_EQ(bpm, 75);
    beat = -9;
    map.GetTempoChange_byID(kFirstID + 3, beat, bpm);  // deleted: untouched
    EXPECT_EQ(beat, -9);

    // Of two changes moved onto one beat only the lower slot is listed.
    map.SetTempoChange(kFirstID + 12, 5, -1);
    const std::vector<double> listed = ListedBeats(map);
    // Slot 3 has just moved to beat 5, which slot 5 already holds.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 5.0), 1);
    map.AddTempoChange(99000000, 100);
    // The change at beat 99000000 is not listed, so beat 11 is still the last.
    EXPECT_EQ(ListedBeats(map).back(), 11);
}

TEST_F(Tempo, StoredFormRenumbersUsedSlots) {
    TempoChangeClass map;
    for (int k = 1; k <= 4; ++k) map.AddTempoChange(k, 100 + k);
    map.DeleteTempoChange(kFirstID + 1);
    map.DeleteTempoChange(kFirstID + 2);  // used slots: 0 and 3
    io::BinaryWriter w;
    ASSERT_TRUE(map.Save_to_File_V1(w, 1));
    Bytes b;
    // The file starts with the last slot index, 10 for eleven slots. Each slot then takes 16
    // bytes: a flag (-1 used, 0 free), beat, tempo and ID.
    b.i32(10);
    b.i16(-1).f64(1).i16(101).i32(kFirstID);
    // A deleted slot keeps its old beat, tempo and ID in the file; only the flag marks it free.
    b.i16(0).f64(2).i16(102).i32(kFirstID + 1);
    b.i16(0).f64(3).i16(103).i32(kFirstID + 2);
    // Used slots are numbered from kFirstID in slot order. Slot 3 is the second used one, so it is
    // stored with + 1 although memory has + 3.
    b.i16(-1).f64(4).i16(104).i32(kFirstID + 1);
    b.fill(7 * 16);
    // The next ID closes the file: two used slots give kFirstID + 2.
    b.i32(kFirstID + 2);
    const std::string bytes = w.Take();
    EXPECT_EQ(Hex(bytes), Hex(b.str()));
    EXPECT_EQ(map.Slots()[3].ID, kFirstID + 3);  // memory keeps its IDs

    TempoChangeClass loaded;
    io::BinaryReader r(bytes);
    ASSERT_TRUE(loaded.Load_From_File_V1(r, 1));
    EXPECT_EQ(ListedBeats(loaded), (std::vector<double>{1, 4}));
    EXPECT_EQ(loaded.NextID(), kFirstID + 2);
    loaded.AddTempoChange(9, 60);
    // The new change takes the first free slot, 1, and the loaded next ID in place of the old ID
    // stored there.
    EXPECT_EQ(loaded.Slots()[1].ID, kFirstID + 2);
}

TEST_F(Tempo, DamagedListsAreRefusedOrMended) {
    TempoChangeClass map;
    map.AddTempoChange(4, 90);
    // In turn: three whole slots but nothing after them, a last index far beyond the 64 bytes that
    // follow, a negative last index, and a file too short for the index itself.
    const std::string refused[] = {
        Bytes().i32(2).fill(16 * 3).str(),            // no next ID
        Bytes().i32(0x7FFFFFFF).fill(64).str(),
        Bytes().i32(-5).i32(0).str(),
        Bytes().i16(1).str(),
    };
    for (const auto& bytes : refused) {
        io::BinaryReader r(bytes);
        EXPECT_FALSE(map.Load_From_File_V1(r, 1));
        EXPECT_EQ(ListedBeats(map), std::vector<double>{4});  // unchanged
    }
    // Unusable changes go; duplicate IDs are numbered afresh.
    Bytes b;
    // Last index 4, so five slots follow.
    b.i32(4);
    b.i16(-1).f64(2).i16(100).i32(5);
    b.i16(-1).f64(std::nan("")).i16(100).i32(6);
    b.i16(-1).f64(3).i16(0).i32(7);     // a tempo of 0
    b.i16(-1).f64(-4).i16(100).i32(8);  // before the song
    b.i16(7).f64(6).i16(120).i32(5);    // used, with the ID of the first
    b.i32(9);
    io::BinaryReader r(b.str());
    ASSERT_TRUE(map.Load_From_File_V1(r, 1));
    EXPECT_EQ(ListedBeats(map), (std::vector<double>{2, 6}));
    EXPECT_EQ(map.Slots()[0].ID, kFirstID);
    // The change stays in slot 4; only its ID is new. The stored next ID of 9 gives way to one
    // that follows the new numbering.
    EXPECT_EQ(map.Slots()[4].ID, kFirstID + 1);
    EXPECT_EQ(map.NextID(), kFirstID + 2);
}

TEST_F(Tempo, UndoFileKeepsIdsAndTheNextId) {
    TempDir dir;
    TempoChangeClass map;
    map.AddTempoChange(4, 90);
    map.AddTempoChange(8, 100);
    ASSERT_TRUE(map.UNDO_SaveToFile(dir / "tempo.undo"));
    EXPECT_EQ(Hex(dir.Read("tempo.undo")).substr(0, 8), Hex(Bytes().i32(10).str()));
    // Index and eleven slots only: unlike the stored form, the undo file has no next ID at its
    // end.
    EXPECT_EQ(dir.Read("tempo.undo").size(), 4u + 11 * 16);
    map.DeleteTempoChange(kFirstID);
    map.AddTempoChange(12, 70);
    ASSERT_TRUE(map.UNDO_LoadFromFile(dir / "tempo.undo"));
    EXPECT_EQ(ListedBeats(map), (std::vector<double>{4, 8}));
    EXPECT_EQ(map.Slots()[0].ID, kFirstID);
    // The change at beat 12 used up kFirstID + 2. Restoring drops that change but does not turn
    // the counter back, so its ID is not given out again.
    EXPECT_EQ(map.NextID(), kFirstID + 3);
    EXPECT_FALSE(map.UNDO_LoadFromFile(dir / "missing.undo"));
    EXPECT_EQ(ListedBeats(map), (std::vector<double>{4, 8}));
}

TEST_F(Tempo, BeatsAndMillisecondsThroughTheMap) {
    SongBPM = 120;
    EXPECT_EQ(TimePos_To_TimeMS(0), 0);
    EXPECT_EQ(TimePos_To_TimeMS(1), 500);
    TempoMap.AddTempoChange(8, 60);
    // Eight beats at 500 ms and two at 1000 ms: 4000 + 2000.
    EXPECT_EQ(TimePos_To_TimeMS(10), 6000);
    EXPECT_DOUBLE_EQ(TimeMS_To_TimePos(6000), 10);
    TempoMap.AddTempoChange(16, 120);
    // 4000 ms to beat 8, 8000 ms to beat 16, then 1000 ms at 500 ms a beat: two beats more, 18.
    EXPECT_DOUBLE_EQ(TimeMS_To_TimePos(13000), 18);
    EXPECT_EQ(TimePos_To_TimeMS(18), 13000);
    // A change exactly at the position belongs to the walk.
    EXPECT_EQ(TimePos_To_TimeMS(8), 4000);
    EXPECT_DOUBLE_EQ(TimeMS_To_TimePos(4000), 8);
    // Whole milliseconds, halves to even.
    SongBPM = 96;  // 625 ms a beat
    TempoMap.Clear();
    EXPECT_EQ(TimePos_To_TimeMS(0.0008), 0);  // 0.5 ms
    EXPECT_EQ(TimePos_To_TimeMS(0.0024), 2);  // 1.5 ms
    // A change to 0 BPM has no length per beat: passed over both ways, as the
    // song clock passes it over.
    SongBPM = 120;
    // AddTempoChange takes a tempo of 0, which loading drops. 120 BPM stays in force past beat 4,
    // so eight beats last 8 x 500 = 4000 ms.
    TempoMap.AddTempoChange(4, 0);
    EXPECT_EQ(TimePos_To_TimeMS(8), 4000);
    EXPECT_DOUBLE_EQ(TimeMS_To_TimePos(4000), 8);
}

}  // namespace
