// Recording an audio channel while the song plays: the transport's Rec through
// the audio tracks' own calls, the recorder on a fake capture device, the run's
// passes through the timer driver on a stepped clock, and the clip that follows.
// The run's mixer and its players are fakes that log what the run asks of them.

#include "../transport/RunTestSupport.h"

#include <fstream>
#include <iterator>

#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "base/Settings.h"
#include "project/ProjectState.h"
#include "support/FakeCapture.h"
#include "support/TempDir.h"
#include "transport/AudioRecordingRun.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kVoiceID = 2002;
constexpr std::int32_t kVoiceSlot = 2;
constexpr std::int32_t kGuitarID = 2003;
constexpr std::int32_t kGuitarSlot = 3;
constexpr std::int32_t kDevice = 1;
// Stereo 16-bit at 44,100 Hz.
constexpr double kBytesPerMs = 176.4;

// What a fake player was asked to play, kept beyond the player's life.
struct PlayerSteps {
    int plays = 0;
    std::int32_t lastMs = -1;
    double lastBeats = -1.0;
};

// The run's mixer and the players it hands out, each call logged as "slot call".
class FakeRunMixer final : public AudioRunMixer {
public:
    class Player final : public AudioRunPlayer {
    public:
        Player(Log& log, PlayerSteps& steps, std::int32_t slot) : log_(log), steps_(steps), slot_(slot) {}
        ~Player() override { log_.push_back(std::to_string(slot_) + " freed"); }
        void SetTimePos(double TimePos) override { log_.push_back(std::to_string(slot_) + " pos " + Num(TimePos)); }
        bool Play(std::int32_t ms, double beats) override {
            ++steps_.plays;
            steps_.lastMs = ms;
            steps_.lastBeats = beats;
            return true;
        }
        void SetMuteStatus(bool Muted) override {
            log_.push_back(std::to_string(slot_) + " mute " + Num(Muted) + " at " + std::to_string(steps_.lastMs));
        }

    private:
        Log& log_;
        PlayerSteps& steps_;
        std::int32_t slot_;
    };

    FakeRunMixer(Log& log, std::map<std::int32_t, PlayerSteps>& steps) : log_(log), steps_(steps) {}
    ~FakeRunMixer() override { log_.push_back("mixer freed"); }
    std::uint32_t MixerHandle() const override { return 1; }
    std::unique_ptr<AudioRunPlayer> AddChannel(std::int32_t Slot, std::int32_t ChannelID, double StartPos) override {
        log_.push_back("add " + std::to_string(Slot) + " " + std::to_string(ChannelID) + " at " + Num(StartPos));
        return std::make_unique<Player>(log_, steps_[Slot], Slot);
    }
    void Play() override { log_.push_back("mixer plays"); }

private:
    Log& log_;
    std::map<std::int32_t, PlayerSteps>& steps_;
};

// An audio editor as a run moves it: every call but the play cursor's logged,
// the play cursor's counted.
class RunAudioEditor final : public AudioEditorView {
public:
    explicit RunAudioEditor(Log& log) : log_(log) {}
    int cursorMoves = 0;
    void SetCaption(const std::string&) override {}
    void ShowEditor() override {}
    void AddEvent_From_ChannelClass(std::int32_t, std::int32_t, bool, bool) override {}
    void EventDeleted(std::int32_t) override {}
    void LoadData_From_CC(bool) override {}
    void UpdateView() override {}
    void UpdateHScrollBar() override {}
    void UpdateRecMarkers() override {}
    void UpdatePlayCursor(bool AutoScroll) override {
        ++cursorMoves;
        lastScroll_ = AutoScroll;
        if (AutoScroll && !scrolled_) log_.push_back(Who() + " cursor scrolls");
        scrolled_ = scrolled_ || AutoScroll;
    }
    void LoadMarks() override {}
    void play_HScrollEnabled(bool Enabled) override { log_.push_back(Who() + " scroll bar " + Num(Enabled)); }
    void SelTakeShape_SetRecordingColour(std::int32_t Colour) override {
        log_.push_back(Who() + " take band " + std::to_string(Colour & 0xFF) + " " + std::to_string((Colour >> 8) & 0xFF) +
                       " " + std::to_string((Colour >> 16) & 0xFF));
    }
    void SelTakeShape_RestoreColour() override { log_.push_back(Who() + " take band restored"); }

private:
    std::string Who() const { return "au" + std::to_string(ChannelID); }
    Log& log_;
    bool lastScroll_ = false;
    bool scrolled_ = false;
};

