#pragma once
// A clean sound output for the sending tests: the 32 outputs at their start-up
// defaults, an empty channel table, the patch lists at their start-up sizes, no
// capture and the bridge's state cleared. `OpenMidiDevice` opens a loopback
// MIDI-out device; `FakeSynth` makes the synthesizer the open output with
// numbered streams and records what the senders hand to streams, VST
// instruments and the output's update, one line per call, in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/OutputFX.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/SoundOutputState.h"

namespace mvr::test {

// A short message as the loopback device records it.
inline std::uint32_t Msg(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status) + static_cast<std::uint32_t>(data1) * 256u +
           static_cast<std::uint32_t>(data2) * 65536u;
}

inline std::string Hex(std::uint32_t m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X", m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF);
    return buf;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetSoundOutputState();
        Init_CymbalNotes();
    }
    void TearDown() override {
        ResetGCMMidi();
        ResetMidiCapture();
        ResetOutputDevices();
        ResetGlobalChannels();
    }

    // Opens loopback device 0 as the MIDI-out device.
    void OpenMidiDevice() {
        loop_ = std::make_unique<midi::LoopbackMidi>(1, 0);
        use_ = std::make_unique<midi::ScopedBackend>(*loop_);
        OpenOutputDevice(0, true);
        ASSERT_EQ(DirectXOutputActive, 0);
        ASSERT_NE(MidiOutHandle, 0u);
    }
    // The messages the device received, as "status data1 data2" in hex.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& m : loop_->Sent()) out.push_back(Hex(m.message));
        return out;
    }
    void ClearSent() { loop_->ClearSent(); }

    // The synthesizer as the open output without an engine: stream of output i
    // is 100 + i; calls are logged instead of reaching the engine.
    struct Instruments final : VSTEventQueue {
        std::vector<std::string>* log = nullptr;
        std::int32_t BASS_VST2_ProcessEvent(std::int32_t h, std::int32_t ch, std::int32_t ev, std::int32_t p,
                                            std::int32_t r) override {
            log->push_back("vst " + std::to_string(h) + "/" + std::to_string(ch) + " ev " + std::to_string(ev) + " " +
                           std::to_string(p) + (r != 0 ? " reserved " + std::to_string(r) : ""));
            return 1;
        }
    };
    void FakeSynth() {
        DirectXOutputActive = -1;
        for (std::size_t i = 0; i < 32; ++i) SynthStreams[i] = static_cast<audio::Handle>(100 + i);
        instruments_.log = &log_;
        MidiServices().Instruments = &instruments_;
        MidiServices().StreamEvent = [this](AudioLib::Handle s, std::int32_t ev, std::uint32_t p) {
            log_.push_back("stream " + std::to_string(s) + " ev " + std::to_string(ev) + " " + std::to_string(p));
        };
        MidiServices().StreamSetFont = [this](AudioLib::Handle s, const AudioLib::MidiFont& f) {
            log_.push_back("font " + std::to_string(s) + " " + std::to_string(f.Font) + "/" + std::to_string(f.Preset) +
                           "/" + std::to_string(f.Bank));
        };
        MidiServices().UpdateOutput = [this] { log_.push_back("update"); };
    }
    static void MakeInstrumentOutput(int output, std::int32_t handle, std::uint8_t midiChannel) {
        OutputChannels[static_cast<std::size_t>(output)].IsVSTi = -1;
        OutputChannels[static_cast<std::size_t>(output)].VSTiHandle = handle;
        OutputChannels[static_cast<std::size_t>(output)].VSTiMidiChannel = midiChannel;
    }

    // A MIDI channel in `slot` on output `output`.
    static ChannelRecord& MidiChannel(std::int32_t slot, std::uint8_t output, std::int16_t patch = 0,
                                      std::uint8_t pan = 64) {
        const std::int32_t got = AddChannel(1000 + slot, false, slot, true, "");
        EXPECT_EQ(got, slot);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = output;
        r.Patch = patch;
        r.Pan = pan;
        return r;
    }

    std::vector<std::string> log_;
    Instruments instruments_;
    std::unique_ptr<midi::LoopbackMidi> loop_;
    std::unique_ptr<midi::ScopedBackend> use_;
};

// The synthesizer as the open output, the effect tables cleared before and after.
class SynthOutputTest : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        ResetFXTables();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        ActiveOutDevice = DirectXDeviceID;
    }
    void TearDown() override {
        ResetFXTables();
        ActiveOutDevice = -1;
        SoundOutputTest::TearDown();
    }
};

}  // namespace mvr::test
