// Rendering channels into the event player's lists, record by record, and the
// hand-over: list numbers, buffer sizes, the replacement of an edited channel's
// list, and the stop-and-wait.

#include <algorithm>
#include <gtest/gtest.h>

#include "../output/SoundOutputFixture.h"
#include "ChannelClassTestAccess.h"
#include "SoundModelFakes.h"
#include "model/ChannelClass.h"
#include "platform/eventplayer/Corvane.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

// The Unused field is printed when it is not zero, so a stray value there breaks the comparison
// with the expected strings, which never mention it.
std::string Rec(const RenderEvent& e) {
    return "{" + Num(e.Time) + "," + std::to_string(e.Channel) + "," + std::to_string(e.Note) + "," +
           std::to_string(e.Value) + (e.Unused != 0 ? ",unused " + std::to_string(e.Unused) : "") + "}";
}
Strings Recs(const std::vector<RenderEvent>& v) {
    Strings out;
    for (const auto& e : v) out.push_back(Rec(e));
    return out;
}

class RenderTest : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        // The resets come before the player is installed, so leftovers of an earlier test cannot
        // replace it or add part players of their own.
        ResetRenderModule();
        ResetPartPlayers();
        RenderModuleServices().Player = &player_;
        OpenMidiDevice();
    }
    void TearDown() override {
        // The module holds the address of player_, a member of this fixture, so it is reset while
        // that object still exists.
        ResetRenderModule();
        ResetPartPlayers();
        SoundOutputTest::TearDown();
    }
    static ChannelClass& CC(std::int32_t slot) { return RequireChannelClass(slot); }
    // The note is handed over by address and is gone when this returns. The tests render its
    // values later, so they rely on the channel keeping its own copy.
    static void AddNote(std::int32_t slot, double start, std::uint8_t note, std::uint8_t vel, double len) {
        NoteData n;
        n.Note = note;
        n.Velocity = vel;
        n.Length = len;
        CC(slot).AddNewEvent(EventType_Note, start, &n);
    }
    static void AddPatch(std::int32_t slot, double start, std::int32_t index) {
        CC(slot).AddNewEvent(EventType_PatchChange, start, EventData{index});
    }

    RecordingPlayer player_;
    Log log_;
};

TEST_F(RenderTest, TwoNotesOfAChannelRenderAsTheirOnAndOffRecords) {
    MidiChannel(5, 3);
    AddNote(5, 1.0, 62, 90, 1.0);  // added out of order: the list follows start order
    AddNote(5, 0.0, 60, 100, 1.0);
    ASSERT_TRUE(RenderAllChannels(false, -1));
    ASSERT_EQ(player_.buffers.size(), 1u);
    EXPECT_EQ(player_.buffers[0], std::make_pair(0, 5));  // one list, five records before the closing one
    ASSERT_EQ(player_.lists.size(), 1u);
    EXPECT_EQ(player_.lists[0].how, "add");
    EXPECT_EQ(player_.lists[0].number, 0);
    // The header has 3000 in the note field and the slot, 5, as its value; the note records carry
    // the output, 3. A note's end is a record with velocity 0 at start plus length, here 0 + 1 =
    // 1. The all-zero record is the closing one, added on hand-over and absent from what
    // RenderChannel returns.
    EXPECT_EQ(Recs(player_.lists[0].records),
              (Strings{"{0,0,3000,5}", "{0,3,60,100}", "{1,3,60,0}", "{1,3,62,90}", "{2,3,62,0}", "{0,0,0,0}"}));
}

// No operation of the list closes its chain into a loop; should one arise, the
// rendering still ends, after one step per slot of the list at most.
TEST_F(RenderTest, ALoopedChainStillEndsItsRendering) {
    MidiChannel(5, 3);
    AddNote(5, 0.0, 60, 100, 1.0);
    AddNote(5, 1.0, 62, 90, 1.0);
    // The first note sits in slot 0 and the second in slot 1. Pointing slot 1 back at slot 0 makes
    // the chain run 0, 1, 0, 1 without an end.
    ChannelClassTestAccess::SetNextI(CC(5), 1, 0);
    const Render_MidiEventColClass list = RenderChannel(5);
    const std::int32_t slots = CC(5).GetEventsUpperBound() + 1;
    // The bound is the header plus an on and an off record for each permitted step.
    EXPECT_LE(list.TotalEvents(), 1 + 2 * slots);
    EXPECT_EQ(Recs(list.Records()).at(1), "{0,3,60,100}");
}

