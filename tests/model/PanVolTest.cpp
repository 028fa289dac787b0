/*
 * Tests a curve of values from 0 to 127 over song time, kept as points in an array of slots and
 * linked in time order. Slot 0 holds the fixed first point at time 0; the fixed last point is
 * stored with time -1 and counts as the song end in playback. The tests edit or load a curve, then
 * follow its links through Walk or Times to compare the chain. Stored forms are compared byte by
 * byte with records built by hand.
 */
#include <cmath>

#include "ModelTestSupport.h"
#include "model/PanVol_Class.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class Curves : public ModelTest {};

// What a point looks like from outside. Slot and links are left out, so two curves compare equal
// when their chains match, even if their arrays are laid out differently.
struct PointView {
    std::int32_t id;
    std::int32_t value;
    double time;
    bool operator==(const PointView&) const = default;
};

// Starts at slot 0, the fixed first point, and follows the next links until a negative one. The
// limit of 10000 points ends the walk if damaged links form a loop.
std::vector<PointView> Walk(const PanVol_Class& pv) {
    std::vector<PointView> points;
    for (std::int32_t i = 0; i >= 0 && points.size() < 10000; i = pv.Get_Point_NextI(i)) {
        PointView p{};
        pv.Get_Point_Data(i, p.id, p.value, p.time);
        points.push_back(p);
    }
    return points;
}

// Times in chain order as stored, so the list of an intact curve ends with the -1 of the last
// point, not with the song end.
std::vector<double> Times(const PanVol_Class& pv) {
    std::vector<double> t;
    for (const auto& p : Walk(pv)) t.push_back(p.time);
    return t;
}

TEST_F(Curves, NewCurveAndFixedPoints) {
    PanVol_Class pv;
    for (double t : {0.0, 3.3, 100.0, -5.0}) EXPECT_EQ(pv.Play_GetValue_At_TimePos(t), 64);
    EXPECT_EQ(pv.TotalPoints, 1);
    // The two fixed points use kFirstID and kFirstID + 1, so the first added point gets kFirstID +
    // 2.
    EXPECT_EQ(pv.NextID(), kFirstID + 2);
    // The second argument is a new value and the third a difference; Const_NoValue marks the one
    // that is not used.
    pv.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), 124, Const_NoValue);
    pv.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), 124, Const_NoValue);
    for (double t : {0.0, 3.3, 100.0}) EXPECT_EQ(pv.Play_GetValue_At_TimePos(t), 124);

    // Fixed points neither move nor go.
    pv.Delete_Point(PanVol_Class::Get_FirstPoint_ID(), -1);
    pv.Delete_Point(PanVol_Class::Get_LastPoint_ID(), -1);
    pv.Set_Point_TimePos(PanVol_Class::Get_LastPoint_ID(), 4, Const_NoValueD);
    pv.Set_Point_TimePos(PanVol_Class::Get_FirstPoint_ID(), Const_NoValueD, 2);
    EXPECT_EQ(Times(pv), (std::vector<double>{0.0, -1.0}));
    EXPECT_FALSE(PanVol_Class::PointIs_Moveable(kFirstID + 1));
    EXPECT_TRUE(PanVol_Class::PointIs_Moveable(kFirstID + 2));
}

// The cases run in order on one point, each starting from the value the one before left: 127 - 100
// gives 27, 27 - 100 stops at 0, and 0 + 300 stops at 127.
TEST_F(Curves, ValuesAreKeptInRange) {
    PanVol_Class pv;
    const std::int32_t slot = pv.Add_Point(2, 200);
    const std::int32_t id = pv.Test_GetID_From_I(slot);
    struct Case {
        std::int32_t value, dif, expected;
    } cases[] = {{Const_NoValue, 0, 127}, {Const_NoValue, -100, 27}, {Const_NoValue, -100, 0},
                 {Const_NoValue, 300, 127}, {50, Const_NoValue, 50},  {-3, Const_NoValue, 0}};
    std::int32_t got = -1;
    double t;
    std::int32_t gotID;
    for (const auto& c : cases) {
        // The first case makes no call, so it checks that Add_Point itself cut 200 down to 127.
        if (c.value != Const_NoValue || c.dif != 0) pv.Set_Point_Val(id, c.value, c.dif);
        pv.Get_Point_Data(slot, gotID, got, t);
        EXPECT_EQ(got, c.expected);
    }
}

