/*
 * Obtains and releases zeroed sample memory, from the heap or by mapping, with mapped_ recording
 * which of the two must take it back.
 */
#include "platform/audio/SampleBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace mvr::audio {

namespace {

// Below this a plain heap block is as quick.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;

}  // namespace

SampleBuffer::~SampleBuffer() { Free(); }

void SampleBuffer::Free() {
    if (mapped_ != 0)
        munmap(data_, mapped_);
    else
        std::free(data_);
    // Back to the empty state, so that another Free or the destructor finds nothing to release.
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

bool SampleBuffer::Allocate(std::size_t Frames) {
    Free();
    if (Frames == 0) return true;
    // Keeps the byte count from wrapping round to a small block.
    if (Frames > SIZE_MAX / sizeof(std::int16_t)) return false;
    const std::size_t bytes = Frames * sizeof(std::int16_t);
    // 524287 frames still go to the heap; 524288 make exactly 1 MiB and are mapped.
    if (bytes < kMapFrom) {
        data_ = static_cast<std::int16_t*>(std::calloc(Frames, sizeof(std::int16_t)));
        if (data_ == nullptr) return false;
        size_ = Frames;
        return true;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    data_ = static_cast<std::int16_t*>(block);
    size_ = Frames;
    mapped_ = bytes;
    return true;
}

}  // namespace mvr::audio
