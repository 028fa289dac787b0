/*
 * Drives a channel's event list through operations that move or rewrite its records, and checks
 * that the events still find their own data. An event is known by an ID, and its data index leads
 * to its record in the store of its type; a deletion leaves the record there until Defrag_Data
 * closes the gap. Two tests zero bytes in an undo image to get records without an owner. The later
 * ones cover speed and bar changes, audio file marking and a text listing that lets window events
 * run.
 */
#include "ModelTestSupport.h"
#include <functional>
#include <memory>

#include "support/RecordingUi.h"

#include <memory>

#include "support/RecordingUi.h"

using namespace mvr;
using namespace mvr::test;

namespace {

class Compaction : public ModelTest {};

// Goes from ID to slot to data index, so it gives the record's place in its store, not the event's
// place in the list. The ID must still be in the list, as a deleted one gives slot -1.
std::int32_t DataIndexOf(const ChannelClass& cc, std::int32_t id) {
    return cc.GetEventSlot(cc.GetEvent_I(id)).DataIndex;
}

TEST_F(Compaction, RecordsMoveDownIntoFreedSlots) {
    ChannelClass cc;
    std::vector<std::int32_t> ids;
    for (std::uint8_t n = 60; n < 66; ++n) ids.push_back(IdOf(cc, AddNote(cc, n - 60.0, n)));
    cc.DeleteEvent(ids[1], -1);
    cc.DeleteEvent(ids[3], -1);
    cc.Defrag_Data();
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 4);
    // Records from the end fill the gaps: with records 1 and 3 freed, record 5 goes to 1 and
    // record 4 to 3.
    EXPECT_EQ(DataIndexOf(cc, ids[5]), 1);
    EXPECT_EQ(DataIndexOf(cc, ids[4]), 3);
    for (std::size_t k : {0u, 2u, 4u, 5u}) EXPECT_EQ(NoteOf(cc, ids[k])->Note, 60 + k);
    EXPECT_TRUE(cc.CheckList());
}

// A note of pitch 0 looks like a free slot in the stored form; compaction keeps
// it all the same.
TEST_F(Compaction, NotesOfPitchZeroSurvive) {
    ChannelClass cc;
    const std::uint8_t pitches[] = {0, 60, 0, 72, 0};
    std::vector<std::int32_t> ids;
    for (int k = 0; k < 5; ++k) ids.push_back(IdOf(cc, AddNote(cc, k, pitches[k], 1.0 + k)));
    cc.DeleteEvent(ids[1], -1);
    cc.Defrag_Data();
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 4);
    for (int k : {0, 2, 3, 4}) {
        EXPECT_EQ(NoteOf(cc, ids[k])->Note, pitches[k]) << k;
        EXPECT_EQ(NoteOf(cc, ids[k])->Length, 1.0 + k) << k;
    }
    // Saved and read back, and compacted again after another deletion.
    io::BinaryWriter w;
    cc.SaveData_To_File_V2(w, 1);
    ChannelClass loaded;
    io::BinaryReader r(w.Take());
    ASSERT_TRUE(loaded.LoadData_From_File_V2(r, 1).ok);
    // IDs are taken from the loaded list, since loading numbers them anew. The chain holds lengths
    // 1, 3, 4 and 5, as the note of length 2 was deleted before the save.
    const std::vector<std::int32_t> chain = ChainIDs(loaded);
    ASSERT_EQ(chain.size(), 4u);
    loaded.DeleteEvent(chain[0], -1);
    loaded.Defrag_Data();
    EXPECT_EQ(NoteOf(loaded, chain[1])->Length, 3.0);
    EXPECT_EQ(NoteOf(loaded, chain[2])->Note, 72);
    EXPECT_EQ(NoteOf(loaded, chain[3])->Length, 5.0);
    EXPECT_TRUE(loaded.CheckList());
}

