// Opening and closing the output device, the device lists and the tables handed
// to the event player. MIDI devices are loopback ones; the synthesizer runs on
// the audio engine's "no sound" device.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "base/Settings.h"
#include "output/AudioLibraryCalls.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "base/VGetTickCount.h"

using namespace mvr;

namespace {

// Takes the output device through its life: listing, opening, switching and closing, then the
// tables built for the event player, and at the end a timed run of real notes. The state lives in
// module globals such as MidiOutHandle, DirectXOutputActive and SynthStreams. Loopback ports stand
// in for the system's MIDI devices, and a recording user interface collects the messages shown.
// SetupPlayerOutput has to follow the opening of a device, because it takes the handles that are
// open at that moment.
constexpr const char* kCantOpen = "Can't open Output device\rTry configuring the Output device";

// Resets the devices before and after each test, since the module's globals outlive a fixture. The
// environment setting and the recording interface are members, so they are in effect during both
// resets. The buffer size gets a fixed start value because one test changes it.
class OutputDevices : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOutputDevices();
        OutputChannels = {};
        InitOutputChannels();
        Global_BASSBufferSize = 100;
    }
    void TearDown() override { ResetOutputDevices(); }

    test::ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    test::RecordingUi ui;
};

TEST_F(OutputDevices, TheListsHoldTheMapperTheDevicesAndTheSynthesizer) {
    // The expected numbers are last indexes, not counts. The mapper is entry 0 and the synthesizer
    // comes after the devices, so two outputs give 3, and no inputs give -1. With 60 ports both
    // lists stop at index 50; the synthesizer keeps the last output entry, which leaves room for
    // 49 devices.
    struct Case {
        int outs;
        int ins;
        int outLast;
        int inLast;
    } cases[] = {{0, 0, 1, -1}, {2, 3, 3, 2}, {60, 60, 50, 50}};
    for (const auto& c : cases) {
        midi::LoopbackMidi loop(c.outs, c.ins);
        midi::ScopedBackend use(loop);
        EnumMidiDevices();
        EXPECT_EQ(MidiOutLast, c.outLast);
        EXPECT_EQ(MidiInLast, c.inLast);
        EXPECT_EQ(MidiOutDevices[0].Name, "MIDI Mapper");
        EXPECT_EQ(MidiOutDevices[0].DeviceID, -1);
        // Device id sits at entry id + 1, behind the mapper, and the bound stops short of the
        // synthesizer's entry.
        for (int id = 0; id < MidiOutLast - 1; ++id) {
            EXPECT_EQ(MidiOutDevices[static_cast<std::size_t>(id + 1)].Name, "Loopback Out " + std::to_string(id + 1));
            EXPECT_EQ(MidiOutDevices[static_cast<std::size_t>(id + 1)].DeviceID, id);
            EXPECT_EQ(MidiOutDevices[static_cast<std::size_t>(id + 1)].IsSynth, 0);
        }
        const auto& synth = MidiOutDevices[static_cast<std::size_t>(MidiOutLast)];
        EXPECT_EQ(synth.Name, "DirectSound 8 (DirectX)");
        EXPECT_EQ(synth.DeviceID, DirectXDeviceID);
        EXPECT_EQ(synth.IsSynth, 1);
        for (int k = 0; k <= MidiInLast; ++k) {
            EXPECT_EQ(MidiInDevices[static_cast<std::size_t>(k)].Name, "Loopback In " + std::to_string(k + 1));
            EXPECT_EQ(MidiInDevices[static_cast<std::size_t>(k)].DeviceID, k);
        }
    }
}

