// The in-process channel player, stepped by hand through song positions as a run
// loop's clock would give them. Notes are heard on a loopback MIDI device;
// QChords and Music Creator parts are recording doubles.

#include <gtest/gtest.h>

#include <set>

#include "../output/SoundOutputFixture.h"
#include "SoundModelFakes.h"
#include "output/CHannelPlayerClass.h"
#include "model/ChannelClass.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

class ChannelPlayerTest : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        ResetRenderModule();
        ResetPartPlayers();
        RenderModuleServices().Player = &library_;
        OpenMidiDevice();
        InstallPartFakes(log_, {70, 72}, 90);
        ChannelRecord& r = MidiChannel(0, 3);
        r.Intensity = 100;
    }
    void TearDown() override {
        TrackChannelMods = false;
        ResetRenderModule();
        ResetPartPlayers();
        SoundOutputTest::TearDown();
    }

    static ChannelClass& CC() { return RequireChannelClass(0); }
    static std::int32_t AddNote(double start, std::uint8_t note, double len, std::uint8_t vel = 100) {
        NoteData n;
        n.Note = note;
        n.Velocity = vel;
        n.Length = len;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_Note, start, &n));
    }
    static std::int32_t AddMC(double start, double len, double pre) {
        MCEventData mc;
        mc.Length = len;
        mc.PrePatternLength = pre;
        mc.Style = 3;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_MCEvent, start, &mc));
    }
    static std::int32_t AddChord(double start, double len) {
        QChordData q;
        q.Length = len;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_QChord, start, &q));
    }
    // A player set up as a run sets it up, from `start`.
    void Start(double start, bool ignoreLive = true) {
        player_.SetChannel(0, 0);
        player_.Ignora_Rec_ActiveNotes = ignoreLive;
        player_.InitChannel_MidiData();
        player_.SetTimePos(start);
        ClearSent();
        log_.clear();
    }
    // One step at `t`: what the device received.
    Strings Step(double t) {
        ClearSent();
        player_.PlayNextEvent(t);
        return Sent();
    }
    struct StepCase {
        double t;
        Strings sent;
        bool done;
    };
    void RunSteps(const std::vector<StepCase>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(Step(steps[i].t), steps[i].sent) << "step " << i << " at " << steps[i].t;
            EXPECT_EQ(player_.Done, steps[i].done) << "step " << i << " at " << steps[i].t;
        }
    }

    // The part players the player holds write to the log as they are freed, and
    // the event player is its render target: both outlive the player.
    Log log_;
    RecordingPlayer library_;
    CHannelPlayerClass player_;
};

TEST_F(ChannelPlayerTest, EventsStartOnePerStepFromThePositionAndEndAfterTheirLength) {
    AddNote(2.0, 50, 4.0);  // would still sound at 4, but started before it
    AddNote(4.0, 62, 1.0);
    AddNote(4.0, 64, 0.5);  // due together with the one before: the next step
    AddNote(5.0, 65, 1.0);
    Start(4.0);
    RunSteps({{4.0, {"93 3E 64"}, false},
              {4.0, {"93 40 64"}, false},
              {4.3, {}, false},
              {4.5, {"83 40 64"}, false},
              {5.25, {"83 3E 64", "93 41 64"}, false},  // started late: it ends one beat after this step
              {6.0, {}, false},
              {6.25, {"83 41 64"}, true},
              {7.0, {}, true}});
}

