// The main window's channel pane over the project's channel list: the rows it
// draws, the rows it tells the list fit, and where a release puts the next channel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "ui/channels/ChannelsListPane.h"

namespace mvr::test {
namespace {

class ChannelsListPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalChannels();
        ResetChannelsList();
    }
    void TearDown() override {
        ResetChannelsList();
        ResetGlobalChannels();
    }
    static std::int32_t Listed(const std::string& name, bool atEnd) {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, name);
        ProjectChannelsList().AddNew_Channel(id, atEnd);
        return id;
    }
};

TEST_F(ChannelsListPaneTest, DrawsTheListedRowsAndPutsANewChannelUnderTheLastRelease) {
    ChannelsListModel& list = ProjectChannelsList();
    {
        ChannelsListPane pane(list);
        EXPECT_EQ(list.Display, &pane);
        pane.resize(200, 3 * ChannelsListModel::kRowPitch + 10);
        pane.show();
        QApplication::processEvents();
        EXPECT_EQ(list.VisibleRows, 3);

        const std::int32_t piano = Listed("Piano", true);
        Listed("Bass", true);
        const auto rowPixel = [&pane](int row) {
            return pane.grab().toImage().pixelColor(190, row * ChannelsListModel::kRowPitch + 50);
        };
        const QColor bare = pane.palette().window().color();
        EXPECT_EQ(rowPixel(0), ChannelsListPane::RowColour(list.Entries[0].CtrlColor));
        EXPECT_EQ(rowPixel(1), ChannelsListPane::RowColour(list.Entries[1].CtrlColor));
        EXPECT_NE(list.Entries[0].CtrlColor, list.Entries[1].CtrlColor);
        EXPECT_EQ(rowPixel(2), bare);

        // Released in the gap under the first row: the next channel goes second.
        QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(50, ChannelsListModel::kRowFrameHeight + 2));
        const std::int32_t drums = Listed("Drums", false);
        EXPECT_EQ(list.GetChannelsIDs()[1], drums);
        EXPECT_EQ(rowPixel(2), ChannelsListPane::RowColour(list.Entries[2].CtrlColor));

        list.Channel_Deleted(piano);
        EXPECT_EQ(rowPixel(2), bare);
    }
    EXPECT_EQ(list.Display, nullptr);
}

}  // namespace
}  // namespace mvr::test
