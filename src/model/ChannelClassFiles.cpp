// A channel's event list in the project file (versions 2 and 1) and in undo
// files, and the consistency passes that loading relies on.

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/ChannelClass.h"
#include "model/Convert_V1.h"

namespace mvr {
namespace {

// Event IDs are numbered upwards from the lowest 32-bit value. A saved list of three events gets
// this value, this value + 1 and + 2, and stores + 3 as the next ID.
constexpr std::int32_t kFirstEventID = std::numeric_limits<std::int32_t>::min();
constexpr double kLatestStart = 268435455.0;

// Both ends of the range are allowed. Starts that pass are never NaN, which the sort by StartTime
// in the undo load needs: a NaN would leave its comparison without a consistent order.
bool PlayableStart(double t) { return std::isfinite(t) && t >= 0.0 && t <= kLatestStart; }

// Reads a store's records: `count` records, sized to exactly that many slots
// when there are any. False when the bytes cannot hold them (plus `after`
// further bytes that must follow).
template <typename T, typename ReadFn>
bool ReadStoreRecords(io::BinaryReader& r, std::int32_t count, int recordBytes, std::int64_t after,
                      std::vector<T>& recs, std::vector<std::uint8_t>& inUse, ReadFn read) {
    // The product is formed in 64 bits so that a large count cannot wrap, and it is checked before
    // the vectors are sized, so a damaged count is refused without allocating for it.
    if (count < 0 || !r.CanRead(static_cast<std::int64_t>(count) * recordBytes + after)) return false;
    // With a count of 0 the vectors keep whatever ResetToEmpty left in them.
    if (count > 0) {
        recs.assign(static_cast<std::size_t>(count), T{});
        for (auto& rec : recs) rec = read(r);
        // No slot is marked as in use yet, because that depends on which events refer to it.
        // RecomputeStoreUse settles it for version 1 and undo loads.
        inUse.assign(recs.size(), 0);
    }
    return r.Ok();
}

// Writes exactly `count` records, since the project form stores no upper bound to tell the reader
// of spare slots. The vectors are really cut to that size: with 8 slots and a count of 3, the
// store has 3 slots after saving. With a count of 0 they are left alone.
template <typename T, typename WriteFn>
void WriteTrimmedStore(io::BinaryWriter& w, std::vector<T>& recs, std::vector<std::uint8_t>& inUse,
                       std::int32_t count, WriteFn write) {
    w.WriteInt32(count);
    if (count <= 0) return;
    recs.resize(static_cast<std::size_t>(count));
    inUse.resize(recs.size(), 0);
    for (const auto& rec : recs) write(w, rec);
}

// Writes the spare and freed slots too, so every DataIndex means the same slot after an undo.
// ReadWholeStore refuses an upper bound below 0, so a store must have at least one slot when it is
// written.
template <typename T, typename WriteFn>
void WriteWholeStore(io::BinaryWriter& w, const std::vector<T>& recs, std::int32_t count, WriteFn write) {
    w.WriteInt32(count);
    w.WriteInt32(static_cast<std::int32_t>(recs.size()) - 1);
    for (const auto& rec : recs) write(w, rec);
}

// Count, upper bound and every slot of an undo store. False when damaged.
template <typename T, typename ReadFn>
bool ReadWholeStore(io::BinaryReader& r, int recordBytes, std::int64_t after, std::vector<T>& recs,
                    std::vector<std::uint8_t>& inUse, std::int32_t& count, ReadFn read) {
    count = r.ReadInt32();
    const std::int32_t upper = r.ReadInt32();
    // A full store has count equal to upper + 1: with upper 7, a count of 8 passes and 9 is
    // refused. The sum is made in 64 bits because upper may be the largest 32-bit value.
    if (!r.Ok() || upper < 0 || count < 0 || count > static_cast<std::int64_t>(upper) + 1) return false;
    if (!r.CanRead((static_cast<std::int64_t>(upper) + 1) * recordBytes + after)) return false;
    recs.assign(static_cast<std::size_t>(upper) + 1, T{});
    for (auto& rec : recs) rec = read(r);
    inUse.assign(recs.size(), 0);
    return r.Ok();
}

}  // namespace

// --- Consistency passes ---------------------------------------------------------------

void ChannelClass::DropUnplayableEvents(LoadResult& result) {
    // Brings every nonzero Valid to -1, then frees events of unknown type or unplayable start.
    // Links still lead to the freed slots, so the list must be linked again afterwards. Unlike
    // RemoveInvalidEvents, it writes nothing to the modification log.
    for (auto& e : events_) {
        if (e.Valid == 0) continue;
        e.Valid = -1;
        if (!IsKnownEventType(e.EventType) || !PlayableStart(e.StartTime)) {
            e.Valid = 0;
            // lastEventI_ is the number of valid events minus one, not a slot, so it drops by one
            // wherever the freed event lies. It must be set before this pass runs.
            --lastEventI_;
            ++result.repaired;
        }
    }
}

void ChannelClass::RemoveInvalidEvents() {
    // Links are not mended here: every caller re-links the list next.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // The event is logged before its slot is freed.
        if (events_[i].Valid != 0 && !ValidEventI(static_cast<std::int32_t>(i))) {
            AddMod(events_[i].ID, ModType_Deleted);
            events_[i].Valid = 0;
            --lastEventI_;
        }
    }
}