TEST_F(ChannelPlayerTest, TheEventsDueAtAPositionAllStartInOneCallOfPlayDueEvents) {
    // The exports step once a tick or once 10 ms: a chord's notes start together
    // there, and so do the part lead-ins due with them; later events wait.
    AddNote(4.0, 60, 1.0);
    AddNote(4.0, 64, 1.0);
    AddNote(4.0, 67, 0.5);
    AddNote(4.25, 72, 1.0);
    Start(4.0);
    ClearSent();
    player_.PlayDueEvents(4.0);
    EXPECT_EQ(Sent(), (Strings{"93 3C 64", "93 40 64", "93 43 64"}));
    EXPECT_FALSE(player_.Done);
    ClearSent();
    player_.PlayDueEvents(4.1);
    EXPECT_TRUE(Sent().empty());
    ClearSent();
    player_.PlayDueEvents(4.5);
    EXPECT_EQ(Sent(), (Strings{"83 43 64", "93 48 64"}));
    ClearSent();
    player_.PlayDueEvents(5.5);  // the late note ends a beat after the step it started on
    EXPECT_EQ(Sent(), (Strings{"83 3C 64", "83 48 64", "83 40 64"}));
    EXPECT_TRUE(player_.Done);
}

TEST_F(ChannelPlayerTest, ANoteTheUserHoldsLiveIsLeftAloneUnlessLiveNotesAreIgnored) {
    AddNote(0.0, 62, 1.0);
    AddNote(0.0, 64, 1.0);
    LiveNoteCounts[62] = 1;
    Start(0.0, false);
    RunSteps({{0.0, {}, false}, {0.0, {"93 40 64"}, false}, {1.0, {"83 40 64"}, true}});

    Start(0.0, true);
    RunSteps({{0.0, {"93 3E 64"}, false}, {0.0, {"93 40 64"}, false}, {1.0, {"83 3E 64", "83 40 64"}, true}});
}

TEST_F(ChannelPlayerTest, VelocitiesFollowTheChannelsIntensityAtEveryStep) {
    AddNote(0.0, 60, 1.0, 100);
    AddNote(0.0, 61, 1.0, 101);
    AddNote(0.0, 62, 1.0, 103);
    Start(0.0);
    ChannelTable[0].Intensity = 80;
    EXPECT_EQ(Step(0.0), Strings{"93 3C 50"});  // 100 x 0.8
    ChannelTable[0].Intensity = 50;
    EXPECT_EQ(Step(0.0), Strings{"93 3D 32"});  // 50.5: halves to even
    EXPECT_EQ(Step(0.0), Strings{"93 3E 34"});  // 51.5
}

TEST_F(ChannelPlayerTest, MutingEndsNotesChordsAndPartsAtOnceAndOnlyLaterEventsSoundAgain) {
    MelodicPatchList[5] = PatchEntry{"p", 20, 0, 0};
    AddNote(0.0, 60, 4.0);
    AddChord(0.0, 4.0);
    AddMC(0.0, 4.0, 0.0);
    AddNote(2.0, 61, 1.0);
    CC().AddNewEvent(EventType_PatchChange, 2.0, EventData{std::int32_t{5}});
    AddNote(3.0, 62, 1.0);
    Start(0.0);
    EXPECT_EQ(Step(0.0), Strings{"93 3C 64"});
    EXPECT_EQ(Step(0.0), Strings{});  // the chord's notes come on its next reading
    EXPECT_EQ(Step(0.0), (Strings{"93 46 5A", "93 48 5A"}));
    EXPECT_EQ(log_, (Strings{"chord set len 4 octave 0 start 0 song clock", "part style 3 pre auto",
                             "part params 0 4 slot 0", "part data 0 0"}));
    log_.clear();
    EXPECT_EQ(Step(0.5), Strings{});
    EXPECT_EQ(log_, Strings{"part play 0.5"});

    log_.clear();
    ClearSent();
    player_.MuteChannel();
    EXPECT_EQ(Sent(), (Strings{"83 3C 64", "83 46 64", "83 48 64"}));
    EXPECT_EQ(player_.SoundingCount(), 0);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "part released"), 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "chord released"), 1);

    // Muted, the note and the patch change at 2 are passed over.
    EXPECT_EQ(Step(2.0), Strings{});
    EXPECT_EQ(Step(2.0), Strings{});
    player_.UnMuteChannel();
    EXPECT_EQ(Step(2.5), Strings{});
    EXPECT_EQ(Step(3.0), Strings{"93 3E 64"});
    EXPECT_EQ(Step(4.0), Strings{"83 3E 64"});
    EXPECT_TRUE(player_.Done);

    // Unmuted, a patch change goes out.
    Start(2.0);
    Step(2.0);
    EXPECT_EQ(Step(2.0), (Strings{"B3 00 00", "C3 14 00"}));
}

