#pragma once
// Recording from an input: a capture stream records 16-bit samples at 44,100 Hz,
// mono or stereo, from a device of the recording list (RecordingDevices.h, the
// same device numbers). It opens paused; once started, the device's thread copies
// what it records into a ring of several seconds, allocated before the stream
// opens, and the reader takes it from there by polling. The device's thread only
// copies: no lock, no allocation, no file. What a full ring could not take is
// dropped and counted.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace mvr::audio {

inline constexpr std::uint32_t kCaptureRate = 44100;
// How much the ring holds, in seconds of sound.
inline constexpr int kCaptureRingSeconds = 8;

// A ring of interleaved 16-bit frames between one writer thread (the device's)
// and one reader thread. Both sides are lock-free and never allocate.
class CaptureRing {
public:
    // Room for `frames` frames of `channels` samples; throws std::bad_alloc.
    CaptureRing(std::size_t frames, int channels);
    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    // The writer: copies `frames` frames; the frames that do not fit are dropped
    // and counted.
    void Write(const std::int16_t* samples, std::size_t frames) noexcept;

    // The reader: the bytes waiting (whole frames), and up to `bytes` of them
    // (rounded down to whole frames) copied into `into`; returns the bytes copied.
    std::size_t AvailableBytes() const noexcept;
    std::size_t Read(void* into, std::size_t bytes) noexcept;

    // Frames dropped because the ring was full, since it was made.
    std::uint64_t DroppedFrames() const noexcept { return dropped_.load(std::memory_order_relaxed); }
    int Channels() const noexcept { return channels_; }
    std::size_t FrameBytes() const noexcept { return static_cast<std::size_t>(channels_) * sizeof(std::int16_t); }
    std::size_t CapacityFrames() const noexcept { return capacity_; }

private:
    std::vector<std::int16_t> data_;
    std::size_t capacity_;
    int channels_;
    // Frames written and read since the start; each side stores only its own.
    alignas(64) std::atomic<std::uint64_t> written_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
    alignas(64) std::atomic<std::uint64_t> dropped_{0};
};

// One opened input. Freed by destroying it (which stops it first).
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Ends the pause: the device records from now on. Errors: Driver.
    virtual bool Start(ErrorCode& error) = 0;
    // Stops recording; what is in the ring stays there to be taken.
    virtual void Stop() = 0;
    // The bytes recorded and not taken yet (whole frames).
    virtual std::size_t BytesAvailable() const = 0;
    // Takes up to `bytes` of them into `into`; returns the bytes taken.
    virtual std::size_t Take(void* into, std::size_t bytes) = 0;
    // Bytes the device recorded that a full ring had to drop.
    virtual std::uint64_t DroppedBytes() const = 0;
    virtual int Channels() const = 0;
};

// Opens inputs by device number.
class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    // Opens device `device` paused for `channels` (1 or 2) channels at 44,100 Hz,
    // 16-bit. nullptr on failure, with `error`: NoDevice (no such device),
    // BadFormat (a channel count other than 1 or 2, or one the device refuses),
    // OutOfMemory (no room for the ring), Driver (the device refused to open).
    virtual std::unique_ptr<CaptureStream> OpenCapture(int device, int channels, ErrorCode& error) = 0;
};

// The system's own, on the devices of SystemRecording() with its numbering.
CaptureSystem& SystemCapture();

}  // namespace mvr::audio
