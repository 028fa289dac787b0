// The capture ring between the device's thread and the recorder, and the
// system's capture streams refusing what they cannot open.

#include "platform/audio/CaptureStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "RecorderTestSupport.h"

namespace mvr {
namespace {

using test::CountingFrames;

std::vector<std::int16_t> ReadAll(audio::CaptureRing& ring, std::size_t bytes) {
    std::vector<std::int16_t> out(bytes / 2);
    out.resize(ring.Read(out.data(), bytes) / 2);
    return out;
}

TEST(CaptureRing, FramesComeOutInOrderAcrossTheWrapAndWhatDoesNotFitIsCounted) {
    audio::CaptureRing ring(8, 2);
    ring.Write(CountingFrames(0, 6).data(), 6);
    EXPECT_EQ(ring.AvailableBytes(), 24u);
    EXPECT_EQ(ReadAll(ring, 16), CountingFrames(0, 4));
    // Six more fit in the room the read made, the last four past the ring's end.
    ring.Write(CountingFrames(6, 6).data(), 6);
    EXPECT_EQ(ring.DroppedFrames(), 0u);
    // A read takes whole frames only.
    EXPECT_EQ(ReadAll(ring, 7), CountingFrames(4, 1));
    EXPECT_EQ(ReadAll(ring, 1000), CountingFrames(5, 7));
    EXPECT_EQ(ring.AvailableBytes(), 0u);

    // A full ring keeps what it holds and drops the rest.
    ring.Write(CountingFrames(100, 10).data(), 10);
    EXPECT_EQ(ring.DroppedFrames(), 2u);
    ring.Write(CountingFrames(110, 3).data(), 3);
    EXPECT_EQ(ring.DroppedFrames(), 5u);
    EXPECT_EQ(ReadAll(ring, 1000), CountingFrames(100, 8));
}

TEST(SystemCapture, RefusesAChannelCountAndADeviceItDoesNotHave) {
    audio::ErrorCode error = audio::ErrorCode::None;
    EXPECT_EQ(audio::SystemCapture().OpenCapture(0, 3, error), nullptr);
    EXPECT_EQ(error, audio::ErrorCode::BadFormat);
    error = audio::ErrorCode::None;
    EXPECT_EQ(audio::SystemCapture().OpenCapture(-1, 2, error), nullptr);
    EXPECT_EQ(error, audio::ErrorCode::NoDevice);
    error = audio::ErrorCode::None;
    EXPECT_EQ(audio::SystemCapture().OpenCapture(100000, 1, error), nullptr);
    EXPECT_EQ(error, audio::ErrorCode::NoDevice);
}

}  // namespace
}  // namespace mvr
