#include "editors/events/EventViewRecord.h"

#include <stdexcept>

namespace mvr {

void ViewRecordTable::Reset(std::int32_t Slots) {
    ++generation_;
    records_.clear();
    byId_.clear();
    free_.clear();
    EnsureSize(Slots);
}

void ViewRecordTable::EnsureSize(std::int32_t Slots) {
    ++generation_;
    for (std::int32_t i = Size(); i < Slots; ++i) {
        records_.emplace_back();
        free_.insert(free_.end(), i);
    }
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
    free_.erase(Index);
    records_[static_cast<std::size_t>(Index)] = std::move(Record);
}

void ViewRecordTable::Free(std::int32_t Index) {
    ++generation_;
    auto& r = records_.at(static_cast<std::size_t>(Index));
    if (r.Used == 0) return;
    if (auto it = byId_.find(r.EventID); it != byId_.end() && it->second == Index) byId_.erase(it);
    r.Used = 0;
    free_.insert(Index);
}

std::int32_t ViewRecordTable::FindByID(std::int32_t EventID) const {
    auto it = byId_.find(EventID);
    return it == byId_.end() ? -1 : it->second;
}

std::int32_t ViewRecordTable::LowestFreeSlot() {
    if (free_.empty()) EnsureSize(Size() + kGrowStep);
    return *free_.begin();
}

}  // namespace mvr