// Gives every event its own note, QChord, Music Creator or audio clip record, so that a write
// through one event cannot change another. The first event in slot order keeps the record and
// later ones get copies: if slots 2 and 5 both refer to note 7, slot 2 keeps it and slot 5 moves
// to a newly appended note. Block events are left as they are.
void ChannelClass::UnshareEventData() {
    std::vector<std::uint8_t> notes(notes_.recs.size(), 0), chords(qchords_.recs.size(), 0),
        mc(mcEvents_.recs.size(), 0), clips(audioClips_.recs.size(), 0);
    const auto claim = [](std::vector<std::uint8_t>& claimed, auto& store, std::int32_t& dataIndex, auto append) {
        // An index outside the store has no record to copy and stays unchanged; it would also
        // reach past the claimed marks.
        if (dataIndex < 0 || dataIndex >= store.count) return;
        if (!claimed[static_cast<std::size_t>(dataIndex)]) {
            claimed[static_cast<std::size_t>(dataIndex)] = 1;
            return;
        }
        // This has to be a copy, not a reference: append() may grow the vector and move its
        // records.
        const auto shared = store.recs[static_cast<std::size_t>(dataIndex)];
        const std::int32_t slot = append();
        store.recs[static_cast<std::size_t>(slot)] = shared;
        // The append may have added slots, and the marks must cover them before the new one is
        // claimed.
        if (claimed.size() < store.recs.size()) claimed.resize(store.recs.size(), 0);
        claimed[static_cast<std::size_t>(slot)] = 1;
        dataIndex = slot;
    };
    for (auto& e : events_) {
        if (e.Valid == 0) continue;
        switch (e.EventType) {
            case EventType_Note: claim(notes, notes_, e.DataIndex, [this] { return AddNoteData(nullptr); }); break;
            case EventType_QChord:
                claim(chords, qchords_, e.DataIndex, [this] { return AddQChordData(nullptr); });
                break;
            case EventType_MCEvent:
                claim(mc, mcEvents_, e.DataIndex, [this] { return AddMCEventData(nullptr); });
                break;
            case EventType_AudioClip:
                claim(clips, audioClips_, e.DataIndex, [this] { return AddAudioClipData(nullptr); });
                break;
            default: break;
        }
    }
}

