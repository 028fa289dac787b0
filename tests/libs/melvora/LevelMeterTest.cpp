/*
 * Feeds hand-made 16-bit stereo buffers to the level meter's DSP callback and reads back what it
 * stored for each channel handle. Data goes in through the pointer that get_GetLevelDSP_memaddress
 * returns and comes out through GetRMSLevel and GetLevelListI. The list of channels is shared by
 * the whole process, so the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "libs/melvora/LevelMeter.h"
#include "platform/vst/MelvoraInterface.h"

using mvr::libmelvora::LevelListCount;
using mvr::libmelvora::ResetLevelMeterForTests;

namespace {

std::vector<std::int16_t> Frames(std::size_t count, std::int16_t left, std::int16_t right) {
    std::vector<std::int16_t> v;
    for (std::size_t i = 0; i < count; ++i) {
        v.push_back(left);
        v.push_back(right);
    }
    return v;
}

void Meter(mvr::audio::Handle channel, std::vector<std::int16_t>& samples, std::uint32_t bytes) {
    ::get_GetLevelDSP_memaddress()(0, channel, samples.data(), bytes, nullptr);
}

void Levels(mvr::audio::Handle channel, std::int32_t& left, std::int32_t& right) {
    ::GetRMSLevel(channel, &left, &right);
}

// The first request for the callback after a reset empties the list. Making it here means that
// requests inside a test leave the entries alone.
struct LevelMeter : ::testing::Test {
    void SetUp() override {
        ResetLevelMeterForTests();
        ::get_GetLevelDSP_memaddress();
    }
};

}  // namespace

TEST_F(LevelMeter, PeaksOfPositiveSamplesOnly) {
    auto buf = Frames(1, 1000, -2000);
    Meter(7, buf, 4);
    std::int32_t l = 0, r = 0;
    Levels(7, l, r);
    EXPECT_EQ(l, 1000);
    EXPECT_EQ(r, 0);
}

TEST_F(LevelMeter, LongBuffersAreScaledDown) {
    auto buf = Frames(1764, 0, 0);
    // Frames are interleaved, so index 200 is the left sample of frame 100.
    buf[100 * 2] = 30000;
    Meter(1, buf, 7056);  // n = 2
    std::int32_t l = 0, r = 0;
    Levels(1, l, r);
    // The peak is divided by the root of n: 30000 / sqrt(2) is 21213 after truncation.
    EXPECT_EQ(l, static_cast<std::int32_t>(std::sqrt(30000.0 * 30000.0 / 2)));
    // 7056 bytes are 1764 frames of 4 bytes; one byte less leaves 1763 whole frames, and the peak
    // stays unscaled.
    Meter(2, buf, 7055);  // n = 1, the last partial frame is not read
    Levels(2, l, r);
    EXPECT_EQ(l, 30000);
}

TEST_F(LevelMeter, UnknownChannelsReadFiftyOneAndFifty) {
    std::int32_t l = 0, r = 0;
    Levels(99, l, r);
    EXPECT_EQ(l, 51);
    EXPECT_EQ(r, 50);
    EXPECT_EQ(::GetLevelListI(99), -1);
}

TEST_F(LevelMeter, FirstRequestEmptiesTheListLaterOnesKeepIt) {
    auto buf = Frames(1, 5, 5);
    Meter(3, buf, 4);
    EXPECT_EQ(LevelListCount(), 1);
    EXPECT_EQ(::get_GetLevelDSP_memaddress(), ::get_GetLevelDSP_memaddress());
    EXPECT_EQ(LevelListCount(), 1);
}

TEST_F(LevelMeter, TheTwoHundredAndFirstChannelTakesTheOldestEntry) {
    auto buf = Frames(1, 5, 5);
    for (mvr::audio::Handle ch = 1; ch <= 200; ++ch) {
        Meter(ch, buf, 4);
        if (ch == 1) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Channel 1 has the smallest tick; every later one was updated after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Updates every channel but the first, leaving channel 1 as the oldest entry in a full list.
    for (mvr::audio::Handle ch = 2; ch <= 200; ++ch) Meter(ch, buf, 4);
    Meter(201, buf, 4);
    EXPECT_EQ(LevelListCount(), 200);
    EXPECT_EQ(::GetLevelListI(1), -1);
    // The new channel takes over channel 1's place, index 0, and the count stays at 200.
    EXPECT_EQ(::GetLevelListI(201), 0);
}
