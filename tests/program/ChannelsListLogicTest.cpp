// The channel list's decisions without its window: which row the pointer is
// on, the drag's rows, what a click opens, the rename's channel and a delete
// whose undo step cannot be written.

#include <gtest/gtest.h>

#include "model/ChannelViewFakes.h"
#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "program/ChannelsListLogic.h"
#include "support/RecordingUi.h"

namespace mvr::test {
namespace {

class ChannelsListLogicTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        list.VisibleRows = 4;
        logic.Send = [this](std::int32_t code, const std::vector<MsgArg>& args) {
            std::string line = std::to_string(code);
            for (const MsgArg& a : args) line += " " + (TryArgLong(a) ? std::to_string(*TryArgLong(a)) : "-");
            sent.push_back(line);
            return 0;
        };
        logic.ChannelClicked = [this](std::int32_t id) { clicked.push_back(id); };
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            const std::int32_t slot = AddMidi("c" + std::to_string(i));
            list.AddNew_Channel(ChannelTable[static_cast<std::size_t>(slot)].ChannelID, true);
        }
    }
    ChannelsListModel list;
    ChannelsListLogic logic{list};
    std::vector<std::string> sent;
    std::vector<std::int32_t> clicked;
    RecordingUi ui;
};

TEST_F(ChannelsListLogicTest, RowsUnderThePointer) {
    Fill(2);
    struct Case {
        float y;
        std::int32_t row;
    };
    for (const Case& c : {Case{0, 0}, {57, 0}, {58, -1}, {60, -1}, {61, 1}, {118, 1}, {122, -1}, {200, -1}})
        EXPECT_EQ(logic.RowAt(c.y), c.row) << c.y;  // the gap and the rows of no entry belong to none
    EXPECT_FALSE(logic.RowParts(2).Visible);
    EXPECT_TRUE(logic.RowParts(1).Visible);
    EXPECT_EQ(logic.RowParts(1).NameText, "c1");
}

TEST_F(ChannelsListLogicTest, TheDragReachesTheFreeRowOrTheLastVisibleOne) {
    Fill(2);
    logic.MouseDown(1, 10);
    EXPECT_EQ(logic.DragMaxRow, 2);  // the free row after the last entry
    EXPECT_FALSE(logic.DragAtEnd);
    logic.MouseMove(1, 3 * 61 + 10);  // beyond it: no row
    EXPECT_EQ(logic.DragRow, 0);
    logic.MouseMove(0, 2 * 61 + 10);  // no button held
    EXPECT_EQ(logic.DragRow, 0);
    logic.MouseMove(1, 2 * 61 + 10);
    EXPECT_EQ(logic.DragRow, 2);
    logic.MouseUp(1, 2 * 61 + 10);
    EXPECT_FALSE(logic.ClickValid);
    EXPECT_EQ(logic.Click(), ChannelsListLogic::Popup::None);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(logic.RowParts(1).NameText, "c0");
    EXPECT_EQ(logic.DragRow, ChannelsListLogic::kNoDrag);

    // A full view: the drag stops at the last visible row.
    Fill(4);
    logic.MouseDown(1, 61 + 10);
    EXPECT_EQ(logic.DragMaxRow, 3);
    EXPECT_TRUE(logic.DragAtEnd);
    logic.MouseUp(1, 61 + 10);
    EXPECT_EQ(logic.Click(), ChannelsListLogic::Popup::None);
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_EQ(list.MenuEntryI, 1);
}

TEST_F(ChannelsListLogicTest, ARightClickOpensByPlaceAndState) {
    Fill(2);
    bool busy = false;
    ChannelServices().IsRecording = [&busy] { return busy; };
    struct Case {
        float y;
        bool busy;
        ChannelsListLogic::Popup popup;
        bool deleteEnabled;
    };
    const std::vector<Case> cases = {
        {10, false, ChannelsListLogic::Popup::RowMenu, true},
        {10, true, ChannelsListLogic::Popup::RowMenu, false},
        {200, false, ChannelsListLogic::Popup::AddMenu, true},
        {200, true, ChannelsListLogic::Popup::None, true},
        {59, false, ChannelsListLogic::Popup::AddMenu, true},  // the gap is no row
    };
    for (const Case& c : cases) {
        busy = c.busy;
        logic.DeleteEnabled = true;
        logic.MouseDown(2, c.y);
        logic.MouseUp(2, c.y);
        EXPECT_EQ(logic.Click(), c.popup) << c.y << " " << c.busy;
        EXPECT_EQ(logic.DeleteEnabled, c.deleteEnabled) << c.y << " " << c.busy;
        EXPECT_TRUE(logic.AddMenuEnabled);
    }
    // A full list offers no "Add new channel".
    Fill(98);
    busy = false;
    logic.MouseUp(2, 10);
    EXPECT_EQ(logic.Click(), ChannelsListLogic::Popup::RowMenu);
    EXPECT_FALSE(logic.AddMenuEnabled);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ChannelsListLogicTest, TheRenameKeepsItsChannelAndADeleteWithoutItsStepSendsNothing) {
    Fill(6);
    std::string text;
    ASSERT_TRUE(logic.BeginRename(1, text));
    EXPECT_EQ(text, "c1");
    list.SetScrollOffset(2);  // row 1 now shows another channel
    logic.RenameEnter("new");
    EXPECT_EQ(sent, (std::vector<std::string>{std::to_string(Msg_SetChannelName) + " 1 -"}));
    logic.RenameEnter("again");  // the box is closed: nothing more
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(logic.BeginRename(5, text));

    FakeUndo undo;
    undo.result.Recorded = false;
    list.MenuEntryI = 0;
    ui.answers = {ui::Answer::Yes};
    logic.DeleteChannel();
    EXPECT_EQ(undo.steps, (CallLog{"Item(0,7,Delete channel)"}));
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace mvr::test
