// The hot-key runner: when a pending request runs (after a recording, not
// during it; never for Ctrl or Shift alone or right after a dialog), which
// entry a key finds, and what the built-in functions do to the song, the
// channels and the windows around them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../transport/RunTestSupport.h"
#include "input/KeyAccessTable.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"

namespace mvr::test {
namespace {

class HotKeyRunnerTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        Init_KeyAccessTable();
        ResetHotKeyRunner();
        ChannelServices().IsRecording = MainRecorderRecording;
        ChannelServices().IsSongPlaying = [] { return IsPlaying; };
        // No dialog closed lately.
        KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    }
    void TearDown() override {
        IsPlaying = false;
        ChannelServices() = ChannelManagerServices{};
        ResetHotKeyRunner();
        ResetKeyAccessTable();
        RunFixture::TearDown();
    }

    // A key released in a window: the pending request and the running timer.
    void Post(std::int32_t key, std::int32_t shift, std::int32_t entry = -1) {
        KeyAccessRequest.KeyCode = key;
        KeyAccessRequest.Shift = shift;
        KeyAccessRequest.EntryI = entry;
        timerRunning = true;
    }
    // One tick of the hot-key timer; false once it has stopped.
    bool Tick() {
        const bool keep = GlobalKeyPressTimer_Tick([this] { timerRunning = false; });
        EXPECT_EQ(keep, timerRunning);
        return keep;
    }
    // Runs a key through the timer as one tick does.
    void Press(std::int32_t key, std::int32_t shift = 0) {
        Post(key, shift);
        Tick();
    }
    // Every hook logs its call.
    void LogHooks() {
        HotKeyServices& h = HotKeyHooks();
        h.Button_Rec = [this] { calls.push_back("rec"); };
        h.Button_Play = [this](bool layout) { calls.push_back(layout ? "play layout" : "play"); };
        h.Button_Stop = [this] { calls.push_back("stop"); };
        h.wbButton1_Click = [this](std::int32_t i) { calls.push_back("position " + std::to_string(i)); };
        h.KeyboardSetup_wbButton4_Click = [this] { calls.push_back("practice"); };
        h.CoolToolBar3_ButtonClicked = [this](std::int32_t i) { calls.push_back("toolbar " + std::to_string(i)); };
        h.mnuEdit_Click = [this](std::int32_t i) { calls.push_back("edit " + std::to_string(i)); };
        h.mnuMarks_Click = [this](std::int32_t i) { calls.push_back("marks " + std::to_string(i)); };
        h.mnuPlaybackOptions_Click = [this](std::int32_t i) { calls.push_back("options " + std::to_string(i)); };
        h.CheckSpeedBarValue = [this] { calls.push_back("speed " + std::to_string(RecordingOptions().RecSpeedPercent)); };
        h.ChannelProperties_wbButton1_Click = [this] { calls.push_back("output"); };
        h.ChannelProperties_wbButton3_Click = [this] { calls.push_back("patch"); };
        h.ChannelProperties_wbButton6_Click = [this](std::int32_t i) { calls.push_back("fx " + std::to_string(i)); };
    }
    // The function of an entry, run as the hot-key window runs it.
    void RunEntry(int entry) { Run_KeyAccessFunction(0, 0, entry); }
    ChannelRecord& Selected(std::int32_t slot = 0) {
        ChannelRecord& r = MidiChannel(slot, 0);
        panel.CurrentChannelID = r.ChannelID;
        return r;
    }

    CurrentChannelPanel panel;
    bool timerRunning = false;
    std::vector<std::string> calls;
};