// A MIDI channel's events editor as a run moves it: its play-line moves counted,
// every other call logged.
struct MidiRunEditor final : RunEditorView {
    Log calls;
    int lineMoves = 0;
    bool IsVisible() const override { return true; }
    void SetPlayMode(bool on) override { calls.push_back("play mode " + Num(on)); }
    void TimePos_SetStartTime(double t, bool scroll, bool jumpBack) override {
        calls.push_back("start " + Num(t) + " " + Num(scroll) + " " + Num(jumpBack));
    }
    bool TimePos_SetCurTime(double, bool, bool) override {
        ++lineMoves;
        return false;
    }
    void TimePos_End() override { calls.push_back("end"); }
    void Disable_H_Scrollbar() override { calls.push_back("lock"); }
    void Enable_h_Scrollbar() override { calls.push_back("unlock"); }
};

// The event player as the fixture's, except that every clock check takes a
// millisecond of the test's clock (while the device records it), and that the
// start notes the run clock's time.
class SlowCheckPlayer final : public RunPlayerCalls {
public:
    SlowCheckPlayer(FakeRunPlayer& inner, std::function<void()> tick, std::function<std::int32_t()> clockMs)
        : inner_(inner), tick_(std::move(tick)), clockMs_(std::move(clockMs)) {}
    std::int32_t startedAtMs = -1;
    void SetupPlayerOutput() override { inner_.SetupPlayerOutput(); }
    void Player_SetPos(double b) override { inner_.Player_SetPos(b); }
    void Channel_SetVolFactor(std::int32_t s, float f) override { inner_.Channel_SetVolFactor(s, f); }
    void Channel_SetMute(std::int32_t s, std::int32_t m) override { inner_.Channel_SetMute(s, m); }
    void Player_SetRecChannelI(std::int32_t s) override { inner_.Player_SetRecChannelI(s); }
    std::int32_t clock_CheckValid(double b) override {
        tick_();
        return inner_.clock_CheckValid(b);
    }
    void Player_Start() override {
        startedAtMs = clockMs_();
        inner_.Player_Start();
    }

private:
    FakeRunPlayer& inner_;
    std::function<void()> tick_;
    std::function<std::int32_t()> clockMs_;
};

// The sizes of a WAV file as its header holds them.
struct WavSizes {
    std::int64_t fileSize = -1;
    std::uint32_t riffSize = 0;
    std::uint32_t dataSize = 0;
};
WavSizes ReadWavSizes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavSizes w;
    if (bytes.size() < 44) return w;
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    w.fileSize = static_cast<std::int64_t>(bytes.size());
    w.riffSize = u32(4);
    w.dataSize = u32(40);
    return w;
}

class AudioRecordingRunTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        ResetAudioRecordingRun();
        ResetAudioRecorder();
        Init_AudioRecorder();
        Projects_AudioPath = dir.Path();
        ProjectID = 0;
        AudioFilesCreated = 0;
        RecorderServices().Capture = &capture;
        RecorderServices().NowMs = [this] { return nowMs; };
        RecorderServices().SleepMs = [this](std::int32_t ms) {
            nowMs += ms;
            waitedMs += ms;
            if (waitedMs > inputDelayMs) Record(ms);
        };

        // Two audio channels (the voice records, take 3) and a MIDI channel.
        ASSERT_EQ(AddChannel(kVoiceID, true, kVoiceSlot, true, "Voice"), kVoiceSlot);
        ASSERT_EQ(AddChannel(kGuitarID, true, kGuitarSlot, true, "Guitar"), kGuitarSlot);
        ChannelTable[kVoiceSlot].Take = 3;
        MidiChannel(0, 3);
        AddNote(0, 0.0, 60, 1.0);
        for (const std::int32_t slot : {kVoiceSlot, kGuitarSlot}) {
            auto ed = std::make_unique<RunAudioEditor>(editorLog);
            ed->ChannelID = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
            editors[slot] = ed.get();
            ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor = std::move(ed);
        }

        props.CurrentChannelID = kVoiceID;
        RunHooks().AudioRecording = &AudioTracksRecording();
        RunViews().RecordingDevice = [] { return std::optional<std::int32_t>(kDevice); };
        RunHooks().NewRunMixer = [this](bool) { return std::make_unique<FakeRunMixer>(mixerLog, players); };
        RunHooks().NewPlayClock = [this] {
            std::unique_ptr<VGetTickCount> c = NewClock();
            runClock = c.get();
            return c;
        };
        RunHooks().SendAddEvent = [](std::int32_t id, std::int32_t type, double start, const EventData& data) {
            SendMsg(Msg_AddEvent, id, type, start, MsgArg::FromEventData(data), false);
        };
        RunHooks().SendAddEventsDone = [] { SendMsg(Msg_AddEventsDone); };
        ChannelServices().IsRecordingWithPlayback = [] { return AudioRunActive; };
        RunViews().EventsEditorOf = [this](std::int32_t slot) -> RunEditorView* { return slot == 0 ? &midiEditor : nullptr; };
    }

    void TearDown() override {
        ResetAudioRecordingRun();
        ResetAudioRecorder();
        ChannelServices() = ChannelManagerServices{};
        RunFixture::TearDown();
        Projects_AudioPath.clear();
    }

    // The device records `ms` of sound when it runs: a ramp, so that what the
    // file holds can be told from what was dropped.
    void Record(std::int64_t ms) {
        FakeCaptureStream* stream = capture.last;
        if (!stream || !stream->Started()) return;
        frameShare += static_cast<double>(ms) * 44.1;
        const auto frames = static_cast<std::size_t>(frameShare);
        frameShare -= static_cast<double>(frames);
        std::vector<std::int16_t> samples;
        for (std::size_t i = 0; i < frames; ++i, ++framesRecorded) {
            const auto v = static_cast<std::int16_t>(framesRecorded % 20000);
            samples.push_back(v);
            samples.push_back(static_cast<std::int16_t>(-v));
        }
        stream->Feed(samples);
    }
    // One pass of the run `ms` after the last, with the device having recorded
    // that time; false once the run has ended.
    bool Pass(std::int64_t ms = 1) {
        Record(ms);
        return Drive(ms);
    }
    // Passes 1 ms apart; how many ran until the run ended (at most `limit`).
    int RunUntilEnd(int limit) {
        for (int i = 1; i <= limit; ++i)
            if (!Pass(1)) return i;
        return limit + 1;
    }

    std::vector<std::string> Clips() { return AudioClipLines(Events(kVoiceSlot)); }
    std::int32_t ClipLengthMS() {
        std::int32_t length = -1;
        Events(kVoiceSlot).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t,
                                                   const EventData& data) {
            if (const auto* const* c = std::get_if<const AudioClipData*>(&data); c && *c) length = (*c)->LengthMS;
            return true;
        });
        return length;
    }
    // The bytes the device recorded that the file should hold: all but the latency's.
    std::int64_t ExpectedDataBytes() const {
        return std::max<std::int64_t>(0, static_cast<std::int64_t>(framesRecorded) * 4 - RecSkipBytes);
    }

    TempDir dir;
    FakeCaptureSystem capture;
    CurrentChannelPanel props;
    ChannelEventSteps undo;
    Log mixerLog;
    Log editorLog;
    std::map<std::int32_t, PlayerSteps> players;
    std::map<std::int32_t, RunAudioEditor*> editors;
    MidiRunEditor midiEditor;
    VGetTickCount* runClock = nullptr;
    std::int64_t waitedMs = 0;
    std::int64_t inputDelayMs = 0;  // the device's silence after its start
    double frameShare = 0.0;
    std::uint64_t framesRecorded = 0;
};

