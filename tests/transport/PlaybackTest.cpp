// Song playback and the transport's commands: the run from its start to its end,
// seeks, solo and mute, tempo edits and speed while it plays, the position it
// leaves, and record, play, stop and practice as the windows start them.

#include "RunTestSupport.h"

using namespace mvr;
using namespace mvr::test;

namespace {

struct PlaybackTest : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        MidiChannel(0, 0);
        MidiChannel(1, 1);
        AddNote(0, 0.0, 60, 1.0);
        AddNote(1, 1.0, 62, 1.0);
    }
    // A note far on, so that the song plays for a while.
    void LongSong() { AddNote(1, 30.0, 64, 1.0); }
    // Runs playback passes 1 ms apart for `ms`; false once the run has ended.
    bool PlayFor(std::int64_t ms) {
        for (std::int64_t i = 0; i < ms; ++i)
            if (!Drive(1)) return false;
        return true;
    }
};

TEST_F(PlaybackTest, AnEmptyProjectReturnsAtOnce) {
    ResetGlobalChannels();
    SendMsg(Msg_SetPlayPos, 3.0);
    bool ended = false;
    EXPECT_FALSE(PlaySong(0.0, false, 1.0f, [&] { ended = true; }));
    EXPECT_FALSE(IsPlaying);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(drivenPass);
    EXPECT_TRUE(player.log.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_DOUBLE_EQ(PlayPos, 3.0);
}

TEST_F(PlaybackTest, ASongPlayedToItsEndGoesBackToTheStart) {
    bool ended = false;
    ASSERT_TRUE(PlaySong(0.0, false, 1.0f, [&] { ended = true; }));
    EXPECT_EQ(driveInterval, 1);
    EXPECT_TRUE(IsPlaying);
    EXPECT_TRUE(ThreadEngineRunning);
    EXPECT_EQ(player.log, (Log{"setup", "pos 0", "vol 0 1", "mute 0 0", "vol 1 1", "mute 1 0", "rec -1", "start"}));
    EXPECT_FALSE(PlayFor(1100));  // two beats and the last note's end
    EXPECT_TRUE(ended);
    EXPECT_TRUE(PlayedToEnd);
    EXPECT_FALSE(IsPlaying);
    EXPECT_FALSE(ThreadEngineRunning);
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
    EXPECT_EQ(messages, (Log{"1102 0", "1200"}));
}

TEST_F(PlaybackTest, AStoppedSongLeavesThePositionWhereItStopped) {
    LongSong();
    ASSERT_TRUE(PlaySong(0.5, false, 1.0f));
    PlayFor(300);  // beat 1.1
    Transport_Stop();
    EXPECT_FALSE(Drive(1));
    EXPECT_FALSE(PlayedToEnd);
    EXPECT_NEAR(PlayPos, 1.1, 0.0021);
    EXPECT_TRUE(UpdateSongLength_Enabled);
}

// The event player hands its events over ahead of their time: a channel that
// solo silences is muted before the start, not at the first refresh.
TEST_F(PlaybackTest, SoloSilencesTheOthersBeforeTheStartAndUnsoloRestoresThem) {
    LongSong();
    SendMsg(Msg_SoloOn, 1000);
    ASSERT_TRUE(PlaySong(0.0, false, 1.0f));
    EXPECT_EQ(player.log, (Log{"setup", "pos 0", "vol 0 1", "mute 0 0", "vol 1 1", "mute 1 -1", "rec -1", "start"}));
    player.log.clear();
    PlayFor(20);  // two refreshes: nothing changed
    EXPECT_TRUE(player.log.empty());
    SendMsg(Msg_SoloOff, 1000);
    PlayFor(10);
    EXPECT_EQ(player.log, (Log{"mute 1 0"}));
}

TEST_F(PlaybackTest, SeeksWithinOneRefreshActAsOneTheLast) {
    LongSong();
    ASSERT_TRUE(PlaySong(0.0, false, 1.0f));
    PlayFor(10);
    player.log.clear();
    SendMsg(Msg_SetPlayPos, 4.0);
    PlayFor(3);
    SendMsg(Msg_SetPlayPos, 6.0);
    PlayFor(7);
    EXPECT_EQ(player.log, (Log{"pos 6", "start"}));
    EXPECT_DOUBLE_EQ(PendingSeekPos, -1.0);
    EXPECT_NEAR(PlayClock()->GetTime(), 6.0, 1e-9);
    PlayFor(10);
    EXPECT_NEAR(PlayPos, 6.02, 1e-9);
}

TEST_F(PlaybackTest, ASeekEndsWhatTheChannelPlayersSound) {
    LongSong();
    Global_UseThreadEngine = 0;  // the in-process players sound the song themselves
    ASSERT_TRUE(PlaySong(0.0, false, 1.0f));
    PlayFor(20);
    std::vector<std::string> sent = TakeNotes();
    EXPECT_EQ(sent.back(), "90 3C 64");
    SendMsg(Msg_SetPlayPos, 3.0);
    PlayFor(10);
    sent = TakeNotes();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "80 3C 64"), sent.end());
    EXPECT_TRUE(PlayFor(10));
    Transport_Stop();
    Drive(1);
    EXPECT_EQ(HeldNoteCounts[0][60], 0);
}