// An ID that no point has changes nothing (the lookup's answer, slot 0, is the
// fixed first point).
TEST_F(Curves, UnknownIdsChangeNothing) {
    PanVol_Class pv;
    pv.Add_Point(4, 100);
    const auto before = Walk(pv);
    // Without a check of the ID after the lookup, this would write 7 into the first point.
    pv.Set_Point_Val(12345, 7, Const_NoValue);
    pv.Set_Point_Val(12345, Const_NoValue, 5);
    pv.Set_Point_TimePos(12345, 9, Const_NoValueD);
    pv.Delete_Point(12345, -1);
    EXPECT_EQ(Walk(pv), before);
    EXPECT_EQ(pv.GetPoint_I(12345), 0);
    EXPECT_TRUE(pv.CheckShape());
}

TEST_F(Curves, PointsAtOneTimeKeepTheOrderPlaced) {
    PanVol_Class pv;
    pv.Add_Point(4, 10);
    const std::int32_t second = pv.Add_Point(4, 90);
    pv.Add_Point(2, 50);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 2, 4, 4, -1}));
    EXPECT_EQ(pv.Play_GetValue_At_TimePos(4), 90);  // the point placed last
    const std::int32_t moved = pv.Test_GetID_From_I(second);
    // A difference of -3 takes the point from 4 to 1. Only its place in the chain changes, so slot
    // order says nothing about time order.
    pv.Set_Point_TimePos(moved, Const_NoValueD, -3);  // to 1
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 1, 2, 4, -1}));
    EXPECT_EQ(pv.Test_GetID_From_I(second), moved);  // same slot and ID
    EXPECT_TRUE(pv.CheckShape());
}

// The added points fill slots 2 to 5 and the one in slot 3 goes, so the point from slot 5 moves
// there. A slot number kept across a delete may therefore name another point or none, while an ID
// stays with its point.
TEST_F(Curves, DeletingMovesTheLastSlotIntoTheGap) {
    PanVol_Class pv;
    pv.Add_Point(1, 1);
    const std::int32_t gap = pv.Add_Point(2, 2);
    pv.Add_Point(3, 3);
    const std::int32_t lastSlotID = pv.Test_GetID_From_I(pv.Add_Point(1.5, 4));
    pv.Delete_Point(pv.Test_GetID_From_I(gap), -1);
    // Five points are left but TotalPoints is 4: it is the index of the last used slot, not a
    // count.
    EXPECT_EQ(pv.TotalPoints, 4);
    EXPECT_EQ(pv.Test_GetID_From_I(gap), lastSlotID);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 1, 1.5, 3, -1}));
    EXPECT_EQ(pv.Test_GetID_From_I(5), 0);
    EXPECT_TRUE(pv.CheckShape());
}

TEST_F(Curves, Interpolation) {
    // Places the last point, value 64, at beat 16. For beat 40 the slope is (64 - 100) / (16 - 4)
    // = -3, and 100 - 3 * 36 = -8 is raised to 0.
    SongEndTime = 16;
    struct Case {
        std::vector<std::pair<double, int>> points;
        int first;
        double at;
        int expected;
    } cases[] = {
        {{{4, 100}, {8, 0}}, 0, 1, 25},
        {{{4, 100}, {8, 0}}, 0, 3, 75},
        {{{4, 100}, {8, 0}}, 0, 6, 50},
        {{{4, 1}}, 0, 2, 0},       // 0.5 goes to the even 0
        {{{3, 1}}, 0, 1.5, 1},     // the slope 1/3 held in single precision
        {{{4, 100}}, 0, 40, 0},    // past the end: the last segment (100 to 64 by beat 16) goes on, clamped
        {{}, 20, -2, 20},          // before 0: no slope, the first point's value
    };
    // In the case at 1.5, a float 1/3 is slightly too large, so the product lies just above 0.5
    // and rounds to 1; in double precision the answer would be 0.
    for (const auto& c : cases) {
        PanVol_Class pv;
        pv.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), c.first, Const_NoValue);
        for (const auto& [t, v] : c.points) pv.Add_Point(t, v);
        EXPECT_EQ(pv.Play_GetValue_At_TimePos(c.at), c.expected) << c.at;
    }
}

// Two points at one resolved time (a point at the song end while the end is
// not updated) give the earlier point's value, not a division by zero.
TEST_F(Curves, PointsAtTheSameResolvedTime) {
    SongEndTime = 8;
    PanVol_Class pv;
    pv.Add_Point(8, 100);
    // A value other than 100 shows which of the two points at beat 8 was used.
    pv.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), 10, Const_NoValue);
    EXPECT_EQ(pv.Play_GetValue_At_TimePos(8), 100);
    EXPECT_EQ(pv.Play_GetValue_At_TimePos(9), 100);
    // Every ordered comparison with NaN is false, so this result depends on how the search for the
    // segment is written.
    EXPECT_EQ(pv.Play_GetValue_At_TimePos(std::nan("")), 100);
}

