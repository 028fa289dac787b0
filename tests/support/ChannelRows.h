#pragma once
// The channel list's rows as a user finds them on the screen: the row showing a
// channel and the point a click on that row goes to.

#include <gtest/gtest.h>

#include <QPoint>
#include <cstdint>

#include "program/ChannelsListLogic.h"
#include "ui/channels/ChannelsList.h"

namespace mvr::test {

// The row of the list showing this channel; -1 for none.
inline std::int32_t ChannelRow(ChannelsList& list, std::int32_t channelID) {
    for (std::int32_t row = 0; row < 20; ++row) {
        const ChannelsListRowParts parts = list.Logic().RowParts(row);
        if (parts.Visible && parts.ChannelID == channelID) return row;
    }
    return -1;
}

// The middle of the number box of the channel's row; a failure when no row shows it.
inline QPoint ChannelRowPoint(ChannelsList& list, std::int32_t channelID) {
    const std::int32_t row = ChannelRow(list, channelID);
    if (row < 0) {
        ADD_FAILURE() << "no row shows channel " << channelID;
        return {};
    }
    const ChannelsListRowParts parts = list.Logic().RowParts(row);
    return QPoint(parts.NumberBox.x + parts.NumberBox.w / 2, parts.NumberBox.y + parts.NumberBox.h / 2);
}

}  // namespace mvr::test