TEST_F(RenderTest, NotesOfAThousandthOfABeatOrLessProduceNothing) {
    // The limit itself is excluded: a length of 0.001 gives no records, while 0.0011 gives an on
    // at 0.5 and an off at 0.5011. A negative length is dropped like a zero one, so no off record
    // comes before its on.
    const struct {
        double length;
        Strings records;
    } cases[] = {{0.0, {"{0,0,3000,0}"}},
                 {0.001, {"{0,0,3000,0}"}},
                 {0.0011, {"{0,0,3000,0}", "{0.5,0,70,80}", "{0.5011,0,70,0}"}},
                 {-1.0, {"{0,0,3000,0}"}}};
    for (const auto& c : cases) {
        // Each case uses slot 0 again, so the channel table has to be emptied first.
        ResetGlobalChannels();
        MidiChannel(0, 0);
        AddNote(0, 0.5, 70, 80, c.length);
        EXPECT_EQ(Recs(RenderChannel(0).Records()), c.records) << c.length;
    }
    // An empty channel is its header; handed over, header and closing record.
    ResetGlobalChannels();
    MidiChannel(0, 0);
    ASSERT_TRUE(RenderAllChannels(false, -1));
    EXPECT_EQ(Recs(player_.lists.at(0).records), (Strings{"{0,0,3000,0}", "{0,0,0,0}"}));
}

TEST_F(RenderTest, APatchChangeIsRenderedAndSentAtOnceTheLastOneStays) {
    // The rendered value packs the two numbers of the entry as second * 256 + first: 1 * 256 + 5 =
    // 261 here, and 0 * 256 + 7 = 7 for the entry below.
    MelodicPatchList[4] = PatchEntry{"a", 5, 1, 0};
    MelodicPatchList[6] = PatchEntry{"b", 7, 0, 0};
    MidiChannel(2, 9);  // the drums output too takes melodic entries here
    AddPatch(2, 0.0, 4);
    AddPatch(2, 2.0, 6);
    AddPatch(2, 3.0, 200);  // a free entry names no sound
    // Forgets what was sent so far, so the messages compared below come from the rendering alone.
    ClearSent();
    EXPECT_EQ(Recs(RenderChannel(2).Records()), (Strings{"{0,0,3000,2}", "{0,9,1000,261}", "{2,9,1000,7}"}));
    // Each patch goes out as a bank select (B9 00) followed by a program change (C9) on channel 9.
    // Both pairs leave during rendering, whatever their beats, so the device ends on program 7.
    EXPECT_EQ(Sent(), (Strings{"B9 00 01", "C9 05 00", "B9 00 00", "C9 07 00"}));
}

TEST_F(RenderTest, ChordsAndPartsAppendThroughTheirPlayers) {
    InstallPartFakes(log_);
    MidiChannel(4, 6);
    QChordData chord;
    chord.Length = 2.5;
    CC(4).AddNewEvent(EventType_QChord, 1.0, &chord);
    MCEventData mc;
    mc.Length = 4.0;
    mc.PrePatternLength = 1.0;
    mc.Style = 3;
    mc.CtrlData[0] = 9;
    mc.CtrlData[200] = 7;
    // The same variable is changed and added again below, yet this event still renders with a
    // lead-in of 1.0, starting at 8 - 1 = 7. The channel therefore stores a copy.
    CC(4).AddNewEvent(EventType_MCEvent, 8.0, &mc);
    // The start would be 1.5 - 2.0 = -0.5, so the event leaves neither records nor calls in the
    // log.
    mc.PrePatternLength = 2.0;  // its lead-in would begin before the song
    CC(4).AddNewEvent(EventType_MCEvent, 1.5, &mc);

    // Records are appended event by event and note by note, not sorted by time: the off at 3.5 is
    // followed by the next chord note's on at 1.
    EXPECT_EQ(Recs(RenderChannel(4).Records()),
              (Strings{"{0,0,3000,4}", "{1,6,60,90}", "{3.5,6,60,0}", "{1,6,64,90}", "{3.5,6,64,0}", "{1,6,67,90}",
                       "{3.5,6,67,0}", "{7,1,36,127}", "{7.5,1,36,0}"}));
    // The part is given its start with the lead-in taken off and its length, 7 and 4, then the
    // channel's slot. Elements 0 and 200 of CtrlData arrive as 9 and 7.
    EXPECT_EQ(log_, (Strings{"chord set len 2.5 octave 0 start 1 song clock",
                             "chord render out 6 vol 90 mute 1 len 2.5", "chord released", "part style 3 pre auto",
                             "part params 7 4 slot 4", "part data 9 7", "part render", "part released"}));

    // Without the chord and Music Creator code such events produce nothing.
    ResetPartPlayers();
    EXPECT_EQ(Recs(RenderChannel(4).Records()), Strings{"{0,0,3000,4}"});
}