TEST_F(Curves, SongLengthAndBarOperations) {
    PanVol_Class pv;
    for (double t : {2.0, 8.0, 9.0, 11.9, 12.0, 20.0}) pv.Add_Point(t, 10);
    // Bars count from 0 and have four beats here, so bar 2 covers beats 8 up to 12. The points at
    // 8, 9 and 11.9 go, while 12 and 20 move back to 8 and 16.
    pv.MC_DeleteBarEvents(2, 1);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 2, 8, 16, -1}));
    // Points from bar 1 on, beat 4, move one bar later: 8 becomes 12 and 16 becomes 20, while 2
    // stays.
    pv.MC_MoveBarEvents(1, 1);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 2, 12, 20, -1}));
    // A point exactly at the new length goes too, so 12 is removed along with 20.
    pv.SongLength_Changed(12);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 2, -1}));
    pv.SongLength_Changed(0);  // the fixed points stay whatever the length
    EXPECT_EQ(Times(pv), (std::vector<double>{0, -1}));
    EXPECT_TRUE(pv.CheckShape());
}

TEST_F(Curves, SpeedChangeScalesAndAsksForTheSongLength) {
    int requests = 0;
    // The callback holds a reference to a local variable, so it must not run after this test has
    // ended.
    Services().SendUpdateSongLength = [&] { ++requests; };
    PanVol_Class pv;
    pv.Add_Point(4, 1);
    pv.Add_Point(10, 2);
    pv.Project_ChangeSpeed(0.5f);
    // The -1 of the last point is a marker and is not scaled.
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 2, 5, -1}));
    EXPECT_EQ(requests, 1);
}

TEST_F(Curves, VersionTwoPayloadRenumbersIds) {
    PanVol_Class pv;
    pv.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), 124, Const_NoValue);
    pv.Add_Point(4, 100);
    pv.Delete_Point(pv.Test_GetID_From_I(pv.Add_Point(2, 7)), -1);  // a gap in the IDs
    pv.Add_Point(6, 30);
    io::BinaryWriter w;
    w.WriteBytes("xx");
    // The 3 is a byte position counted from 1, just after the two bytes "xx". The load below is
    // given the same position.
    ASSERT_TRUE(pv.SaveData_To_File_V2(w, 3));
    Bytes b;
    // The header holds the last slot index, so 3 means four records, and then the next ID. The
    // curve's own next ID is kFirstID + 5, but closing the gap lowers it to + 4.
    b.raw("xx").i32(3).i32(kFirstID + 4);
    // A record is 24 bytes: used flag, ID, value, previous slot, next slot, time. A link of -1
    // means none, and the chain here runs through slots 0, 2, 3, 1.
    b.i16(-1).i32(kFirstID).i16(124).i32(-1).i32(2).f64(0.0);
    b.i16(-1).i32(kFirstID + 1).i16(64).i32(3).i32(-1).f64(-1.0);
    b.i16(-1).i32(kFirstID + 2).i16(100).i32(0).i32(3).f64(4.0);
    b.i16(-1).i32(kFirstID + 3).i16(30).i32(2).i32(1).f64(6.0);
    const std::string bytes = w.Take();
    EXPECT_EQ(Hex(bytes), Hex(b.str()));

    PanVol_Class loaded;
    io::BinaryReader r(bytes);
    const LoadResult result = loaded.LoadData_From_File_V2(r, 3);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.repaired, 0);
    EXPECT_EQ(loaded.NextID(), kFirstID + 4);
    EXPECT_EQ(Walk(loaded), (std::vector<PointView>{{kFirstID, 124, 0.0},
                                                    {kFirstID + 2, 100, 4.0},
                                                    {kFirstID + 3, 30, 6.0},
                                                    {kFirstID + 1, 64, -1.0}}));
    EXPECT_EQ(loaded.Points().size(), 4u);
}

TEST_F(Curves, VersionOnePayloadConvertsMilliseconds) {
    // At 120 beats a minute a beat lasts 500 ms, so the stored 1500 ms become beat 3. The -1 of
    // the last point is kept as it is.
    SongBPM = 120;
    Bytes b;
    b.i32(2).i32(kFirstID + 3);
    // Used, ID, Value, PrevI, NextI, time in ms.
    b.i16(-1).i32(kFirstID).i16(10).i32(-1).i32(2).i32(0);
    b.i16(-1).i32(kFirstID + 1).i16(20).i32(2).i32(-1).i32(-1);
    b.i16(-1).i32(kFirstID + 2).i16(30).i32(0).i32(1).i32(1500);
    PanVol_Class pv;
    io::BinaryReader r(b.str());
    ASSERT_TRUE(pv.LoadData_From_File_V1(r, 1).ok);
    EXPECT_EQ(Times(pv), (std::vector<double>{0, 3, -1}));
    EXPECT_EQ(pv.Points().size(), 21u);
    EXPECT_TRUE(pv.CheckShape());
}

