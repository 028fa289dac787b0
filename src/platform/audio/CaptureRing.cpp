/*
 * Carries 16-bit frames from one writing thread to one reading thread without a lock. Write and
 * Read each copy first and then advance their own counter, written_ or read_. The counters are
 * never wrapped to the capacity: their difference is the fill level, their remainder by capacity_
 * the place in data_.
 */
#include <algorithm>
#include <cstring>

#include "platform/audio/CaptureStream.h"

namespace mvr::audio {

// At least one frame, so the remainder by capacity_ never divides by zero.
CaptureRing::CaptureRing(std::size_t frames, int channels)
    : data_(std::max<std::size_t>(frames, 1) * static_cast<std::size_t>(std::max(channels, 1))),
      capacity_(std::max<std::size_t>(frames, 1)),
      channels_(std::max(channels, 1)) {}

void CaptureRing::Write(const std::int16_t* samples, std::size_t frames) noexcept {
    // Only this side moves written_; read_ tells how much room the reader made.
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    // Pairs with the release store in Read: slots counted as free have already been copied out.
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    const std::size_t room = capacity_ - static_cast<std::size_t>(w - r);
    const std::size_t n = std::min(frames, room);
    // When full, the newest frames are dropped and counted; unread ones stay.
    if (n < frames) dropped_.fetch_add(frames - n, std::memory_order_relaxed);
    if (n == 0) return;
    const std::size_t at = static_cast<std::size_t>(w % capacity_);
    // With capacity 8, w = 14 and n = 5, at is 6: 2 frames fill the end, 3 go to the start.
    const std::size_t first = std::min(n, capacity_ - at);
    const auto ch = static_cast<std::size_t>(channels_);
    std::memcpy(data_.data() + at * ch, samples, first * ch * sizeof(std::int16_t));
    if (n > first) std::memcpy(data_.data(), samples + first * ch, (n - first) * ch * sizeof(std::int16_t));
    written_.store(w + n, std::memory_order_release);
}

std::size_t CaptureRing::AvailableBytes() const noexcept {
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(w - r) * FrameBytes();
}

std::size_t CaptureRing::Read(void* into, std::size_t bytes) noexcept {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    // Whole frames only; a smaller buffer gets 0 bytes.
    const std::size_t n = std::min(static_cast<std::size_t>(w - r), bytes / FrameBytes());
    if (n == 0) return 0;
    const std::size_t at = static_cast<std::size_t>(r % capacity_);
    const std::size_t first = std::min(n, capacity_ - at);
    auto* out = static_cast<unsigned char*>(into);
    std::memcpy(out, data_.data() + at * static_cast<std::size_t>(channels_), first * FrameBytes());
    if (n > first) std::memcpy(out + first * FrameBytes(), data_.data(), (n - first) * FrameBytes());
    read_.store(r + n, std::memory_order_release);
    return n * FrameBytes();
}

}  // namespace mvr::audio
