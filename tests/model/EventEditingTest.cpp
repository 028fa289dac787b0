/*
 * Checks edits to single events: start, length, volume, pitch, chord type, data, deletion and
 * re-sorting. The setters find the event by ID and take either a new value or an amount to add,
 * with Const_NoValue or Const_NoValueD in the argument not used. When a start falls below 0 or a
 * note leaves 0 to 127, the list asks the SendDeleteEvent service to remove the event and returns
 * false. A start change does not relink the chain; that waits for ReSort_StartTime. Changes other
 * than volume are logged while the global TrackChannelMods is true, and the tests read that log
 * with Get_Mods.
 */
#include "ModelTestSupport.h"

#include <algorithm>

using namespace mvr;
using namespace mvr::test;

namespace {

class Editing : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Records the request and deletes nothing, so a test can still find the event in the list
        // after a refused edit.
        Services().SendDeleteEvent = [this](std::int32_t channel, std::int32_t id) {
            deleteRequests.push_back({channel, id});
        };
    }
    struct Request {
        std::int32_t channel;
        std::int32_t id;
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> deleteRequests;
};

// Builds a chord with a fixed length of 2 and volume of 90. There may be six notes at most, the
// size of QChordData::Notes. A chordType of 255 stands for free notes, which are moved without the
// chord code.
QChordData Chord(std::vector<std::uint8_t> notes, std::uint8_t chordType, const std::string& name = "") {
    QChordData q;
    q.Count = static_cast<std::uint8_t>(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) q.Notes[i] = notes[i];
    q.ChordType = chordType;
    q.SetNameText(name);
    q.Length = 2;
    q.Volume = 90;
    return q;
}

TEST_F(Editing, MovingBelowZeroSendsTheEventForDeletion) {
    ChannelClass cc;
    cc.ChannelID = 77;
    const std::int32_t id = IdOf(cc, AddNote(cc, 4));
    const std::int32_t other = IdOf(cc, AddNote(cc, 4));
    TrackChannelMods = true;
    // 4 - 8 gives -4, so the event is handed over for deletion and no start change is logged. The
    // second move ends at exactly 0, which is allowed.
    EXPECT_FALSE(cc.Set_Event_StartTime(id, Const_NoValueD, -8));
    EXPECT_EQ(deleteRequests, (std::vector<Request>{{77, id}}));
    EXPECT_TRUE(cc.Set_Event_StartTime(other, Const_NoValueD, -4));
    EXPECT_EQ(cc.GetEventSlot(cc.GetEvent_I(other)).StartTime, 0.0);
    std::vector<std::int32_t> ids, types;
    cc.Get_Mods(ids, types);
    EXPECT_EQ(types, std::vector<std::int32_t>{ModType_Start});
    EXPECT_EQ(ids, std::vector<std::int32_t>{other});
}

