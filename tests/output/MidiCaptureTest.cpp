// The MIDI capture of an export: the senders' messages land, with their delta
// times, in the track body of their output instead of sounding.

#include <gtest/gtest.h>

#include <vector>

#include "SoundOutputFixture.h"

namespace mvr::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Track(int output) {
    const auto& b = MidiCaptureBuffers[static_cast<std::size_t>(output)];
    return Bytes(b.begin(), b.begin() + MidiCaptureLength[static_cast<std::size_t>(output)]);
}

TEST(MidiCaptureDelta, DeltaTimesAreVariableLengthQuantities) {
    const struct {
        std::int32_t ticks;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {64, {0x40}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {192, {0x81, 0x40}},
        {8191, {0xBF, 0x7F}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0xFF, 0xFF, 0xFF, 0x7F}},  // beyond four bytes: the largest quantity
        {-5, {0x00}},                            // a time going back: no delay
    };
    for (const auto& c : cases) {
        StartMidiCapture();
        WriteDeltaTime(c.ticks, 6);
        EXPECT_EQ(Track(6), c.bytes) << c.ticks;
        EXPECT_TRUE(Track(5).empty());
    }
    ResetMidiCapture();
}

class MidiCaptureTest : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        OpenMidiDevice();
        StartMidiCapture();
    }
};

TEST_F(MidiCaptureTest, TheStartSizesAnEmptyBufferPerOutput) {
    MidiCaptureLength[3] = 7;
    MidiCaptureLastTime[3] = 2.0;
    MidiCaptureTime = 5.0;
    MidiCaptureMode = false;
    StartMidiCapture();
    EXPECT_TRUE(MidiCaptureMode);
    EXPECT_EQ(MidiCaptureTime, 0.0);
    EXPECT_EQ(MidiCaptureUpperBound(), 1000);
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(MidiCaptureBuffers[static_cast<std::size_t>(c)].size(), 1001u);
        EXPECT_EQ(MidiCaptureLength[static_cast<std::size_t>(c)], 0);
        EXPECT_EQ(MidiCaptureLastTime[static_cast<std::size_t>(c)], 0.0);
    }
    EndMidiCapture();
    EXPECT_FALSE(MidiCaptureMode);
}

TEST_F(MidiCaptureTest, EachSenderAppendsItsMessageAfterTheDelta) {
    Midi_NoteOn(2, 60, 100);
    Midi_NoteOn(2, 64, 90);  // the same beat: delta 0
    MidiCaptureTime = 1.0;
    Midi_SetPatch(2, 40, 3, 77);
    MidiCaptureTime = 1.5;
    Midi_NoteOff(2, 60, 64);  // the velocity passed is kept
    MidiCaptureTime = 1.75;
    Midi_SetPan(2, 20);
    Midi_SetVolume(2, 110);
    MidiCaptureTime = 3.0;
    Midi_NoteOn(17, 50, 80);              // output 17: MIDI channel 1, a track of its own
    MidiCaptureTime = 3.0 + 0.6 / 192.0;  // 0.6 tick later: to the nearest tick
    Midi_NoteOff(17, 50, 0);
    MidiCaptureTime += 0.4 / 192.0;  // 0.4 tick after that
    Midi_NoteOff(17, 51, 0);

    EXPECT_EQ(Track(2), (Bytes{0x00, 0x92, 60,   100,  0x00, 0x92, 64,   90,   0x81, 0x40, 0xB2, 0x00, 3, 0x00,
                               0xC2, 40,   0x60, 0x82, 60,   64,   0x30, 0xB2, 10,   20,   0x00, 0xB2, 7, 110}));
    EXPECT_EQ(Track(17), (Bytes{0x84, 0x40, 0x91, 50, 80, 0x01, 0x81, 50, 0, 0x00, 0x81, 51, 0}));
    EXPECT_EQ(MidiCaptureLastTime[2], 1.75);
    for (int c : {0, 1, 3, 15, 18}) EXPECT_TRUE(Track(c).empty()) << c;
    EXPECT_TRUE(Sent().empty());  // nothing sounded
}