TEST_F(AudioRecordingRunTest, AnAreaFromFourToEightStopsByItselfWithTheClipAtFour) {
    SendMsg(Msg_SetRecStart, 4.0);
    SendMsg(Msg_SetRecEnd, 8.0);
    EXPECT_FALSE(IsBusy());
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    EXPECT_EQ(driveInterval, 1);
    EXPECT_TRUE(AudioRunActive);
    EXPECT_TRUE(IsBusy());
    EXPECT_EQ(capture.opened, (std::vector<std::pair<int, int>>{{kDevice, 2}}));
    EXPECT_EQ(undo.log, Log{"2 Recording"});
    EXPECT_EQ(mixerLog, (Log{"add 2 2002 at 4", "add 3 2003 at 4", "mixer plays"}));
    EXPECT_EQ(editorLog, (Log{"au2002 scroll bar 0", "au2003 scroll bar 0", "au2002 take band 217 183 181"}));
    EXPECT_EQ(player.log, (Log{"setup", "pos 4", "vol 0 1", "mute 0 0", "rec -1", "start"}));
    EXPECT_EQ(midiEditor.calls, (Log{"play mode 1", "start 4 1 1", "lock"}));
    editorLog.clear();
    midiEditor.calls.clear();

    // 120 BPM: beat 8 is 2000 ms on; the first pass beyond it ends the run.
    EXPECT_EQ(RunUntilEnd(3000), 2001);
    EXPECT_FALSE(AudioRunActive);
    EXPECT_FALSE(IsBusy());
    EXPECT_FALSE(ThreadEngineRunning);
    EXPECT_TRUE(UpdateSongLength_Enabled);
    EXPECT_DOUBLE_EQ(PlayPos, 4.0);  // back at the start of the run
    // The players followed the run's clock to its end, then went with the mixer.
    EXPECT_NEAR(players[kGuitarSlot].lastBeats, 8.0, 0.01);
    EXPECT_EQ(players[kGuitarSlot].lastMs, 4000);
    EXPECT_EQ(players[kGuitarSlot].plays, 2000);
    EXPECT_EQ(Log(mixerLog.end() - 3, mixerLog.end()), (Log{"2 freed", "3 freed", "mixer freed"}));
    EXPECT_GE(editors[kVoiceSlot]->cursorMoves, 200);
    EXPECT_EQ(midiEditor.lineMoves, 200);  // a refresh every 10 ms of the 2000
    EXPECT_EQ(midiEditor.calls, (Log{"play mode 0", "end", "unlock"}));
    EXPECT_EQ(editorLog, (Log{"au2002 cursor scrolls", "au2003 cursor scrolls", "au2002 scroll bar 1",
                              "au2003 scroll bar 1", "au2002 take band restored"}));

    // The take: a complete WAV file whose data is what came after the latency,
    // and its clip at beat 4 on the channel's take.
    const WavSizes wav = ReadWavSizes(Get_AudioFilePath(0));
    EXPECT_EQ(wav.dataSize, ExpectedDataBytes());
    EXPECT_GT(wav.dataSize, 300000u);
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
    EXPECT_EQ(wav.dataSize, wav.fileSize - 44);
    EXPECT_NEAR(ClipLengthMS(), wav.dataSize / kBytesPerMs, 1.0);
    EXPECT_TRUE(std::filesystem::exists(Get_SnapshotPath(0)));
    EXPECT_EQ(Clips(), std::vector<std::string>{"4 f0 " + std::to_string(ClipLengthMS()) + "ms take 3 fades -1 -1"});
    EXPECT_EQ(AudioFilesCreated, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AudioRecordingRunTest, WithoutARecordingAreaTheRunAndTheClipStartAtZero) {
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    EXPECT_EQ(mixerLog[0], "add 2 2002 at 0");
    EXPECT_TRUE(player.Has("pos 0"));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(Pass(1));
    // The program's closing ends the run at once, with its end steps.
    FinishRunsNow();
    EXPECT_FALSE(AudioRunActive);
    EXPECT_FALSE(Pass(1));
    ASSERT_EQ(Clips().size(), 1u);
    EXPECT_EQ(Clips()[0].rfind("0 f0 ", 0), 0u) << Clips()[0];
    EXPECT_GT(ClipLengthMS(), 500);
}

TEST_F(AudioRecordingRunTest, AStopBeforeTheLatencyHasPassedGivesAnEmptyClip) {
    inputDelayMs = 300;  // the latency is at least that long
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    ASSERT_GE(RecSkipBytes, static_cast<std::int32_t>(300 * kBytesPerMs) - 4);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(Pass(1));
    Transport_Stop();
    EXPECT_FALSE(Pass(1));
    EXPECT_GT(framesRecorded, 4000u);  // something was recorded, all of it inside the latency
    const WavSizes wav = ReadWavSizes(Get_AudioFilePath(0));
    EXPECT_EQ(wav.fileSize, 44);
    EXPECT_EQ(wav.riffSize, 36u);
    EXPECT_EQ(wav.dataSize, 0u);
    EXPECT_EQ(Clips(), std::vector<std::string>{"0 f0 0ms take 3 fades -1 -1"});
}

// The "Recording" step cannot be written (a full or read-only temp folder): the
// device opened for the take stops and the empty take goes; no run starts.
TEST_F(AudioRecordingRunTest, ARecordingWhoseUndoStepCannotBeWrittenStopsTheDeviceAndLeavesNoTake) {
    struct RefusingUndo final : UndoPushTarget {
        UndoPushResult Push(const UndoPushRequest&) override {
            ui::ShowError(std::string(kUndoFileErrorMessage) + "/full/undofile0.dat");
            return UndoPushResult{false, "/full/undofile0.dat", "No space left on device"};
        }
        void PopUndoStep() override {}
    } refusing;
    UndoPushTarget* const before = InstallUndoPushTarget(&refusing);
    Transport_Record();
    InstallUndoPushTarget(before);

    EXPECT_EQ(capture.opened, (std::vector<std::pair<int, int>>{{kDevice, 2}}));
    EXPECT_EQ(capture.openNow, 0) << "the device was freed";
    EXPECT_FALSE(RecActive);
    EXPECT_EQ(RecFile, -1);
    EXPECT_FALSE(std::filesystem::exists(Get_AudioFilePath(0))) << "the empty take was removed";
    EXPECT_EQ(Get_FreeAudioFileN(0), 0);
    EXPECT_FALSE(drivenPass);
    EXPECT_FALSE(AudioRunActive);
    EXPECT_FALSE(AudioRecordingActive);
    EXPECT_TRUE(Clips().empty());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't write the undo file: /full/undofile0.dat"});

    // The next recording opens the device again and takes the same number.
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    EXPECT_EQ(capture.openNow, 1);
    EXPECT_TRUE(std::filesystem::exists(Get_AudioFilePath(0)));
    FinishRunsNow();
}

TEST_F(AudioRecordingRunTest, AChannelSoloedBeforeTheTakeIsAloneHeardFromItsFirstSample) {
    ChannelTable[kGuitarSlot].Solo = -1;
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    // The MIDI channel and the voice are muted before anything plays (the voice before its first step).
    EXPECT_EQ(player.log, (Log{"setup", "pos 0", "vol 0 1", "mute 0 -1", "rec -1", "start"}));
    EXPECT_EQ(mixerLog, (Log{"add 2 2002 at 0", "2 mute 1 at -1", "add 3 2003 at 0", "mixer plays"}));
    player.log.clear();
    mixerLog.clear();
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(Pass(1));  // two refreshes: nothing changed
    EXPECT_TRUE(player.log.empty());
    EXPECT_TRUE(mixerLog.empty());
    Transport_Stop();
    EXPECT_FALSE(Pass(1));
}

TEST_F(AudioRecordingRunTest, SoloingAnotherChannelMutesTheRecordedChannelsPlayerAtTheNextRefresh) {
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(Pass(1));  // refreshed at 10 ms
    mixerLog.clear();
    ChannelTable[kGuitarSlot].Solo = -1;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Pass(1));  // 16 .. 19 ms: no refresh
    EXPECT_TRUE(mixerLog.empty());
    const std::int64_t writtenBefore = RecBytesWritten;
    ASSERT_TRUE(Pass(1));  // 20 ms
    // The voice and the MIDI channel fall silent; the soloed guitar was playing already.
    EXPECT_EQ(mixerLog, Log{"2 mute 1 at 19"});
    EXPECT_TRUE(player.Has("mute 0 -1"));
    EXPECT_TRUE(player.Has("mute 2 -1"));
    // The recording goes on.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(Pass(1));
    EXPECT_TRUE(AudioRunActive);
    EXPECT_GT(RecBytesWritten, writtenBefore + static_cast<std::int64_t>(100 * kBytesPerMs));
    // The solo ends: the voice sounds again at the next refresh.
    mixerLog.clear();
    ChannelTable[kGuitarSlot].Solo = 0;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Pass(1));
    ASSERT_EQ(mixerLog.size(), 1u);
    EXPECT_EQ(mixerLog[0].rfind("2 mute 0", 0), 0u) << mixerLog[0];
    Transport_Stop();
    EXPECT_FALSE(Pass(1));
}