TEST_F(Editing, WithoutADispatcherTheListDeletesTheEventItself) {
    // Takes the recording dispatcher away; with none set, the list has to remove the event itself
    // and close the chain.
    ResetModelServices();
    ChannelClass cc;
    const std::int32_t id = IdOf(cc, AddNote(cc, 4));
    const std::int32_t kept = IdOf(cc, AddNote(cc, 5));
    EXPECT_FALSE(cc.Set_Event_StartTime(id, -1, Const_NoValueD));
    EXPECT_EQ(cc.GetEvent_I(id), -1);
    EXPECT_EQ(ChainIDs(cc), std::vector<std::int32_t>{kept});
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(Editing, LengthIsRaisedToTheShortestAndOnlyTypesWithALengthChange) {
    ChannelClass cc;
    const std::int32_t note = IdOf(cc, AddNote(cc, 0, 60, 1.0));
    const std::int32_t patch = IdOf(cc, cc.AddNewEvent(EventType_PatchChange, 0, std::int32_t{9}));
    struct Case {
        double newLength, add, expected;
    } cases[] = {{0, Const_NoValueD, 0.05}, {3, Const_NoValueD, 3}, {Const_NoValueD, 0.5, 3.5},
                 {Const_NoValueD, -10, 0.05}, {-1, Const_NoValueD, 0.05}};
    // The cases share one note and build on each other: 0 is raised to 0.05, 3 is taken as it is,
    // adding 0.5 gives 3.5, and adding -10 ends at 0.05 again. A new length of -1 is a real value
    // here, not a sign for no value.
    for (const auto& c : cases) {
        cc.Set_Event_Length(note, c.newLength, c.add);
        EXPECT_DOUBLE_EQ(NoteOf(cc, note)->Length, c.expected) << c.newLength << " " << c.add;
    }
    TrackChannelMods = true;
    cc.Set_Event_Length(patch, 7, Const_NoValueD);
    // A patch change reports 500 whatever length was asked for, yet the call is still logged as a
    // length change.
    EXPECT_EQ(cc.GetEvent_Length(cc.GetEvent_I(patch)), 500);
    std::vector<std::int32_t> ids, types;
    cc.Get_Mods(ids, types);
    EXPECT_EQ(types, std::vector<std::int32_t>{ModType_Length});
}

TEST_F(Editing, VolumeIsClampedAndNotLogged) {
    ChannelClass cc;
    const std::int32_t note = IdOf(cc, AddNote(cc, 0));
    const QChordData q = Chord({60, 64, 67}, 0);
    const std::int32_t chord = IdOf(cc, cc.AddNewEvent(EventType_QChord, 0, &q));
    TrackChannelMods = true;
    struct Case {
        std::int32_t newvol, add, expected;
    } cases[] = {{Const_NoValue, -200, 0}, {Const_NoValue, 200, 127}, {50, Const_NoValue, 50},
                 {Const_NoValue, 7, 57}, {300, Const_NoValue, 127}, {-5, Const_NoValue, 0}};
    // A case starts from the volume the one before it left: 50 and then +7 gives 57. Values beyond
    // either end stop at 0 or 127, unlike a note's pitch, where they remove the event.
    for (const auto& c : cases) {
        cc.Set_Event_Volume(note, c.newvol, c.add);
        EXPECT_EQ(NoteOf(cc, note)->Velocity, c.expected);
        cc.Set_Event_Volume(chord, c.newvol, c.add);
        EXPECT_EQ(RecordOf<QChordData>(cc, chord)->Volume, c.expected);
    }
    // TotalMods is the index of the last log entry, so -1 means an empty log.
    EXPECT_EQ(cc.TotalMods, -1);
    EXPECT_FALSE(cc.Channel_Was_Modified);
}

TEST_F(Editing, NoteChangesAndNotesLeavingTheRange) {
    // Both ends of 0 to 127 are valid pitches: 60 + 67 = 127 and 60 - 60 = 0 are kept, while 120 +
    // 10 = 130 is refused.
    struct Case {
        std::uint8_t note;
        std::int32_t newNote, add;
        bool kept;
        std::uint8_t result;
    } cases[] = {
        {120, Const_NoValue, 10, false, 0},  // above 127
        {5, Const_NoValue, -10, false, 0},   // below 0: removed likewise
        {60, Const_NoValue, 67, true, 127},  {60, Const_NoValue, -60, true, 0},
        {60, 64, Const_NoValue, true, 64},   {60, 128, Const_NoValue, false, 0},
    };
    for (const auto& c : cases) {
        deleteRequests.clear();
        ChannelClass cc;
        const std::int32_t id = IdOf(cc, AddNote(cc, 0, c.note));
        EXPECT_EQ(cc.Set_Event_Note(id, c.newNote, c.add), c.kept) << int(c.note) << " " << c.add;
        if (c.kept) {
            EXPECT_EQ(NoteOf(cc, id)->Note, c.result);
            EXPECT_TRUE(deleteRequests.empty());
        } else {
            EXPECT_EQ(deleteRequests, (std::vector<Request>{{0, id}}));
            EXPECT_EQ(NoteOf(cc, id)->Note, c.note);  // unchanged: the dispatcher deletes it
        }
    }
}

TEST_F(Editing, FreeNotesChordDropsTheNotesThatLeaveTheRange) {
    ChannelClass cc;
    const QChordData q = Chord({60, 125, 64}, 255, "Free");
    const std::int32_t id = IdOf(cc, cc.AddNewEvent(EventType_QChord, 0, &q));
    EXPECT_TRUE(cc.Set_Event_Note(id, Const_NoValue, 5));
    const QChordData* r = RecordOf<QChordData>(cc, id);
    EXPECT_EQ(r->Count, 1);
    EXPECT_EQ(r->Notes[0], 65);
    EXPECT_EQ(r->ChordType, 255);

    const QChordData low = Chord({3, 10}, 255);
    const std::int32_t lowId = IdOf(cc, cc.AddNewEvent(EventType_QChord, 0, &low));
    // The first note would be 3 - 5 = -2, so the whole chord goes, although 10 - 5 = 5 would still
    // fit.
    EXPECT_FALSE(cc.Set_Event_Note(lowId, Const_NoValue, -5));
    EXPECT_EQ(deleteRequests.back().id, lowId);
}

TEST_F(Editing, ChordWithATypeIsRebuiltByTheChordCode) {
    struct Call {
        std::int32_t root, type, octave;
        bool setName;
    };
    std::vector<Call> calls;
    // Takes the place of the chord code and sets just the root and the first note. That is enough,
    // because the next edit works out root and octave from the first note: root 0 and octave 4
    // give 0 + 48 + 12 = 60.
    Services().BuildQChord = [&](QChordData& q, std::int32_t root, std::int32_t type, std::int32_t octave,
                                 bool setName) {
        calls.push_back({root, type, octave, setName});
        q.Root = static_cast<std::uint8_t>(root);
        q.Notes[0] = static_cast<std::uint8_t>(root + 12 * octave + 12);
    };
    ChannelClass cc;
    const QChordData q = Chord({57, 60, 64}, 1, "Am");
    const std::int32_t id = IdOf(cc, cc.AddNewEvent(EventType_QChord, 0, &q));
    // 57 + 3 = 60, which splits into root 60 mod 12 = 0 and octave 60 / 12 - 1 = 4. The builder is
    // told not to set the name; the list turns Am into Cm by itself.
    ASSERT_TRUE(cc.Set_Event_Note(id, Const_NoValue, 3));  // first note 60: C, octave 4
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].root, 0);
    EXPECT_EQ(calls[0].type, 1);
    EXPECT_EQ(calls[0].octave, 4);
    EXPECT_FALSE(calls[0].setName);
    EXPECT_EQ(RecordOf<QChordData>(cc, id)->NameText(), "Cm        ");

    // Here the builder is asked to write the name, since a new type changes more of it than the
    // root letter.
    ASSERT_TRUE(cc.Set_Event_ChordType(id, 4));  // first note now 60
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].root, 0);
    EXPECT_EQ(calls[1].type, 4);
    EXPECT_EQ(calls[1].octave, 4);
    EXPECT_TRUE(calls[1].setName);

    // A first note pushed below 0 takes the chord with it.
    EXPECT_FALSE(cc.Set_Event_Note(id, Const_NoValue, -61));
    EXPECT_EQ(deleteRequests.back().id, id);
    // 60 - 61 = -1 is caught before the chord code is called, so the number of calls stays at 2.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Editing, ChordNamesFollowTheNewRoot) {
    struct Case {
        const char* name;
        std::int32_t notation;
        std::int32_t add;
        const char* renamed;
    } cases[] = {
        // The chords' first note is 61 (C#/Db); the new root is that note moved by `add`.
        {"C#m7", 0, 1, "Dm7"},      // the two-letter C# wins over C
        {"c#m7", 0, 1, "Dm7"},      // any case
        {"Dbmaj7", 1, 2, "Ebmaj7"}, // a flat name is replaced whole
        {"Dbsus", 0, -1, "Csus"},
        {"  Db ", 1, 1, "D"},       // surrounding blanks go
        {"xyz", 0, 1, "xyz"},       // no note name: kept
        {"", 0, 1, ""},
    };
    for (const auto& c : cases) {
        // Decides how the new root is spelled: 61 + 2 = 63 is written Eb with notation 1. It is
        // global, so it has to be set again for each case before the edit.
        Global_Notation = c.notation;
        ChannelClass cc;
        const QChordData q = Chord({61, 64, 68}, 255, c.name);
        const std::int32_t id = IdOf(cc, cc.AddNewEvent(EventType_QChord, 0, &q));
        ASSERT_TRUE(cc.Set_Event_Note(id, Const_NoValue, c.add));
        std::string expected = c.renamed;
        // A name that does not begin with a note must come back exactly as it was stored. The
        // others are padded with blanks to the ten characters a name takes.
        if (std::string(c.renamed) == "xyz" || std::string(c.renamed).empty()) expected = q.NameText();
        else expected.resize(10, ' ');
        EXPECT_EQ(RecordOf<QChordData>(cc, id)->NameText(), expected) << c.name;
    }
}