TEST_F(PlaybackTest, AtHalfSpeedEveryBeatLastsTwiceAsLong) {
    LongSong();
    ASSERT_TRUE(PlaySong(2.0, false, 0.5f));
    PlayFor(1000);
    EXPECT_NEAR(PlayPos, 3.0, 0.005);
}

TEST_F(PlaybackTest, ATempoEditWhilePlayingReclocksWithoutAJump) {
    LongSong();
    ASSERT_TRUE(PlaySong(0.0, false, 1.0f));
    PlayFor(500);
    const double before = PlayPos;
    SendMsg(Msg_SetTempo, 60);
    PlayFor(10);  // the next refresh re-clocks at the position it reads
    EXPECT_FALSE(TempoChanged);
    EXPECT_NEAR(PlayPos, before + 0.02, 1e-9);
    PlayFor(1000);
    EXPECT_NEAR(PlayClock()->GetTime(), before + 0.02 + 1.0, 1e-9);  // a beat a second now
}

TEST_F(PlaybackTest, AClockNeverAcceptedEndsTheRunAtTheStart) {
    player.refusals = -1;
    bool ended = false;
    EXPECT_TRUE(PlaySong(1.0, false, 1.0f, [&] { ended = true; }));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error setting clock"});
    EXPECT_TRUE(ended);
    // The program is not left busy.
    EXPECT_FALSE(IsPlaying);
    EXPECT_FALSE(IsBusy());
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
    EXPECT_EQ(player.Count("start"), 0);
}

TEST_F(PlaybackTest, PlayRefusesWhileARunGoesAndEndsItsOwnUI) {
    ChannelServices().IsSongPlaying = [] { return IsPlaying; };
    ChannelServices().IsRecording = MainRecorderRecording;
    std::vector<bool> controls;
    RunViews().SetPlaybackControlsEnabled = [&](bool on) { controls.push_back(on); };
    Transport_Play(false);
    ASSERT_TRUE(IsPlaying);
    EXPECT_TRUE(TrackChannelMods);
    auto first = drivenPass;
    Transport_Play(false);  // a second Play while the first runs
    EXPECT_EQ(player.Count("start"), 1);
    Transport_Record();
    EXPECT_EQ(player.Count("start"), 1);
    EXPECT_EQ(controls, std::vector<bool>{false});
    Transport_Stop();
    Drive(1);
    EXPECT_EQ(controls, (std::vector<bool>{false, true}));
    EXPECT_FALSE(TrackChannelMods);
    ChannelServices() = ChannelManagerServices{};
}

TEST_F(PlaybackTest, RecordTakesTheCurrentChannelAfterItsUndoStep) {
    Transport_Record();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a channel"});

    CurrentChannelPanel props;
    props.CurrentChannelID = 1001;
    ChannelEventSteps undo;
    SendMsg(Msg_SetRecStart, 2.0);
    SendMsg(Msg_SetOverwriteRecord, 1);
    Transport_Record();
    EXPECT_EQ(undo.log, Log{"1 Recording"});
    ASSERT_TRUE(MainRecorderRecording());
    EXPECT_EQ(MainRecorder()->RecChannelIndex(), 1);
    EXPECT_EQ(driveInterval, 1);
    EXPECT_TRUE(player.Has("pos 2"));
    Transport_Stop();
    EXPECT_FALSE(Drive(1));
    EXPECT_FALSE(MainRecorderRecording());
    // Overwrite from 2 at the stop at 2.002: the note at 1 stays.
    EXPECT_EQ(Notes(1), std::vector<std::string>{"1 n62 l1"});
}

TEST_F(PlaybackTest, RecordWhilePracticeRunsIsRefused) {
    ChannelServices().IsRecording = MainRecorderRecording;
    int focused = 0;
    RunViews().FocusMainPane = [&] { ++focused; };
    ASSERT_TRUE(StartPractice());
    CurrentChannelPanel props;
    props.CurrentChannelID = 1001;
    ChannelEventSteps undo;
    Transport_Record();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You need to close the Practice window to start recording"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(focused, 1);
    EXPECT_TRUE(undo.log.empty());
    EXPECT_FALSE(MainRecorderRecording());
    EXPECT_TRUE(PracticeRecorderRecording());
    FinishRunsNow();
    ChannelServices() = ChannelManagerServices{};
}

