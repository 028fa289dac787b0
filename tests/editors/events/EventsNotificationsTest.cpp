// The notifications the dispatcher calls back after it changed the channel's
// list, and the selection kept across a rebuild.

#include "EditTestSupport.h"

namespace mvr::test {
namespace {

class NotificationsTest : public EditTest {};

// Sends start and length messages through the dispatcher, then compares the editor's record both
// with fixed numbers and with the list's own length, so an editor that computed a value
// differently from the list would show up.
TEST_F(NotificationsTest, MovesAndLengthsSetOrAddAsTheListDoes) {
    TestEditor& ed = NewEditor();
    const std::int32_t note = AddNoteEvent(4.0, 60, 2.0);
    const std::int32_t patch = AddPatchEvent(1.0, 3);
    Reload(ed);
    struct Case {
        int code;
        double value, offset;
        double start, length;  // the record afterwards
    };
    // The rows share one event and run in order, each starting from what the row before left:
    // start 6.0, then 6.0 - 1.5 = 4.5; length 3.0, then 3.0 + 0.25 = 3.25. A new row in the middle
    // shifts the values expected after it.
    const Case cases[] = {
        {Msg_SetEventStart, 6.0, Const_NoValueD, 6.0, 2.0},
        {Msg_SetEventStart, 0.0, -1.5, 4.5, 2.0},
        {Msg_SetEventLength, 3.0, Const_NoValueD, 4.5, 3.0},
        {Msg_SetEventLength, 0.0, 0.25, 4.5, 3.25},
        // The list raises a length below 0.05 beat to 0.05: the record follows.
        {Msg_SetEventLength, 0.0143, Const_NoValueD, 4.5, 0.05},
        {Msg_SetEventLength, 0.0, -10.0, 4.5, 0.05},
        {Msg_SetEventLength, 0.01, Const_NoValueD, 4.5, 0.05},
    };
    for (const Case& c : cases) {
        SendMsg(c.code, channel, note, c.value, c.offset);
        // The index is looked up again for each message, so the test does not depend on the record
        // staying in one place.
        const EventViewRecord& r = ed.ViewRecords[Rec(ed, note)];
        EXPECT_DOUBLE_EQ(r.StartTime, c.start) << c.code << " " << c.value << " " << c.offset;
        EXPECT_DOUBLE_EQ(r.Length, c.length) << c.code << " " << c.value << " " << c.offset;
        EXPECT_DOUBLE_EQ(r.Length, CC().GetEvent_Length(CC().GetEvent_I(note)));
    }
    // A patch change keeps its marker length whatever it is given.
    SendMsg(Msg_SetEventLength, channel, patch, 0.0, -10.0);
    EXPECT_DOUBLE_EQ(ed.ViewRecords[Rec(ed, patch)].Length, 500.0);
    // A start pushed below 0 deletes the event: its record goes.
    SendMsg(Msg_SetEventStart, channel, note, 0.0, -8.0);
    // The loop left the start at 4.5, so the offset of -8.0 gives -3.5. Both lookups answer -1 for
    // an id they do not find.
    EXPECT_EQ(Rec(ed, note), -1);
    EXPECT_EQ(CC().GetEvent_I(note), -1);
}

TEST_F(NotificationsTest, ADeletedEventLosesItsRecordAndItsLabel) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(0.0, 60), b = AddNoteEvent(1.0, 62);
    Reload(ed);
    // Kept before the deletion, because afterwards the id no longer leads to the record and the
    // freed place could not be checked.
    const std::int32_t index = Rec(ed, a);
    SendMsg(Msg_DeleteEvent, channel, a);
    EXPECT_EQ(Rec(ed, a), -1);
    EXPECT_EQ(ed.ViewRecords[index].Used, 0);
    for (const DrawnItem& it : ed.Items[DrawnPane::NoteArea]) EXPECT_NE(it.Tag, index);
    EXPECT_NE(Rec(ed, b), -1);
    // An event the editor does not show changes nothing.
    const auto before = ed.ViewRecords.UsedCount();
    // Called directly, so that an id without a record reaches each of the four handlers.
    ed.EventDeleted(123456);
    ed.EventMoved(123456, 1.0, Const_NoValueD);
    ed.EventResized(123456, 1.0, Const_NoValueD);
    ed.EventPropertiesChanged(123456);
    EXPECT_EQ(ed.ViewRecords.UsedCount(), before);
}

TEST_F(NotificationsTest, NoteAndPropertyChangesRebuildTheRecordAndKeepItsSelection) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(0.0, 60), b = AddNoteEvent(1.0, 62);
    Reload(ed);
    Select(ed, {a});
    // A value of 0 with an offset moves the note: 60 + 2 = 62 and 62 - 2 = 60, so the two events
    // swap rows.
    SendMsg(Msg_SetEventNote, channel, a, 0, 2);
    SendMsg(Msg_SetEventNote, channel, b, 0, -2);
    SendMsg(Msg_EventNoteDone, channel);
    // Rows are 18 px high and count down from note 127, so note 62 lies at 65 * 18 = 1170.
    // Selected is -1 when set and 0 when not.
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].Top, (127 - 62) * 18);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].Selected, -1);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, b)].Top, (127 - 60) * 18);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, b)].Selected, 0);
    SendMsg(Msg_SetEventVolume, channel, a, 33, Const_NoValue);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].VolumeOrStyle, 33);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].Selected, -1);
}

TEST_F(NotificationsTest, AfterAnUndoTheSelectedEventsThatStillExistAreSelectedAgain) {
    TestEditor& ed = NewEditor();
    const std::int32_t a = AddNoteEvent(0.0, 60), b = AddNoteEvent(1.0, 62), c = AddNoteEvent(2.0, 64);
    Reload(ed);
    // The step has to be pushed before the note is added, or the undo would not take the note away
    // again.
    ASSERT_TRUE(UndoPush(UndoPushKind::ChannelEvents, "Add note", GetChannelIndex(channel)));
    ed.AddNoteAt(200, 1000);
    std::int32_t added = 0;
    // The new event's id is found by elimination: it is the record that is none of a, b and c.
    ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.EventID != a && r.EventID != b && r.EventID != c) added = r.EventID;
    });
    ASSERT_NE(added, 0);
    Select(ed, {a, added, c});
    UndoModule::Undo();
    EXPECT_EQ(Rec(ed, added), -1);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, a)].Selected, -1);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, b)].Selected, 0);
    EXPECT_EQ(ed.ViewRecords[Rec(ed, c)].Selected, -1);
    // Three events were selected and the added one is gone, which leaves a and c.
    EXPECT_EQ(ed.UndoSelectedLast, 2);
}

}  // namespace
}  // namespace mvr::test
