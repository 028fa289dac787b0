#pragma once
// A bounded queue that many threads fill and one thread (whoever holds the
// consumer's lock) empties, without locks and without allocation after its
// creation. What one thread pushes comes out in the order pushed.

#include <atomic>
#include <cstddef>
#include <memory>

namespace mvr::audio {

template <class T>
class MpscQueue {
public:
    // `capacity` is rounded up to a power of two.
    explicit MpscQueue(std::size_t capacity) {
        std::size_t n = 2;
        while (n < capacity) n <<= 1;
        mask_ = n - 1;
        cells_ = std::make_unique<Cell[]>(n);
        for (std::size_t i = 0; i < n; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
    }

    // False when the queue is full.
    bool Push(const T& value) {
        std::size_t pos = enqueue_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[pos & mask_];
            const std::size_t seq = cell->seq.load(std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
            if (diff == 0) {
                if (enqueue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
            } else if (diff < 0) {
                return false;
            } else {
                pos = enqueue_.load(std::memory_order_relaxed);
            }
        }
        cell->value = value;
        cell->seq.store(pos + 1, std::memory_order_release);
        return true;
    }

    // Only the consumer calls Pop and PublishConsumed.
    bool Pop(T& out) {
        Cell& cell = cells_[dequeue_ & mask_];
        if (cell.seq.load(std::memory_order_acquire) != dequeue_ + 1) return false;
        out = cell.value;
        cell.seq.store(dequeue_ + mask_ + 1, std::memory_order_release);
        ++dequeue_;
        return true;
    }
    // A hint for other threads: whether anything may be waiting.
    bool MaybeNonEmpty() const {
        return enqueue_.load(std::memory_order_relaxed) != dequeueShared_.load(std::memory_order_relaxed);
    }
    void PublishConsumed() { dequeueShared_.store(dequeue_, std::memory_order_relaxed); }

private:
    struct Cell {
        std::atomic<std::size_t> seq{0};
        T value{};
    };
    std::unique_ptr<Cell[]> cells_;
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::size_t> enqueue_{0};
    alignas(64) std::size_t dequeue_ = 0;
    std::atomic<std::size_t> dequeueShared_{0};
};

}  // namespace mvr::audio
