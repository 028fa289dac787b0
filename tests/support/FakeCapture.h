#pragma once
// A capture device of the test's own behind the recorder's interface: what it
// "records" is the test's samples, put into the same ring the real device's
// thread fills, either at once (Feed, from one thread at a time, as the device's
// own thread would) or at chosen times of the test's clock (FeedAt, released by
// Advance). Like a real device it records nothing while paused or stopped.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/CaptureStream.h"

namespace mvr::test {

class FakeCaptureSystem;

class FakeCaptureStream : public audio::CaptureStream {
public:
    FakeCaptureStream(FakeCaptureSystem& owner, int channels, std::size_t ringFrames);
    ~FakeCaptureStream() override;

    bool Start(audio::ErrorCode& error) override;
    void Stop() override { started_.store(false); }
    std::size_t BytesAvailable() const override { return ring_.AvailableBytes(); }
    std::size_t Take(void* into, std::size_t bytes) override { return ring_.Read(into, bytes); }
    std::uint64_t DroppedBytes() const override { return ring_.DroppedFrames() * ring_.FrameBytes(); }
    int Channels() const override { return ring_.Channels(); }

    bool Started() const { return started_.load(); }
    // Records interleaved samples now (whole frames); false, and nothing
    // recorded, while the device does not run.
    bool Feed(const std::vector<std::int16_t>& samples) {
        if (!started_.load()) return false;
        ring_.Write(samples.data(), samples.size() / static_cast<std::size_t>(ring_.Channels()));
        return true;
    }
    // Records `samples` once the test's clock reaches `atMs` (see Advance).
    void FeedAt(std::int64_t atMs, std::vector<std::int16_t> samples) {
        due_.push_back({atMs, std::move(samples)});
    }
    // The test's clock is now `nowMs`: the pieces due by then are recorded, in
    // order, when the device runs (those due while it is paused are lost, as
    // sound is before a recording starts).
    void Advance(std::int64_t nowMs) {
        std::stable_sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.atMs < b.atMs; });
        auto it = due_.begin();
        for (; it != due_.end() && it->atMs <= nowMs; ++it) Feed(it->samples);
        due_.erase(due_.begin(), it);
    }

private:
    struct Due {
        std::int64_t atMs;
        std::vector<std::int16_t> samples;
    };
    FakeCaptureSystem& owner_;
    audio::CaptureRing ring_;
    std::atomic<bool> started_{false};
    std::vector<Due> due_;
};

class FakeCaptureSystem : public audio::CaptureSystem {
public:
    // Every open: (device, channels).
    std::vector<std::pair<int, int>> opened;
    // Streams not freed yet.
    int openNow = 0;
    // The stream opened last, while it lives.
    FakeCaptureStream* last = nullptr;
    // What the next opens fail with (None: they succeed), and the next start.
    audio::ErrorCode failOpen = audio::ErrorCode::None;
    bool failStart = false;
    std::size_t ringFrames = static_cast<std::size_t>(audio::kCaptureRate) * audio::kCaptureRingSeconds;

    std::unique_ptr<audio::CaptureStream> OpenCapture(int device, int channels, audio::ErrorCode& error) override {
        opened.emplace_back(device, channels);
        if (failOpen != audio::ErrorCode::None) {
            error = failOpen;
            return nullptr;
        }
        if (channels != 1 && channels != 2) {
            error = audio::ErrorCode::BadFormat;
            return nullptr;
        }
        return std::make_unique<FakeCaptureStream>(*this, channels, ringFrames);
    }
};

inline FakeCaptureStream::FakeCaptureStream(FakeCaptureSystem& owner, int channels, std::size_t ringFrames)
    : owner_(owner), ring_(ringFrames, channels) {
    ++owner_.openNow;
    owner_.last = this;
}

inline FakeCaptureStream::~FakeCaptureStream() {
    --owner_.openNow;
    if (owner_.last == this) owner_.last = nullptr;
}

inline bool FakeCaptureStream::Start(audio::ErrorCode& error) {
    if (owner_.failStart) {
        error = audio::ErrorCode::Driver;
        return false;
    }
    started_.store(true);
    return true;
}

}  // namespace mvr::test