// The recording keyboard display as playback shows it, logged.
struct LoggedKeyboardDisplay final : RecordingKeyboardView {
    Log log;
    void ShowFor(const std::string& Caption, const std::string& StopText) override {
        log.push_back("show " + Caption + " " + Num(!StopText.empty()));
    }
    void Unload() override { log.push_back("unload"); }
    void ShowNote(std::int32_t) override {}
    void HideNote(std::int32_t) override {}
};

TEST_F(PlaybackTest, PlayWithThePianoLayoutShowsTheSelectedMidiChannelOnly) {
    LongSong();
    LoggedKeyboardDisplay display;
    RunViews().RecordingKeyboard = &display;
    ChannelTable[1].Name = FixedChannelName("Bass");
    CurrentChannelPanel props;

    // No selected channel: the song plays without the display.
    props.CurrentChannelID = Const_NoValue;
    Transport_Play(true);
    ASSERT_TRUE(IsPlaying);
    EXPECT_TRUE(display.log.empty());
    Transport_Stop();
    EXPECT_FALSE(Drive(1));
    EXPECT_TRUE(display.log.empty());

    // A MIDI channel: the display shows its output for the run, then goes.
    ShownOutChannelI = -1;
    props.CurrentChannelID = 1001;
    Transport_Play(true);
    ASSERT_TRUE(IsPlaying);
    EXPECT_EQ(display.log, Log{"show Piano Layout (Bass) 0"});
    EXPECT_EQ(ShownOutChannelI, 1);
    Transport_Stop();
    EXPECT_FALSE(Drive(1));
    EXPECT_EQ(display.log, (Log{"show Piano Layout (Bass) 0", "unload"}));

    // Without the option the display stays away, a channel or not.
    display.log.clear();
    Transport_Play(false);
    ASSERT_TRUE(IsPlaying);
    Transport_Stop();
    EXPECT_FALSE(Drive(1));
    EXPECT_TRUE(display.log.empty());
}

TEST_F(PlaybackTest, PracticeWithoutAChannelPlaysThePianoOnOutputZero) {
    NoteKey(30, 60);
    ASSERT_TRUE(StartPractice());
    EXPECT_EQ(driveInterval, 5);
    const ChannelRecord& copy = ChannelTable[kScratchSlot_TestChannel];
    EXPECT_EQ(copy.ChannelID, kPracticeChannelID);
    EXPECT_EQ(copy.OutputIndex, 0);
    EXPECT_EQ(copy.Intensity, 100);
    const std::vector<std::string> sent = TakeSent();
    // Output 0 gets the first melodic patch and full volume.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "C0 00 00"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "B0 07 7F"), sent.end());
    EXPECT_TRUE(player.log.empty());
    Press(30);
    EXPECT_TRUE(Drive(5));
    Release(30);
    EXPECT_TRUE(Drive(5));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"90 3C 64", "80 3C 64"}));
    // The Play menu's stop also ends practice; its timer stops after the pass.
    PracticeRecorder()->EndRecording = true;
    EXPECT_FALSE(Drive(5));
    EXPECT_FALSE(PracticeRecorderRecording());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlaybackTest, PracticeMovesToANewlySelectedMidiChannel) {
    ChannelChangeFlag keyboard;
    CurrentChannelPanel props;
    ASSERT_TRUE(StartPractice());
    RecorderClass* first = PracticeRecorder().get();
    props.CurrentChannelID = 1001;
    keyboard.ChannelSelected_Changed = true;
    const int drivesBefore = drives;
    EXPECT_TRUE(Drive(5));  // the old run ends and a new one plays slot 1's channel ...
    EXPECT_FALSE(first == PracticeRecorder().get() && first->Is_Recording);
    ASSERT_TRUE(PracticeRecorderRecording());
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].ChannelID, 1001);
    EXPECT_EQ(drives, drivesBefore);  // ... on the same timer
    EXPECT_TRUE(drivenPass);
    FinishRunsNow();
    EXPECT_FALSE(PracticeRecorderRecording());
}

TEST_F(PlaybackTest, FinishingEndsEveryRunWithItsEndSteps) {
    LongSong();
    SendMsg(Msg_SetPlayPos, 1.5);
    ASSERT_TRUE(PlaySong(1.5, false, 1.0f));
    PlayFor(100);
    FinishRunsNow();
    EXPECT_FALSE(IsPlaying);
    EXPECT_NEAR(PlayPos, 1.7, 1e-9);
    EXPECT_FALSE(ThreadEngineRunning);
    EXPECT_FALSE(Drive(1));
}

}  // namespace
