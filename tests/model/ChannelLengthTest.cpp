// A channel's length stays the end of its last event through every kind of
// change, however the list keeps it between calls.

#include <gtest/gtest.h>

#include <random>

#include "ModelTestSupport.h"

namespace mvr::test {
namespace {

// The end of the last event, found slot by slot through the public readers.
double EndBySlots(const ChannelClass& cc) {
    // The maximum starts at 0, so an empty list has length 0.
    double end = 0.0;
    for (std::int32_t i = 0; i <= cc.GetEventsUpperBound(); ++i) {
        // Slots up to the upper bound can be unused; reading one would count an event that is not
        // there.
        if (!cc.ExistsEventI(i)) continue;
        const double e = cc.GetEventSlot(i).StartTime + cc.GetEvent_Length(i);
        if (e > end) end = e;
    }
    return end;
}

// Any valid event's ID, or 0 when the list is empty.
std::int32_t SomeEventID(const ChannelClass& cc, std::mt19937& rng) {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i <= cc.GetEventsUpperBound(); ++i)
        if (cc.ExistsEventI(i)) ids.push_back(cc.GetEventSlot(i).ID);
    return ids.empty() ? 0 : ids[rng() % ids.size()];
}

using ChannelLengthTest = ModelTest;

// Each step applies one random change, then compares the list's own length with a fresh scan of
// the slots. The fixed seed repeats the same generator sequence on each run.
TEST_F(ChannelLengthTest, TheLengthFollowsEveryKindOfChange) {
    std::mt19937 rng(11);
    ChannelClass cc;
    auto beat = [&] { return static_cast<double>(rng() % 400) / 4.0; };
    for (int step = 0; step < 4000; ++step) {
        const int op = static_cast<int>(rng() % 16);
        // On an empty list this is 0, so the edits in cases 5 to 8 are also tried with an ID that
        // has no event.
        const std::int32_t id = SomeEventID(cc, rng);
        switch (op) {
            case 0: case 1: case 2: case 3: AddNote(cc, beat(), 60, 0.25 + beat() / 8.0); break;
            case 4: cc.AddNewEvent(EventType_PatchChange, beat(), std::int32_t{5}); break;
            case 5: cc.DeleteEvent(id, -1); break;
            case 6: cc.Set_Event_StartTime(id, beat(), Const_NoValueD); break;
            // The last argument runs from -20 to 79.75, so about one call in five passes a
            // negative value.
            case 7: cc.Set_Event_Length(id, 0.0, beat() - 20.0); break;
            case 8: {
                const NoteData n = Note(40, 30.0);
                cc.Set_Event_Properties(id, &n);
                break;
            }
            case 9: cc.ReSort_StartTime(); break;
            case 10: cc.Project_ChangeSpeed(rng() % 2 ? 0.5f : 1.5f); break;
            case 11: cc.MC_MoveBarEvents(static_cast<std::int32_t>(rng() % 20), 2); break;
            case 12: cc.MC_DeleteBarEvents(static_cast<std::int32_t>(rng() % 20), 1); break;
            case 13: {
                const NoteData n = Note(50, 2.0);
                cc.AddNewEvent_RecMode(EventType_Note, beat() + 50.0, &n);
                if (rng() % 4 == 0) cc.CopyRecEvents();
                break;
            }
            case 14: cc.Defrag_Data(); break;
            case 15: {
                // The list goes through a save, a load and a move. The note added after loading
                // makes the loaded list keep its length current too.
                io::BinaryWriter w;
                cc.UNDO_SaveData_To_File(w);
                ChannelClass other;
                io::BinaryReader r(w.Data());
                ASSERT_TRUE(other.UNDO_LoadData_From_File(r).ok);
                AddNote(other, beat());
                cc = std::move(other);
                break;
            }
        }
        // ASSERT stops at the first mismatch, since later steps build on the same list.
        ASSERT_EQ(cc.Get_ChannelLength_Beats(), EndBySlots(cc)) << "step " << step << " op " << op;
        ASSERT_EQ(cc.GetLengthCache(), EndBySlots(cc));
    }
}

// The clip's length is in milliseconds, so its end in beats moves with SongBPM though the list is
// not edited. 1500 ms is 1.5 beats at 60 BPM, which gives 4 + 1.5 = 5.5; at 120 it is 3 beats, at
// 30 it is 0.75.
TEST_F(ChannelLengthTest, AnAudioClipsEndFollowsTheTempo) {
    ChannelClass cc;
    AddNote(cc, 0.0, 60, 1.0);
    AudioClipData clip;
    clip.LengthMS = 1500;
    cc.AddNewEvent(EventType_AudioClip, 4.0, &clip);
    SongBPM = 60;
    EXPECT_DOUBLE_EQ(cc.Get_ChannelLength_Beats(), 5.5);
    SongBPM = 120;
    EXPECT_DOUBLE_EQ(cc.Get_ChannelLength_Beats(), 7.0);
    AddNote(cc, 1.0, 60, 1.0);
    SongBPM = 30;
    EXPECT_DOUBLE_EQ(cc.Get_ChannelLength_Beats(), 4.75);
}

}  // namespace
}  // namespace mvr::test