TEST_F(HotKeyRunnerTest, AKeyReleasedDuringARecordingRunsWhenItEndsAndOnlyTheLastOne) {
    ChannelRecord& r = Selected();
    r.Pan = 10;
    Transport_Record();
    ASSERT_TRUE(MainRecorderRecording());
    Drive();

    Post('R', 0);  // pan right
    EXPECT_TRUE(Tick());
    Drive();
    Post('L', 0);  // pan left replaces it
    EXPECT_TRUE(Tick());
    EXPECT_EQ(r.Pan, 10);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 'L');

    Transport_Stop();
    while (Drive()) {
    }
    ASSERT_FALSE(MainRecorderRecording());
    EXPECT_FALSE(Tick());
    EXPECT_EQ(r.Pan, 4);
    EXPECT_EQ(KeyAccessRequest.KeyCode, 0);
    EXPECT_EQ(KeyAccessRequest.Shift, 0);
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);

    // Practice holds a request back the same way.
    PracticeRecorder() = std::make_unique<RecorderClass>();
    PracticeRecorder()->Is_Recording = true;
    Post('C', 0);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(r.Pan, 4);
    PracticeRecorder()->Is_Recording = false;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(r.Pan, 64);
}

TEST_F(HotKeyRunnerTest, ModifiersAloneAndKeysRightAfterADialogRunNothing) {
    LogHooks();
    // A request for Ctrl or Shift alone runs nothing.
    Post(17, 0);
    EXPECT_FALSE(Tick());
    Post(16, 1);
    EXPECT_FALSE(Tick());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(KeyAccessRequest.KeyCode, 16);  // a dropped request keeps its fields

    // Within 1000 ms of a dialog closing the request is dropped; later it runs.
    const std::int32_t now = clock::TickCount32();
    KeyAccessRequest.DialogClosedTime = now - 500;
    Press(90, 2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(KeyAccessRequest.KeyCode, 90);
    KeyAccessRequest.DialogClosedTime = now - 1000;
    Press(90, 2);
    EXPECT_EQ(calls, std::vector<std::string>{"edit 0"});
}

TEST_F(HotKeyRunnerTest, AKeyRunsTheFirstEntryWithExactlyItsKeyAndMask) {
    LogHooks();
    ChannelRecord& r = Selected();
    r.Pan = 64;
    Press('R');  // entries 0 and 31 share R: the pan wins
    EXPECT_EQ(r.Pan, 70);
    EXPECT_TRUE(calls.empty());
    Press('R', 3);  // Ctrl+Shift+R is not Ctrl+R
    Press('Q', 0);  // no entry has Q
    Run_KeyAccessFunction(0, 0, -1);  // no key
    EXPECT_TRUE(calls.empty());
    Press('R', 2);  // Ctrl+R: "Record", deferred
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(KeyPressRunFuncTimer().Started);
    EXPECT_EQ(KeyPressRunFuncTimer().Tag, "Record");
    KeyPressRunFuncTimer_Tick();
    EXPECT_FALSE(KeyPressRunFuncTimer().Started);
    EXPECT_EQ(calls, std::vector<std::string>{"rec"});

    // The window's request runs its entry whatever key the entry has.
    RunEntry(31);
    RunEntry(22);
    KeyPressRunFuncTimer_Tick();
    KeyPressRunFuncTimer_Tick();  // one run per start
    EXPECT_EQ(calls, (std::vector<std::string>{"rec", "options 4", "play"}));
    RunEntry(60);  // an empty entry does nothing
    RunEntry(81);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(HotKeyRunnerTest, WhileASongPlaysOnlyTheFunctionsAllowedThenRun) {
    LogHooks();
    ChannelRecord& r = Selected();
    IsPlaying = true;
    Press('S');  // "Select Channel"
    Press('M', 2);  // "Setup Metronome"
    EXPECT_TRUE(calls.empty());
    Press(111);  // "Mute Channel", on the number pad
    EXPECT_NE(r.Mute, 0);
    Press(27);  // "Stop recording/playing"
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
}

TEST_F(HotKeyRunnerTest, ChannelFunctionsNeedASelectedChannel) {
    LogHooks();
    ChannelRecord& r = MidiChannel(0, 0);
    r.Pan = 30;
    for (int entry : {0, 1, 2, 6, 7, 8, 14, 15, 16, 27, 28, 54, 55}) RunEntry(entry);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(r.Pan, 30);
    EXPECT_EQ(r.Mute, 0);
    // A selected channel that has gone is no channel either.
    panel.CurrentChannelID = 4242;
    RunEntry(0);
    RunEntry(6);
    EXPECT_EQ(r.Pan, 30);
}

TEST_F(HotKeyRunnerTest, PanVolumeAndSpeedStepWithinTheirRanges) {
    LogHooks();
    ChannelRecord& r = Selected();
    struct PanCase {
        int entry, from, to;
    };
    for (const PanCase c : {PanCase{0, 125, 127}, PanCase{0, 64, 70}, PanCase{1, 4, 0}, PanCase{1, 64, 58},
                            PanCase{2, 3, 64}}) {
        r.Pan = static_cast<std::uint8_t>(c.from);
        RunEntry(c.entry);
        EXPECT_EQ(r.Pan, c.to) << c.entry << " from " << c.from;
    }
    struct VolumeCase {
        int entry, from, to;
    };
    for (const VolumeCase c : {VolumeCase{6, 95, 100}, VolumeCase{6, 50, 60}, VolumeCase{7, 5, 0},
                               VolumeCase{7, 50, 40}}) {
        SendMsg(Msg_SetChannelVolume, r.ChannelID, c.from * 1.27);
        ASSERT_EQ(GetChannelVolume(r.ChannelID), c.from);
        RunEntry(c.entry);
        EXPECT_EQ(GetChannelVolume(r.ChannelID), c.to) << c.entry << " from " << c.from;
    }
    struct SpeedCase {
        int entry, from, to;
    };
    for (const SpeedCase c : {SpeedCase{32, 25, 20}, SpeedCase{32, 60, 50}, SpeedCase{33, 95, 100},
                              SpeedCase{33, 20, 30}, SpeedCase{52, 40, 100}}) {
        RecordingOptions().RecSpeedPercent = c.from;
        calls.clear();
        RunEntry(c.entry);
        EXPECT_EQ(RecordingOptions().RecSpeedPercent, c.to) << c.entry << " from " << c.from;
        EXPECT_EQ(calls, std::vector<std::string>{"speed " + std::to_string(c.to)});
    }
}

TEST_F(HotKeyRunnerTest, EachFunctionReachesItsWindowOrSetting) {
    LogHooks();
    ChannelRecord& r = Selected();
    struct Case {
        int entry;
        const char* call;
    };
    const std::vector<Case> cases = {
        {4, "toolbar 9"},   {8, "patch"},      {9, "edit 3"},     {10, "edit 7"},    {11, "edit 12"},
        {12, "edit 0"},     {13, "edit 1"},    {14, "output"},    {16, "fx 0"},      {17, "fx 1"},
        {18, "fx 2"},       {19, "fx 3"},      {20, "fx 4"},      {23, "position 1"}, {24, "position 0"},
        {25, "position 2"}, {51, "position 3"}, {26, "practice"}, {31, "options 4"}, {34, "marks 0"},
        {35, "marks 3"},    {36, "marks 4"},   {37, "marks 1"},   {50, "edit 6"},    {53, "stop"},
    };
    for (const Case& c : cases) {
        calls.clear();
        RunEntry(c.entry);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << KeyAccessTable()[static_cast<std::size_t>(c.entry)].FunctionName;
    }
    calls.clear();
    RunEntry(15);  // "Align channel events" reads the channel and does nothing else
    EXPECT_TRUE(calls.empty());

    for (int i = 0; i < 6; ++i) {
        RunEntry(38 + i);
        EXPECT_EQ(NotesOctave, i);
        RunEntry(44 + i);
        EXPECT_EQ(QChordsOctave, i);
    }

    const bool metronome = RecordingOptions().UseMetronome;
    RunEntry(3);
    EXPECT_EQ(RecordingOptions().UseMetronome, !metronome);
    RunEntry(3);
    EXPECT_EQ(RecordingOptions().UseMetronome, metronome);

    Global_Current_Input = 0;
    RunEntry(5);
    EXPECT_EQ(Global_Current_Input, 1);
    RunEntry(5);
    EXPECT_EQ(Global_Current_Input, 0);

    RunEntry(30);
    EXPECT_TRUE(RecordingOptions().OverwriteData);

    RunEntry(27);
    RunEntry(28);
    EXPECT_NE(r.Mute, 0);
    EXPECT_NE(r.Solo, 0);
    RunEntry(54);
    RunEntry(55);
    EXPECT_EQ(r.Mute, 0);
    EXPECT_EQ(r.Solo, 0);
}

// Without the windows, the hooks do what the model can: the transport's
// position buttons, the recording area, the channels' solo and mute, and the
// Edit menu's channel commands.
TEST_F(HotKeyRunnerTest, TheHooksDefaultsDoTheModelsPart) {
    ChannelRecord& r = Selected();
    MidiChannel(1, 1);
    SongLength = 10.0;
    struct Case {
        int entry;
        double from, to;
    };
    for (const Case c : {Case{23, 5.5, 0.0}, Case{23, 12.7, 4.0}, Case{25, 3.5, 10.0}, Case{25, 1.2, 9.0},
                         Case{24, 7.0, 0.0}, Case{51, 2.0, 10.0}}) {
        SendMsg(Msg_SetPlayPos, c.from);
        RunEntry(c.entry);
        EXPECT_DOUBLE_EQ(PlayPos, c.to) << c.entry << " from " << c.from;
    }
    SendMsg(Msg_SetPlayPos, 6.0);
    RunEntry(35);
    SendMsg(Msg_SetPlayPos, 9.0);
    RunEntry(36);
    EXPECT_DOUBLE_EQ(RecStartPos, 6.0);
    EXPECT_DOUBLE_EQ(RecEndPos, 9.0);
    RunEntry(37);
    EXPECT_DOUBLE_EQ(RecStartPos, -1.0);
    EXPECT_DOUBLE_EQ(RecEndPos, -1.0);

    SendMsg(Msg_MuteOn, 1000);
    SendMsg(Msg_SoloOn, 1001);
    RunEntry(31);
    for (int slot : {0, 1}) {
        EXPECT_EQ(ChannelTable[static_cast<std::size_t>(slot)].Mute, 0) << slot;
        EXPECT_EQ(ChannelTable[static_cast<std::size_t>(slot)].Solo, 0) << slot;
    }

    // Clearing asks first; No keeps the events, Yes deletes them all.
    AddNote(0, 0.0, 60, 1.0);
    AddNote(0, 2.0, 62, 1.0);
    ui.answers = {ui::Answer::No};
    RunEntry(11);
    EXPECT_EQ(Notes(0).size(), 2u);
    ui.answers = {ui::Answer::Yes};
    RunEntry(11);
    EXPECT_TRUE(Notes(0).empty());
    EXPECT_EQ(ui.messages.back().text, "Clear this channel events ?");
    EXPECT_EQ(ui.messages.back().title, text::TrimBlanks(r.Name));

    // Deleting asks too; No keeps the channel.
    ui.answers = {ui::Answer::No};
    RunEntry(10);
    EXPECT_GE(GetChannelIndex(1000), 0);
    ui.answers = {ui::Answer::Yes};
    RunEntry(10);
    EXPECT_EQ(GetChannelIndex(1000), -1);
    EXPECT_EQ(ui.messages.back().text, "Delete this channel ?");

    // Nothing is selected now.
    panel.CurrentChannelID = Const_NoValue;
    RunEntry(10);
    EXPECT_EQ(ui.Texts().back(), "Please select a channel.");
    RunEntry(11);
    EXPECT_EQ(ui.Texts().back(), "Please select a channel");

    // The position buttons do nothing while a recording runs.
    MainRecorder() = std::make_unique<RecorderClass>();
    MainRecorder()->Is_Recording = true;
    SendMsg(Msg_SetPlayPos, 3.0);
    hotkeys::wbButton1_Click(0);
    EXPECT_DOUBLE_EQ(PlayPos, 3.0);
    MainRecorder()->Is_Recording = false;
}

}  // namespace
}  // namespace mvr::test