// Compacting the note store must not touch a QChord event that happens to use
// the same data index.
TEST_F(Compaction, OnlyEventsOfTheStoresTypeAreRetargeted) {
    ChannelClass cc;
    std::vector<std::int32_t> chords, notes;
    for (int k = 0; k < 3; ++k) {
        QChordData q;
        q.Count = 1;
        q.Notes[0] = static_cast<std::uint8_t>(40 + k);
        q.SetNameText("Q" + std::to_string(k));
        chords.push_back(IdOf(cc, cc.AddNewEvent(EventType_QChord, k, &q)));
    }
    for (int k = 0; k < 3; ++k) notes.push_back(IdOf(cc, AddNote(cc, k, static_cast<std::uint8_t>(70 + k))));
    // The two stores get different gaps: note record 2 moves to 1 and chord record 2 to 0. Were
    // the note's move applied to every event with data index 2, the last chord would end up
    // reading the wrong record.
    cc.DeleteEvent(notes[1], -1);
    cc.DeleteEvent(chords[0], -1);
    cc.Defrag_Data();
    EXPECT_EQ(RecordOf<QChordData>(cc, chords[1])->NameText(), "Q1        ");
    EXPECT_EQ(RecordOf<QChordData>(cc, chords[2])->NameText(), "Q2        ");
    EXPECT_EQ(NoteOf(cc, notes[0])->Note, 70);
    EXPECT_EQ(NoteOf(cc, notes[2])->Note, 72);
    EXPECT_EQ(cc.GetStoreCount(EventType_Note), 2);
    EXPECT_EQ(cc.GetStoreCount(EventType_QChord), 2);
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(Compaction, ARecordNoEventKeepsIsDroppedWhenItMustMove) {
    ChannelClass cc;
    const std::int32_t a = IdOf(cc, AddNote(cc, 0, 60));
    const std::int32_t b = IdOf(cc, AddNote(cc, 1, 61));
    AddNote(cc, 2, 62);
    cc.DeleteEvent(b, -1);
    io::BinaryWriter w;
    cc.UNDO_SaveData_To_File(w);
    std::string image = w.Take();
    // An event takes 23 bytes, with Valid after the ID (4), start (8), type (1) and data index
    // (4), hence offset 17. Skipping 24 leading bytes and two events gives 24 + 46 + 17 = 87.
    image.replace(24 + 2 * 23 + 17, 2, std::string(2, '\0'));  // the third event's Valid: its record is orphaned
    ChannelClass orphan;
    io::BinaryReader r(image);
    ASSERT_TRUE(orphan.UNDO_LoadData_From_File(r).ok);
    EXPECT_EQ(orphan.GetStoreCount(EventType_Note), 3);
    orphan.Defrag_Data();
    EXPECT_EQ(orphan.GetStoreCount(EventType_Note), 1);
    EXPECT_EQ(NoteOf(orphan, a)->Note, 60);
    EXPECT_TRUE(orphan.CheckList());
}

// After compaction a store holds exactly the records events refer to, also
// when the record nothing refers to would not have to move.
TEST_F(Compaction, ARecordNoEventKeepsIsDroppedWhereverItLies) {
    ChannelClass cc;
    AddNote(cc, 0, 60);
    const std::int32_t b = IdOf(cc, AddNote(cc, 1, 61));
    io::BinaryWriter w;
    cc.UNDO_SaveData_To_File(w);
    std::string image = w.Take();
    image.replace(24 + 17, 2, std::string(2, '\0'));  // the first event's Valid
    ChannelClass orphan;
    io::BinaryReader r(image);
    ASSERT_TRUE(orphan.UNDO_LoadData_From_File(r).ok);
    orphan.Defrag_Data();
    EXPECT_EQ(orphan.GetStoreCount(EventType_Note), 1);
    EXPECT_EQ(NoteOf(orphan, b)->Note, 61);
    // The surviving record takes the place of the dropped one, so its event must be retargeted
    // from 1 to 0.
    EXPECT_EQ(DataIndexOf(orphan, b), 0);
}

TEST_F(Compaction, MusicCreatorRecordsEndInStartOrder) {
    ChannelClass cc;
    const auto add = [&](double start, std::uint8_t tag) {
        MCEventData m;
        m.CtrlData[5] = tag;
        m.Length = tag;
        return IdOf(cc, cc.AddNewEvent(EventType_MCEvent, start, &m));
    };
    const std::int32_t a = add(4, 'A');
    const std::int32_t b = add(8, 'B');
    const std::int32_t c = add(0, 'C');  // records in start order: 2, 0, 1
    // The new order is a ring: record 2 goes to 0, 0 to 1 and 1 to 2. Copying in place without a
    // spare would overwrite a record before it was moved.
    cc.Defrag_Data();
    EXPECT_EQ(DataIndexOf(cc, c), 0);
    EXPECT_EQ(DataIndexOf(cc, a), 1);
    EXPECT_EQ(DataIndexOf(cc, b), 2);
    EXPECT_EQ(RecordOf<MCEventData>(cc, a)->CtrlData[5], 'A');
    EXPECT_EQ(RecordOf<MCEventData>(cc, b)->CtrlData[5], 'B');
    EXPECT_EQ(RecordOf<MCEventData>(cc, c)->CtrlData[5], 'C');
    cc.DeleteEvent(a, -1);
    cc.Defrag_Data();
    EXPECT_EQ(cc.GetStoreCount(EventType_MCEvent), 2);
    EXPECT_EQ(RecordOf<MCEventData>(cc, b)->CtrlData[5], 'B');
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(Compaction, SpeedChangeScalesStartsAndBeatLengths) {
    ChannelClass cc;
    const std::int32_t note = IdOf(cc, AddNote(cc, 4, 60, 2));
    QChordData q;
    q.Length = 4;
    const std::int32_t chord = IdOf(cc, cc.AddNewEvent(EventType_QChord, 8, &q));
    MCEventData m;
    m.Length = 8;
    const std::int32_t mc = IdOf(cc, cc.AddNewEvent(EventType_MCEvent, 16, &m));
    AudioClipData clip;
    clip.LengthMS = 1000;
    const std::int32_t audio = IdOf(cc, cc.AddNewEvent(EventType_AudioClip, 2, &clip));
    // Asks for the length before the change, so that the -1 checked below shows that no cached
    // length outlives a new speed.
    cc.Get_ChannelLength_Beats();
    // Beats scale by the factor: starts 2, 4, 8, 16 become 1, 2, 4, 8 and a length of 2 becomes 1.
    // An audio clip's length is in milliseconds and stays at 1000.
    cc.Project_ChangeSpeed(0.5f);
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{1, 2, 4, 8}));
    EXPECT_EQ(NoteOf(cc, note)->Length, 1);
    EXPECT_EQ(RecordOf<QChordData>(cc, chord)->Length, 2);
    EXPECT_EQ(RecordOf<MCEventData>(cc, mc)->Length, 4);
    EXPECT_EQ(RecordOf<AudioClipData>(cc, audio)->LengthMS, 1000);
    EXPECT_EQ(cc.GetLengthCache(), -1);
    EXPECT_TRUE(cc.CheckList());
}