TEST_F(Editing, MusicCreatorRootWrapsAndIsUpdated) {
    int updates = 0;
    Services().MCEventData_Update = [&](MCEventData& m) {
        ++updates;
        m.CtrlData[1] = 0xAB;
    };
    ChannelClass cc;
    MCEventData mc;
    mc.ChordNote = 11;
    mc.CtrlData[0] = 11;
    const std::int32_t id = IdOf(cc, cc.AddNewEvent(EventType_MCEvent, 0, &mc));
    // 11 + 2 = 13 wraps to 1, so this type is not sent for deletion when it passes the top of the
    // octave.
    ASSERT_TRUE(cc.Set_Event_Note(id, Const_NoValue, 2));
    const MCEventData* r = RecordOf<MCEventData>(cc, id);
    EXPECT_EQ(r->ChordNote, 1);
    EXPECT_EQ(r->CtrlData[0], 1);
    EXPECT_EQ(r->CtrlData[1], 0xAB);
    // The base note is 48 + 1 = 49, so asking for 57 means adding 8, and the root goes from 1 to
    // 9.
    ASSERT_TRUE(cc.Set_Event_Note(id, 48 + 9, Const_NoValue));  // absolute: the difference from the root
    EXPECT_EQ(RecordOf<MCEventData>(cc, id)->ChordNote, 9);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(cc.Get_Event_BaseNote(cc.GetEvent_I(id)), 57);
}