TEST_F(Curves, UndoImageIsExact) {
    PanVol_Class pv;
    pv.Add_Point(3, 33);
    pv.Delete_Point(pv.Test_GetID_From_I(pv.Add_Point(5, 55)), -1);
    io::BinaryWriter w;
    pv.UNDO_SaveData_To_File(w);
    pv.UNDO_SaveData_To_File(w);  // several curves follow each other
    Bytes b;
    // Unlike the saved payload, the image holds the whole array: index 20 means 21 records, the
    // four below and 17 empty ones. IDs are not renumbered either.
    b.i32(20);
    b.i16(-1).i32(kFirstID).i16(64).i32(-1).i32(2).f64(0.0);
    b.i16(-1).i32(kFirstID + 1).i16(64).i32(2).i32(-1).f64(-1.0);
    b.i16(-1).i32(kFirstID + 2).i16(33).i32(0).i32(1).f64(3.0);
    b.i16(0).i32(kFirstID + 3).i16(55).i32(2).i32(1).f64(5.0);  // the freed slot keeps its bytes
    b.fill(17 * 24);
    b.i32(3).i32(kFirstID + 4).i32(2);
    const std::string bytes = w.Take();
    EXPECT_EQ(Hex(bytes), Hex(b.str() + b.str()));

    io::BinaryReader r(bytes);
    // Both loads share one reader, so the first must stop exactly where its image ends or the
    // second would start in the wrong place.
    PanVol_Class first, second;
    ASSERT_TRUE(first.UNDO_LoadData_From_File(r).ok);
    ASSERT_TRUE(second.UNDO_LoadData_From_File(r).ok);
    EXPECT_EQ(Walk(second), Walk(pv));
    EXPECT_EQ(second.NextID(), kFirstID + 4);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(Curves, DamagedPayloadsAreRebuiltOrRefused) {
    // Truncated or impossible headers: refused, the curve is a new one.
    const std::string refused[] = {
        Bytes().i32(1).str(),
        Bytes().i32(0).i32(0).fill(24).str(),
        Bytes().i32(0x7FFFFFF0).i32(0).fill(48).str(),
        Bytes().i32(3).i32(0).fill(24 * 3).str(),
    };
    // A header of 3 calls for four records and finds three; a header of 0 leaves no room for the
    // second fixed point.
    for (const auto& bytes : refused) {
        PanVol_Class pv;
        // This point must be gone after the refusal, which shows that a failed load does not leave
        // the old curve in place.
        pv.Add_Point(3, 3);
        io::BinaryReader r(bytes);
        EXPECT_FALSE(pv.LoadData_From_File_V2(r, 1).ok);
        EXPECT_EQ(Times(pv), (std::vector<double>{0, -1}));
        EXPECT_TRUE(pv.CheckShape());
    }
    // Broken links, a point before the first, out-of-range values: the usable
    // points are placed again in time order.
    Bytes b;
    b.i32(4).i32(kFirstID + 5);
    // The next links run from slot 0 to 4 to 2 and then stay at 2, so the last point in slot 1 is
    // never reached.
    b.i16(-1).i32(kFirstID).i16(300).i32(-1).i32(4).f64(0.0);      // value out of range, link to a loop
    b.i16(-1).i32(kFirstID + 1).i16(20).i32(3).i32(-1).f64(-1.0);
    b.i16(-1).i32(kFirstID + 2).i16(30).i32(4).i32(2).f64(6.0);    // links to itself
    b.i16(-1).i32(kFirstID + 3).i16(40).i32(0).i32(1).f64(-2.0);   // before the first point: dropped
    b.i16(-1).i32(kFirstID + 4).i16(50).i32(0).i32(2).f64(2.0);
    PanVol_Class pv;
    io::BinaryReader r(b.str());
    const LoadResult result = pv.LoadData_From_File_V2(r, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_GT(result.repaired, 0);
    EXPECT_TRUE(pv.CheckShape());
    const auto points = Walk(pv);
    // Five stored points become four: the first with 300 cut to 127, those at 2 and 6 in time
    // order, and the last with its 20.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].value, 127);
    EXPECT_EQ(points[1].time, 2.0);
    EXPECT_EQ(points[2].time, 6.0);
    EXPECT_EQ(points[3].value, 20);
}

}  // namespace
