// The channel list's own list: where new entries go, their colours, deletion,
// the hint picture and the Channels_List_Data section.

#include <gtest/gtest.h>

#include "platform/text/Encoding.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelTestSupport.h"
#include "model/ChannelsListModel.h"

namespace mvr::test {
namespace {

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
    std::int32_t Add(const std::string& name) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, name);
        list.AddNew_Channel(id, true);
        return id;
    }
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
    list.LastMouseY = 2 * 61 + 59;
    AddChannel(5, false, -1, true, "f");
    list.AddNew_Channel(5, false);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0, 1, 2, 5, 3, 4}));
    // Below the last row: at the end.
    list.LastMouseY = 7 * 61 + 58;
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
    for (const Case& c : {Case{{0, 1, 2, 3, 4}, 5}, Case{{}, 0}, Case{{0, 0, 1, 2, 3, 3, 4, 4, 5, 5}, 2}}) {
        list.ClearData();
        for (std::size_t i = 0; i < c.used.size(); ++i) {
            list.Entries[i].InUse = -1;
            list.Entries[i].CtrlColor = c.used[i];
        }
        list.Update_ChannelCount();
        EXPECT_EQ(list.NextColor(), c.expected);
    }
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
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(list.Entries[2].InUse, 0);
    EXPECT_EQ(list.LastUsedI, 1);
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
    EXPECT_EQ(w.Size(), 6500);
    const std::string bytes = w.Data();
    EXPECT_EQ(bytes.substr(0, 6), Bytes().i16(-1).i32(0).str());
    EXPECT_EQ(bytes.substr(6, 50), std::string("Piano") + std::string(45, ' '));

    ChannelsListModel loaded;
    io::BinaryReader r(bytes);
    ASSERT_TRUE(loaded.LoadData_From_File_V1(r, 1));
    EXPECT_EQ(loaded.LastUsedI, 1);
    EXPECT_EQ(loaded.Entries[1].Solo, -1);
    EXPECT_EQ(loaded.Entries[1].CtrlColor, list.Entries[1].CtrlColor);
    io::BinaryWriter again;
    loaded.SaveData_To_File_V1(again, 1);
    EXPECT_EQ(again.Data(), bytes);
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

}  // namespace
}  // namespace mvr::test