TEST_F(Editing, PropertiesReplaceTheRecord) {
    ChannelClass cc;
    const std::int32_t note = IdOf(cc, AddNote(cc, 0, 60, 2.0));
    // The length of 9.0 differs from the stored 2.0, which must stay: a note takes just pitch and
    // velocity from the replacement.
    const NoteData replacement = Note(72, 9.0, 33);
    cc.Set_Event_Properties(note, &replacement);
    EXPECT_EQ(NoteOf(cc, note)->Note, 72);
    EXPECT_EQ(NoteOf(cc, note)->Velocity, 33);
    EXPECT_EQ(NoteOf(cc, note)->Length, 2.0);  // the length stays

    AudioClipData clip;
    clip.LengthMS = 100;
    clip.FileN = 4;
    const std::int32_t audio = IdOf(cc, cc.AddNewEvent(EventType_AudioClip, 0, &clip));
    AudioClipData newer;  // as senders build it: not marked as held
    newer.LengthMS = 250;
    newer.FileN = 9;
    cc.Set_Event_Properties(audio, &newer);
    EXPECT_EQ(RecordOf<AudioClipData>(cc, audio)->LengthMS, 250);
    EXPECT_EQ(RecordOf<AudioClipData>(cc, audio)->FileN, 9);
    EXPECT_EQ(RecordOf<AudioClipData>(cc, audio)->Used, -1);

    const std::int32_t patch = IdOf(cc, cc.AddNewEvent(EventType_PatchChange, 0, std::int32_t{1}));
    // A patch change has no record in a store; the number itself is passed in and read back from
    // the event.
    cc.Set_Event_Properties(patch, std::int32_t{77});
    double start;
    std::int32_t type, id;
    EventData data;
    cc.ReadEvent(cc.GetEvent_I(patch), start, type, id, data);
    EXPECT_EQ(std::get<std::int32_t>(data), 77);

    BlockPayload payload{};
    const std::int32_t block = IdOf(cc, cc.AddNewEvent(EventType_Block, 0, &payload));
    payload[100] = 5;
    cc.Set_Event_Properties(block, &payload);
    EXPECT_EQ((*RecordOf<BlockPayload>(cc, block))[100], 5);
}

