// The recording run: its set-up, its passes, the take committed at the end in
// overwrite and merge mode, the wait for the first key, the metronome, the end
// time, practice, and the ways a start fails.

#include "RunTestSupport.h"
#include "editors/events/EventsEditorModel.h"

using namespace mvr;
using namespace mvr::test;

namespace {

constexpr int kKeyA = 30, kKeyS = 31, kKeyD = 32;

struct RecorderTest : RunFixture {
    // Channel in slot 0 (ID 1000) on output 3; keys A S D play 60, 60 and 64.
    void SetUp() override {
        RunFixture::SetUp();
        MidiChannel(0, 3);
        NoteKey(kKeyA, 60);
        NoteKey(kKeyS, 60);
        NoteKey(kKeyD, 64);
    }
    bool StartRecording(double from, std::int32_t mode = kRecordMerge) {
        Recorder();
        return recorder->StartRecording(from, 1.0f, 1000, mode, true, false);
    }
};

TEST_F(RecorderTest, TwoKeysOnOneNoteSoundItOnceAndRecordTwoEvents) {
    ASSERT_TRUE(StartRecording(0.0));
    ASSERT_TRUE(recorder->Is_Recording);
    TakeSent();
    Press(kKeyA);
    Step(100);
    Press(kKeyS);
    Step(100);
    Release(kKeyA);
    Step(100);
    // The first release records its note but the note sounds on.
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"93 3C 64"});
    Release(kKeyS);
    Step(100);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"83 3C 64"});
    EXPECT_EQ(LiveNoteCounts[60], 0);
    EXPECT_EQ(NoteHoldCounts[60], 0);
    recorder->EndRecording = true;
    EXPECT_FALSE(Step());
    // Beats at 120 BPM: A from 0.2 to 0.6, S from 0.4 to 0.8.
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"0.2 n60 l0.4", "0.4 n60 l0.4"}));
    EXPECT_EQ(stoppedEvents, 1);
    EXPECT_FALSE(recorder->Is_Recording);
}

TEST_F(RecorderTest, OverwriteDeletesExactlyTheEventsStartingInTheRecordedSpan) {
    AddNote(0, 2.0, 40, 3.0);  // reaches into the span but starts before it
    AddNote(0, 4.0, 41, 1.0);
    AddNote(0, 8.0, 42, 1.0);
    AddNote(0, 11.99, 43, 1.0);
    AddNote(0, 12.0, 44, 1.0);
    AddNote(0, 15.0, 45, 1.0);
    ASSERT_TRUE(StartRecording(4.0, kRecordOverwrite));
    // In overwrite mode the event player gets the recorded channel's header only.
    ASSERT_EQ(renderPlayer.lists.size(), 1u);
    EXPECT_EQ(renderPlayer.lists[0].records.size(), 2u);  // header and closing record
    Step(0);
    Press(kKeyD);
    Step(500);  // beat 5
    Release(kKeyD);
    Step(500);
    nowMs += 3000 - 1;  // beat 12 at the next step
    Step(1);
    recorder->EndRecording = true;
    Step();
    int deletions = 0;
    for (const std::string& m : messages) deletions += m.rfind("1017 1000 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"2 n40 l3", "5 n64 l1", "12 n44 l1", "15 n45 l1"}));
}

TEST_F(RecorderTest, MergeKeepsEveryEventAndPlaysTheRecordedChannel) {
    AddNote(0, 0.5, 50, 1.0);
    AddNote(0, 1.0, 51, 1.0);
    ASSERT_TRUE(StartRecording(0.0, kRecordMerge));
    // The event player gets the channel whole.
    ASSERT_EQ(renderPlayer.lists.size(), 1u);
    EXPECT_GT(renderPlayer.lists[0].records.size(), 2u);
    EXPECT_TRUE(player.Has("rec 0"));
    Press(kKeyA);
    Step(250);
    Release(kKeyA);
    Step(250);
    recorder->EndRecording = true;
    Step();
    EXPECT_EQ(Notes(0), (std::vector<std::string>{"0.5 n50 l1", "0.5 n60 l0.5", "1 n51 l1"}));
    for (const std::string& m : messages) EXPECT_NE(m.rfind("1017", 0), 0u) << m;
}

TEST_F(RecorderTest, WaitingForTheFirstKeyThenStoppedRecordsNothing) {
    Global_Rec_WaitForKey = true;
    PlayPos = 3.0;
    ASSERT_TRUE(StartRecording(2.0, kRecordOverwrite));
    AddNote(0, 2.5, 50, 1.0);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(Step(10));
    EXPECT_TRUE(recorder->WaitingForKey());
    EXPECT_EQ(player.Count("start"), 0);  // nothing plays while it waits
    recorder->EndRecording = true;
    EXPECT_FALSE(Step());
    EXPECT_EQ(player.Count("start"), 0);
    EXPECT_EQ(Notes(0), std::vector<std::string>{"2.5 n50 l1"});
    EXPECT_EQ(messages, (std::vector<std::string>{"1200", "1102 3"}));
}

TEST_F(RecorderTest, TheClockStartsAtTheFirstKey) {
    Global_Rec_WaitForKey = true;
    ASSERT_TRUE(StartRecording(2.0));
    RunFor(700);
    Press(kKeyA);
    EXPECT_TRUE(Step());
    EXPECT_EQ(player.Count("start"), 1);
    EXPECT_DOUBLE_EQ(clock->GetTime(), 2.0);  // the clock runs from the press
    Step(1);  // the press is read in this pass
    Release(kKeyA);
    Step(500);
    recorder->EndRecording = true;
    Step();
    EXPECT_EQ(Notes(0), std::vector<std::string>{"2.002 n60 l1"});
}

TEST_F(RecorderTest, TheMetronomeClicksOncePerBeatAndEndsEachClick) {
    RecordingOptions().UseMetronome = true;
    MetronomeVolume = 70;  // velocity int(88.9) = 89
    ASSERT_TRUE(StartRecording(0.0));
    TakeSent();
    RunFor(1999);  // four beats in 1 ms passes
    const std::vector<std::string> click = {"99 2C 59", "89 2C 00"};
    std::vector<std::string> expected;
    for (int beat = 0; beat < 4; ++beat) expected.insert(expected.end(), click.begin(), click.end());
    EXPECT_EQ(TakeNotes(), expected);
    // A beat whose first 0.2 beat passed unseen gets no click.
    Step(151);  // beat 4.3: too late for beat 4
    Step(300);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{});
    // With the box cleared there is no click.
    RecordingOptions().UseMetronome = false;
    RunFor(1000);
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{});
}

