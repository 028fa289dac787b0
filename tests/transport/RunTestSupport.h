#pragma once
// What the tests of the recording run, the live keys and song playback share: a
// loopback MIDI-out device as the output, the key map with its special keys,
// keys pressed through the keyboard reader's state table (as the recording
// display's fallback does), a song clock on a hand-moved millisecond count, an
// event player that logs what a run asks of it, the run's messages going
// through the real dispatcher into the model (and logged), and a driver whose
// passes the test runs itself.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/MidiIn_Module.h"
#include "output/RenderModule.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "program/MsgManager.h"
#include "support/CurrentChannelPanel.h"
#include "support/LoopbackSent.h"
#include "support/RecordingUi.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "../model/SoundModelFakes.h"
#include "support/SoundOutputState.h"

namespace mvr::test {

// The audio clips of a channel as "start f<file> <length>ms take <take> fades <in> <out>".
inline std::vector<std::string> AudioClipLines(const ChannelClass& events) {
    std::vector<std::string> out;
    events.ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t, const EventData& data) {
        if (const auto* const* c = std::get_if<const AudioClipData*>(&data); c && *c && type == EventType_AudioClip)
            out.push_back(Num(start) + " f" + std::to_string((*c)->FileN) + " " + std::to_string((*c)->LengthMS) +
                          "ms take " + std::to_string((*c)->Take) + " fades " + std::to_string((*c)->FadeInEndMS) +
                          " " + std::to_string((*c)->FadeOutStartMS));
        return true;
    });
    return out;
}

// The event player's calls a run makes, logged in order.
class FakeRunPlayer final : public RunPlayerCalls {
public:
    Log log;
    int refusals = 0;  // clock checks refused before one is accepted; -1: every one
    int checks = 0;