TEST_F(Compaction, BarOperations) {
    ChannelClass cc;
    for (double s : {7.5, 8.0, 10.0, 12.0, 14.0}) AddNote(cc, s);
    cc.MC_DeleteBarEvents(2, 1);
    EXPECT_EQ(ChainStarts(cc), (std::vector<double>{7.5, 8.0, 10.0}));
    EXPECT_EQ(cc.GetTotalEvents(), 2);
    EXPECT_TRUE(cc.CheckList());

    ChannelClass moved;
    for (double s : {11.9, 12.0, 13.0}) AddNote(moved, s);
    // Events from beat 12 on move by 8 beats, two bars of four: 12 becomes 20 and 13 becomes 21,
    // while 11.9 lies just before the bar and stays.
    moved.MC_MoveBarEvents(3, 2);
    EXPECT_EQ(ChainStarts(moved), (std::vector<double>{11.9, 20.0, 21.0}));
    EXPECT_TRUE(moved.CheckList());
    AddNote(moved, 15);  // the list is still in order for new events
    EXPECT_EQ(ChainStarts(moved), (std::vector<double>{11.9, 15.0, 20.0, 21.0}));
}

TEST_F(Compaction, UsedAudioFilesAreMarked) {
    std::vector<std::int32_t> marked;
    Services().Mark_AudioFileUsed = [&](std::int32_t n) { marked.push_back(n); };
    ChannelClass cc;
    AudioClipData clip;
    clip.FileN = 8;
    cc.AddNewEvent(EventType_AudioClip, 10, &clip);
    AddNote(cc, 0);
    clip.FileN = 3;
    cc.AddNewEvent(EventType_AudioClip, 0, &clip);
    // The clip with file 8 was added first but starts last, so following the chain would give 3,
    // 8. The note between them marks nothing.
    cc.wGen_CC_UsedWav_List();
    EXPECT_EQ(marked, (std::vector<std::int32_t>{8, 3}));  // slot order
}

