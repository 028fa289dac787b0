#include <algorithm>
#include <functional>
#include <random>

#include "ChannelClassTestAccess.h"
#include "ModelTestSupport.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class EventList : public ModelTest {};

TEST_F(EventList, ChainKeepsStartOrderAndEqualStartsInAddedOrder) {
    ChannelClass cc;
    const double starts[] = {8, 4, 4, 0, 4, 12, 0};
    std::vector<std::int32_t> ids;
    for (double s : starts) ids.push_back(IdOf(cc, AddNote(cc, s)));
    // By start, and among equal starts in the order added.
    const std::vector<std::int32_t> expected = {ids[3], ids[6], ids[1], ids[2], ids[4], ids[0], ids[5]};
    EXPECT_EQ(ChainIDs(cc), expected);
    EXPECT_EQ(cc.GetTotalEvents(), 6);
    EXPECT_EQ(ids.front(), kFirstID);
    EXPECT_EQ(ids.back(), kFirstID + 6);
    EXPECT_TRUE(cc.CheckList());
}

// Random starts with many ties, inserts and deletes mixed: the chain must always
// equal the order "by start, then by the order in which events were added".
TEST_F(EventList, RandomInsertionsAndDeletionsKeepTheOrderOfTheWalk) {
    ChannelClass cc;
    std::mt19937 rng(1234);
    struct Live {
        double start;
        std::int64_t seq;
        std::int32_t id;
    };
    std::vector<Live> live;
    std::int64_t seq = 0;
    for (int step = 0; step < 4000; ++step) {
        if (!live.empty() && rng() % 4 == 0) {
            const std::size_t k = rng() % live.size();
            cc.DeleteEvent(live[k].id, -1);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            const double start = static_cast<double>(rng() % 64) * 0.5;
            const std::int32_t slot = AddNote(cc, start);
            live.push_back({start, seq++, IdOf(cc, slot)});
        }
    }
    std::stable_sort(live.begin(), live.end(), [](const Live& a, const Live& b) {
        return a.start < b.start || (a.start == b.start && a.seq < b.seq);
    });
    std::vector<std::int32_t> expected;
    for (const auto& l : live) expected.push_back(l.id);
    EXPECT_EQ(ChainIDs(cc), expected);
    EXPECT_TRUE(cc.CheckList());
}

// While moved events leave the chain out of order, a new event is placed by the
// walk of the chain, as the list always placed it.
TEST_F(EventList, AddingWhileMovesArePendingFollowsTheWalk) {
    ChannelClass cc;
    const std::int32_t a = IdOf(cc, AddNote(cc, 0));
    const std::int32_t b = IdOf(cc, AddNote(cc, 4));
    const std::int32_t c = IdOf(cc, AddNote(cc, 8));
    ASSERT_TRUE(cc.Set_Event_StartTime(a, 10, Const_NoValueD));  // chain now 10, 4, 8
    const std::int32_t d = IdOf(cc, AddNote(cc, 6));
    // The walk stops at the first event starting later (10): d becomes the first.
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{d, a, b, c}));
    cc.ReSort_StartTime();
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{b, d, c, a}));
    EXPECT_TRUE(cc.CheckList());
}