TEST_F(RenderTest, AllChannelsAreHandedOverInSlotOrderThenTheMusicCreatorsLists) {
    MidiChannel(0, 0);
    AddChannel(1001, true, 1, true, "");  // audio: no list
    MidiChannel(2, 1);
    MidiChannel(7, 2);
    AddNote(0, 0.0, 60, 100, 1.0);
    AddNote(2, 0.0, 61, 100, 1.0);
    AddNote(2, 1.0, 62, 100, 1.0);
    AddNote(7, 0.0, 63, 100, 1.0);
    int prepared = 0;
    PartPlayers().MC_PreparePlayback = [&] { ++prepared; };
    PartPlayers().MC_RenderSong = [] {
        std::vector<Render_MidiEventColClass> lists;
        for (int work : {40, 41}) {
            lists.push_back(RenderChannelHeader(work));
            for (int i = 0; i < 4; ++i) AddRenderEvent(lists.back(), 12, i, 50, 100);
        }
        return lists;
    };

    ASSERT_TRUE(RenderAllChannels(true, 2));  // slot 2 is being recorded: its header only
    EXPECT_EQ(prepared, 1);
    // The first number is the highest list number, 4 for five lists, and the second the longest
    // list without its closing record: a Music Creator list has a header and 4 records, so 5.
    EXPECT_EQ(player_.buffers, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 5}}));
    Strings got;
    for (const auto& l : player_.lists)
        got.push_back(l.how + " " + std::to_string(l.number) + " " + Rec(l.records[0]) + " x" +
                      std::to_string(l.records.size()));
    // The counts include the closing record. Slot 2 holds two notes but is being recorded, so it
    // gives 2 records instead of 6. List numbers run on without a gap for the audio channel in
    // slot 1.
    EXPECT_EQ(got, (Strings{"add 0 {0,0,3000,0} x4", "add 1 {0,0,3000,2} x2", "add 2 {0,0,3000,7} x4",
                            "add 3 {0,0,3000,40} x6", "add 4 {0,0,3000,41} x6"}));

    // The players prepare the Music Creator themselves.
    player_.lists.clear();
    ASSERT_TRUE(RenderAllChannels(false, -1));
    EXPECT_EQ(prepared, 1);
    // With no channel being recorded, slot 2 renders in full: header, 2 * 2 note records and the
    // closing one.
    EXPECT_EQ(player_.lists.at(1).records.size(), 6u);

    // A refused buffer hands nothing over.
    player_.lists.clear();
    player_.answerBuffers = 0;
    EXPECT_FALSE(RenderAllChannels(false, -1));
    EXPECT_TRUE(player_.lists.empty());
}