TEST_F(Editing, ReSortLinksByStartWithEqualStartsInSlotOrder) {
    ChannelClass cc;
    const std::int32_t a = IdOf(cc, AddNote(cc, 0));
    const std::int32_t b = IdOf(cc, AddNote(cc, 1));
    const std::int32_t c = IdOf(cc, AddNote(cc, 2));
    cc.Set_Event_StartTime(a, 4, Const_NoValueD);
    cc.Set_Event_StartTime(b, 2, Const_NoValueD);
    // After the two moves b and c both start at 2 and a at 4. b lies in slot 1 and c in slot 2, so
    // b comes first.
    cc.ReSort_StartTime();
    EXPECT_EQ(ChainSlots(cc), (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{b, c, a}));

    // A move onto the start of an event chained before it: the re-sort puts
    // the lower slot first.
    ChannelClass tie;
    const std::int32_t y = IdOf(tie, AddNote(tie, 3));  // slot 0
    const std::int32_t x = IdOf(tie, AddNote(tie, 1));  // slot 1, chained first
    tie.Set_Event_StartTime(y, 1, Const_NoValueD);
    // The move alone leaves the links as they were, so x is still first although both now start at
    // 1.
    EXPECT_EQ(ChainIDs(tie), (std::vector<std::int32_t>{x, y}));
    tie.ReSort_StartTime();
    EXPECT_EQ(ChainIDs(tie), (std::vector<std::int32_t>{y, x}));

    // Compaction moves the events down over deleted slots.
    cc.DeleteEvent(b, -1);
    // a keeps slot 0 and c drops from slot 2 to 1, while their IDs stay the same. That makes 2 the
    // next free slot.
    cc.ReSort_StartTime();
    EXPECT_EQ(cc.GetNextFreeI(), 2);
    EXPECT_EQ(ChainIDs(cc), (std::vector<std::int32_t>{c, a}));
    EXPECT_EQ(cc.GetEvent_I(c), 1);
    EXPECT_TRUE(cc.CheckList());
}

// A compaction (a deletion then a re-sort, a save, a load) leaves the order
// index to be built from the chain when first needed. A move made then must not
// slip into that index: the re-sort after the moves puts the chain in start
// order, and an event added before the re-sort goes where the walk of the chain
// puts it, without losing an event or closing a loop.
TEST_F(Editing, MovesAfterACompactionAreReSortedAndNewEventsFollowTheChain) {
    enum class Compaction { DeleteAndReSort, Save, Load };
    struct Case {
        const char* name;
        double from, to;                 // the move
        double added;                    // the event added after the move
        bool reSortFirst;                // the done message comes before the add
        std::vector<double> afterAdd;    // the chain's starts after the add
        std::vector<double> afterReSort; // and after the last re-sort
    };
    // A new event goes in front of the first chained event that starts later, even in an unsorted
    // chain. Moving 1 to 5 leaves 5, 2, 3, so an event at 4 lands before the 5 and gives 4, 5, 2,
    // 3 until the re-sort.
    const std::vector<Case> cases = {
        {"earlier, done, then add", 1, 0.5, 2.5, true, {0.5, 2, 2.5, 3}, {0.5, 2, 2.5, 3}},
        {"later, done, then add", 1, 2.5, 2.75, true, {2, 2.5, 2.75, 3}, {2, 2.5, 2.75, 3}},
        {"later, add first", 1, 5, 4, false, {4, 5, 2, 3}, {2, 3, 4, 5}},
        {"later, add after it", 1, 2.5, 2.75, false, {2.5, 2, 2.75, 3}, {2, 2.5, 2.75, 3}},
        {"later, add before the moved one", 1, 5, 0.5, false, {0.5, 5, 2, 3}, {0.5, 2, 3, 5}},
        {"later, add between", 1, 2.5, 2.25, false, {2.25, 2.5, 2, 3}, {2, 2.25, 2.5, 3}},
    };
    for (Compaction how : {Compaction::DeleteAndReSort, Compaction::Save, Compaction::Load}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", compaction " + std::to_string(static_cast<int>(how)));
            ChannelClass built;
            AddNote(built, 1);
            const std::int32_t gone = IdOf(built, AddNote(built, 1.5));
            AddNote(built, 2);
            AddNote(built, 3);
            built.DeleteEvent(gone, -1);
            io::BinaryWriter w;
            ChannelClass cc;
            if (how == Compaction::DeleteAndReSort) {
                built.ReSort_StartTime();
                cc = std::move(built);
            } else {
                // Saving compacts the list as well. Save goes on with the saved list itself, Load
                // with a new list read from the bytes.
                ASSERT_TRUE(built.SaveData_To_File_V2(w, 1));
                if (how == Compaction::Save) {
                    cc = std::move(built);
                } else {
                    io::BinaryReader r(w.Take());
                    ASSERT_TRUE(cc.LoadData_From_File_V2(r, 1).ok);
                }
            }
            ASSERT_EQ(ChainStarts(cc), (std::vector<double>{1, 2, 3}));
            // Read from cc rather than kept from the adds, because a loaded list numbers its IDs
            // anew.
            const std::int32_t moved = ChainIDs(cc)[0];
            ASSERT_TRUE(cc.Set_Event_StartTime(moved, c.to, Const_NoValueD));
            if (c.reSortFirst) {
                cc.ReSort_StartTime();
                std::vector<double> sorted = {c.to, 2, 3};
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(ChainStarts(cc), sorted);
            }
            AddNote(cc, c.added);
            EXPECT_EQ(ChainStarts(cc), c.afterAdd);
            // The chain may be out of start order here, so the check is called with false; after
            // the re-sort the plain check has to pass.
            EXPECT_TRUE(cc.CheckList(false));
            cc.ReSort_StartTime();
            EXPECT_EQ(ChainStarts(cc), c.afterReSort);
            EXPECT_TRUE(cc.CheckList());
        }
    }
}

