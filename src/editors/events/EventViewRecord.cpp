#include "editors/events/EventViewRecord.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <stdexcept>

namespace mvr {

namespace {

// Record storage that tables gave back, for the next table that needs as much.
// Storage this small goes back to the allocator, which keeps it at hand anyway;
// the store holds at most kMaxBytes, the rest is freed.
class RecordStore {
public:
    static constexpr std::size_t kMinBytes = std::size_t{256} << 10;
    static constexpr std::size_t kMaxBytes = std::size_t{192} << 20;

    // Empty storage for at least `Slots` records, and not more than four times
    // as many; none (no capacity) when the store holds no such storage.
    std::vector<EventViewRecord> Take(std::size_t Slots) {
        const std::lock_guard lock(mutex_);
        std::size_t best = free_.size();
        for (std::size_t i = 0; i < free_.size(); ++i) {
            const std::size_t cap = free_[i].capacity();
            if (cap >= Slots && cap / 4 <= Slots && (best == free_.size() || cap < free_[best].capacity())) best = i;
        }
        if (best == free_.size()) return {};
        std::vector<EventViewRecord> v = std::move(free_[best]);
        free_[best] = std::move(free_.back());
        free_.pop_back();
        bytes_ -= v.capacity() * sizeof(EventViewRecord);
        return v;
    }

    void Give(std::vector<EventViewRecord>&& v) {
        const std::size_t bytes = v.capacity() * sizeof(EventViewRecord);
        if (bytes < kMinBytes) return;
        v.clear();
        const std::lock_guard lock(mutex_);
        if (bytes_ + bytes > kMaxBytes) return;
        bytes_ += bytes;
        free_.push_back(std::move(v));
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<EventViewRecord>> free_;
    std::size_t bytes_ = 0;
};

// Never destroyed: tables may go after the program's static objects.
RecordStore& SharedStore() {
    static auto* store = new RecordStore;
    return *store;
}

}  // namespace

ViewRecordTable::~ViewRecordTable() { SharedStore().Give(std::move(records_)); }

void ViewRecordTable::GrowStorage(std::size_t Slots) {
    if (Slots <= records_.capacity()) return;
    std::vector<EventViewRecord> next = SharedStore().Take(Slots);
    if (next.capacity() < Slots) next.reserve(Slots);
    next.assign(std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()));
    records_.swap(next);
    SharedStore().Give(std::move(next));
}

void ViewRecordTable::Reset(std::int32_t Slots) {
    pendingBuild_ = nullptr;
    ++generation_;
    records_.clear();
    slotByID_.clear();
    slotByOtherID_.clear();
    denseIDs_ = kMinDenseIDs;
    usedCount_ = 0;
    freeBits_.clear();
    freeHint_ = 0;
    freeCount_ = 0;
    EnsureSize(Slots);
}

void ViewRecordTable::EnsureSize(std::int32_t Slots) {
    Complete();
    ++generation_;
    const std::int32_t from = Size();
    if (Slots <= from) return;
    // The slots grow in steps of 100, the storage by half again at least, so that
    // many small steps move the records only a few times.
    const std::size_t want = static_cast<std::size_t>(Slots);
    if (want > records_.capacity()) GrowStorage(std::max(want, records_.capacity() + records_.capacity() / 2));
    records_.resize(want);
    freeBits_.resize((static_cast<std::size_t>(Slots) + 63) / 64, 0);
    for (std::int32_t i = from; i < Slots; ++i) MarkFree(i);
}

void ViewRecordTable::Reserve(std::int32_t Slots, std::int32_t IDs) {
    Complete();
    if (IDs > 0 && usedCount_ == 0 && slotByOtherID_.empty()) {
        denseIDs_ = std::clamp(IDs, kMinDenseIDs, kMaxDenseIDs);
        slotByID_.reserve(static_cast<std::size_t>(std::min(IDs, denseIDs_)));
    }
    if (Slots <= 0) return;
    GrowStorage(static_cast<std::size_t>(Slots));
    freeBits_.reserve((static_cast<std::size_t>(Slots) + 63) / 64);
}

void ViewRecordTable::MarkFree(std::int32_t Index) {
    std::uint64_t& word = freeBits_[static_cast<std::size_t>(Index) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (Index % 64);
    if (word & bit) return;
    word |= bit;
    ++freeCount_;
    freeHint_ = std::min(freeHint_, Index);
}

void ViewRecordTable::MarkUsed(std::int32_t Index) {
    std::uint64_t& word = freeBits_[static_cast<std::size_t>(Index) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (Index % 64);
    if (!(word & bit)) return;
    word &= ~bit;
    --freeCount_;
}

void ViewRecordTable::Store(std::int32_t Index, EventViewRecord Record) {
    Complete();
    ++generation_;
    if (Index < 0) throw std::out_of_range("view record index");
    if (Index >= Size()) EnsureSize(Size() + ((Index - Size()) / kGrowStep + 1) * kGrowStep);
    Free(Index);
    Record.Used = -1;
    // An ID shown twice keeps its newest slot; the older one is freed.
    if (const std::int32_t older = FindByID(Record.EventID); older >= 0) Free(older);
    SetSlotOf(Record.EventID, Index);
    ++usedCount_;
    MarkUsed(Index);
    records_[static_cast<std::size_t>(Index)] = std::move(Record);
}

void ViewRecordTable::Free(std::int32_t Index) {
    Complete();
    ++generation_;
    auto& r = records_.at(static_cast<std::size_t>(Index));
    if (r.Used == 0) return;
    if (FindByID(r.EventID) == Index) ForgetSlotOf(r.EventID);
    --usedCount_;
    r.Used = 0;
    MarkFree(Index);
}

std::int32_t ViewRecordTable::FindByID(std::int32_t EventID) const {
    Complete();
    if (const std::int32_t k = DenseIndex(EventID); k >= 0)
        return static_cast<std::size_t>(k) < slotByID_.size() ? slotByID_[static_cast<std::size_t>(k)] : -1;
    auto it = slotByOtherID_.find(EventID);
    return it == slotByOtherID_.end() ? -1 : it->second;
}

void ViewRecordTable::SetSlotOf(std::int32_t EventID, std::int32_t Index) {
    const std::int32_t k = DenseIndex(EventID);
    if (k < 0) {
        slotByOtherID_[EventID] = Index;
        return;
    }
    const auto at = static_cast<std::size_t>(k);
    if (at >= slotByID_.size()) {
        if (at >= slotByID_.capacity()) slotByID_.reserve(std::max(at + 1, slotByID_.capacity() * 3 / 2));
        slotByID_.resize(at + 1, -1);
    }
    slotByID_[at] = Index;
}

void ViewRecordTable::ForgetSlotOf(std::int32_t EventID) {
    if (const std::int32_t k = DenseIndex(EventID); k >= 0) {
        if (static_cast<std::size_t>(k) < slotByID_.size()) slotByID_[static_cast<std::size_t>(k)] = -1;
    } else {
        slotByOtherID_.erase(EventID);
    }
}

std::int32_t ViewRecordTable::LowestFreeSlot() {
    Complete();
    if (freeCount_ == 0) EnsureSize(Size() + kGrowStep);
    // The hint only lies at or below the lowest free slot: the words below it are full.
    for (std::size_t w = static_cast<std::size_t>(freeHint_) / 64; w < freeBits_.size(); ++w) {
        if (freeBits_[w] == 0) continue;
        freeHint_ = static_cast<std::int32_t>(w * 64) + std::countr_zero(freeBits_[w]);
        return freeHint_;
    }
    return Size();  // not reached: a free slot exists
}

}  // namespace mvr
