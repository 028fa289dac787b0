// The channel list's own list: where new entries go, their colours, deletion,
// the hint picture and the Channels_List_Data section.

#include <gtest/gtest.h>

#include <functional>

#include "platform/text/Encoding.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelTestSupport.h"
#include "model/ChannelsListModel.h"

namespace mvr::test {
namespace {

// Exercises one fresh ChannelsListModel per test against the channel table shared by the whole
// process. A channel has to stand in that table before the list is told of it, and a load also
// compares the stored entries with the table, so the table is emptied before and after each test.
// Tests either go through Add and the list's own calls, or write Entries directly and then call
// Update_ChannelCount to bring the derived state into line. Results are mostly read back as
// channel ids in list order.
class ChannelsListModelTest : public ModelTest {
protected:
    ChannelsListModel list;
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
    }
    void TearDown() override {
        ResetGlobalChannels();
        ModelTest::TearDown();
    }
    // Registers a channel under a free id first, then enters it in the list. The true passed to
    // AddNew_Channel puts the entry at the end; the tests that pass false have it placed by
    // LastMouseY instead. After a reset the ids run 0, 1, 2 and so on, which the expected orders
    // rely on.
    std::int32_t Add(const std::string& name) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, name);
        list.AddNew_Channel(id, true);
        return id;
    }
    // Negative ids are skipped, so what remains is the order of the listed channels without the
    // free places.
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t id : list.GetChannelsIDs())
            if (id >= 0) ids.push_back(id);
        return ids;
    }
};

TEST_F(ChannelsListModelTest, NewEntriesGoToTheEndOrUnderTheLastRelease) {
    for (const char* n : {"a", "b", "c", "d", "e"}) Add(n);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // A release in the gap between rows 2 and 3 (rows 61 pixels apart, frames 57 high).
    list.VisibleRows = 8;
    // This is 181: the frame of row 2 covers 122 to 178 and row 3 starts at 183. The new entry
    // therefore lands at index 3 and pushes channels 3 and 4 down.
    list.LastMouseY = 2 * 61 + 59;
    AddChannel(5, false, -1, true, "f");
    list.AddNew_Channel(5, false);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0, 1, 2, 5, 3, 4}));
    // Below the last row: at the end.
    list.LastMouseY = 7 * 61 + 58;
    // Six entries fill rows 0 to 5, while 485 lies beyond row 7, so the entry is appended and
    // leaves no empty rows before it.
    AddChannel(6, false, -1, true, "g");
    list.AddNew_Channel(6, false);
    EXPECT_EQ(Ids().back(), 6);
    EXPECT_EQ(text::TrimBlanks(list.Entries[3].ChannelName), "f");
}

TEST_F(ChannelsListModelTest, ANewEntryTakesTheLeastUsedColour) {
    struct Case {
        std::vector<std::uint8_t> used;
        std::uint8_t expected;
    };
    // In the first case colour 5 is the only one not yet used. In the last, colours 1 and 2 both
    // occur once and 2 is expected, so a tie does not simply go to the lowest number.
    for (const Case& c : {Case{{0, 1, 2, 3, 4}, 5}, Case{{}, 0}, Case{{0, 0, 1, 2, 3, 3, 4, 4, 5, 5}, 2}}) {
        list.ClearData();
        for (std::size_t i = 0; i < c.used.size(); ++i) {
            list.Entries[i].InUse = -1;
            list.Entries[i].CtrlColor = c.used[i];
        }
        list.Update_ChannelCount();
        EXPECT_EQ(list.NextColor(), c.expected);
    }
    // The entries of the last case are still in place and would give 2, so a 3 can only come from
    // this setting.
    list.UseSingleColor = 3;
    EXPECT_EQ(list.NextColor(), 3);
}

TEST_F(ChannelsListModelTest, DeletionMovesTheRestUpAndTheHintFollowsTheCount) {
    list.UpdateChannelsView();
    EXPECT_TRUE(list.InfoVisible);
    EXPECT_EQ(list.InfoCaptionN, 0);
    const std::int32_t a = Add("a");
    list.SetInfoStatus(true, 1);  // the first channel's hint
    list.UpdateChannelsView();
    EXPECT_TRUE(list.InfoVisible);
    Add("b");
    Add("c");
    EXPECT_FALSE(list.InfoVisible);
    list.Channel_Deleted(a);
    // The ids stay as they were; only the positions change, so channel 1 is now entry 0 and
    // channel 2 is entry 1.
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(list.Entries[2].InUse, 0);
    EXPECT_EQ(list.LastUsedI, 1);
    // The argument is a channel id, not a position: channel 2 has to be found at entry 1 after the
    // move.
    list.Channel_Mute_Changed(2, true);
    EXPECT_EQ(list.Entries[1].Muted, -1);
    list.Channel_Deleted(77);  // no such entry: nothing happens
    EXPECT_EQ(list.LastUsedI, 1);
}

