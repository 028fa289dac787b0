// The transport's commands beyond the runs themselves: recording an audio
// channel through the audio tracks' calls (with the level window and the clip
// that follows), the position buttons during a recording, and the marks'
// commands the hot keys run.

#include "RunTestSupport.h"

#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kVoiceID = 2002;
constexpr std::int32_t kVoiceSlot = 2;

// The audio tracks as the transport calls them, logged.
class FakeAudioRecording final : public AudioRecordingCalls {
public:
    Log log;
    // Zero lets the device start; another value is the error code that ends up in the message, as
    // 5 does in "Error: 5".
    std::int32_t startResult = 0;
    bool snapshotOK = true;
    // Ends the recording when a test calls it. It is empty until RecordWithPlayback has run, and
    // calling an empty std::function throws, so tests assert it first.
    std::function<void()> ended;

    std::int32_t Get_FreeAudioFileN(std::int32_t StartN) override {
        log.push_back("free " + std::to_string(StartN));
        // The same number whatever StartN is, so the tests can expect the literal paths
        // /clips/0-4.wav and /clips/0-4.snp.
        return 4;
    }
    std::string Get_AudioFilePath(std::int32_t FileN) override { return "/clips/0-" + std::to_string(FileN) + ".wav"; }
    std::string Get_SnapshotPath(std::int32_t FileN) override { return "/clips/0-" + std::to_string(FileN) + ".snp"; }
    std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path) override {
        log.push_back("start " + std::to_string(Device) + " " + std::to_string(Channels) + " " + Path);
        return startResult;
    }
    void Cancel_AudioRecording(const std::string& Path) override { log.push_back("cancel " + Path); }
    void RecordWithPlayback(std::int32_t Slot, double TimePos, bool AutoScroll, bool UseMetronome,
                            std::function<void()> Ended) override {
        log.push_back("record " + std::to_string(Slot) + " " + Num(TimePos) + " " + Num(AutoScroll) + " " +
                      Num(UseMetronome));
        ended = std::move(Ended);
    }
    bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                            std::int32_t& LengthMS) override {
        log.push_back("snapshot " + WavPath + " " + SnpPath + " " + std::to_string(MsPerBlock));
        // Set even when the snapshot fails, so the test of the unreadable file shows that the
        // result, not a missing length, keeps the clip out.
        LengthMS = 1500;
        return snapshotOK;
    }
};

// Writes to a log owned by the fixture and shared with the frame, so the order of calls across
// both windows can be checked. Level updates are not logged.
class FakeLevelWindow final : public RecordingLevelView {
public:
    explicit FakeLevelWindow(Log& log) : log_(log) {}
    void ShowFor(const std::string& Caption) override { log_.push_back("level shown " + Caption); }
    void HideView() override { log_.push_back("level hidden"); }
    void SetMaxValue(std::int32_t MaxValue) override { log_.push_back("level max " + std::to_string(MaxValue)); }
    void UpdateView(std::int32_t, std::int32_t) override {}

private:
    Log& log_;
};

class FakeFrame final : public MainFrameView {
public:
    // Registers itself on construction, and the destructor clears the pointer so that Views() does
    // not keep a dead frame.
    explicit FakeFrame(Log& log) : log_(log) { Views().Frame = this; }
    ~FakeFrame() override { Views().Frame = nullptr; }
    void SetCaption(const std::string&) override {}
    void LockUpdate(bool) override {}
    void ShowStatus(const std::string& Line1, const std::string& Line2, bool Visible) override {
        log_.push_back("status " + Line1 + "|" + Line2 + "|" + Num(Visible));
    }
    void UnloadStatus() override { log_.push_back("status closed"); }
    void Enable_And_SetFocus() override {}

private:
    Log& log_;
};

class TransportCommandsTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        ASSERT_EQ(AddChannel(kVoiceID, true, kVoiceSlot, true, "Voice"), kVoiceSlot);
        // A number other than the default makes it visible that the clip takes its take from the
        // channel: "take 3" in the clip line.
        ChannelTable[kVoiceSlot].Take = 3;
        Views().ChannelProperties = &props;
        Views().Frame = &frame;
        props.CurrentChannelID = kVoiceID;
        RunHooks().AudioRecording = &audio;
        RunViews().RecordingLevel = &level;
        // Sends the clip through the real dispatcher into the channel's events, which is where
        // Clips() looks for it.
        RunHooks().SendAddEvent = [](std::int32_t id, std::int32_t type, double start, const EventData& data) {
            SendMsg(Msg_AddEvent, id, type, start, MsgArg::FromEventData(data), false);
        };
        RunHooks().SendAddEventsDone = [] { SendMsg(Msg_AddEventsDone); };
        AudioFilesCreated = 0;
        Init_AudioRecorder();
    }

    std::vector<std::string> Clips() { return AudioClipLines(Events(kVoiceSlot)); }

    CurrentChannelPanel props;
    ChannelEventSteps undo;
    FakeAudioRecording audio;
    // Declared before level and frame, which hold references to it: members are built in this
    // order and destroyed in reverse.
    Log windows;
    FakeLevelWindow level{windows};
    FakeFrame frame{windows};
};

TEST_F(TransportCommandsTest, AnAudioChannelNeedsARecordingDevice) {
    Transport_Record();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select the audio device to record from"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(audio.log.empty());
    EXPECT_TRUE(undo.log.empty());
}

TEST_F(TransportCommandsTest, ADeviceThatCannotStartSaysItsErrorAndRecordsNothing) {
    RunViews().RecordingDevice = [] { return std::optional<std::int32_t>(3); };
    audio.startResult = 5;
    Transport_Record();
    // Device 3 with 2 channels, as no mono input is set. The log ends at the failed start: no
    // "record" call follows.
    EXPECT_EQ(audio.log, (Log{"free 0", "start 3 2 /clips/0-4.wav"}));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error initializing input device\r\nError: 5"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_TRUE(undo.log.empty());
    EXPECT_TRUE(windows.empty());
    EXPECT_FALSE(AudioRecordingActive);
}