TEST_F(RecorderTest, AtTheEndThePlayPositionIsTheOneBeforeTheRun) {
    SendMsg(Msg_SetPlayPos, 7.0);
    ASSERT_TRUE(StartRecording(4.0));
    RunFor(1500);
    recorder->EndRecording = true;
    Step();
    EXPECT_DOUBLE_EQ(PlayPos, 7.0);
    EXPECT_TRUE(UpdateSongLength_Enabled);
    EXPECT_FALSE(ThreadEngineRunning);
}

// An editor's calls from a run, as "start", "cur", "end", "unlock" lines.
struct RecordedRunEditor final : RunEditorView {
    bool visible = false;
    std::vector<std::string> calls;
    bool IsVisible() const override { return visible; }
    void SetPlayMode(bool) override {}
    void TimePos_SetStartTime(double, bool, bool) override { calls.push_back("start"); }
    bool TimePos_SetCurTime(double, bool, bool) override { return false; }
    void TimePos_End() override { calls.push_back("end"); }
    void Disable_H_Scrollbar() override { calls.push_back("lock"); }
    void Enable_h_Scrollbar() override { calls.push_back("unlock"); }
};

TEST_F(RecorderTest, EveryEditorTheRunStartedIsEndedHiddenOrNotWithoutScrolling) {
    MidiChannel(1, 4);
    MidiChannel(2, 5);
    AddNote(1, 0.0, 50, 1.0);
    for (const std::int32_t mode : {kRecordMerge, kRecordOverwrite}) {
        SCOPED_TRACE(mode);
        // Slot 0 is recorded and shown; slot 1 plays hidden, slot 2 plays shown.
        std::array<RecordedRunEditor, 3> editors;
        editors[0].visible = editors[2].visible = true;
        RunViews().EventsEditorOf = [&editors](std::int32_t slot) -> RunEditorView* {
            return slot >= 0 && slot < 3 ? &editors[static_cast<std::size_t>(slot)] : nullptr;
        };
        Recorder().ScrollEventsEditor = false;
        ASSERT_TRUE(recorder->StartRecording(0.0, 1.0f, 1000, mode, true, false));
        RunFor(300);
        recorder->EndRecording = true;
        Step();
        EXPECT_EQ(editors[0].calls, (std::vector<std::string>{"start", "unlock", "end"}));
        EXPECT_EQ(editors[1].calls, (std::vector<std::string>{"start", "end"}));
        EXPECT_EQ(editors[2].calls, (std::vector<std::string>{"start", "end"}));
    }
}

TEST_F(RecorderTest, AfterARecordingEveryEditorsPlayLineFollowsThePlayPositionAgain) {
    // The recorded channel's editor, shown, and a played channel's, hidden.
    MidiChannel(1, 4);
    AddNote(1, 0.0, 50, 1.0);
    std::array<EventsEditorModel, 2> editors;
    for (EventsEditorModel& ed : editors) ed.Resize(717, 500);
    editors[0].ShowEditor();
    RunViews().EventsEditorOf = [&editors](std::int32_t slot) -> RunEditorView* {
        return slot >= 0 && slot < 2 ? &editors[static_cast<std::size_t>(slot)] : nullptr;
    };
    Recorder().ScrollEventsEditor = false;
    ASSERT_TRUE(recorder->StartRecording(2.0, 1.0f, 1000, kRecordMerge, true, false));
    RunFor(1000);  // two beats at 120 BPM
    recorder->EndRecording = true;
    Step();
    // The transport's "to the start" as the channel model passes it on.
    for (EventsEditorModel& ed : editors) {
        EXPECT_EQ(ed.TimePosActive, 0);
        ed.PlayPos_Set(0.0);
        EXPECT_TRUE(ed.TimePosLine.Visible);
        EXPECT_EQ(ed.TimePosLine.X, 0);
    }
}