// Lets a test act while the listing lets window events run.
class PumpingUi : public RecordingUi {
public:
    void ProcessEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
    std::function<void()> onPump;
    int pumps = 0;
};

TEST_F(Compaction, TheDeveloperListingSurvivesItsChannelBeingDeletedAndASecondRequestMeanwhile) {
    std::vector<std::string> clipboard;
    Services().SetClipboardText = [&](const std::string& t) { clipboard.push_back(t); };
    PumpingUi ui;
    auto cc = std::make_unique<ChannelClass>();
    // The reset in the hook empties cc, so both calls go through this copy of the pointer. It
    // dangles once the first pass is over.
    ChannelClass* const raw = cc.get();
    for (int k = 0; k < 4; ++k) AddNote(*cc, k, 60 + k);
    ui.onPump = [&] {
        // Later passes must leave at once, because raw points to a deleted channel by then.
        if (ui.pumps != 1) return;
        raw->Dbg_PrintEventList();  // asked again from the menu while the first runs
        cc.reset();                 // and the channel deleted
    };
    raw->Dbg_PrintEventList();
    EXPECT_EQ(cc, nullptr);
    ASSERT_EQ(clipboard.size(), 1u);  // only the first request produced a listing
    // 63 is the pitch of the last note, so the listing is complete although its channel went away
    // in the first pass.
    EXPECT_NE(clipboard[0].find("Note: 63"), std::string::npos);
    EXPECT_EQ(ui.pumps, 4);  // one pass per line of the list, none for the nested request
}

TEST_F(Compaction, DeveloperListing) {
    std::vector<std::string> clipboard;
    Services().SetClipboardText = [&](const std::string& t) { clipboard.push_back(t); };
    ChannelClass cc;
    cc.ChannelID = 5;
    AddNote(cc, 0, 60);
    cc.Dbg_PrintEventList();
    EXPECT_TRUE(clipboard.empty());  // fewer than two events
    MCEventData m;
    m.ChordNote = 2;
    cc.AddNewEvent(EventType_MCEvent, 5.5, &m);
    cc.AddNewEvent(EventType_PatchChange, 0, std::int32_t{33});
    cc.Dbg_PrintEventList();
    ASSERT_EQ(clipboard.size(), 1u);
    // Start 5.5 prints as bar 2, beat 2.5, both counted from 1 with four beats to a bar. Root 2
    // prints as 48 + 2 = 50, D3. For the patch change, the data index is the patch number itself.
    EXPECT_EQ(clipboard[0],
              "Event list - Channel ID (5)\r\n"
              "1:1.0 - Note: 60 C4 (Data index 0)\r\n"
              "1:1.0 - : 0 C (Data index 33)\r\n"
              "2:2.5 - MC Event: 50 D3 (Data index 0)\r\n");
}

TEST_F(Compaction, AChannelRemovedWhileTheListingLetsWindowsRunIsNotReadAgain) {
    RecordingUi ui;
    std::vector<std::string> clipboard;
    Services().SetClipboardText = [&](const std::string& t) { clipboard.push_back(t); };
    auto cc = std::make_unique<ChannelClass>();
    for (double start : {0.0, 1.0, 2.0}) AddNote(*cc, start);
    const std::string text = cc->Dbg_EventListText();
    ChannelClass* listed = cc.get();
    // The first pending window event deletes the channel.
    ui.onProcessEvents = [&cc] { cc.reset(); };
    listed->Dbg_PrintEventList();
    // One pass per event: the channel is gone after the first, yet the other two still follow.
    // Resetting the empty pointer again does nothing.
    EXPECT_EQ(ui.eventRuns, 3);
    EXPECT_EQ(clipboard, std::vector<std::string>{text});
}

}  // namespace