// No operation of the list makes a chain that loops back or leaves events out;
// should one arise, every walk still ends after one step per slot, compaction
// keeps each record with its event and within its store, and the re-sort links
// every event afresh.
TEST_F(EventList, ABrokenChainEndsEveryWalkAndTheReSortMendsIt) {
    const struct {
        const char* name;
        std::int32_t slot, next;
    } breaks[] = {{"loop back", 7, 5}, {"event left out", 5, 7}, {"loop onto itself", 6, 6}};
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.name);
        ChannelClass cc;
        for (int k = 0; k < 4; ++k) AddNote(cc, k, static_cast<std::uint8_t>(60 + k));
        std::vector<std::int32_t> parts;
        for (int k = 0; k < 4; ++k) {
            MCEventData m;
            m.Style = static_cast<std::uint8_t>(10 + k);
            m.Length = 1;
            parts.push_back(IdOf(cc, cc.AddNewEvent(EventType_MCEvent, 4 + k, &m)));
        }
        cc.DeleteEvent(parts[0], -1);  // the first Music Creator record is free
        ChannelClassTestAccess::SetNextI(cc, b.slot, b.next);
        EXPECT_FALSE(cc.CheckList(false));

        cc.Defrag_Data();
        EXPECT_EQ(cc.GetStoreCount(EventType_MCEvent), 3);
        for (int k = 1; k < 4; ++k) {
            const MCEventData* m = RecordOf<MCEventData>(cc, parts[static_cast<std::size_t>(k)]);
            ASSERT_NE(m, nullptr) << k;
            EXPECT_EQ(m->Style, 10 + k);
            EXPECT_LT(cc.GetEventSlot(cc.GetEvent_I(parts[static_cast<std::size_t>(k)])).DataIndex, 3);
        }
        const std::string listing = cc.Dbg_EventListText();
        EXPECT_LE(std::count(listing.begin(), listing.end(), '\n'), cc.GetEventsUpperBound() + 2);

        cc.ReSort_StartTime();
        EXPECT_EQ(ChainStarts(cc), (std::vector<double>{0, 1, 2, 3, 5, 6, 7}));
        EXPECT_TRUE(cc.CheckList());
        AddNote(cc, 4.5);
        EXPECT_EQ(ChainStarts(cc), (std::vector<double>{0, 1, 2, 3, 4.5, 5, 6, 7}));
    }
}

// An append at the end goes after the chain's last event, which need not be
// the slot filled last: linking after an event inside the chain would cut off
// the events after it.
TEST_F(EventList, AnAppendAtTheEndGoesAfterTheChainsLastEvent) {
    ChannelClass cc;
    AddNote(cc, 0);
    AddNote(cc, 5);
    AddNote(cc, 2);  // slot 2, inside the chain
    const NoteData n = Note(60);
    const std::int32_t appended = cc.AddNewEvent(EventType_Note, 9, &n, true);
    EXPECT_EQ(appended, 3);
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{0, 2, 5, 9}));
    cc.DeleteEvent(Const_NoValue, appended);  // the slot filled last is free
    EXPECT_EQ(cc.AddNewEvent(EventType_Note, 7, &n, true), 4);
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{0, 2, 5, 7}));
    EXPECT_TRUE(cc.CheckList(false));
}

// The index beside the chain keeps adds and deletions from walking a long list.
// After a compaction (or an undo image read back) it waits to be built; the next
// add, deletion or move that keeps the chain in order must build it, not leave
// it dropped.
TEST_F(EventList, TheOrderIndexIsBuiltAgainAfterEveryCompaction) {
    using Step = std::function<void(ChannelClass&)>;
    const std::pair<const char*, Step> compactions[] = {
        {"re-sort", [](ChannelClass& cc) { cc.ReSort_StartTime(); }},
        {"save", [](ChannelClass& cc) {
             io::BinaryWriter w;
             cc.SaveData_To_File_V2(w, 1);
         }},
        {"load", [](ChannelClass& cc) {
             io::BinaryWriter w;
             cc.SaveData_To_File_V2(w, 1);
             io::BinaryReader r(w.Take());
             cc.LoadData_From_File_V2(r, 1);
         }},
        {"undo image read back", [](ChannelClass& cc) {
             io::BinaryWriter w;
             cc.UNDO_SaveData_To_File(w);
             io::BinaryReader r(w.Take());
             cc.UNDO_LoadData_From_File(r);
         }},
    };
    // On the chain 0, 2, 3, 4, 5: the event at 3 goes, or moves to 3.5.
    const auto at3 = [](const ChannelClass& cc) { return ChainSlots(cc).at(2); };
    const std::pair<const char*, Step> edits[] = {
        {"add", [](ChannelClass& cc) { AddNote(cc, 2.5); }},
        {"delete", [&](ChannelClass& cc) { cc.DeleteEvent(Const_NoValue, at3(cc)); }},
        {"move in place",
         [&](ChannelClass& cc) { cc.Set_Event_StartTime(cc.GetEvent_ID(at3(cc)), 3.5, Const_NoValueD); }},
    };
    for (const auto& [compaction, compact] : compactions) {
        for (const auto& [edit, apply] : edits) {
            SCOPED_TRACE(std::string(compaction) + ", then " + edit);
            ChannelClass cc;
            for (int k = 0; k < 6; ++k) AddNote(cc, k);
            cc.DeleteEvent(Const_NoValue, 1);
            compact(cc);
            ASSERT_EQ(ChainStarts(cc), (std::vector<double>{0, 2, 3, 4, 5}));
            apply(cc);
            EXPECT_TRUE(ChannelClassTestAccess::Indexed(cc));
            EXPECT_TRUE(cc.CheckList());
        }
    }
}