TEST_F(RecorderTest, TheRunEndsInTheFirstPassBeyondItsEndTime) {
    Recorder();
    recorder->EndTime = 8.0;
    ASSERT_TRUE(recorder->StartRecording(4.0, 1.0f, 1000, kRecordMerge, true, false));
    Press(kKeyA);
    Step(1);  // beat 4.002
    Step(999);
    Release(kKeyA);
    nowMs += 999;
    EXPECT_TRUE(Step(1));  // beat 8: not beyond the end
    EXPECT_FALSE(recorder->EndRecording);
    EXPECT_TRUE(Step(4));  // beat 8.008: the pass asks for the end
    EXPECT_TRUE(recorder->EndRecording);
    EXPECT_FALSE(Step());
    EXPECT_EQ(Notes(0), std::vector<std::string>{"4.002 n60 l3.998"});
}

TEST_F(RecorderTest, AtHalfSpeedTheFirstReadingIsTheStartAndBeatsLastTwiceAsLong) {
    Recorder();
    ASSERT_TRUE(recorder->StartRecording(3.0, 0.5f, 1000, kRecordMerge, true, false));
    EXPECT_DOUBLE_EQ(clock->GetTime(), 3.0);
    nowMs += 1000;
    EXPECT_DOUBLE_EQ(clock->GetTime(), 4.0);
}

TEST_F(RecorderTest, TheEventPlayerGetsTheSongAndStartsOnceItAcceptsTheClock) {
    MidiChannel(1, 4).Mute = -1;
    MidiChannel(2, 5).Solo = -1;  // the recorded channel's events fall silent with the muted one
    player.refusals = 150;  // the clock is reset after the 100th refusal
    ASSERT_TRUE(StartRecording(1.0));
    EXPECT_EQ(player.log, (Log{"setup", "pos 1", "vol 0 1", "mute 0 -1", "vol 1 1", "mute 1 -1", "vol 2 1",
                               "mute 2 0", "rec 0", "start"}));
    EXPECT_EQ(player.checks, 151);
    EXPECT_TRUE(ThreadEngineRunning);
    EXPECT_FALSE(UpdateSongLength_Enabled);
}

TEST_F(RecorderTest, AClockNeverAcceptedEndsTheRunAsStopped) {
    player.refusals = -1;
    SendMsg(Msg_SetPlayPos, 2.0);
    ASSERT_TRUE(StartRecording(1.0));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error setting clock"});
    EXPECT_EQ(player.checks, 1001);
    EXPECT_EQ(player.Count("start"), 0);
    EXPECT_FALSE(recorder->Is_Recording);
    EXPECT_EQ(stoppedEvents, 1);
    EXPECT_EQ(messages, (std::vector<std::string>{"1200", "1102 2"}));
    EXPECT_FALSE(Step());
}

TEST_F(RecorderTest, PracticePlaysKeysButRecordsNothingAndLeavesThePlayPosition) {
    ChannelTable[kScratchSlot_TestChannel] = ChannelTable[0];
    Recorder(true);
    ASSERT_TRUE(recorder->StartRecording(0.0, 1.0f, 1000, kRecordMerge, true, false));
    EXPECT_TRUE(player.log.empty());  // no song plays
    EXPECT_FALSE(ThreadEngineRunning);
    TakeSent();
    Press(kKeyA);
    nowMs += 5;
    EXPECT_FALSE(recorder->StartRecording(0, 0, 0, 0, true, true));
    Release(kKeyA);
    nowMs += 5;
    recorder->StartRecording(0, 0, 0, 0, true, true);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 3C 64", "83 3C 64"}));
    // Esc ends it after the pass that reads it.
    Press(kKeyEsc);
    recorder->StartRecording(0, 0, 0, 0, true, true);
    EXPECT_FALSE(recorder->Is_Recording);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Notes(0).empty());
}

TEST_F(RecorderTest, AnUnknownChannelStopsTheInputAndFails) {
    Press(kKeyA);
    Recorder();
    EXPECT_FALSE(recorder->StartRecording(0.0, 1.0f, 4242, kRecordMerge, true, false));
    EXPECT_FALSE(recorder->Is_Recording);
    // The input it started is stopped again: its state is cleared.
    EXPECT_EQ(KeyboardReader().GetKeyState(kKeyA), 0);
    EXPECT_FALSE(Step());
}

TEST_F(RecorderTest, AnInputThatCannotStartIsNamed) {
    InputDeviceNames[kInputPCAndMidi] = "Midi Input";
    Global_Current_Input = kInputPCAndMidi;  // with no MIDI-in device chosen
    Recorder();
    EXPECT_FALSE(recorder->StartRecording(0.0, 1.0f, 1000, kRecordMerge, true, false));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error initializing Input Device: Midi Input"});
    EXPECT_EQ(stoppedEvents, 0);
}

}  // namespace