// Outputs 16..31 share the MIDI channels of 0..15, but a device that drops their
// patch, pan and volume must not make the export drop them, nor put them on the
// track of the output whose channel they share.
TEST_F(MidiCaptureTest, OutputsAboveFifteenAreCapturedWholeOnTracksOfTheirOwn) {
    Midi_SetPatch(20, 5, 1, 0);
    Midi_SetPan(20, 5);
    Midi_SetVolume(20, 6);
    Midi_NoteOn(20, 70, 100);
    EXPECT_EQ(Track(20), (Bytes{0x00, 0xB4, 0x00, 1, 0x00, 0xC4, 5, 0x00, 0xB4, 10, 5, 0x00, 0xB4, 7, 6, 0x00, 0x94,
                                70, 100}));
    EXPECT_TRUE(Track(4).empty());
    FakeSynth();
    Midi_SetPan(20, 7);
    EXPECT_EQ(Track(20).size(), 23u);
    EXPECT_TRUE(log_.empty());  // the synthesizer heard nothing
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MidiCaptureTest, AllPatchesAreCapturedOnEveryOutput) {
    FakeSynth();
    MelodicPatchList[3] = PatchEntry{"x", 33, 0, 0};
    MidiChannel(0, 5, 3, 40);
    MidiChannel(1, 21, 3, 90);
    SendAllPatches();
    EXPECT_EQ(Track(5), (Bytes{0x00, 0xB5, 0x00, 0, 0x00, 0xC5, 33, 0x00, 0xB5, 10, 40}));
    EXPECT_EQ(Track(21), (Bytes{0x00, 0xB5, 0x00, 0, 0x00, 0xC5, 33, 0x00, 0xB5, 10, 90}));
}

TEST_F(MidiCaptureTest, ABufferNearlyFullMakesAllGrow) {
    // 245 notes of 4 bytes fill 980 bytes of channel 0; a pan brings it to 984.
    for (int i = 0; i < 245; ++i) Midi_NoteOn(0, i % 128, 1);
    EXPECT_EQ(MidiCaptureLength[0], 980);
    EXPECT_EQ(MidiCaptureUpperBound(), 1000);  // 980 + 20 does not exceed 1000
    Midi_SetPan(0, 3);
    Midi_NoteOn(1, 9, 9);
    EXPECT_EQ(MidiCaptureLength[0], 984);
    EXPECT_EQ(MidiCaptureUpperBound(), 1084);  // 984 + 20 exceeds 1000: all grow to 984 + 100
    for (int c = 0; c < 32; ++c) EXPECT_EQ(MidiCaptureBuffers[static_cast<std::size_t>(c)].size(), 1085u);
    EXPECT_EQ(Track(1), (Bytes{0x00, 0x91, 9, 9}));
    const Bytes zeroTrack = Track(0);
    EXPECT_EQ(Bytes(zeroTrack.begin(), zeroTrack.begin() + 8), (Bytes{0x00, 0x90, 0, 1, 0x00, 0x90, 1, 1}));
    EXPECT_EQ(Bytes(zeroTrack.end() - 4, zeroTrack.end()), (Bytes{0x00, 0xB0, 10, 3}));

    // A long capture keeps growing without losing a byte.
    for (int i = 0; i < 5000; ++i) Midi_NoteOn(0, 1, 1);
    EXPECT_EQ(MidiCaptureLength[0], 984 + 5000 * 4);
    EXPECT_GE(MidiCaptureUpperBound(), MidiCaptureLength[0] + 20);
    EXPECT_EQ(Track(0)[983], 3);
}

TEST_F(MidiCaptureTest, AMessageBringingTheLengthTo985GrowsTheBuffersTo1085) {
    for (int i = 0; i < 245; ++i) Midi_NoteOn(7, 60, 1);  // 980 bytes
    MidiCaptureTime = 0.0;
    WriteDeltaTime(0, 7);  // 981: a lone delta as the writer appends it
    EXPECT_EQ(MidiCaptureUpperBound(), 1000);
    Midi_NoteOn(7, 60, 1);  // 985
    EXPECT_EQ(MidiCaptureLength[7], 985);
    EXPECT_EQ(MidiCaptureUpperBound(), 1085);
}

}  // namespace
}  // namespace mvr::test
