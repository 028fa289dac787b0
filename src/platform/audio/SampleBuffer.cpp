#include "platform/audio/SampleBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace mvr::audio {

namespace {

// Below this a plain heap block is as quick.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

SampleBuffer::~SampleBuffer() { Free(); }

void SampleBuffer::Free() {
    if (mapped_ != 0)
        munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

bool SampleBuffer::Allocate(std::size_t Frames) {
    Free();
    if (Frames == 0) return true;
    if (Frames > SIZE_MAX / sizeof(std::int16_t)) return false;
    const std::size_t bytes = Frames * sizeof(std::int16_t);
    if (bytes < kMapFrom) {
        data_ = static_cast<std::int16_t*>(std::calloc(Frames, sizeof(std::int16_t)));
        if (data_ == nullptr) return false;
        size_ = Frames;
        return true;
    }
    // Whole huge pages, so that the system can back all of it with them.
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped one huge page longer and trimmed, so that it starts on a huge page.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at) munmap(raw, start - at);
    if (start - at < kHugePage) munmap(reinterpret_cast<void*>(start + length), kHugePage - (start - at));
    void* block = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);
#endif
    data_ = static_cast<std::int16_t*>(block);
    size_ = Frames;
    mapped_ = length;
    return true;
}

}  // namespace mvr::audio
