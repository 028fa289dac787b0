// The run shortcuts as a user presses them: Melvora2 started on a private X
// server, Ctrl+R held down for a moment as a hand holds it, three notes played
// on the PC keyboard, Esc. The letter of the shortcut is still down when the
// recording takes the keyboard, and must not be recorded.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <X11/keysym.h>

#include <vector>

#include "input/KeyboardClass.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/ProgramSession.h"
#include "transport/Player_Recorder.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"

namespace mvr::test {
namespace {

class RunShortcutsSession : public ProgramSession {
protected:
    // A piano channel from the channel list's menu, selected: the channel Ctrl+R records.
    std::int32_t AddPiano() {
        ChannelsList* pane = main->ChannelsPane();
        QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(15, 30));
        QMenu* sub = pane->AddNewChannelSubmenu();
        EXPECT_NE(sub, nullptr);
        if (!sub) return Const_NoValue;
        for (QAction* a : sub->actions())
            if (a->text() == QString::fromUtf8(AddMenuText(2))) a->trigger();  // "Piano style (default)"
        pane->AddChannelMenu()->hide();
        QApplication::processEvents();
        EXPECT_EQ(ChannelCount, 1);
        const std::int32_t id = ChannelTable[0].ChannelID;
        SendMsg(Msg_SelectChannel, id);
        return id;
    }
    // The main window active again, as after a click on it.
    void Activate() {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    static void Hold(unsigned long keysym, int ms) {
        ProgramX()->Key(keysym, true);
        QTest::qWait(ms);
        ProgramX()->Key(keysym, false);
    }
    // Ctrl+R with R held HoldMs, three notes (Q, W, E), then Esc ends the take.
    void TakeWithCtrlR(int holdMs) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        ProgramX()->Key(XK_Control_L, true);
        Hold(XK_r, holdMs);
        ProgramX()->Key(XK_Control_L, false);
        ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
        ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
        for (unsigned long key : {XK_q, XK_w, XK_e}) {
            Hold(key, 150);
            QTest::qWait(100);
        }
        Hold(XK_Escape, 100);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, 10000));
    }
    static std::vector<std::int32_t> Notes(std::int32_t id) {
        std::vector<std::int32_t> notes;
        ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass->ForEachEventInOrder(
            [&](std::int32_t, double, std::int32_t type, std::int32_t, const EventData& data) {
                if (type == EventType_Note) notes.push_back(std::get<const NoteData*>(data)->Note);
                return true;
            });
        return notes;
    }
    void SetOverwrite(bool on) {
        if (RecordingOptions().OverwriteData == on) return;
        ASSERT_NO_FATAL_FAILURE(Choose({main->MenuTop(QStringLiteral("mnuRecordOptionsTop"))},
                                       Item("mnuRecordOptions_2")));
        ASSERT_TRUE(QTest::qWaitFor([on] { return RecordingOptions().OverwriteData == on; }, 5000));
    }
};

TEST_F(RunShortcutsSession, CtrlRRecordsOnlyTheNotesPlayedAfterItHeldShortOrLongAndTakeAfterTake) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::int32_t id = AddPiano();
    ASSERT_NE(id, Const_NoValue);

    // Overwrite: each take replaces the last, whatever the hold of the R.
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(true));
    std::vector<std::int32_t> played;
    for (int holdMs : {60, 120, 150}) {
        SCOPED_TRACE(holdMs);
        ASSERT_NO_FATAL_FAILURE(TakeWithCtrlR(holdMs));
        const std::vector<std::int32_t> notes = Notes(id);
        EXPECT_EQ(notes.size(), 3u) << testing::PrintToString(notes);
        if (played.empty()) played = notes;
        EXPECT_EQ(notes, played) << "the same three keys, the same three notes";
    }
    ASSERT_EQ(played.size(), 3u);

    // Merge: two takes in a row add their three notes each, and nothing else.
    ASSERT_NO_FATAL_FAILURE(SetOverwrite(false));
    for (std::size_t take = 1; take <= 2; ++take) {
        SCOPED_TRACE(take);
        ASSERT_NO_FATAL_FAILURE(TakeWithCtrlR(150));
        const std::vector<std::int32_t> notes = Notes(id);
        EXPECT_EQ(notes.size(), 3u + 3u * take) << testing::PrintToString(notes);
    }
}

}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