TEST_F(EventList, AnEmptiedListReusesSlotZero) {
    ChannelClass cc;
    const std::int32_t a = IdOf(cc, AddNote(cc, 2));
    const std::int32_t b = IdOf(cc, AddNote(cc, 3));
    cc.DeleteEvent(a, -1);
    cc.DeleteEvent(b, -1);
    EXPECT_EQ(cc.FirstEventI, -1);
    EXPECT_EQ(cc.GetTotalEvents(), -1);
    EXPECT_EQ(AddNote(cc, 5), 0);
    EXPECT_EQ(cc.FirstEventI, 0);
    EXPECT_EQ(cc.GetEvent_I(a), -1);
    EXPECT_EQ(cc.GetEvent_I(b), -1);
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(EventList, ReadEventGivesTheRecordAndRefusesWhatIsNotAnEvent) {
    ChannelClass cc;
    const std::int32_t slot = AddNote(cc, 1.5, 64, 2.0);
    const std::int32_t patch = cc.AddNewEvent(EventType_PatchChange, 3, std::int32_t{42});
    double start = -7;
    std::int32_t type = -7, id = -7;
    EventData data;
    ASSERT_EQ(cc.ReadEvent(slot, start, type, id, data), slot);
    EXPECT_EQ(start, 1.5);
    EXPECT_EQ(type, EventType_Note);
    EXPECT_EQ(id, kFirstID);
    EXPECT_EQ(std::get<const NoteData*>(data)->Note, 64);
    ASSERT_EQ(cc.ReadEvent(patch, start, type, id, data), patch);
    EXPECT_EQ(std::get<std::int32_t>(data), 42);

    cc.DeleteEvent(IdOf(cc, slot), -1);
    start = -7;
    EXPECT_EQ(cc.ReadEvent(-1, start, type, id, data), -1);
    EXPECT_EQ(cc.ReadEvent(slot, start, type, id, data), -1);
    EXPECT_EQ(cc.ReadEvent(5000, start, type, id, data), -1);
    EXPECT_EQ(start, -7);  // nothing filled on failure
    EXPECT_FALSE(cc.ExistsEventI(slot));
    // The slot still holds its ID, but no valid event has it.
    EXPECT_EQ(cc.GetEvent_ID(slot), kFirstID);
    EXPECT_EQ(cc.GetEvent_I(kFirstID), -1);
}

TEST_F(EventList, DataOfAnotherTypeAddsNothing) {
    ChannelClass cc;
    const NoteData n = Note(60);
    EXPECT_EQ(cc.AddNewEvent(EventType_QChord, 0, &n), -1);
    EXPECT_EQ(cc.AddNewEvent(EventType_PatchChange, 0, &n), -1);
    EXPECT_EQ(cc.AddNewEvent(9, 0, std::int32_t{1}), -1);
    EXPECT_EQ(cc.AddNewEvent(EventType_Note, 0, static_cast<const NoteData*>(nullptr)), -1);
    EXPECT_EQ(cc.GetTotalEvents(), -1);
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 0);
}