TEST_F(ChannelPlayerTest, APartWithALeadInStartsEarlyAndIsSkippedWhenThePositionIsPastIt) {
    AddMC(8.0, 4.0, 1.0);
    Start(0.0);
    Step(6.9);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(player_.Done);
    Step(7.0);
    EXPECT_EQ(log_, (Strings{"part style 3 pre auto", "part params 7 4 slot 0", "part data 0 0"}));
    log_.clear();
    Step(8.0);  // the event itself starts nothing: its lead-in did
    Step(11.9);
    EXPECT_EQ(log_, (Strings{"part play 8", "part play 11.9"}));
    EXPECT_FALSE(player_.Done);
    log_.clear();
    Step(12.0);  // 7 + 1 + 4
    EXPECT_EQ(log_, Strings{"part released"});
    EXPECT_TRUE(player_.Done);

    Start(7.5);
    for (double t : {7.5, 8.0, 9.0, 12.0, 13.0}) Step(t);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(player_.Done);
}

TEST_F(ChannelPlayerTest, EditsDuringPlaybackReachSoundingNotesOnTheNextStep) {
    TrackChannelMods = true;
    const std::int32_t held = AddNote(0.0, 60, 2.0);
    const std::int32_t doomed = AddNote(1.0, 61, 10.0);
    Start(0.0);
    EXPECT_EQ(Step(0.0), Strings{"93 3C 64"});
    EXPECT_EQ(Step(1.0), Strings{"93 3D 64"});
    CC().Set_Event_Length(held, 3.0, Const_NoValueD);
    EXPECT_EQ(Step(2.5), Strings{});  // now ends at 3
    CC().Set_Event_Length(held, 4.0, Const_NoValueD);
    EXPECT_EQ(Step(3.5), Strings{});  // and now at 4
    CC().DeleteEvent(doomed, -1);
    EXPECT_EQ(Step(3.6), Strings{"83 3D 64"});
    EXPECT_EQ(Step(4.0), Strings{"83 3C 64"});
    EXPECT_TRUE(player_.Done);
    AddNote(5.0, 62, 1.0);  // added ahead: the player finds it
    EXPECT_EQ(Step(4.5), Strings{});
    EXPECT_FALSE(player_.Done);
    EXPECT_EQ(Step(5.0), Strings{"93 3E 64"});
    EXPECT_FALSE(CC().Channel_Was_Modified);  // the log is cleared after each step
    EXPECT_TRUE(library_.lists.empty());      // no event player runs
}

TEST_F(ChannelPlayerTest, WhileTheEventPlayerPlaysNotesAreSilentAndEditsAreReRendered) {
    TrackChannelMods = true;
    MelodicPatchList[2] = PatchEntry{"p", 9, 1, 0};
    AddChannel(1001, true, 1, true, "");  // audio, before it: no list
    MidiChannel(2, 5);
    // The player plays slot 2, found by its ID.
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 1.0;
    RequireChannelClass(2).AddNewEvent(EventType_Note, 0.0, &n);
    RequireChannelClass(2).AddNewEvent(EventType_PatchChange, 0.5, EventData{std::int32_t{2}});
    ThreadEngineRunning = true;
    player_.SetChannel(1002, -1);
    EXPECT_EQ(player_.ChannelI, 2);
    player_.InitChannel_MidiData();
    player_.SetTimePos(0.0);
    ClearSent();
    EXPECT_EQ(Step(0.0), Strings{});
    EXPECT_EQ(Step(0.5), (Strings{"B5 00 01", "C5 09 00"}));  // patches still go out
    n.Note = 64;
    RequireChannelClass(2).AddNewEvent(EventType_Note, 3.0, &n);
    Step(0.7);
    ASSERT_EQ(library_.lists.size(), 1u);
    EXPECT_EQ(library_.lists[0].how, "modded");
    EXPECT_EQ(library_.lists[0].number, 1);  // slots 0 and 2 are the MIDI channels
    EXPECT_EQ(library_.lists[0].records.size(), 1u + 2u + 1u + 2u + 1u);
    EXPECT_FALSE(player_.Done);
    EXPECT_EQ(Step(1.0), Strings{});
    EXPECT_EQ(HeldNoteCounts[5][60], 0);  // ended, silently
}