// Rebuilds the in-use marks in two layers: first the marks stored in the records, unless
// referencedOnly, then every record that a valid event or recording entry refers to. The second
// layer is needed in both modes: a note record with Note 0 looks free by its stored mark, yet an
// event may be using it.
void ChannelClass::RecomputeStoreUse(bool referencedOnly) {
    const auto reset = [referencedOnly](auto& store, auto markedUsed) {
        store.inUse.assign(store.recs.size(), 0);
        if (referencedOnly) return;
        for (std::int32_t i = 0; i < store.count && static_cast<std::size_t>(i) < store.recs.size(); ++i)
            store.inUse[static_cast<std::size_t>(i)] = markedUsed(store.recs[static_cast<std::size_t>(i)]) ? 1 : 0;
    };
    reset(notes_, [](const NoteData& n) { return n.Note != 0; });
    reset(qchords_, [](const QChordData& q) { return q.Count != 0; });
    reset(blocks_, [](const EventBlock& b) { return b.Used != 0; });
    reset(mcEvents_, [](const MCEventData& m) { return m.Used != 0; });
    reset(audioClips_, [](const AudioClipData& a) { return a.Used != 0; });
    const auto mark = [this](std::int32_t type, std::int32_t dataIndex) {
        if (dataIndex < 0) return;
        const std::size_t d = static_cast<std::size_t>(dataIndex);
        switch (type) {
            case EventType_Note:
                if (dataIndex < notes_.count) notes_.inUse[d] = 1;
                break;
            case EventType_QChord:
                if (dataIndex < qchords_.count) qchords_.inUse[d] = 1;
                break;
            case EventType_Block:
                // Used is written back as well, so that the stored mark agrees with the reference.
                // Notes and QChords have no such field here; their marks are read from Note and
                // Count, which are data and must not be altered.
                if (dataIndex < blocks_.count) blocks_.inUse[d] = 1, blocks_.recs[d].Used = -1;
                break;
            case EventType_MCEvent:
                if (dataIndex < mcEvents_.count) mcEvents_.inUse[d] = 1, mcEvents_.recs[d].Used = -1;
                break;
            case EventType_AudioClip:
                if (dataIndex < audioClips_.count) audioClips_.inUse[d] = 1, audioClips_.recs[d].Used = -1;
                break;
            default: break;
        }
    };
    for (const auto& e : events_)
        if (e.Valid != 0) mark(e.EventType, e.DataIndex);
    // Records of a take being recorded are held by the recording buffer.
    for (std::int32_t k = 0; k < recCount_; ++k) {
        const RecEvent& r = recEvents_[static_cast<std::size_t>(k)];
        if (r.Valid != 0) mark(r.EventType, r.DataIndex);
    }
}

// Makes the IDs of valid events unique and puts the counter above them; returns true if it changed
// either. Other code holds events by ID, so IDs are renumbered only when two events share one.
bool ChannelClass::MendIDs() {
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(std::max(lastEventI_ + 1, 0)));
    bool rising = true;
    for (const auto& e : events_) {
        if (e.Valid == 0) continue;
        // Equal neighbours also count as not rising. IDs 5, 9, 9 are therefore sorted and the
        // duplicate is found, while a strictly rising list skips the sort.
        if (!ids.empty() && e.ID <= ids.back()) rising = false;
        ids.push_back(e.ID);
    }
    if (!rising) std::sort(ids.begin(), ids.end());
    const bool unique = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    // The last element is the highest, as the list is rising or sorted by now. It is held in 64
    // bits so that highest + 1 below cannot overflow.
    const std::int64_t highest = ids.empty() ? std::numeric_limits<std::int64_t>::min() : ids.back();
    if (!unique) {
        // IDs must name one event each: number them afresh in slot order.
        std::int32_t id = kFirstEventID;
        for (auto& e : events_)
            if (e.Valid != 0) e.ID = id++;
        nextEventID_ = id;
        return true;
    }
    // The counter must lie above every ID, or be spent (then NewEventID looks
    // for an unused ID).
    if (!ids.empty() && nextEventID_ <= highest && nextEventID_ != std::numeric_limits<std::int32_t>::max()) {
        nextEventID_ = static_cast<std::int32_t>(std::min<std::int64_t>(highest + 1, std::numeric_limits<std::int32_t>::max()));
        return true;
    }
    return false;
}

// --- Project payloads ------------------------------------------------------------------
//
// Version 1 holds the events and the QChord and note records of the program's
// first generation (times in milliseconds) and ends after the block store; its
// writer writes the version-2 layout up to the same point.