TEST_F(RenderTest, AnEditedChannelReplacesItsListByItsNumberAmongTheMidiChannels) {
    MidiChannel(0, 0);
    AddChannel(1001, true, 1, true, "");
    MidiChannel(2, 1);
    MidiChannel(7, 2);
    AddNote(7, 3.0, 65, 90, 0.5);
    const struct {
        std::int32_t slot;
        // The number counts the MIDI channels in front of the slot. Audio slot 1 is passed over,
        // so slots 0, 2 and 7 have lists 0, 1 and 2, as in a full hand-over.
        std::int32_t number;
    } cases[] = {{7, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        player_.lists.clear();
        RenderModifiedChannel(c.slot);
        ASSERT_EQ(player_.lists.size(), 1u);
        EXPECT_EQ(player_.lists[0].how, "modded");
        EXPECT_EQ(player_.lists[0].number, c.number) << c.slot;
        EXPECT_EQ(player_.lists[0].records.front().Value, c.slot);
    }
    player_.lists.clear();
    RenderModifiedChannel(7);
    EXPECT_EQ(Recs(player_.lists[0].records), (Strings{"{0,0,3000,7}", "{3,2,65,90}", "{3.5,2,65,0}", "{0,0,0,0}"}));
}

TEST(RenderList, TheListGrowsByTwoHundredRecordsKeepingItsContents) {
    Render_MidiEventColClass list;
    EXPECT_EQ(list.Room(), 201);
    // Fills the initial room exactly; the list must not grow before a record finds no place.
    for (int i = 0; i < 201; ++i) AddRenderEvent(list, i % 32, i * 0.25, i % 128, i);
    EXPECT_EQ(list.Room(), 201);
    AddRenderEvent(list, 5, 99.0, 1000, 70000);  // the 202nd: 16-bit fields are narrowed
    EXPECT_EQ(list.Room(), 401);
    // This is a true count, unlike ChannelClass::GetTotalEvents, which gives the last index.
    ASSERT_EQ(list.TotalEvents(), 202);
    for (int i = 0; i < 201; ++i) {
        std::int16_t ch = -1, note = -1, value = -1;
        double t = -1.0;
        ASSERT_TRUE(list.GetEvent(i, ch, t, note, value));
        EXPECT_EQ(ch, i % 32);
        EXPECT_EQ(t, i * 0.25);
        EXPECT_EQ(note, i % 128);
        EXPECT_EQ(value, i);
    }
    std::int16_t ch = 0, note = 0, value = 0;
    double t = 0.0;
    ASSERT_TRUE(list.GetEvent(201, ch, t, note, value));
    // The value wraps to its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(value, static_cast<std::int16_t>(70000 - 65536));
    EXPECT_FALSE(list.GetEvent(202, ch, t, note, value));
    EXPECT_FALSE(list.GetEvent(-1, ch, t, note, value));
    // 202 + 200 = 402 records pass the room of 401, which forces a second step of 200.
    for (int i = 0; i < 200; ++i) AddRenderEvent(list, 0, 0.0, 0, 0);
    EXPECT_EQ(list.Room(), 601);
}

class StopAndWait : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderModule();
        RenderModuleServices().Player = &player_;
        // Time moves by 7 ms per pump and in no other way, so the tests can count pumps and
        // measure the wait without sleeping.
        RenderModuleServices().ProcessEvents = [this] {
            ++pumps_;
            now_ += 7;
        };
        RenderModuleServices().NowMs = [this] { return now_; };
    }
    void TearDown() override { ResetRenderModule(); }
    RecordingPlayer player_;
    int pumps_ = 0;
    std::int64_t now_ = 1000;
};

TEST_F(StopAndWait, WindowEventsRunUntilThePlayerReportsPaused) {
    player_.pausedAfterAsks = 3;
    EXPECT_TRUE(StopPlayerAndWait());
    EXPECT_EQ(player_.stops, 1);
    EXPECT_EQ(pumps_, 3);
}

TEST_F(StopAndWait, APlayerThatNeverPausesIsNotWaitedForForever) {
    player_.pausedAfterAsks = -1;
    EXPECT_FALSE(StopPlayerAndWait());
    // The wait gives up at the first pump that reaches 5000 ms: 714 pumps make 4998 and 715 make
    // 5005, hence the upper bound of 5010.
    EXPECT_GE(now_ - 1000, 5000);
    EXPECT_LT(now_ - 1000, 5010);
    EXPECT_EQ(player_.stops, 1);  // the stop is synchronous: asking again would change nothing
}

TEST_F(StopAndWait, AStopAskedForWhileWaitingWaitsWithoutLettingEventsRunAgain) {
    player_.pausedAfterAsks = 4;
    int depth = 0;
    int deepest = 0;
    bool innerStopped = false;
    // This takes the place of the pump installed in SetUp, so it has to count and advance the
    // clock itself. depth would reach 2 if the inner wait ran events.
    RenderModuleServices().ProcessEvents = [&] {
        ++pumps_;
        now_ += 7;
        deepest = std::max(deepest, ++depth);
        if (pumps_ == 1) innerStopped = StopPlayerAndWait();  // a second Stop clicked meanwhile
        --depth;
    };
    EXPECT_TRUE(StopPlayerAndWait());
    EXPECT_TRUE(innerStopped);
    EXPECT_EQ(deepest, 1);  // the inner wait let no events run
    EXPECT_EQ(pumps_, 1);   // and the outer one found the player paused when it came back
    // The inner call also passes its stop on to the player; only the event pumping is held back.
    EXPECT_EQ(player_.stops, 2);
}

TEST(StopAndWaitLibrary, TheProgramsPlayerIsPausedOnceStopped) {
    ResetRenderModule();
    // The reset leaves the program's own player in use, and this test has no window events to run
    // while waiting for it.
    RenderModuleServices().ProcessEvents = [] {};
    ASSERT_TRUE(corvane::InitDLL());
    corvane::Player_Start();
    EXPECT_TRUE(StopPlayerAndWait());
    EXPECT_NE(corvane::Player_IsPaused(), 0);
    corvane::FreeDLL();
    EXPECT_TRUE(StopPlayerAndWait());  // no player: nothing to wait for
    ResetRenderModule();
}

}  // namespace
}  // namespace mvr::test