TEST_F(ChannelsListModelTest, TheSectionIs6500BytesAndRoundTrips) {
    Add("Piano");
    Add("Bass");
    list.Channel_Solo_Changed(1, true);
    io::BinaryWriter w;
    ASSERT_TRUE(list.SaveData_To_File_V1(w, 1));
    // That makes 65 bytes for each of the 100 places, used or free.
    EXPECT_EQ(w.Size(), 6500);
    const std::string bytes = w.Data();
    EXPECT_EQ(bytes.substr(0, 6), Bytes().i16(-1).i32(0).str());
    // The name follows the 2 and 4 bytes checked above and is filled up with blanks to 50, which
    // is why other tests trim names before comparing.
    EXPECT_EQ(bytes.substr(6, 50), std::string("Piano") + std::string(45, ' '));

    ChannelsListModel loaded;
    io::BinaryReader r(bytes);
    // Channels 0 and 1 are still in the global table here, so the load finds an entry for each and
    // has nothing to mend.
    ASSERT_TRUE(loaded.LoadData_From_File_V1(r, 1));
    EXPECT_EQ(loaded.LastUsedI, 1);
    EXPECT_EQ(loaded.Entries[1].Solo, -1);
    EXPECT_EQ(loaded.Entries[1].CtrlColor, list.Entries[1].CtrlColor);
    io::BinaryWriter again;
    loaded.SaveData_To_File_V1(again, 1);
    EXPECT_EQ(again.Data(), bytes);
    // One byte short is enough for the load to fail, and the list read before keeps its last
    // index.
    io::BinaryReader shortSection(bytes.substr(0, 6499));
    EXPECT_FALSE(loaded.LoadData_From_File_V1(shortSection, 1));
    EXPECT_EQ(loaded.LastUsedI, 1);
}

TEST_F(ChannelsListModelTest, AFullListCannotAddAndOneDeletionFreesAPlace) {
    for (int i = 0; i < 100; ++i) {
        list.Entries[static_cast<std::size_t>(i)].InUse = -1;
        list.Entries[static_cast<std::size_t>(i)].ChannelID = i;
    }
    list.Update_ChannelCount();
    EXPECT_FALSE(list.CanAddChannel);
    list.Channel_Deleted(50);
    EXPECT_TRUE(list.CanAddChannel);
}

TEST_F(ChannelsListModelTest, ADropPutsTheEntryAtItsRowOrLastOnTheFreeRow) {
    struct Case {
        std::int32_t entry, row;
        std::vector<std::int32_t> order;
    };
    // The row is the index the entry has afterwards, once the others have closed up: entry 1 onto
    // row 4 ends at index 4, with 2, 3 and 4 each moving up one.
    const std::vector<Case> cases = {
        {1, 4, {0, 2, 3, 4, 1, 5}},
        {4, 1, {0, 4, 1, 2, 3, 5}},
        {0, 6, {1, 2, 3, 4, 5, 0}},  // the free row after the last entry
        {2, 2, {0, 1, 2, 3, 4, 5}},  // dropped where it started
        {5, 0, {5, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ResetGlobalChannels();
        list.ClearData();
        list.VisibleRows = 8;
        for (const char* n : {"a", "b", "c", "d", "e", "f"}) Add(n);
        // Ids equal starting positions here, so a value in c.order also serves as an index into
        // these colours.
        const std::vector<std::uint8_t> colours = {list.Entries[0].CtrlColor, list.Entries[1].CtrlColor,
                                                   list.Entries[2].CtrlColor, list.Entries[3].CtrlColor,
                                                   list.Entries[4].CtrlColor, list.Entries[5].CtrlColor};
        ASSERT_TRUE(list.DropEntry(c.entry, c.row));
        EXPECT_EQ(Ids(), c.order) << c.entry << " onto " << c.row;
        // The entries move whole, colours with them; the free ones are zero.
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(list.Entries[i].CtrlColor, colours[static_cast<std::size_t>(c.order[i])]);
        EXPECT_EQ(list.Entries[6].InUse, 0);
        EXPECT_EQ(list.LastUsedI, 5);
    }
    EXPECT_FALSE(list.DropEntry(6, 0));  // a free entry is no drag
    // Scrolled by two, the list 5, 0, 1, 2, 3, 4: row 1 is entry 3.
    list.VisibleRows = 3;
    // The offset is held within the scroll range, so the range must first be worked out for three
    // rows. Six entries then allow offsets up to 3, and 2 is accepted.
    list.UpdateChannelsView(false);
    list.SetScrollOffset(2);
    // The entry is given by its index in the list, but the row counts from the top of the view: 1
    // + 2 = 3, so channel 5 moves from index 0 to index 3.
    ASSERT_TRUE(list.DropEntry(0, 1));
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0, 1, 2, 5, 3, 4}));
}

