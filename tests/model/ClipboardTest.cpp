/*
 * Checks how a clipboard reports being empty, which start it subtracts from its events, and how
 * its list of points keeps the order of adding and grows.
 */
#include "ModelTestSupport.h"
#include "model/ClipboardClass.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class Clipboard : public ModelTest {};

TEST_F(Clipboard, NewClipboardIsEmpty) {
    ClipboardClass c;
    EXPECT_TRUE(c.Clipboard_Is_Empty);
    EXPECT_EQ(c.PV_TotalPoints, -1);
    EXPECT_EQ(c.PV_SubValue, -1000);
    EXPECT_EQ(c.Get_Events_Starttime_SubVal(), -1);
    ResetClipboards();
    for (const auto& board : Clipboards) ASSERT_TRUE(board && board->Clipboard_Is_Empty);
    EXPECT_EQ(ClipboardIndex, 0);
}

TEST_F(Clipboard, EventsKeepTheirDistanceFromTheFirst) {
    ClipboardClass c;
    AddNote(c.CC, 12);
    AddNote(c.CC, 6.5);
    EXPECT_EQ(c.Get_Events_Starttime_SubVal(), 6.5);
}

TEST_F(Clipboard, Points) {
    ClipboardClass c;
    c.PV_AddPoint(8, 10);
    c.PV_AddPoint(4, 20);
    c.PV_AddPoint(12, 30);
    EXPECT_EQ(c.PV_SubValue, 8);  // the first added, not the earliest
    // Holds the index of the last point, not a count: three points give 2 and none give -1.
    EXPECT_EQ(c.PV_TotalPoints, 2);
    double t = -1;
    std::int32_t v = -1;
    // Index 5 lies past the last point, so both outputs must keep the -1 set above.
    c.PV_GetPoint(5, t, v);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(v, -1);
    c.PV_GetPoint(1, t, v);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(v, 20);
    // Eight more points make eleven, which just fills the first capacity.
    for (int k = 3; k < 11; ++k) c.PV_AddPoint(k, k);
    EXPECT_EQ(c.PointCapacity(), 11u);
    c.PV_AddPoint(99, 99);  // the twelfth
    EXPECT_EQ(c.PointCapacity(), 32u);
    c.PV_GetPoint(11, t, v);
    EXPECT_EQ(v, 99);
    c.PV_GetPoint(0, t, v);
    EXPECT_EQ(v, 10);
}

}  // namespace
