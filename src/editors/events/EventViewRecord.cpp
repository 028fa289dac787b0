#include "editors/events/EventViewRecord.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace mvr {

void ViewRecordTable::Reset(std::int32_t Slots) {
    ++generation_;
    records_.clear();
    byId_.clear();
    freeBits_.clear();
    freeHint_ = 0;
    freeCount_ = 0;
    EnsureSize(Slots);
}

void ViewRecordTable::EnsureSize(std::int32_t Slots) {
    ++generation_;
    const std::int32_t from = Size();
    if (Slots <= from) return;
    // The slots grow in steps of 100, the storage by half again at least, so that
    // many small steps move the records only a few times.
    const std::size_t want = static_cast<std::size_t>(Slots);
    if (want > records_.capacity()) records_.reserve(std::max(want, records_.capacity() + records_.capacity() / 2));
    records_.resize(want);
    freeBits_.resize((static_cast<std::size_t>(Slots) + 63) / 64, 0);
    for (std::int32_t i = from; i < Slots; ++i) MarkFree(i);
}

void ViewRecordTable::Reserve(std::int32_t Slots) {
    if (Slots <= 0) return;
    records_.reserve(static_cast<std::size_t>(Slots));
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
    ++generation_;
    if (Index < 0) throw std::out_of_range("view record index");
    if (Index >= Size()) EnsureSize(Size() + ((Index - Size()) / kGrowStep + 1) * kGrowStep);
    Free(Index);
    Record.Used = -1;
    // An ID shown twice keeps its newest slot; the older one is freed.
    if (auto it = byId_.find(Record.EventID); it != byId_.end()) Free(it->second);
    byId_[Record.EventID] = Index;
    MarkUsed(Index);
    records_[static_cast<std::size_t>(Index)] = std::move(Record);
}

void ViewRecordTable::Free(std::int32_t Index) {
    ++generation_;
    auto& r = records_.at(static_cast<std::size_t>(Index));
    if (r.Used == 0) return;
    if (auto it = byId_.find(r.EventID); it != byId_.end() && it->second == Index) byId_.erase(it);
    r.Used = 0;
    MarkFree(Index);
}

std::int32_t ViewRecordTable::FindByID(std::int32_t EventID) const {
    auto it = byId_.find(EventID);
    return it == byId_.end() ? -1 : it->second;
}

std::int32_t ViewRecordTable::LowestFreeSlot() {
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
