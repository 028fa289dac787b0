// An events editor's overlay list and its settings record.

#include <gtest/gtest.h>

#include "model/EventsEditorSetup.h"
#include "model/ModelError.h"
#include "model/ModelTestSupport.h"

namespace mvr::test {
namespace {

// Exercises an events editor's setup in two parts: the list of overlay channels, filled by ID and
// read back by slot, and the binary settings record. A channel takes the first unused slot unless
// it is already listed, and the record is checked in its saved bytes and in what a load accepts.
TEST(EventsEditorSetupTest, OverlaysTakeTheLowestFreeSlotOnce) {
    EventsEditorSetup s;
    s.CView_AddChannel(7);
    s.CView_AddChannel(3);
    s.CView_AddChannel(7);
    // Clearing Used frees slot 0 directly, so 9 lands there. The count is 2, for 9 and 3, because
    // the second 7 added nothing.
    s.Overlays[0].Used = 0;
    s.CView_AddChannel(9);
    EXPECT_EQ(s.CView_GetTotalChannels(), 2);
    std::int16_t used = 0;
    std::int32_t id = 0;
    s.CView_GetData(0, used, id);
    EXPECT_EQ(used, -1);
    EXPECT_EQ(id, 9);
    EXPECT_THROW(s.CView_GetData(100, used, id), ModelError);
    // Only 98 of these 200 fit beside 9 and 3; the others are dropped without an exception.
    for (int i = 0; i < 200; ++i) s.CView_AddChannel(100 + i);
    EXPECT_EQ(s.CView_GetTotalChannels(), 100);
}

TEST(EventsEditorSetupTest, TheSettingsRecordInBothSizes) {
    EventsEditorSetup s;
    s.GridDivision = 8;
    s.NewNoteLength = 0.5;
    io::BinaryWriter w;
    ASSERT_TRUE(s.Settings_Save(w));
    EXPECT_EQ(Hex(w.Data()), Hex(Bytes().i32(8).f64(0.5).fill(48).str()));

    for (const std::int32_t size : {60, 56}) {
        EventsEditorSetup loaded;
        io::BinaryReader r(Bytes().i32(16).f64(0.25).fill(static_cast<std::size_t>(size - 12), 1).str());
        ASSERT_TRUE(loaded.Settings_Load(r, size));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(loaded.GridDivision, 16);
        EXPECT_EQ(loaded.NewNoteLength, 0.25);
    }
    // A short record changes nothing; a grid or length the editor cannot use keeps the old one.
    EventsEditorSetup kept;
    // Just the 12 bytes of the two fields, without the rest of the record.
    io::BinaryReader shortRecord(Bytes().i32(16).f64(0.25).str());
    EXPECT_FALSE(kept.Settings_Load(shortRecord));
    EXPECT_EQ(kept.GridDivision, 1);
    io::BinaryReader odd(Bytes().i32(0).f64(-3.0).fill(48).str());
    // The load still succeeds when it rejects both values.
    EXPECT_TRUE(kept.Settings_Load(odd));
    EXPECT_EQ(kept.GridDivision, 1);
    EXPECT_EQ(kept.NewNoteLength, 4.0);
}

}  // namespace
}  // namespace mvr::test
