#pragma once
// The lanes of the Music Creator session tests: a style's lane, the MIDI
// channel a lane's project channel sounds on, and a lane added as a user adds
// one, through the window's "Add channel" dialog.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdint>

#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"

namespace mvr::test {

// The lane of a style (its MCChannelData index), -1 when none.
inline std::int32_t LaneOfStyle(std::int32_t style) {
    for (std::size_t i = 0; i < MCSong.Channels.size(); ++i)
        if (MCSong.Channels[i].Used != 0 && MCSong.Channels[i].Style == style) return static_cast<std::int32_t>(i);
    return -1;
}

// The MIDI channel the lane's project channel sounds on; -1 (a failure) when it has none.
inline std::int32_t MidiChannelOfLane(std::int32_t lane) {
    const std::int32_t slot =
        lane < 0 ? -1 : GetChannelIndexEx(MCSong.Channels[static_cast<std::size_t>(lane)].ChannelID, false);
    EXPECT_GE(slot, 0) << "lane " << lane;
    return slot < 0 ? -1 : ChannelTable[static_cast<std::size_t>(slot)].OutputIndex % 16;
}

// "Add channel" clicked, the dialog's row of the style, then "Add": one more
// lane in use and the dialog gone.
inline void AddLaneThroughDialog(frmMusicCreator& mc, std::int32_t style) {
    auto* add = mc.findChild<QPushButton*>(QStringLiteral("Command3"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    frmMC_AddChannel* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = mc.findChild<frmMC_AddChannel*>()) && dialog->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QListWidget* list = dialog->List1();
    ASSERT_LT(style, list->count());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(style)).center());
    const std::int32_t lanes = arranger::UsedLaneCount();
    const QPointer<frmMC_AddChannel> alive(dialog);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return arranger::UsedLaneCount() == lanes + 1 && (alive.isNull() || !alive->isVisible()); }, 5000))
        << arranger::UsedLaneCount() << " lanes, " << lanes << " before";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace mvr::test