TEST_F(ChannelsListModelTest, ScrollingStaysWithinTheBarWhileEntriesGo) {
    for (int i = 0; i < 10; ++i) Add("c" + std::to_string(i));
    list.VisibleRows = 4;
    list.UpdateChannelsView(false);
    EXPECT_TRUE(list.ScrollBarVisible);
    EXPECT_EQ(list.ScrollMax, 6);
    list.SetScrollOffset(99);
    EXPECT_EQ(list.ScrollOffset, 6);  // scrolled to the end
    list.SetScrollOffset(-3);
    EXPECT_EQ(list.ScrollOffset, 0);
    list.SetScrollOffset(6);
    // Each deletion at the end shortens the range and pulls the offset with it.
    for (std::int32_t id = 9; id >= 4; --id) {
        list.Channel_Deleted(id);
        EXPECT_LE(list.ScrollOffset, list.ScrollMax) << id;
        // The bottom row must still show an entry. With nine left the offset is 5 and the last
        // visible index 5 + 4 - 1 = 8, exactly LastUsedI.
        EXPECT_LE(list.ScrollOffset + list.VisibleRows - 1, list.LastUsedI) << id;
    }
    // Four entries fit four rows: the bar hides and row 0 shows entry 0.
    EXPECT_FALSE(list.ScrollBarVisible);
    EXPECT_EQ(list.ScrollOffset, 0);
    EXPECT_EQ(list.LastUsedI, 3);
    // A height of two rows brings the bar back.
    list.SetListHeight(2 * 61 + 60);
    EXPECT_EQ(list.VisibleRows, 2);
    EXPECT_TRUE(list.ScrollBarVisible);
    EXPECT_EQ(list.ScrollMax, 2);
}

TEST_F(ChannelsListModelTest, AReadOfADamagedSectionMendsTheList) {
    for (const char* n : {"a", "b", "c"}) Add(n);  // channels 0, 1, 2, listed in this order
    // Damages a copy and saves it as it stands, so the list and the global table keep channels 0,
    // 1 and 2 for the next case.
    const auto Saved = [this](const std::function<void(std::array<ChannelsListEntry, 100>&)>& damage) {
        ChannelsListModel damaged = list;
        damage(damaged.Entries);
        io::BinaryWriter w;
        damaged.SaveData_To_File_V1(w, 1);
        return w.Data();
    };
    struct Case {
        const char* what;
        std::function<void(std::array<ChannelsListEntry, 100>&)> damage;
        std::vector<std::int32_t> order;
        std::int32_t repairs;
    };
    // Repairs count kinds of mending, not moved entries: closing the gap is one, though two
    // entries move. The entry for channel 40 costs two, as it is dropped and channel 1, now
    // without an entry, is appended after 2.
    const std::vector<Case> cases = {
        {"a gap", [](auto& e) { std::swap(e[1], e[5]); std::swap(e[2], e[9]); e[5].InUse = -1; }, {0, 1, 2}, 1},
        {"an entry of no channel", [](auto& e) { e[1].ChannelID = 40; }, {0, 2, 1}, 2},
        {"a repeat", [](auto& e) { e[3] = e[0]; }, {0, 1, 2}, 1},
        {"a channel without entry", [](auto& e) { e[2].InUse = 0; }, {0, 1, 2}, 1},
        {"sound", [](auto&) {}, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        const std::string bytes = Saved(c.damage);
        ChannelsListModel read;
        io::BinaryReader r(bytes);
        ASSERT_TRUE(read.LoadData_From_File_V1(r, 1)) << c.what;
        std::vector<std::int32_t> ids;
        for (std::int32_t id : read.GetChannelsIDs())
            if (id >= 0) ids.push_back(id);
        EXPECT_EQ(ids, c.order) << c.what;
        EXPECT_EQ(read.LastLoadRepairs, c.repairs) << c.what;
        EXPECT_EQ(read.LastUsedI, 2) << c.what;
        // The mended list is sound: read again it needs no mend.
        io::BinaryWriter again;
        read.SaveData_To_File_V1(again, 1);
        io::BinaryReader r2(again.Data());
        ChannelsListModel second;
        ASSERT_TRUE(second.LoadData_From_File_V1(r2, 1));
        EXPECT_EQ(second.LastLoadRepairs, 0) << c.what;
        // Only the sound section has to come back byte for byte; a mended one differs from what
        // was read.
        if (c.repairs == 0) { EXPECT_EQ(again.Data(), bytes); }
    }
    // The appended channel takes its name from the table.
    ChannelsListModel read;
    const std::string bytes = Saved([](auto& e) { e[2].InUse = 0; });
    io::BinaryReader r(bytes);
    read.LoadData_From_File_V1(r, 1);
    EXPECT_EQ(text::TrimBlanks(read.Entries[2].ChannelName), "c");
}

}  // namespace
}  // namespace mvr::test