bool ChannelClass::SaveData_To_File_V2(io::BinaryWriter& FileN, std::int64_t FilePos) {
    return SaveProjectPayload(FileN, FilePos, false);
}

bool ChannelClass::SaveData_To_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) {
    return SaveProjectPayload(FileN, FilePos, true);
}

LoadResult ChannelClass::LoadData_From_File_V2(io::BinaryReader& FileN, std::int64_t FilePos) {
    return LoadProjectPayload(FileN, FilePos, false);
}

LoadResult ChannelClass::LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos) {
    return LoadProjectPayload(FileN, FilePos, true);
}

// Writes the whole payload from a list it first puts in order, so saving changes the list in
// memory: slots and data indices may move. A position below 1 returns false before anything is
// touched.
bool ChannelClass::SaveProjectPayload(io::BinaryWriter& FileN, std::int64_t FilePos, bool v1) {
    if (FilePos < 1) return false;
    ReSort_StartTime();
    // The loop below writes slots 0 to lastEventI_ as events without looking at Valid, so the list
    // must be packed with no free slot among them.
    Defrag_Data();
    // The payload's size is known: room for it is made once.
    std::int64_t size = 8;
    if (lastEventI_ >= 0) {
        size += static_cast<std::int64_t>(lastEventI_ + 1) * kChannelEventBytes + 4 +
                (4 + static_cast<std::int64_t>(qchords_.count) * kQChordDataBytes) +
                (4 + static_cast<std::int64_t>(notes_.count) * kNoteDataBytes) +
                (4 + static_cast<std::int64_t>(blocks_.count) * kEventBlockBytes);
        if (!v1)
            size += (4 + static_cast<std::int64_t>(mcEvents_.count) * kMCEventDataBytes) +
                    (4 + static_cast<std::int64_t>(audioClips_.count) * kAudioClipDataBytes);
    }
    FileN.Reserve(FilePos - 1 + size);
    FileN.Seek(FilePos);
    FileN.WriteInt32(lastEventI_);
    FileN.WriteInt32(ChannelID);
    // An empty channel ends here, without a next ID or store counts; the loader likewise reads no
    // further when the first value is -1.
    if (lastEventI_ == -1) return true;
    for (std::int32_t k = 0; k <= lastEventI_; ++k) {
        // Only the copy gets the new ID. The events in memory keep theirs, because other code
        // still refers to them by ID.
        ChannelEvent copy = events_[static_cast<std::size_t>(k)];
        copy.ID = kFirstEventID + k;
        WriteChannelEvent(FileN, copy);
    }
    FileN.WriteInt32(kFirstEventID + lastEventI_ + 1);
    // The payload carries no tags for its stores, so this order must match the reads in
    // ReadProjectStores.
    WriteTrimmedStore(FileN, qchords_.recs, qchords_.inUse, qchords_.count, WriteQChordData);
    WriteTrimmedStore(FileN, notes_.recs, notes_.inUse, notes_.count, WriteNoteData);
    WriteTrimmedStore(FileN, blocks_.recs, blocks_.inUse, blocks_.count, WriteEventBlock);
    if (v1) return true;
    WriteTrimmedStore(FileN, mcEvents_.recs, mcEvents_.inUse, mcEvents_.count, WriteMCEventData);
    WriteTrimmedStore(FileN, audioClips_.recs, audioClips_.inUse, audioClips_.count, WriteAudioClipData);
    return true;
}

