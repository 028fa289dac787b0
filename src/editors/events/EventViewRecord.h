#pragma once
// The events editor's record of one shown event, and the array of them. The
// array is 0-based and grows in steps of 100 slots; a free slot has Used = 0.
// A record's index names the label that shows it. Records are found by their
// EventID through an index kept beside the array, and the lowest free slot is
// found without a walk, so large selections and edits cost no quadratic time.
// Main thread only.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mvr {

struct EventViewRecord {
    // (The flags first, so that the record packs into 80 bytes.)
    std::int16_t Used = 0;            // -1 holds an event, 0 free
    std::int16_t CanResize = 0;       // -1 the user may change its length
    std::int16_t Top = 0;             // label top in note-area pixels; -1 for markers without a row
    std::int16_t CanChangeNote = 0;   // -1 may be dragged to another row
    std::int16_t Selected = 0;        // -1 selected
    std::uint8_t Kind = 0;            // the event type
    std::int32_t EventID = 0;         // the event's ID in the channel's event list
    double StartTime = 0.0;           // beats
    double Length = 0.0;              // beats; 500 for patch-change and data-block markers
    std::string Caption;              // label text and tooltip
    std::int32_t DataRef = 0;         // note number, patch index or data reference
    std::int32_t VolumeOrStyle = 0;   // velocity, QChord volume or MCStyle
    std::int32_t ChordRoot = 0;       // Music Creator event: 0..11
    std::int32_t ChordTypeIndex = 0;  // Music Creator event: chord type
};

class ViewRecordTable {
public:
    static constexpr std::int32_t kInitialSlots = 101;  // slots 0..100
    static constexpr std::int32_t kGrowStep = 100;

    ViewRecordTable() { Reset(); }
    // The storage goes back to the shared store (see GrowStorage).
    ~ViewRecordTable();
    // A build left for later belongs to its editor: a table is not copied.
    ViewRecordTable(const ViewRecordTable&) = delete;
    ViewRecordTable& operator=(const ViewRecordTable&) = delete;

    // Empty, with `Slots` free slots (a build left for later is dropped).
    void Reset(std::int32_t Slots = kInitialSlots);
    // Leaves the records to be built by Build when they are first read or
    // changed: every member below runs it first, so that readers find the
    // records as if they had been built now.
    void BuildWhenNeeded(std::function<void()> Build) { pendingBuild_ = std::move(Build); }
    bool BuildPending() const { return static_cast<bool>(pendingBuild_); }
    // Runs a build left for later.
    void Complete() const {
        if (!pendingBuild_) return;
        const std::function<void()> build = std::move(pendingBuild_);
        pendingBuild_ = nullptr;
        build();
    }
    std::int32_t Size() const {
        Complete();
        return static_cast<std::int32_t>(records_.size());
    }
    // Grows (never shrinks) to at least `Slots` slots; the new ones are free.
    void EnsureSize(std::int32_t Slots);
    // Makes room for `Slots` slots without adding any, so that growing up to
    // them moves no record, and for the first `IDs` event IDs.
    void Reserve(std::int32_t Slots, std::int32_t IDs = 0);

    // Read access to any slot; an index outside the array throws std::out_of_range.
    const EventViewRecord& operator[](std::int32_t Index) const {
        Complete();
        return records_.at(Index);
    }
    // Write access to the fields of a used record other than Used and EventID,
    // which only Store and Free change.
    EventViewRecord& Edit(std::int32_t Index) {
        Complete();
        ++generation_;
        return records_.at(Index);
    }
    // Counts the changes (every Edit, Store, Free, Reset and growth), so that a
    // reader can tell that a figure it worked out from the records still holds.
    std::uint64_t Generation() const {
        Complete();
        return generation_;
    }
    // Selects (-1) or clears (0) a record. No figure worked out from the records
    // (the time index, the latest end) depends on the selection, so this is not
    // counted as a change: clearing a selection leaves the time index as it is.
    void SetSelected(std::int32_t Index, std::int16_t Selected) {
        Complete();
        records_.at(Index).Selected = Selected;
    }

