/*
 * Checks how events recorded into a channel's side buffer become part of its event list.
 * AddNewEvent_RecMode stores an event and returns its buffer slot, and ReadEvent_RecMode reads it
 * back by that slot. CopyRecEvents then empties the buffer into the list in recording order and
 * links the events into the chain by start beat. The chain is compared afterwards by IDs, starts
 * or slots.
 */
#include "ModelTestSupport.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class RecordingBuffer : public ModelTest {};

TEST_F(RecordingBuffer, CommittedNotesFollowExistingEventsAtTheSameBeat) {
    ChannelClass cc;
    const std::int32_t before = IdOf(cc, AddNote(cc, 4));
    const std::int32_t earlier = IdOf(cc, AddNote(cc, 1));
    std::vector<std::int32_t> recorded;
    for (std::uint8_t n : {60, 64, 67}) {
        const NoteData note = Note(n);
        const std::int32_t slot = cc.AddNewEvent_RecMode(EventType_Note, 4, &note);
        double start;
        std::int32_t type, id;
        EventData data;
        ASSERT_EQ(cc.ReadEvent_RecMode(slot, start, type, id, data), slot);
        EXPECT_EQ(std::get<const NoteData*>(data)->Note, n);
        recorded.push_back(id);
    }
    // Buffered events are not in the list yet, but their records are stored.
    EXPECT_EQ(cc.GetTotalEvents(), 1);
    // The lookup by ID searches the list, so a buffered event gives -1. The store already counts 2
    // listed and 3 buffered notes, 5 in all. GetTotalEvents is the last index, not a count: two
    // events give 1.
    EXPECT_EQ(cc.GetEvent_I(recorded[0]), -1);
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 5);
    EXPECT_EQ(cc.GetRecCount(), 3);

    TrackChannelMods = true;
    cc.CopyRecEvents();
    EXPECT_EQ(cc.GetRecCount(), 0);
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{earlier, before, recorded[0], recorded[1], recorded[2]}));
    EXPECT_EQ(recorded, (std::vector<std::int32_t>{kFirstID + 2, kFirstID + 3, kFirstID + 4}));
    EXPECT_EQ(NoteOf(cc, recorded[2])->Note, 67);
    EXPECT_EQ(cc.TotalMods, -1);  // committing is not logged
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(RecordingBuffer, RecordingOntoAnEmptyChannelStartsAtSlotZero) {
    ChannelClass cc;
    cc.CopyRecEvents();  // nothing buffered: nothing changes
    EXPECT_EQ(cc.FirstEventI, -1);
    EXPECT_EQ(cc.GetTotalEvents(), -1);

    // The commit below meets a list that was used and emptied again, not a fresh one.
    const std::int32_t gone = IdOf(cc, AddNote(cc, 0));
    cc.DeleteEvent(gone, -1);
    const NoteData a = Note(50), b = Note(52);
    cc.AddNewEvent_RecMode(EventType_Note, 8, &a);
    cc.AddNewEvent_RecMode(EventType_PatchChange, 2, std::int32_t{12});
    cc.AddNewEvent_RecMode(EventType_Note, 6, &b);
    cc.CopyRecEvents();
    EXPECT_EQ(cc.FirstEventI, 1);  // the patch change at beat 2, committed second into slot 1
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{2, 6, 8}));
    // Slots follow recording order (beats 8, 2, 6 in slots 0, 1, 2) while the chain follows the
    // beats, hence 1, 2, 0.
    EXPECT_EQ(ChainSlots(cc), (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(RecordingBuffer, ReadingOutsideTheBufferFails) {
    ChannelClass cc;
    double start = 9;
    std::int32_t type = 9, id = 9;
    EventData data;
    EXPECT_EQ(cc.ReadEvent_RecMode(-1, start, type, id, data), -1);
    EXPECT_EQ(cc.ReadEvent_RecMode(0, start, type, id, data), -1);
    const NoteData n = Note(60);
    // The type names a chord but the data is a note pointer: the add answers -1 and buffers
    // nothing.
    EXPECT_EQ(cc.AddNewEvent_RecMode(EventType_QChord, 0, &n), -1);
    EXPECT_EQ(cc.GetRecCount(), 0);
    EXPECT_EQ(start, 9);
}

TEST_F(RecordingBuffer, TheBufferGrowsAndCommitsEveryEvent) {
    ChannelClass cc;
    // Beats run from 300 down to 1, so each committed event must be linked in front of those
    // committed before it.
    for (int k = 0; k < 300; ++k) {
        const NoteData n = Note(static_cast<std::uint8_t>(k % 128));
        cc.AddNewEvent_RecMode(EventType_Note, 300 - k, &n);
    }
    cc.CopyRecEvents();
    EXPECT_EQ(cc.GetTotalEvents(), 299);
    EXPECT_EQ(ChainStarts(cc).front(), 1.0);
    EXPECT_EQ(ChainStarts(cc).back(), 300.0);
    EXPECT_TRUE(cc.CheckList());
}

}  // namespace
