// The view records by start time: buckets of starts, built again from the
// records after any change, so that a redraw of a long channel looks only at the
// records near the view.

#include <algorithm>
#include <cmath>

#include "editors/events/EventViewRecord.h"

namespace mvr {

namespace {

// Places the slots of short records in equal-width buckets of start times and answers which slots
// may lie between two times. SlotsBetween compares the generation kept in timeIndex_ with the
// table's own and has BuildTimeIndex run when they differ. It then walks the buckets between the
// two ends and adds the slots that are always offered. Placing and looking up both go through
// Bucket, so the two must keep the same rounding and clamping.
constexpr std::int32_t kMaxBuckets = 1 << 16;
constexpr double kMinBucketWidth = 1.0 / 64.0;
constexpr double kIndexedRange = 1e12;  // starts beyond are offered always

// A NaN length fails the comparisons and an infinite start fails isfinite, so both kinds end up in
// Others.
bool IsShort(const EventViewRecord& r) {
    return std::isfinite(r.StartTime) && std::abs(r.StartTime) < kIndexedRange && r.Length >= 0.0 &&
           r.Length <= ViewRecordTable::kShortLength;
}

}  // namespace

std::int32_t ViewRecordTable::TimeIndex::Bucket(double Start) const {
    const double b = std::floor((Start - Origin) / Width);
    // Offsets has two entries more than the bucket count, so the last valid bucket equals that
    // count. It takes the latest start: starts 0 to 8 in 4 buckets give Width 2, and 8 falls in
    // bucket 4.
    const auto last = static_cast<std::int32_t>(Offsets.size()) - 2;
    // Written this way round so that NaN goes to bucket 0 too. The upper bound is compared as a
    // double before the cast, which a huge value would overflow.
    if (!(b > 0.0)) return 0;
    return b >= last ? last : static_cast<std::int32_t>(b);
}

void ViewRecordTable::BuildTimeIndex() const {
    TimeIndex& t = timeIndex_;
    t.Generation = generation_;
    t.Slots.clear();
    t.Others.clear();
    double lo = 0.0, hi = 0.0;
    std::int32_t shortCount = 0;
    for (const EventViewRecord& r : records_) {
        if (r.Used == 0 || !IsShort(r)) continue;
        lo = shortCount == 0 ? r.StartTime : std::min(lo, r.StartTime);
        hi = shortCount == 0 ? r.StartTime : std::max(hi, r.StartTime);
        ++shortCount;
    }
    const std::int32_t buckets = std::clamp(shortCount, 1, kMaxBuckets);
    t.Origin = lo;
    t.Width = std::max((hi - lo) / buckets, kMinBucketWidth);
    t.Offsets.assign(static_cast<std::size_t>(buckets) + 2, 0);
    // Counted, then placed: each bucket keeps its slots in index order.
    for (const EventViewRecord& r : records_)
        if (r.Used != 0 && IsShort(r)) ++t.Offsets[static_cast<std::size_t>(t.Bucket(r.StartTime)) + 1];
    // The counts, stored one place up, become running sums: counts 2, 0, 1 give offsets 0, 2, 2,
    // 3.
    for (std::size_t b = 1; b < t.Offsets.size(); ++b) t.Offsets[b] += t.Offsets[b - 1];
    t.Slots.resize(static_cast<std::size_t>(shortCount));
    std::vector<std::int32_t> next(t.Offsets.begin(), t.Offsets.end() - 1);
    for (std::int32_t i = 0; i < Size(); ++i) {
        const EventViewRecord& r = records_[static_cast<std::size_t>(i)];
        if (r.Used == 0) continue;
        if (IsShort(r)) t.Slots[static_cast<std::size_t>(next[static_cast<std::size_t>(t.Bucket(r.StartTime))]++)] = i;
        else t.Others.push_back(i);
    }
}

void ViewRecordTable::SlotsBetween(double From, double To, std::vector<std::int32_t>& Out) const {
    // A waiting build must run before the comparison below, as its changes raise generation_.
    Complete();
    if (timeIndex_.Generation != generation_) BuildTimeIndex();
    const TimeIndex& t = timeIndex_;
    Out.clear();
    const double from = From - kShortLength;
    if (!t.Slots.empty() && !(To < from)) {
        const std::int32_t b0 = t.Bucket(from), b1 = t.Bucket(To);
        for (std::int32_t b = b0; b <= b1; ++b)
            for (std::int32_t k = t.Offsets[static_cast<std::size_t>(b)]; k < t.Offsets[static_cast<std::size_t>(b) + 1]; ++k) {
                const std::int32_t i = t.Slots[static_cast<std::size_t>(k)];
                const double start = records_[static_cast<std::size_t>(i)].StartTime;
                // The outer buckets also hold starts outside the range, so each start is tested.
                if (start >= from && start <= To) Out.push_back(i);
            }
    }
    Out.insert(Out.end(), t.Others.begin(), t.Others.end());
    // Buckets come in time order and Others after them; sorting restores the promised index order.
    std::sort(Out.begin(), Out.end());
}

}  // namespace mvr