bool ChannelClass::ReadProjectStores(io::BinaryReader& FileN, std::int64_t events, bool v1) {
    // The events, the next ID and the store counts must fit in what remains.
    const int stores = v1 ? 3 : 5;
    // Checked before events_ is sized, so a damaged event count is refused first. For version 2
    // the tail is 4 bytes for the next ID and 5 × 4 for the store counts.
    if (!FileN.CanRead(events * (v1 ? kChannelEventV1Bytes : kChannelEventBytes) + 4 + stores * 4)) return false;
    events_.assign(static_cast<std::size_t>(events), ChannelEvent{});
    for (auto& e : events_) e = v1 ? ReadChannelEventV1(FileN) : ReadChannelEvent(FileN);
    nextEventID_ = FileN.ReadInt32();
    // Each store: its count, its records, and the counts of the stores after it.
    const auto read = [&FileN](auto& store, int recordBytes, int storesAfter, auto readRecord) {
        const std::int32_t count = FileN.ReadInt32();
        if (!ReadStoreRecords(FileN, count, recordBytes, 4 * storesAfter, store.recs, store.inUse, readRecord))
            return false;
        store.count = count;
        return true;
    };
    // Version 1 QChords and notes are converted as they are read, so later passes see one record
    // form; blocks have the same layout in both versions. The && chain stops at the first damaged
    // store, since the position of the next would be unknown.
    if (v1) {
        return read(qchords_, kQChordDataV1Bytes, 2, [](io::BinaryReader& r) {
                   QChordData q;
                   Convert_QChordData_V1(ReadQChordDataV1(r), q);
                   return q;
               }) &&
               read(notes_, kNoteDataV1Bytes, 1, [](io::BinaryReader& r) {
                   NoteData n;
                   Convert_NoteData_V1(ReadNoteDataV1(r), n);
                   return n;
               }) &&
               read(blocks_, kEventBlockBytes, 0, ReadEventBlock);
    }
    return read(qchords_, kQChordDataBytes, 4, ReadQChordData) && read(notes_, kNoteDataBytes, 3, ReadNoteData) &&
           read(blocks_, kEventBlockBytes, 2, ReadEventBlock) &&
           read(mcEvents_, kMCEventDataBytes, 1, ReadMCEventData) &&
           read(audioClips_, kAudioClipDataBytes, 0, ReadAudioClipData);
}

// Marks every slot that a valid event links to, then looks for the one valid slot left unmarked.
// Links 0→2, 2→1, 1→-1 leave only slot 0, the head. A loop through all events leaves none and
// gives -1. One head does not prove a whole chain, as a separate loop may exist beside it;
// MarkOrderFromChain checks that by walking.
std::int32_t ChannelClass::StoredChainHead() const {
    std::vector<std::uint8_t> linkedTo(events_.size(), 0);
    for (const auto& e : events_)
        if (e.Valid != 0 && e.NextI >= 0 && static_cast<std::size_t>(e.NextI) < events_.size())
            linkedTo[static_cast<std::size_t>(e.NextI)] = 1;
    std::int32_t head = -1;
    for (std::size_t s = 0; s < events_.size(); ++s) {
        if (events_[s].Valid == 0 || linkedTo[s]) continue;
        if (head >= 0) return -1;  // two chains: none of them is trusted
        head = static_cast<std::int32_t>(s);
    }
    return head;
}