TEST_F(AudioRecordingRunTest, TheMetronomeClicksOncePerBeatAndEndsEveryClick) {
    SendMsg(Msg_SetMetronome, 1);
    MetronomeVolume = 70;  // velocity 89
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    TakeSent();
    for (int i = 0; i < 1999; ++i) ASSERT_TRUE(Pass(1));  // four beats
    const std::vector<std::string> click = {"99 2C 59", "89 2C 00"};
    std::vector<std::string> expected;
    for (int beat = 0; beat < 4; ++beat) expected.insert(expected.end(), click.begin(), click.end());
    EXPECT_EQ(TakeNotes(), expected);
    // A beat whose first 0.2 beat passed unseen gets no click.
    ASSERT_TRUE(Pass(151));  // beat 4.3
    ASSERT_TRUE(Pass(300));
    EXPECT_TRUE(TakeNotes().empty());
    // A click that sounds when the run stops gets its note-off too.
    ASSERT_TRUE(Pass(50));  // beat 5.0
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"99 2C 59"});
    Transport_Stop();
    EXPECT_FALSE(Pass(1));
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"89 2C 00"});
}

TEST_F(AudioRecordingRunTest, TheClockIsOfferedUntilTheEventPlayerTakesItWithAResetAtTheHundredth) {
    player.refusals = 150;
    SlowCheckPlayer slow(player, [this] { nowMs += 1; Record(1); }, [this] { return runClock->GetTimeMS(); });
    RunHooks().Player = &slow;
    Transport_Record();
    ASSERT_TRUE(drivenPass);
    EXPECT_EQ(player.checks, 151);
    EXPECT_EQ(player.Count("start"), 1);
    // Reset after the 100th refusal: the clock counts from there, not from the first check.
    EXPECT_EQ(slow.startedAtMs, 51);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Pass(1));
    Transport_Stop();
    EXPECT_FALSE(Pass(1));
}