TEST_F(Editing, DeletingRelinksTheChain) {
    ChannelClass cc;
    const std::int32_t a = IdOf(cc, AddNote(cc, 0));
    const std::int32_t b = IdOf(cc, AddNote(cc, 1));
    const std::int32_t c = IdOf(cc, AddNote(cc, 2));
    cc.DeleteEvent(a, -1);
    // Deleting the head must move FirstEventI to the next event, or a walk of the chain would
    // start at a deleted slot.
    EXPECT_EQ(cc.FirstEventI, cc.GetEvent_I(b));
    cc.DeleteEvent(Const_NoValue, cc.GetEvent_I(c));  // by slot
    EXPECT_EQ(ChainIDs(cc), std::vector<std::int32_t>{b});
    cc.DeleteEvent(b, -1);
    EXPECT_EQ(cc.FirstEventI, -1);
    EXPECT_EQ(cc.GetTotalEvents(), -1);
    cc.DeleteEvent(b, -1);  // nothing left to delete
    EXPECT_EQ(cc.GetTotalEvents(), -1);
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(Editing, TheLogFillsOnlyDuringPlaybackAndGrows) {
    ChannelClass cc;
    const std::int32_t id = IdOf(cc, AddNote(cc, 0));
    cc.Set_Event_StartTime(id, 1, Const_NoValueD);
    cc.Set_Event_Note(id, 61, Const_NoValue);
    cc.Add_Special_Mod(ModType_Take);
    EXPECT_EQ(cc.TotalMods, -1);
    EXPECT_FALSE(cc.Channel_Was_Modified);

    TrackChannelMods = true;
    const std::int32_t added = IdOf(cc, AddNote(cc, 3));
    cc.Set_Event_Note(id, 62, Const_NoValue);
    // A note has no chord type, yet the call is logged, as ModType_Properties.
    cc.Set_Event_ChordType(id, 3);
    cc.Add_Special_Mod(ModType_AudioEffects);
    cc.DeleteEvent(added, -1);
    // 150 entries on top of five make 155, so the last index is 154. The log has to grow on the
    // way without losing its early entries.
    for (int k = 0; k < 150; ++k) cc.Set_Event_StartTime(id, k, Const_NoValueD);
    EXPECT_TRUE(cc.Channel_Was_Modified);
    EXPECT_EQ(cc.TotalMods, 154);
    std::vector<std::int32_t> ids, types;
    cc.Get_Mods(ids, types);
    ASSERT_EQ(types.size(), 155u);
    EXPECT_EQ((std::vector<std::int32_t>(types.begin(), types.begin() + 5)),
              (std::vector<std::int32_t>{ModType_Added, ModType_Note, ModType_Properties, ModType_AudioEffects,
                                         ModType_Deleted}));
    // A special entry belongs to no event and is stored with ID 0.
    EXPECT_EQ((std::vector<std::int32_t>(ids.begin(), ids.begin() + 5)),
              (std::vector<std::int32_t>{added, id, id, 0, added}));
    EXPECT_EQ(types.back(), ModType_Start);
    cc.Clear_Mods();
    EXPECT_EQ(cc.TotalMods, -1);
    EXPECT_FALSE(cc.Channel_Was_Modified);
}

}  // namespace