// Reads the raw events and stores, then drops bad events, links the rest and mends the IDs, in
// that order. Each dropped event or free slot adds one to `repaired`, and so does a change of IDs.
LoadResult ChannelClass::LoadProjectPayload(io::BinaryReader& FileN, std::int64_t FilePos, bool v1) {
    ResetToEmpty();
    LoadResult result;
    const auto refuse = [this] {
        ResetToEmpty();
        return LoadResult{false, 0};
    };
    if (!FileN.Seek(FilePos)) return refuse();
    const std::int32_t last = FileN.ReadInt32();
    const std::int32_t id = FileN.ReadInt32();
    if (!FileN.Ok()) return refuse();
    // Set before the further checks, because ResetToEmpty keeps ChannelID: a payload refused below
    // still leaves the channel with the ID that was read.
    ChannelID = id;
    if (last < -1) return refuse();
    if (last >= 0) {
        const std::int64_t n = static_cast<std::int64_t>(last) + 1;
        if (!ReadProjectStores(FileN, n, v1) || !FileN.Ok()) return refuse();
        // Every slot of the payload is an event; a free one is damage.
        std::int32_t valid = 0;
        for (const auto& e : events_) valid += e.Valid != 0 ? 1 : 0;
        result.repaired += static_cast<std::int32_t>(n - valid);
        // Both dropping passes below count down from this value, so it must be right before they
        // run.
        lastEventI_ = valid - 1;
        nextFreeI_ = static_cast<std::int32_t>(n);
    }
    // The links of the payload are trusted only as far as a walk checks them: a
    // chain from the one event no link leads to that visits every event once, in
    // (start, slot) order, is the chain a re-sort would build, and spares it the
    // sort. Any other chain is linked afresh by the re-sort.
    FirstEventI = StoredChainHead();
    MarkOrderFromChain();
    DropUnplayableEvents(result);
    // RemoveInvalidEvents returns nothing, so the number it dropped is taken from the fall in
    // lastEventI_.
    const std::int32_t before = lastEventI_;
    RemoveInvalidEvents();
    result.repaired += before - lastEventI_;
    ReSort_StartTime();
    // Version 1 lists keep their slots, and only records that an event or recording entry refers
    // to are marked as in use, whatever their stored marks say.
    if (v1) RecomputeStoreUse(true);
    else Defrag_Data();
    // Runs after the drops, so an ID shared only with a dropped event does not cause a
    // renumbering.
    if (MendIDs()) ++result.repaired;
    MarkOrderFromChain();
    return result;
}

// --- Undo image --------------------------------------------------------------------------

void ChannelClass::UNDO_SaveData_To_File(io::BinaryWriter& FileN) {
    UnshareEventData();
    FileN.WriteInt32(lastEventI_);
    FileN.WriteInt32(ChannelID);
    FileN.WriteDouble(lengthCache_);
    FileN.WriteInt32(FirstEventI);
    FileN.WriteInt32(static_cast<std::int32_t>(events_.size()) - 1);
    for (const auto& e : events_) WriteChannelEvent(FileN, e);
    FileN.WriteInt32(nextEventID_);
    WriteWholeStore(FileN, qchords_.recs, qchords_.count, WriteQChordData);
    WriteWholeStore(FileN, notes_.recs, notes_.count, WriteNoteData);
    WriteWholeStore(FileN, blocks_.recs, blocks_.count, WriteEventBlock);
    WriteWholeStore(FileN, mcEvents_.recs, mcEvents_.count, WriteMCEventData);
    WriteWholeStore(FileN, audioClips_.recs, audioClips_.count, WriteAudioClipData);
}