TEST_F(ChannelPlayerTest, ADistortedGuitarChordResendsTheChannelsPatchWhenTheOutputHasAnother) {
    MelodicPatchList[4] = PatchEntry{"dist", 30, 0, 0};
    ChannelTable[0].Style = 2;
    ChannelTable[0].Patch = 4;
    OutputCurrentPatch[3] = 1;
    AddChord(0.0, 1.0);
    AddChord(2.0, 1.0);
    Start(0.0);
    EXPECT_EQ(Step(0.0), (Strings{"B3 00 00", "C3 1E 00"}));
    EXPECT_EQ(OutputCurrentPatch[3], 4);
    EXPECT_EQ(Step(0.5), (Strings{"93 46 5A", "93 48 5A"}));
    // The first chord ends; the second finds the patch in place.
    EXPECT_EQ(Step(2.0), (Strings{"83 46 64", "83 48 64"}));
    EXPECT_EQ(Step(2.5), (Strings{"93 46 5A", "93 48 5A"}));
}

TEST_F(ChannelPlayerTest, MoreThanAThousandSoundingItemsAreHeldAndAllEnd) {
    for (int i = 0; i < 1500; ++i) AddNote(0.0, static_cast<std::uint8_t>(i % 128), 10.0 + i * 0.001);
    Start(0.0);
    for (int i = 0; i < 1500; ++i) player_.PlayNextEvent(0.0);
    EXPECT_EQ(player_.SoundingCount(), 1500);
    ClearSent();
    player_.PlayNextEvent(20.0);
    EXPECT_EQ(player_.SoundingCount(), 0);
    EXPECT_TRUE(player_.Done);
    // Each key ends once, when its last holder lets go.
    const Strings offs = Sent();
    EXPECT_EQ(offs.size(), 128u);
    EXPECT_EQ(std::set<std::string>(offs.begin(), offs.end()).size(), 128u);
    for (int k = 0; k < 128; ++k) EXPECT_EQ(HeldNoteCounts[3][static_cast<std::size_t>(k)], 0);
}

TEST_F(ChannelPlayerTest, SettingUpTakesTheChannelsOutputAndForcesTheNextAutomationStep) {
    ChannelTable[0].OutputIndex = 12;
    LastPanSent[12] = 30;
    LastVolumeSent[12] = 40;
    LastPanSent[3] = 30;
    AddNote(0.0, 60, 1.0);
    Start(0.0);
    EXPECT_EQ(LastPanSent[12], -1);
    EXPECT_EQ(LastVolumeSent[12], -1);
    EXPECT_EQ(LastPanSent[3], 30);
    EXPECT_EQ(Step(0.0), Strings{"9C 3C 64"});
}

TEST_F(ChannelPlayerTest, AChannelDeletedDuringTheRunStillEndsWhatSounds) {
    AddNote(0.0, 60, 1.0);
    AddNote(0.5, 61, 1.0);
    Start(0.0);
    EXPECT_EQ(Step(0.0), Strings{"93 3C 64"});
    RemoveChannel(1000);
    EXPECT_EQ(Step(0.5), Strings{});
    EXPECT_FALSE(player_.Done);
    EXPECT_EQ(Step(1.0), Strings{"83 3C 64"});
    EXPECT_TRUE(player_.Done);
}

}  // namespace
}  // namespace mvr::test
