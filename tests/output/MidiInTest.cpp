// MIDI input from a loopback keyboard into the key states and the key map.

#include <gtest/gtest.h>

#include "input/KeyMap.h"
#include "output/MidiIn_Module.h"
#include "platform/midi/LoopbackMidi.h"

using namespace mvr;

namespace {

class MidiInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMidiIn();
        ResetKeyMap();
        SetMidiInVelocityStore(&StoreKeyVelocity);  // as the start-up installs it
        for (int note = 0; note <= 128; ++note) {
            KeyAssign[static_cast<std::size_t>(kMidiKeyBase + note)] = {-1, static_cast<std::int16_t>(kMidiKeyBase + note), 0};
            KeyNotes[static_cast<std::size_t>(kMidiKeyBase + note)].Note = static_cast<std::uint8_t>(note);
        }
        ASSERT_EQ(MidiIn_Open(1), "");
    }
    void TearDown() override {
        ResetMidiIn();
        SetMidiInVelocityStore(nullptr);
    }

    // Every key event waiting, as {code, released}.
    std::vector<std::pair<int, int>> Poll() {
        std::vector<std::pair<int, int>> events;
        std::int32_t released = -1;
        for (std::int32_t code; (code = MidiIn_GetKeyEvent(released)) != -1;) events.emplace_back(code, released);
        return events;
    }

    midi::LoopbackMidi keyboard{0, 2};
    midi::ScopedBackend use{keyboard};
};

using Events = std::vector<std::pair<int, int>>;

TEST_F(MidiInTest, PressesAndReleasesOnAnyChannelAreReportedLowestNoteFirst) {
    keyboard.Feed(1, {0x90, 40, 100});
    keyboard.Feed(1, {0x9F, 38, 90});  // channel 16
    EXPECT_TRUE(MidiIn_AnyKeyDown());
    EXPECT_EQ(Poll(), (Events{{256 + 38, 0}, {256 + 40, 0}}));
    EXPECT_FALSE(MidiIn_AnyKeyDown());
    keyboard.Feed(1, {0x95, 38, 0});   // note-on with velocity 0
    keyboard.Feed(1, {0x83, 40, 64});  // note-off
    EXPECT_EQ(Poll(), (Events{{256 + 38, 1}, {256 + 40, 1}}));
    EXPECT_EQ(Poll(), Events{});
}

TEST_F(MidiInTest, ChangesBetweenTwoPollsThatCancelOutAreNotReported) {
    keyboard.Feed(1, {0x90, 60, 100});
    keyboard.Feed(1, {0x80, 60, 0});
    EXPECT_EQ(Poll(), Events{});  // pressed and released: never seen
    keyboard.Feed(1, {0x90, 61, 100});
    EXPECT_EQ(Poll(), (Events{{256 + 61, 0}}));
    keyboard.Feed(1, {0x80, 61, 0});
    keyboard.Feed(1, {0x90, 61, 70});
    EXPECT_EQ(Poll(), Events{});  // released and pressed again: still held
}

TEST_F(MidiInTest, AtPressTheVelocityGoesToTheNoteEntryTheKeyUses) {
    KeyAssign[256 + 64].DataIndex = 700;  // the key reads its note from entry 700
    keyboard.Feed(1, {0x90, 60, 99});
    keyboard.Feed(1, {0x90, 64, 33});
    keyboard.Feed(1, {0x80, 60, 5});  // a release leaves the velocity alone
    EXPECT_EQ(KeyNotes[256 + 60].Velocity, 99);
    EXPECT_EQ(KeyNotes[700].Velocity, 33);
    EXPECT_EQ(KeyNotes[256 + 64].Velocity, 0);
    EXPECT_EQ(LoadKeyVelocity(256 + 64), 33);
    KeyAssign[256 + 65].DataIndex = -4;  // an index out of the table is not written through
    keyboard.Feed(1, {0x90, 65, 50});
    EXPECT_EQ(Poll(), (Events{{256 + 64, 0}, {256 + 65, 0}}));  // 60 came and went
}

TEST_F(MidiInTest, OtherMessagesAndDataBytesAbove127AreIgnored) {
    keyboard.Feed(1, {0xB0, 64, 127});    // sustain pedal
    keyboard.Feed(1, {0xC0, 5});          // program change
    keyboard.Feed(1, {0xE0, 0, 64});      // pitch bend
    keyboard.Feed(1, {0xA0, 60, 100});    // key pressure
    keyboard.Feed(1, {0x90, 200, 100});   // note byte above 127
    keyboard.Feed(1, {0x90, 62, 200});    // velocity byte above 127
    EXPECT_EQ(Poll(), Events{});
    EXPECT_EQ(KeyNotes[256 + 62].Velocity, 0);
}

TEST_F(MidiInTest, OpeningAgainClosesTheDeviceAndClearsTheStates) {
    keyboard.Feed(1, {0x90, 60, 100});
    ASSERT_EQ(Poll(), (Events{{256 + 60, 0}}));
    ASSERT_EQ(MidiIn_Open(0), "");
    EXPECT_EQ(keyboard.OpenInPorts(), 1);
    EXPECT_FALSE(keyboard.Feed(1, {0x80, 60, 0}));  // the first device is closed
    EXPECT_EQ(Poll(), Events{});                    // and its held key forgotten
    keyboard.Feed(0, {0x90, 61, 100});
    EXPECT_EQ(Poll(), (Events{{256 + 61, 0}}));
    MidiIn_Close();
    EXPECT_FALSE(MidiInIsOpen);
    EXPECT_EQ(keyboard.OpenInPorts(), 0);
}

TEST_F(MidiInTest, FailedOpensReturnTheErrorNameAndLeaveNoDeviceOpen) {
    struct Case {
        midi::OpenError error;
        const char* text;
    } cases[] = {{midi::OpenError::Allocated, "MMSYSERR_ALLOCATED"},
                 {midi::OpenError::NoMem, "MMSYSERR_NOMEM"},
                 {midi::OpenError::InvalFlag, "MMSYSERR_INVALFLAG"},
                 {midi::OpenError::InvalParam, "MMSYSERR_INVALPARAM"},
                 {midi::OpenError::Unspecified, "Unknown error"}};
    for (const auto& c : cases) {
        keyboard.FailOpens(c.error);
        EXPECT_EQ(MidiIn_Open(0), c.text);
        EXPECT_FALSE(MidiInIsOpen);
        EXPECT_EQ(keyboard.OpenInPorts(), 0);
    }
    keyboard.FailOpens(midi::OpenError::None);
    EXPECT_EQ(MidiIn_Open(7), "MMSYSERR_BADDEVICEID");
    EXPECT_EQ(MidiIn_Open(-1), "MMSYSERR_BADDEVICEID");
    EXPECT_FALSE(MidiInIsOpen);
}

}  // namespace