// Restores the list slot for slot and mends only what fails a check. The recording buffer and
// modification log are not part of the image and are kept, also when the image is refused.
LoadResult ChannelClass::UNDO_LoadData_From_File(io::BinaryReader& FileN) {
    ResetToEmpty(true);
    LoadResult result;
    const auto refuse = [this] {
        ResetToEmpty(true);
        return LoadResult{false, 0};
    };
    const std::int32_t last = FileN.ReadInt32();
    const std::int32_t id = FileN.ReadInt32();
    const double lengthCache = FileN.ReadDouble();
    const std::int32_t first = FileN.ReadInt32();
    const std::int32_t upper = FileN.ReadInt32();
    if (!FileN.Ok()) return refuse();
    ChannelID = id;
    // Events, the next ID and five counts with their upper bounds.
    if (upper < 0 || !FileN.CanRead((static_cast<std::int64_t>(upper) + 1) * kChannelEventBytes + 4 + 5 * 8))
        return refuse();
    events_.assign(static_cast<std::size_t>(upper) + 1, ChannelEvent{});
    for (auto& e : events_) e = ReadChannelEvent(FileN);
    const std::int32_t nextID = FileN.ReadInt32();
    // The third argument is the room needed by the stores that follow, 8 bytes each for count and
    // upper bound: four stores need 32, then 24, 16, 8 and 0.
    if (!ReadWholeStore(FileN, kQChordDataBytes, 32, qchords_.recs, qchords_.inUse, qchords_.count, ReadQChordData) ||
        !ReadWholeStore(FileN, kNoteDataBytes, 24, notes_.recs, notes_.inUse, notes_.count, ReadNoteData) ||
        !ReadWholeStore(FileN, kEventBlockBytes, 16, blocks_.recs, blocks_.inUse, blocks_.count, ReadEventBlock) ||
        !ReadWholeStore(FileN, kMCEventDataBytes, 8, mcEvents_.recs, mcEvents_.inUse, mcEvents_.count,
                        ReadMCEventData) ||
        !ReadWholeStore(FileN, kAudioClipDataBytes, 0, audioClips_.recs, audioClips_.inUse, audioClips_.count,
                        ReadAudioClipData))
        return refuse();
    lengthCache_ = lengthCache;
    nextEventID_ = nextID;
    FirstEventI = first;

    // Events that cannot be played or whose data is missing go.
    std::int32_t valid = 0;
    bool dropped = false;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        ChannelEvent& e = events_[i];
        if (e.Valid == 0) continue;
        e.Valid = -1;
        // The stores have to be loaded by now, since an event whose data is missing is dropped
        // here too.
        if (!PlayableStart(e.StartTime) || !ValidEventI(static_cast<std::int32_t>(i))) {
            e.Valid = 0;
            dropped = true;
            ++result.repaired;
            continue;
        }
        ++valid;
    }
    lastEventI_ = valid - 1;
    // A dropped event can count twice: if the image says 4 (five events) and one is dropped,
    // lastEventI_ becomes 3, and `repaired` rises once for the event and once for the differing
    // total.
    if (last != lastEventI_) ++result.repaired;
    // One past the highest valid slot, or 0 without events. Valid slots 0, 1 and 4 give 5; the
    // gaps at 2 and 3 remain.
    nextFreeI_ = 0;
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i].Valid != 0) nextFreeI_ = static_cast<std::int32_t>(i) + 1;

    // The chain must reach every valid event once and end with -1; else it is
    // linked afresh in start order (equal starts in slot order), keeping slots
    // and IDs.
    bool chainOk = !dropped;
    if (chainOk) {
        std::vector<bool> seen(events_.size(), false);
        std::int32_t visited = 0;
        std::int32_t s = FirstEventI;
        // The seen marks end the walk on a loop. Start order is not tested: a complete chain with
        // moves still pending a re-sort is kept as saved, and MarkOrderFromChain notes its state
        // at the end.
        for (; s >= 0; s = events_[static_cast<std::size_t>(s)].NextI) {
            if (static_cast<std::size_t>(s) >= events_.size() || seen[static_cast<std::size_t>(s)] ||
                events_[static_cast<std::size_t>(s)].Valid == 0) {
                chainOk = false;
                break;
            }
            seen[static_cast<std::size_t>(s)] = true;
            ++visited;
        }
        // Catches events the chain never reached, and an end mark other than -1.
        if (s != -1 || visited != valid) chainOk = false;
    }
    if (!chainOk) {
        std::vector<std::int32_t> order;
        for (std::size_t i = 0; i < events_.size(); ++i)
            if (events_[i].Valid != 0) order.push_back(static_cast<std::int32_t>(i));
        // Starts 4, 1, 4 in slots 0, 1, 2 give the order 1, 0, 2: FirstEventI is 1, and the links
        // become 1→0, 0→2 and 2→-1.
        std::stable_sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
            return events_[static_cast<std::size_t>(a)].StartTime < events_[static_cast<std::size_t>(b)].StartTime;
        });
        FirstEventI = order.empty() ? -1 : order.front();
        for (std::size_t k = 0; k < order.size(); ++k)
            events_[static_cast<std::size_t>(order[k])].NextI = k + 1 < order.size() ? order[k + 1] : -1;
        // With drops the broken chain is their result, and they have been counted already.
        if (!dropped) ++result.repaired;
    }
    // Stored marks count here, so a record marked as used stays in use even if no event refers to
    // it.
    RecomputeStoreUse(false);
    if (MendIDs()) ++result.repaired;
    MarkOrderFromChain();
    return result;
}

}  // namespace mvr
