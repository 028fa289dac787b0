// What the overlay chooser and the developer window decide, without windows:
// the chooser's rows and chosen IDs, and the QChord storage check.

#include <gtest/gtest.h>

#include "model/ChannelClass.h"
#include "model/ChannelViewFakes.h"
#include "model/QChordStorageCheck.h"
#include "model/SelChannelsViewLogic.h"

namespace mvr::test {
namespace {

class ChannelDialogsLogic : public ChannelTableTest {};

TEST_F(ChannelDialogsLogic, TheChooserListsEveryOtherChannelInTableOrderAndKeepsTheChosenIDs) {
    const std::int32_t own = IDOf(AddMidi("Own"));
    const std::int32_t audio = IDOf(AddAudio("  Voice  "));
    const std::int32_t twin1 = IDOf(AddMidi("Twin"));
    const std::int32_t twin2 = IDOf(AddMidi("Twin"));
    // A scratch slot is no channel of the project.
    Rec(kScratchSlot_TestChannel).InUse = -1;

    SelChannelsViewLogic logic(own);
    // Four channels were added and the chooser's own is left out, which gives three rows. The
    // scratch slot adds none, although it is marked in use.
    ASSERT_EQ(logic.Rows.size(), 3u);
    EXPECT_EQ(logic.Rows[0].ID, audio);
    EXPECT_EQ(logic.Rows[0].Name, "Voice");
    EXPECT_EQ(logic.Rows[1].ID, twin1);
    EXPECT_EQ(logic.Rows[2].ID, twin2);
    // The two channels named Twin can be told apart by ID alone, so rows are looked up by ID.
    EXPECT_EQ(logic.RowsOf(twin2), std::vector<std::size_t>{2});
    EXPECT_TRUE(logic.RowsOf(own).empty());
    // TotalSelected is the highest index of the selection, not a count: -1 means nothing is
    // chosen.
    EXPECT_EQ(logic.TotalSelected, -1);

    logic.Confirm({true, false, true});
    // Rows 0 and 2 are ticked, and their IDs move together to indexes 0 and 1. An index past the
    // selection gives ID 0.
    EXPECT_EQ(logic.TotalSelected, 1);
    EXPECT_EQ(logic.GetSelectedID(0), audio);
    EXPECT_EQ(logic.GetSelectedID(1), twin2);
    EXPECT_EQ(logic.GetSelectedID(2), 0);
    logic.Confirm({false, false, false});
    EXPECT_EQ(logic.TotalSelected, -1);
    Rec(kScratchSlot_TestChannel).InUse = 0;
}

TEST(QChordStorageCheck, AddsItsQChordsAndFindsNoLoss) {
    ChannelClass cc;
    EXPECT_EQ(RunQChordStorageCheck(cc), 0);
    EXPECT_EQ(RunQChordStorageCheck(cc), 0);
    // The second run adds its events to those of the first, so the store holds twice the number.
    EXPECT_EQ(cc.GetStoreCount(1), 2 * kQChordCheckEvents);
    std::int32_t valid = 0;
    cc.ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t, const EventData&) {
        valid += type == 1 && start >= 0 && start < 1000;
        return true;
    });
    EXPECT_EQ(valid, 2 * kQChordCheckEvents);
}

}  // namespace
}  // namespace mvr::test