TEST_F(AudioRecordingRunTest, AClockNeverTakenAbandonsTheRunAndKeepsWhatWasRecorded) {
    player.refusals = -1;
    SlowCheckPlayer slow(player, [this] { nowMs += 1; Record(1); }, [this] { return runClock->GetTimeMS(); });
    RunHooks().Player = &slow;
    Transport_Record();
    EXPECT_EQ(player.checks, 1001);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error setting clock"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    // Nothing was started or driven; the run cleaned up after itself.
    EXPECT_EQ(player.Count("start"), 0);
    EXPECT_FALSE(drivenPass);
    EXPECT_FALSE(AudioRunActive);
    EXPECT_FALSE(IsBusy());
    EXPECT_FALSE(ThreadEngineRunning);
    EXPECT_TRUE(UpdateSongLength_Enabled);
    EXPECT_FALSE(RecActive);
    EXPECT_EQ(mixerLog.back(), "mixer freed");
    EXPECT_EQ(editorLog.back(), "au2002 take band restored");
    // The file completed with what the device recorded during the checks, and its clip.
    const WavSizes wav = ReadWavSizes(Get_AudioFilePath(0));
    EXPECT_EQ(wav.dataSize, ExpectedDataBytes());
    EXPECT_GT(wav.dataSize, 0u);
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
    EXPECT_EQ(Clips(), std::vector<std::string>{"0 f0 " + std::to_string(ClipLengthMS()) + "ms take 3 fades -1 -1"});
    EXPECT_EQ(AudioFilesCreated, 1);
}

}  // namespace
}  // namespace mvr::test
