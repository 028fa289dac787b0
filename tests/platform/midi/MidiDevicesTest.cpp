// The MIDI device layer: the system's sequencer where there is none, and the
// loopback devices the other tests play through.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/LoopbackMidi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiDevices.h"

using namespace mvr::midi;

namespace {

// Runs against the backend that is in place by default, as no ScopedBackend is installed.
TEST(SystemMidi, WithoutASequencerThereAreNoDevicesAndOpeningFails) {
    if (::access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a MIDI sequencer";
    EXPECT_EQ(OutDeviceCount(), 0);
    EXPECT_EQ(InDeviceCount(), 0);
    EXPECT_EQ(OutDeviceName(0), "");
    EXPECT_EQ(OutDeviceName(kMidiMapper), "MIDI Mapper");
    // Starts at a value other than 0, so the check below shows that a failed open clears the
    // handle.
    DeviceHandle h = 123;
    EXPECT_EQ(OpenOut(0, h), OpenError::BadDeviceId);
    EXPECT_EQ(h, 0u);
    // The mapper has a name even without devices, but there is nothing behind it to open.
    EXPECT_EQ(OpenOut(kMidiMapper, h), OpenError::BadDeviceId);
    // Captures nothing, so it can convert to a plain function pointer.
    auto proc = [](DeviceHandle, InputMessage, std::uintptr_t, std::uint32_t, std::uint32_t) {};
    EXPECT_EQ(OpenIn(0, proc, 0, h), OpenError::BadDeviceId);
    // 0 is what a failed open leaves in the handle, and sending to it is refused.
    EXPECT_FALSE(SendShortMsg(0, 0x90));
}

// A backend whose device names carry blanks, as some sequencer ports do.
class PaddedNames final : public MidiBackend {
public:
    // The position in the list is the device number that the name lookups take.
    std::vector<std::string> OutNames() override { return {"  Synth A ", "B"}; }
    std::vector<std::string> InNames() override { return {" Keys  "}; }
    // Only the names matter to the test, so both opens fail in the orderly way: an error is set
    // and no port is returned.
    std::unique_ptr<MidiOutPort> OpenOut(int, OpenError& error) override {
        error = OpenError::Unspecified;
        return nullptr;
    }
    std::unique_ptr<MidiInPort> OpenIn(int, InputBytesProc, void*, OpenError& error) override {
        error = OpenError::Unspecified;
        return nullptr;
    }
};

// The backend hands out its names untrimmed, so the trimming must happen in the device layer above
// it. `use` is declared after the backend and therefore ends before it does.
TEST(MidiDeviceNames, SurroundingBlanksAreRemovedWhateverTheBackend) {
    PaddedNames padded;
    ScopedBackend use(padded);
    EXPECT_EQ(OutDeviceName(0), "Synth A");
    EXPECT_EQ(OutDeviceName(1), "B");
    EXPECT_EQ(InDeviceName(0), "Keys");
}

// The inner block ends the first ScopedBackend before the backend without devices is installed.
TEST(LoopbackMidiDevices, TheMapperOpensTheFirstDeviceAndFailsWithoutOne) {
    {
        LoopbackMidi loop(2, 0);
        ScopedBackend use(loop);
        EXPECT_EQ(OutDeviceCount(), 2);
        EXPECT_EQ(OutDeviceName(1), "Loopback Out 2");
        DeviceHandle mapper = 0, second = 0;
        ASSERT_EQ(OpenOut(kMidiMapper, mapper), OpenError::None);
        ASSERT_EQ(OpenOut(1, second), OpenError::None);
        EXPECT_NE(mapper, second);
        // The status is the lowest byte and the data bytes follow upwards: 0x00403C90 is 90 3C 40,
        // note 60 on channel 0 with velocity 64.
        EXPECT_TRUE(SendShortMsg(mapper, 0x00403C90));
        EXPECT_TRUE(SendShortMsg(second, 0x00403C91));
        const auto sent = loop.Sent();
        ASSERT_EQ(sent.size(), 2u);
        // Device 0 received the message sent through the mapper's handle, which shows where the
        // mapper leads.
        EXPECT_EQ(sent[0].device, 0);
        EXPECT_EQ(sent[1].device, 1);
        DeviceHandle none = 0;
        // With two outputs the valid numbers are 0 and 1; 2 is the first one past the end, and -2
        // is neither a device nor the mapper.
        EXPECT_EQ(OpenOut(2, none), OpenError::BadDeviceId);
        EXPECT_EQ(OpenOut(-2, none), OpenError::BadDeviceId);
    }
    LoopbackMidi empty(0, 0);
    ScopedBackend use(empty);
    DeviceHandle h = 0;
    EXPECT_EQ(OpenOut(kMidiMapper, h), OpenError::BadDeviceId);
}

// The status byte decides how many of the packed bytes go out. Messages without a status, with a
// data byte above 127 or starting system exclusive are refused.
TEST(LoopbackMidiDevices, ShortMessagesSendTheBytesTheirStatusCalls) {
    LoopbackMidi loop(1, 0);
    ScopedBackend use(loop);
    DeviceHandle h = 0;
    ASSERT_EQ(OpenOut(0, h), OpenError::None);
    struct Case {
        std::uint32_t message;
        bool sent;
        std::size_t length;
    } cases[] = {
        {0x00647F93, true, 3},  // note on
        {0x00000583, true, 3},  // note off
        {0x000105B2, true, 3},  // controller
        {0x000005C2, true, 2},  // program change: two bytes
        {0x000040D0, true, 2},  // channel pressure
        {0x00402000, false, 0}, // no status byte
        {0x000000F0, false, 0}, // system exclusive is no short message
        {0x00008090, false, 0}, // data byte above 127
        {0x000000F8, true, 1},  // clock
    };
    // Counts accepted messages only. The size check at each accepted case would therefore also
    // reveal a refused message that was sent after all; the last case is an accepted one, so every
    // refusal before it is covered.
    std::size_t expectedCount = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(SendShortMsg(h, c.message), c.sent) << std::hex << c.message;
        if (!c.sent) continue;
        const auto sent = loop.Sent();
        ASSERT_EQ(sent.size(), ++expectedCount);
        EXPECT_EQ(sent.back().length, c.length) << std::hex << c.message;
        // Keeps the bytes that count for the length: a two-byte message is compared on its low 16
        // bits.
        const std::uint32_t mask = c.length == 3 ? 0xFFFFFF : c.length == 2 ? 0xFFFF : 0xFF;
        EXPECT_EQ(sent.back().message, c.message & mask);
    }
    CloseOut(h);
    // A closed handle stays invalid: it no longer counts as open, refuses messages, and the
    // backend's port is gone too.
    EXPECT_FALSE(IsOutOpen(h));
    EXPECT_FALSE(SendShortMsg(h, 0x00647F93));
    EXPECT_EQ(loop.OpenOutPorts(), 0);
}

TEST(LoopbackMidiDevices, SendsFromTwoThreadsAllArrive) {
    LoopbackMidi loop(1, 0);
    ScopedBackend use(loop);
    DeviceHandle h = 0;
    ASSERT_EQ(OpenOut(0, h), OpenError::None);
    auto send = [h](int channel) {
        // Both data bytes stay below 128, since larger ones would be refused. For channel 0 and i
        // = 130 the message is 0x00010290: note 2, velocity 1.
        for (int i = 0; i < 2000; ++i) SendShortMsg(h, 0x90u + channel + (static_cast<std::uint32_t>(i % 128) << 8) + (1u << 16));
    };
    std::thread a(send, 0), b(send, 1);
    // Both threads must have finished before the total is read; 2000 sends from each have to be
    // there.
    a.join();
    b.join();
    EXPECT_EQ(loop.Sent().size(), 4000u);
}

// Filled in by Record; its address travels through OpenIn as the instance value, so it must
// outlive the open input.
struct Received {
    std::vector<std::uint32_t> messages;
    DeviceHandle handle = 0;
    std::uintptr_t instance = 0;
};

// Needs a real Received behind `instance`. Tests that pass 0 must not let a message arrive, and
// they don't: their inputs fail to open or are never started.
void Record(DeviceHandle h, InputMessage m, std::uintptr_t instance, std::uint32_t p1, std::uint32_t) {
    auto* r = reinterpret_cast<Received*>(instance);
    ASSERT_EQ(m, InputMessage::ShortData);
    r->handle = h;
    r->messages.push_back(p1);
}

TEST(LoopbackMidiDevices, AnInputReportsShortMessagesOnlyWhileStarted) {
    LoopbackMidi loop(0, 2);
    ScopedBackend use(loop);
    Received got;
    DeviceHandle h = 0;
    ASSERT_EQ(OpenIn(1, &Record, reinterpret_cast<std::uintptr_t>(&got), h), OpenError::None);
    // Feed succeeds because the port is open, although nothing is reported before StartIn. After
    // CloseIn the same call fails.
    EXPECT_TRUE(loop.Feed(1, {0x90, 60, 100}));
    EXPECT_TRUE(got.messages.empty());  // not started yet
    ASSERT_TRUE(StartIn(h));
    loop.Feed(1, {0x91, 61, 101});
    loop.Feed(1, {0xC0, 5});
    loop.Feed(1, {0xF0, 1, 2, 3, 0xF7});  // system exclusive: not reported
    loop.Feed(1, {0x80, 61});            // too short for its status
    StopIn(h);
    loop.Feed(1, {0x81, 61, 0});
    // Of the messages fed, only the note and the program change arrived between start and stop and
    // were complete short messages.
    ASSERT_EQ(got.messages.size(), 2u);
    // The bytes 0x91, 61, 101 packed from the lowest up: 61 is 3D and 101 is 65. The two-byte
    // program change leaves its upper bytes zero.
    EXPECT_EQ(got.messages[0], 0x00653D91u);
    EXPECT_EQ(got.messages[1], 0x000005C0u);
    EXPECT_EQ(got.handle, h);

    DeviceHandle again = 0;
    // Input 1 is still open through `h`, so a second open is refused as taken, which differs from
    // the number 2 that does not exist.
    EXPECT_EQ(OpenIn(1, &Record, 0, again), OpenError::Allocated);
    EXPECT_EQ(OpenIn(2, &Record, 0, again), OpenError::BadDeviceId);
    CloseIn(h);
    EXPECT_FALSE(loop.Feed(1, {0x90, 60, 100}));
    EXPECT_EQ(loop.OpenInPorts(), 0);
}

// The backend is declared outside the block so that its port counts can still be read after it has
// been replaced.
TEST(LoopbackMidiDevices, InstallingABackendClosesTheDevicesOfThePreviousOne) {
    LoopbackMidi first(1, 1);
    DeviceHandle out = 0, in = 0;
    {
        ScopedBackend use(first);
        ASSERT_EQ(OpenOut(0, out), OpenError::None);
        ASSERT_EQ(OpenIn(0, &Record, 0, in), OpenError::None);
    }
    EXPECT_EQ(first.OpenOutPorts(), 0);
    EXPECT_EQ(first.OpenInPorts(), 0);
    // The old handles are dead on the device layer's side as well, not just closed in the backend.
    EXPECT_FALSE(IsOutOpen(out));
    EXPECT_FALSE(StartIn(in));
}

}  // namespace