TEST_F(EventList, RowAndLengthOfEachType) {
    ChannelClass cc;
    QChordData q;
    q.Count = 3;
    q.Notes = {57, 60, 64, 0, 0, 0};
    q.Length = 3.5;
    BlockPayload payload{};
    MCEventData mc;
    mc.ChordNote = 7;
    mc.Length = 16;
    const NoteData n = Note(61, 0.75);
    struct Case {
        std::int32_t slot;
        std::int32_t row;
        double length;
    } cases[] = {
        {cc.AddNewEvent(EventType_Note, 0, &n), 61, 0.75},
        {cc.AddNewEvent(EventType_QChord, 0, &q), 57, 3.5},
        {cc.AddNewEvent(EventType_Unused, 0, std::monostate{}), 127, 0},
        {cc.AddNewEvent(EventType_PatchChange, 0, std::int32_t{5}), 120, 500},
        {cc.AddNewEvent(EventType_Block, 0, &payload), 120, 500},
        {cc.AddNewEvent(EventType_MCEvent, 0, &mc), 55, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cc.Get_Event_BaseNote(c.slot), c.row) << c.slot;
        EXPECT_EQ(cc.GetEvent_Length(c.slot), c.length) << c.slot;
    }
}

TEST_F(EventList, ChannelLength) {
    {
        ChannelClass cc;
        EXPECT_EQ(cc.Get_ChannelLength_Beats(), 0);
        AddNote(cc, 0, 60, 0);
        AddNote(cc, 0, 62, 0);
        EXPECT_EQ(cc.Get_ChannelLength_Beats(), 0);
    }
    {
        ChannelClass cc;
        AddNote(cc, 20, 60, 4);
        cc.AddNewEvent(EventType_PatchChange, 10, std::int32_t{3});
        EXPECT_EQ(cc.Get_ChannelLength_Beats(), 510);
        EXPECT_EQ(cc.GetLengthCache(), 510);
        AddNote(cc, 1);
        EXPECT_EQ(cc.GetLengthCache(), -1);  // adding forgets the cached value
    }
}

// An audio clip keeps its length in time: its end is found in milliseconds
// through the tempo map.
TEST_F(EventList, AudioClipLengthFollowsTheTempoMap) {
    SongBPM = 120;
    ChannelClass cc;
    AudioClipData clip;
    clip.LengthMS = 1000;
    const std::int32_t slot = cc.AddNewEvent(EventType_AudioClip, 0.0, &clip);
    EXPECT_DOUBLE_EQ(cc.GetEvent_Length(slot), 2.0);
    TempoMap.AddTempoChange(1.0, 60);  // beat 0..1 takes 500 ms, then 1000 ms a beat
    EXPECT_DOUBLE_EQ(cc.GetEvent_Length(slot), 1.5);
    const std::int32_t later = cc.AddNewEvent(EventType_AudioClip, 2.0, &clip);
    EXPECT_DOUBLE_EQ(cc.GetEvent_Length(later), 1.0);
    EXPECT_DOUBLE_EQ(cc.Get_ChannelLength_Beats(), 3.0);
}

// When the ID counter is spent, a new event still gets an ID no event has.
TEST_F(EventList, SpentIdCounterHandsOutAnUnusedId) {
    ChannelClass cc;
    AddNote(cc, 0);
    AddNote(cc, 1);
    io::BinaryWriter w;
    cc.UNDO_SaveData_To_File(w);
    std::string image = w.Take();
    // NextEventID follows the 51 event slots of the image.
    const std::size_t at = 4 + 4 + 8 + 4 + 4 + 51 * 23;
    image[at] = '\xFF', image[at + 1] = '\xFF', image[at + 2] = '\xFF', image[at + 3] = '\x7F';
    ChannelClass restored;
    io::BinaryReader r(image);
    ASSERT_TRUE(restored.UNDO_LoadData_From_File(r).ok);
    ASSERT_EQ(restored.GetNextEventID(), 2147483647);
    EXPECT_EQ(IdOf(restored, AddNote(restored, 2)), kFirstID + 2);
    EXPECT_EQ(IdOf(restored, AddNote(restored, 3)), kFirstID + 3);
}

}  // namespace