TEST_F(OutputDevices, MidiDevicesOpenOrWarnAndLeaveNoOutputOpen) {
    midi::LoopbackMidi loop(2, 0);
    midi::ScopedBackend use(loop);
    // With two ports the valid ids are 0 and 1, so 2 is the first to fail. The mapper has an id of
    // its own and plays on the first port.
    struct Case {
        std::int32_t id;
        bool opens;
        int device;  // the loopback device that then receives
    } cases[] = {{1, true, 1}, {MidiMapperID, true, 0}, {0, true, 0}, {2, false, 0}, {-7, false, 0}};
    for (const auto& c : cases) {
        ui.messages.clear();
        loop.ClearSent();
        OpenOutputDevice(c.id, true);
        EXPECT_EQ(DirectXOutputActive, 0);
        if (c.opens) {
            EXPECT_TRUE(ui.messages.empty()) << c.id;
            ASSERT_NE(MidiOutHandle, 0u) << c.id;
            // The lowest byte is the status: 90, then key 3C and velocity 40. The port that
            // records the message tells which device was really opened.
            ASSERT_TRUE(midi::SendShortMsg(MidiOutHandle, 0x00403C90));
            EXPECT_EQ(loop.Sent().at(0).device, c.device);
        } else {
            EXPECT_EQ(MidiOutHandle, 0u) << c.id;
            ASSERT_EQ(ui.messages.size(), 1u) << c.id;
            EXPECT_EQ(ui.messages[0].text, kCantOpen);
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
        }
        // The case with id 2 follows an open port and expects 0, so the old device is closed even
        // when the new one cannot be opened.
        EXPECT_EQ(loop.OpenOutPorts(), c.opens ? 1 : 0);  // the previous device was closed
    }
    CloseOutputDevice(true);
    EXPECT_EQ(MidiOutHandle, 0u);
    EXPECT_EQ(loop.OpenOutPorts(), 0);
}

TEST_F(OutputDevices, TheMapperWithoutDevicesWarns) {
    midi::LoopbackMidi none(0, 0);
    midi::ScopedBackend use(none);
    // The mapper needs a first port to play on; without one it warns just like an unknown device.
    OpenOutputDevice(MidiMapperID, true);
    EXPECT_EQ(MidiOutHandle, 0u);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kCantOpen});
}

