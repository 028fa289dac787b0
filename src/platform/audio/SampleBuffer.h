#pragma once
// A large block of 16-bit sample frames that starts out silent. It is mapped
// from the system as fresh zero pages, so a SoundFont's hundreds of megabytes
// are not cleared by a pass of their own before they are read in. The pages are
// the system's ordinary ones: asking for huge pages made every fault of the
// reading threads a possible wait for the system to gather 2 MB of free memory,
// and the window thread's own memory requests queued behind those faults while
// the default SoundFont was read during the start.

#include <cstddef>
#include <cstdint>

namespace mvr::audio {

class SampleBuffer {
public:
    SampleBuffer() = default;
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Frames silent frames in place of what the buffer held; false (and an
    // empty buffer) when the system has no room.
    bool Allocate(std::size_t Frames);
    void Free();

    std::int16_t* data() { return data_; }
    const std::int16_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::int16_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes mapped, 0 for a buffer from the heap
};

}  // namespace mvr::audio