    // Writes a used record (Used is set to -1) into slot Index, growing the array
    // by steps of 100 when Index lies past its end.
    void Store(std::int32_t Index, EventViewRecord Record);
    // Marks the slot free; a free slot stays free.
    void Free(std::int32_t Index);

    // The slot showing the event, -1 when none does.
    std::int32_t FindByID(std::int32_t EventID) const;
    // The lowest free slot, growing the array by 100 slots when none is free.
    std::int32_t LowestFreeSlot();

    std::int32_t UsedCount() const {
        Complete();
        return usedCount_;
    }
    // The used slots in index order.
    template <class F>
    void ForEachUsed(F&& f) const {
        Complete();
        for (std::int32_t i = 0; i < Size(); ++i)
            if (records_[static_cast<std::size_t>(i)].Used != 0) f(i, records_[static_cast<std::size_t>(i)]);
    }

    // ---- Records by start time, so that a redraw visits only what may be in view ----
    // Events this long or shorter are found by their start; longer ones (patch
    // and data-block markers, odd lengths) are always offered.
    static constexpr double kShortLength = 32.0;
    // The used slots, in index order, whose label may lie between the times From
    // and To (beats): every slot starting in [From - kShortLength, To] and every
    // slot of a longer, negative or odd length or start. May offer more; the
    // caller tests each. The index is built again after any change.
    void SlotsBetween(double From, double To, std::vector<std::int32_t>& Out) const;

private:
    struct TimeIndex {
        std::uint64_t Generation = ~std::uint64_t{0};
        double Origin = 0.0, Width = 1.0;          // bucket b holds starts in [Origin + b Width, ...)
        std::vector<std::int32_t> Offsets;         // bucket b: Slots[Offsets[b] .. Offsets[b + 1])
        std::vector<std::int32_t> Slots;           // short records, by bucket, in index order
        std::vector<std::int32_t> Others;          // the rest, in index order
        std::int32_t Bucket(double Start) const;
    };
    mutable TimeIndex timeIndex_;
    void BuildTimeIndex() const;

    // Makes room for `Slots` records, keeping the ones held. Large storage is
    // taken from, and given back to, a store shared by the tables, so that the
    // memory a table no longer needs (an editor that went with its channel, a
    // table that grew) serves the next one without being returned to the system
    // and faulted in again page by page.
    void GrowStorage(std::size_t Slots);
    std::vector<EventViewRecord> records_;
    // EventID -> slot. The event lists number their events up from the lowest
    // 32-bit integer, so the first denseIDs_ IDs index a plain array (-1: no
    // slot); others (later ones, or from files written otherwise) go to a map.
    // An empty table may widen the array's range to the IDs a load will show.
    static constexpr std::int32_t kMinDenseIDs = 1 << 16;
    static constexpr std::int32_t kMaxDenseIDs = 1 << 21;
    std::int32_t denseIDs_ = kMinDenseIDs;
    // The array's index of an ID, -1 for an ID kept in the map.
    std::int32_t DenseIndex(std::int32_t EventID) const {
        const std::int64_t k = std::int64_t{EventID} - std::int64_t{INT32_MIN};
        return k < denseIDs_ ? static_cast<std::int32_t>(k) : -1;
    }
    std::vector<std::int32_t> slotByID_;
    std::unordered_map<std::int32_t, std::int32_t> slotByOtherID_;
    std::int32_t usedCount_ = 0;
    void SetSlotOf(std::int32_t EventID, std::int32_t Index);
    void ForgetSlotOf(std::int32_t EventID);
    // The free slots as set bits, and a slot at or below the lowest free one.
    std::vector<std::uint64_t> freeBits_;
    std::int32_t freeHint_ = 0;
    std::int32_t freeCount_ = 0;
    void MarkFree(std::int32_t Index);
    void MarkUsed(std::int32_t Index);
    std::uint64_t generation_ = 0;
    mutable std::function<void()> pendingBuild_;
};

}  // namespace mvr