TEST_F(OutputDevices, TheSynthesizerStartsWith32StreamsAndStaysWhileAMidiDeviceIsOpen) {
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    OpenOutputDevice(DirectXDeviceID, true);
    EXPECT_TRUE(ui.messages.empty());
    // -1 is true for this flag and 0 is false.
    EXPECT_EQ(DirectXOutputActive, -1);
    ASSERT_TRUE(SynthRunning);
    EXPECT_EQ(OutputSampleRate, 44100);
    // A copy, compared after each switch below to show that the streams were not created again.
    const auto streams = SynthStreams;
    // A set drops duplicates, so a size of 32 means that no two outputs share a stream.
    EXPECT_EQ(std::set<audio::Handle>(streams.begin(), streams.end()).size(), 32u);
    EXPECT_EQ(streams[0] != 0, true);
    EXPECT_EQ(GetSynthStream(31), streams[31]);
    EXPECT_EQ(GetSynthStream(32), 0u);
    EXPECT_EQ(GetSynthStream(-1), 0u);

    OpenOutputDevice(DirectXDeviceID, false);  // already running: only marks it the output
    EXPECT_EQ(SynthStreams, streams);
    // Only the output changes here: the synthesizer goes on running with the same streams, so
    // going back to it later needs no new start.
    OpenOutputDevice(0, false);  // a MIDI device for the dialog's test
    EXPECT_EQ(DirectXOutputActive, 0);
    EXPECT_TRUE(SynthRunning);
    EXPECT_NE(MidiOutHandle, 0u);
    EXPECT_EQ(SynthStreams, streams);
    OpenOutputDevice(DirectXDeviceID, false);
    EXPECT_EQ(DirectXOutputActive, -1);
    EXPECT_EQ(MidiOutHandle, 0u);
    EXPECT_EQ(SynthStreams, streams);

    // Unlike the switch to a MIDI device, this ends the synthesizer, and the stream lookup answers
    // 0 from then on.
    CloseOutputDevice(true);
    EXPECT_FALSE(SynthRunning);
    EXPECT_EQ(GetSynthStream(0), 0u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OutputDevices, AFailedSynthesizerStartShowsWhyAndThenThatNoOutputIsOpen) {
    // The engine already runs behind the module's back, so starting it fails.
    ASSERT_TRUE(AudioLib::Init(AudioLib::kDefaultDevice, 44100, 0, nullptr, nullptr));
    OpenOutputDevice(DirectXDeviceID, true);
    // Freed before the first ASSERT, which could leave the test early with the engine still
    // running.
    AudioLib::Free();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Can't initialize device: \r\nDevice already initialized");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(ui.messages[1].text, kCantOpen);
    EXPECT_FALSE(SynthRunning);
    EXPECT_EQ(DirectXOutputActive, 0);
    EXPECT_EQ(MidiOutHandle, 0u);
}

TEST_F(OutputDevices, TheBufferIsRaisedToTheDevicesMinimumPlusTen) {
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_TRUE(SynthRunning);
    AudioLib::Info info;
    ASSERT_TRUE(AudioLib::GetInfo(info));
    // The minimum is asked of the device, so the cases below lie around whatever it reports.
    const std::int32_t floor = info.MinBuffer + 10;
    for (const std::int32_t stored : {0, floor - 1, floor, floor + 37}) {
        Global_BASSBufferSize = stored;
        // The return value is the lowest size allowed, whatever was stored. The stored size is
        // raised only when it lies below that, so floor - 1 becomes floor and floor + 37 stays.
        EXPECT_EQ(AudioEngine_SetBuffer(), floor);
        EXPECT_EQ(Global_BASSBufferSize, std::max(stored, floor));
        EXPECT_EQ(static_cast<std::int32_t>(AudioLib::GetConfig(AudioLib::kConfigBuffer)), Global_BASSBufferSize);
    }
}

TEST_F(OutputDevices, ThePlayerGetsItsOwnHandleTableAndTheStreamTableIsKept) {
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    OpenOutputDevice(DirectXDeviceID, true);
    const auto streams = SynthStreams;
    OpenOutputDevice(0, false);
    ASSERT_NE(MidiOutHandle, 0u);
    SetupPlayerOutput();
    // With a MIDI device as output, the player's entry 0 holds its handle while entries 1 to 31
    // keep the synthesizer's streams.
    EXPECT_EQ(PlayerOutputHandles[0], MidiOutHandle);
    for (std::size_t i = 1; i < 32; ++i) EXPECT_EQ(PlayerOutputHandles[i], streams[i]);
    EXPECT_EQ(SynthStreams, streams);  // stream 0 is still the synthesizer's

    OpenOutputDevice(DirectXDeviceID, false);
    // Built again after the switch back, entry 0 holds stream 0 once more.
    SetupPlayerOutput();
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(PlayerOutputHandles[i], streams[i]);
}

TEST_F(OutputDevices, InstrumentOutputsAreHandedOverByTheirLoadedInstrument) {
    OpenOutputDevice(DirectXDeviceID, true);
    OutputChannels[2].IsVSTi = -1;
    OutputChannels[2].VSTiKey = "loaded";
    OutputChannels[2].VSTiMidiChannel = 5;
    // Differs from the 777 that the lookup gives, to show the source of each handle: the player's
    // table takes the one found by key, while GetOutChannelHandle answers with this stored one.
    OutputChannels[2].VSTiHandle = 4242;
    OutputChannels[7].IsVSTi = -1;
    OutputChannels[7].VSTiKey = "gone";
    OutputChannels[7].VSTiMidiChannel = 3;
    OutputServices.FindInstrument = [](const std::string& key, std::int32_t& handle) {
        if (key != "loaded") return false;
        handle = 777;
        return true;
    };
    SetupPlayerOutput();
    using Entry = std::array<std::int32_t, 3>;  // {IsVSTi, MidiChannel, Handle}
    const auto entry = [](std::size_t i) {
        const corvane::StreamEntry& e = PlayerStreamTable[i];
        return Entry{e.IsVSTi, e.MidiChannel, e.Handle};
    };
    const auto stream = [](int i) { return static_cast<std::int32_t>(SynthStreams[static_cast<std::size_t>(i)]); };
    EXPECT_EQ(entry(2), (Entry{1, 5, 777}));
    // The lookup fails for "gone", so the entry is marked as no instrument and gets the stream's
    // handle, although it still carries MIDI channel 3.
    EXPECT_EQ(entry(7), (Entry{0, 3, stream(7)}));  // no longer loaded: plays its stream
    EXPECT_EQ(entry(0), (Entry{0, 0, stream(0)}));
    for (std::size_t i = 32; i < corvane::kStreamEntries; ++i) EXPECT_EQ(PlayerStreamTable[i].Handle, 0);
    EXPECT_EQ(GetOutChannelHandle(2), 4242u);
    EXPECT_EQ(GetOutChannelHandle(3), SynthStreams[3]);
    EXPECT_EQ(GetOutChannelHandle(32), 0u);
    EXPECT_EQ(OutputKindOf(2), OutputKind::VSTi);
    EXPECT_EQ(OutputKindOf(3), OutputKind::SoundFont);
}

// The master volume is the engine's output gain while the synthesizer is the
// output; with nothing open or a MIDI device the query fails and leaves Left.
TEST_F(OutputDevices, TheMasterVolumeIsTheSynthesizersOutputGain) {
    // An odd start value, so that a failed query which wrote to it would be noticed.
    std::int32_t left = 1234;
    EXPECT_FALSE(GetMasterVolume(left));
    EXPECT_EQ(left, 1234);
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_TRUE(SynthRunning);
    // Volumes run from 0 to 65535, and values outside are brought to the nearer end. The last
    // case, 12345, stays set and is what the gain checks below rely on.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{32768, 32768}, {0, 0}, {65535, 65535}, {70000, 65535}, {-5, 0}, {12345, 12345}};
    for (const auto& [set, read] : cases) {
        SetMasterVolume(set);
        left = -1;
        EXPECT_TRUE(GetMasterVolume(left)) << set;
        EXPECT_EQ(left, read) << set;
    }
    EXPECT_NEAR(audio::OutputGain(), 12345.0f / 65535.0f, 1e-6f);
    OpenOutputDevice(0, false);
    left = 1234;
    EXPECT_FALSE(GetMasterVolume(left));
    EXPECT_EQ(left, 1234);
    // The gain keeps its 12345 / 65535, about 0.19, instead of falling to 0.
    SetMasterVolume(0);  // no volume of ours on a MIDI device
    EXPECT_NEAR(audio::OutputGain(), 12345.0f / 65535.0f, 1e-6f);
    audio::SetOutputGain(1.0f);
}

// The master volume bar and the volume it sets, halves to even.
TEST(MasterVolume, TheBarAndTheVolumeConvertAsTheBarShowsThem) {
    // The bar shows the volume as a percentage of 65535: 9831 gives 15. At the low end it does not
    // go down to zero, as volume 0 still shows 8.
    const std::pair<std::int32_t, std::int32_t> bar[] = {
        {0, 8}, {4999, 8}, {5000, 8}, {65535, 100}, {32768, 50}, {32767, 50}, {6554, 10}, {9831, 15}};
    for (const auto& [leftVolume, shown] : bar) EXPECT_EQ(MasterVolumeBarValue(leftVolume), shown) << leftVolume;
    // Two of these are exact halves: 50 gives 32767.5 and 10 gives 6553.5, and both go to the even
    // neighbour, 32768 and 6554. Value 1 gives 655.35 and is simply rounded down.
    const std::pair<std::int32_t, std::int32_t> set[] = {{100, 65535}, {50, 32768}, {0, 0}, {1, 655}, {10, 6554}};
    for (const auto& [value, volume] : set) EXPECT_EQ(MasterVolumeFromBar(value), volume) << value;
}

// A whole run through the program's calls: the device, the player's tables, the
// lists, the clock acceptance, the start and the stop.
TEST_F(OutputDevices, ARunThroughTheOpenMidiDevicePlaysItsNotes) {
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    ASSERT_TRUE(corvane::InitDLL());
    OpenOutputDevice(0, true);
    corvane::Player_Stop();
    ASSERT_NE(corvane::Player_IsPaused(), 0);
    // Comes after the device was opened and while the player is stopped, so that the player starts
    // with the open port's handle.
    SetupPlayerOutput();
    // After the header for channel 5 come key 60 on output 3 with velocity 100, and the same key
    // with velocity 0 as its release. The count of 3 passed below leaves out the empty entry at
    // the end.
    const RenderEvent list[] = {{0.0, 0, RenderNote_ListHeader, 5, 0}, {0.0, 3, 60, 100, 0}, {0.05, 3, 60, 0, 0}, {}};
    ASSERT_EQ(corvane::Init_Buffers(0, 3), 1);
    ASSERT_TRUE(corvane::AddEvents(0, list, 3));
    corvane::Player_SetPos(0.0);
    // Factor 1 lets velocity 100 through unchanged, so it arrives as 64 in hex.
    corvane::Channel_SetVolFactor(5, 1.0f);
    corvane::Channel_SetMute(5, 0);
    corvane::Player_SetRecChannelI(-1);
    VGetTickCount clock;
    clock.CurBPM = 120;
    clock.UseTempoChanges = true;
    clock.Reset();
    // The clock is handed over before the start, at the same position 0.0 that the player was set
    // to.
    ASSERT_TRUE(AcceptPlayerClock(clock, 0.0));
    corvane::Player_Start();
    // The loop ends as soon as both messages are there; the five seconds only limit the wait when
    // they do not come.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.Sent().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    corvane::Player_Stop();
    EXPECT_NE(corvane::Player_IsPaused(), 0);
    corvane::FreeDLL();
    const auto sent = loop.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, 0x00643C93u);
    // The event with velocity 0 leaves as a real note off, status 83, and not as a note on with
    // velocity 0.
    EXPECT_EQ(sent[1].message, 0x00003C83u);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