TEST_F(TransportCommandsTest, ARecordingBecomesAClipAtTheStartOfTheRecordingArea) {
    RunViews().RecordingDevice = [] { return std::optional<std::int32_t>(1); };
    RunViews().RecordingInputMono = [] { return true; };
    SendMsg(Msg_SetRecStart, 6.0);
    SendMsg(Msg_SetMetronome, 1);
    // Both flags start at the opposite of what the recording needs, so the checks below prove that
    // Transport_Record sets them.
    AudioRecStopRequest = true;  // an earlier stop does not end this recording
    InputLevelMeterOn = false;
    Transport_Record();
    // Slot 2, from beat 6 (the recording area's start), with auto scroll and metronome on; the
    // mono input makes it 1 channel.
    EXPECT_EQ(audio.log, (Log{"free 0", "start 1 1 /clips/0-4.wav", "record 2 6 1 1"}));
    EXPECT_EQ(undo.log, Log{"2 Recording"});
    EXPECT_EQ(windows, (Log{"level shown Recording [Voice]", "level max 60"}));
    EXPECT_TRUE(AudioRecordingActive);
    EXPECT_TRUE(InputLevelMeterOn);  // the recorder feeds the level window
    EXPECT_FALSE(AudioRecStopRequest);

    // The stop reaches the audio recording; its end makes the clip.
    Transport_Stop();
    EXPECT_TRUE(AudioRecStopRequest);
    ASSERT_TRUE(audio.ended);
    // Drops the opening calls, so the next comparison covers only what the end of the recording
    // does.
    windows.clear();
    audio.ended();
    EXPECT_EQ(windows, (Log{"level hidden", "status Loading wav file||1", "status closed"}));
    EXPECT_EQ(audio.log.back(), "snapshot /clips/0-4.wav /clips/0-4.snp 10");
    // Start 6 comes from the recording area, file 4 from the free number and 1500 ms from the
    // snapshot's length.
    EXPECT_EQ(Clips(), std::vector<std::string>{"6 f4 1500ms take 3 fades -1 -1"});
    EXPECT_EQ(AudioFilesCreated, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TransportCommandsTest, AFileThatCannotBeReadAddsNoClip) {
    RunViews().RecordingDevice = [] { return std::optional<std::int32_t>(1); };
    audio.snapshotOK = false;
    Transport_Record();
    ASSERT_TRUE(audio.ended);
    EXPECT_EQ(audio.log[2], "record 2 0 1 0");  // no recording area: from the start
    audio.ended();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error parsing wav file"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_TRUE(Clips().empty());
    EXPECT_EQ(AudioFilesCreated, 0);
    // The status window must close on the failing path too, or it would stay up after the error.
    EXPECT_EQ(windows.back(), "status closed");
}

TEST_F(TransportCommandsTest, ThePositionButtonsWaitForARecordingToEnd) {
    MidiChannel(1, 0);
    props.CurrentChannelID = 1001;
    SendMsg(Msg_SetPlayPos, 12.0);
    Transport_MovePlayPos(1);
    // Button 1 goes back 8 beats: 12 - 8 = 4.
    EXPECT_DOUBLE_EQ(PlayPos, 4.0);
    Transport_Record();
    ASSERT_TRUE(MainRecorderRecording());
    // Emptied after the recording has started, so a message found below can only come from the
    // position buttons.
    messages.clear();
    for (std::int32_t i = 0; i < 4; ++i) Transport_MovePlayPos(i);
    EXPECT_TRUE(messages.empty());
    Transport_Stop();
    // The run is driven once more after the stop; the buttons work again once Drive reports false.
    EXPECT_FALSE(Drive(1));
    Transport_MovePlayPos(0);
    EXPECT_DOUBLE_EQ(PlayPos, 0.0);
}

TEST_F(TransportCommandsTest, TheMarksCommandsSetTheRecordingArea) {
    RunHooks().SendSetRecStart = [](double pos) { SendMsg(Msg_SetRecStart, pos); };
    RunHooks().SendSetRecEnd = [](double pos) { SendMsg(Msg_SetRecEnd, pos); };
    ASSERT_TRUE(AddMark(8.0, 16.0, "Chorus"));
    ASSERT_TRUE(AddMark(2.0, -1.0, "Intro"));
    // The index is the order of adding, not of position: mark 0 is "Chorus" at 8, though "Intro"
    // starts earlier at 2.
    Marks_SelectMark(0);
    EXPECT_EQ(RecStartPos, 8.0);
    EXPECT_EQ(RecEndPos, 16.0);
    Marks_SelectMark(1);  // a mark without an end clears it
    EXPECT_EQ(RecStartPos, 2.0);
    EXPECT_EQ(RecEndPos, -1.0);
    Marks_SelectMark(5);  // no mark there: nothing changes
    Marks_SelectMark(-1);
    EXPECT_EQ(RecStartPos, 2.0);

    SendMsg(Msg_SetPlayPos, 3.0);
    Marks_SetStartAtPlayPos();
    SendMsg(Msg_SetPlayPos, 9.0);
    Marks_SetEndAtPlayPos();
    EXPECT_EQ(RecStartPos, 3.0);
    EXPECT_EQ(RecEndPos, 9.0);
    Marks_SelectNone();
    EXPECT_EQ(RecStartPos, -1.0);
    EXPECT_EQ(RecEndPos, -1.0);
}

}  // namespace
}  // namespace mvr::test