    void SetupPlayerOutput() override { log.push_back("setup"); }
    void Player_SetPos(double b) override { log.push_back("pos " + Num(b)); }
    void Channel_SetVolFactor(std::int32_t s, float f) override {
        log.push_back("vol " + std::to_string(s) + " " + Num(f));
    }
    void Channel_SetMute(std::int32_t s, std::int32_t m) override {
        log.push_back("mute " + std::to_string(s) + " " + std::to_string(m));
    }
    void Player_SetRecChannelI(std::int32_t s) override { log.push_back("rec " + std::to_string(s)); }
    std::int32_t clock_CheckValid(double) override {
        ++checks;
        return refusals < 0 || checks <= refusals ? 1 : 0;
    }
    void Player_Start() override { log.push_back("start"); }

    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : log) n += e == entry ? 1 : 0;
        return n;
    }
    bool Has(const std::string& prefix) const {
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// The keyboard window's channel-change flag, and nothing else of it.
struct ChannelChangeFlag final : KeyboardSetupView {
    ChannelChangeFlag() { Views().KeyboardSetup = this; }
    ~ChannelChangeFlag() override { Views().KeyboardSetup = nullptr; }
    void UpdateChannelStyle(std::int32_t, std::int32_t, bool) override {}
    void SaveStyleSettings(std::int32_t) override {}
    std::string CurSettingsFile() const override { return {}; }
    void LoadKeyboardSettings(const std::string&) override {}
};

// The undo steps of a channel's events, as "slot caption".
struct ChannelEventSteps final : UndoPushTarget {
    Log log;
    ChannelEventSteps() { InstallUndoPushTarget(this); }
    ~ChannelEventSteps() override { InstallUndoPushTarget(nullptr); }
    UndoPushResult Push(const UndoPushRequest& r) override {
        if (r.What == UndoPushKind::ChannelEvents) log.push_back(std::to_string(r.Index) + " " + r.Caption);
        return {};
    }
    void PopUndoStep() override {}
};

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetSoundOutputState();
        ResetMidiIn();
        ResetMsgManager();
        ResetRunServices();
        ResetRecorders();
        ResetSongPlayer();
        ResetInput();
        ResetKeyMap();
        ResetRenderModule();
        InitNoteNames();
        InitChordTypes();
        LoadSpecialKeys();
        TempoMap.Clear();
        UseProjectTempoMap();
        SongBPM = 120;
        Global_UseThreadEngine = 1;
        Global_Rec_WaitForKey = false;
        Global_Current_Input = 0;
        Global_MidiSetup_InDevice = -1;

        loop_ = std::make_unique<midi::LoopbackMidi>(1, 1);
        use_ = std::make_unique<midi::ScopedBackend>(*loop_);
        OpenOutputDevice(0, true);
        ASSERT_NE(MidiOutHandle, 0u);

        RenderModuleServices().Player = &renderPlayer;
        RenderModuleServices().ProcessEvents = [] {};
        RunHooks().Player = &player;
        RunHooks().NewPlayClock = [this] { return NewClock(); };
        RunHooks().SendAddRecordedEvent = [this](std::int32_t slot, std::int32_t type, double start,
                                                 const EventData& data) {
            messages.push_back("1014 " + std::to_string(slot) + " " + std::to_string(type) + " " + Num(start));
            SendMsg(Msg_AddRecordedEvent, slot, static_cast<std::int16_t>(type), start, MsgArg::FromEventData(data));
        };
        RunHooks().SendDeleteEvent = [this](std::int32_t id, std::int32_t eventID) {
            messages.push_back("1017 " + std::to_string(id) + " " + std::to_string(eventID));
            SendMsg(Msg_DeleteEvent, id, eventID);
        };
        RunHooks().SendUpdateSongLength = [this] {
            messages.push_back("1200");
            SendMsg(Msg_UpdateSongLength);
        };
        RunHooks().SendSetPlayPos = [this](double pos) {
            messages.push_back("1102 " + Num(pos));
            SendMsg(Msg_SetPlayPos, pos);
        };
        RunHooks().SendSetRecStart = [](double pos) { SendMsg(Msg_SetRecStart, pos); };
        RunHooks().SendSetRecEnd = [](double pos) { SendMsg(Msg_SetRecEnd, pos); };
        RunViews().DriveRun = [this](std::int32_t interval, std::function<bool()> pass, std::function<void()> done) {
            driveInterval = interval;
            drivenPass = std::move(pass);
            drivenDone = std::move(done);
            ++drives;
        };
        clock = NewClock();
    }

    void TearDown() override {
        ResetRecorders();
        ResetSongPlayer();
        ResetRunServices();
        ResetRenderModule();
        Input_Stop();
        ResetInput();
        ResetMidiIn();
        CloseOutputDevice(true);
        use_.reset();
        SetSongTempoMap(nullptr);
        ResetGCMMidi();
        ResetGlobalChannels();
        ResetMsgManager();
        ResetModelGlobals();
        ResetKeyMap();
        TempoMap.Clear();
        Global_Rec_WaitForKey = false;
        Global_Current_Input = 0;
        Global_MidiSetup_InDevice = -1;
    }

    // A song clock on the test's millisecond count that hands its parameters to no player.
    std::unique_ptr<VGetTickCount> NewClock() {
        return std::make_unique<VGetTickCount>([this] { return nowMs; }, nullptr,
                                               [](float, std::int32_t, double, std::int32_t, double) {});
    }

    // A MIDI channel in `slot` (ID 1000 + slot) on output `output`, intensity 100.
    static ChannelRecord& MidiChannel(std::int32_t slot, std::uint8_t output) {
        EXPECT_EQ(AddChannel(1000 + slot, false, slot, true, ""), slot);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = output;
        r.Intensity = 100;
        return r;
    }
    static ChannelClass& Events(std::int32_t slot) { return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass; }
    static std::int32_t AddNote(std::int32_t slot, double start, int note, double length, int velocity = 100) {
        NoteData n;
        n.Note = static_cast<std::uint8_t>(note);
        n.Velocity = static_cast<std::uint8_t>(velocity);
        n.Length = length;
        return Events(slot).AddNewEvent(EventType_Note, start, &n, false);
    }
    // Start, note and length of every event of a channel, in start order.
    static std::vector<std::string> Notes(std::int32_t slot) {
        std::vector<std::string> out;
        Events(slot).ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t,
                                             const EventData& data) {
            if (const auto* const* n = std::get_if<const NoteData*>(&data); n && *n)
                out.push_back(Num(start) + " n" + std::to_string((*n)->Note) + " l" +
                              Num(std::round((*n)->Length * 1000) / 1000));
            else
                out.push_back(Num(start) + " type " + std::to_string(type));
            return true;
        });
        return out;
    }

    // Key `code` plays note `note` (0..127, or 128.. a variable-octave note).
    static void NoteKey(int code, int note, int velocity = 100) {
        KeyAssign[static_cast<std::size_t>(code)] = {-1, static_cast<std::int16_t>(code), KeyType_Note};
        KeyNotes[static_cast<std::size_t>(code)].Note = static_cast<std::uint8_t>(note);
        KeyNotes[static_cast<std::size_t>(code)].Velocity = static_cast<std::uint8_t>(velocity);
    }
    static void Press(int code) { KeyboardReader().SetKeyState(code, KeyboardClass::kDown); }
    static void Release(int code) { KeyboardReader().SetKeyState(code, 0); }

    // The messages the device received since the last call, as "status data1 data2".
    std::vector<std::string> TakeSent() { return TakeSentMessages(*loop_); }
    // Only the note messages (on and off) among them.
    std::vector<std::string> TakeNotes() { return TakeSentNotes(*loop_); }

    // A recording set up on `clock`; the test runs its loop steps.
    RecorderClass& Recorder(bool practice = false) {
        recorder = std::make_unique<RecorderClass>();
        recorder->Clock = clock.get();
        recorder->PracticeMode = practice;
        recorder->RecStopped = [this] { ++stoppedEvents; };
        return *recorder;
    }
    // Moves the clock on by `ms` and runs one loop step of the recording.
    bool Step(std::int64_t ms = 1) {
        nowMs += ms;
        return recorder->LoopStep();
    }
    // Runs loop steps 1 ms apart until the clock has moved `ms` on.
    void RunFor(std::int64_t ms) {
        for (std::int64_t i = 0; i < ms; ++i) Step(1);
    }
    // Runs the driven passes (a practice timer's or a playback's) `ms` ms apart.
    bool Drive(std::int64_t ms = 1) {
        nowMs += ms;
        if (!drivenPass) return false;
        const int before = drives;
        const std::function<bool()> pass = drivenPass;
        if (pass()) return true;
        // The pass may have started a new run, with passes of its own.
        if (drives != before) return false;
        if (drivenDone) drivenDone();
        drivenPass = nullptr;
        return false;
    }

    std::int64_t nowMs = 1'000'000;
    std::unique_ptr<VGetTickCount> clock;
    std::unique_ptr<RecorderClass> recorder;
    int stoppedEvents = 0;
    FakeRunPlayer player;
    RecordingPlayer renderPlayer;
    Log messages;
    std::int32_t driveInterval = 0;
    int drives = 0;
    std::function<bool()> drivenPass;
    std::function<void()> drivenDone;
    RecordingUi ui;
    std::unique_ptr<midi::LoopbackMidi> loop_;
    std::unique_ptr<midi::ScopedBackend> use_;
};

}  // namespace mvr::test
