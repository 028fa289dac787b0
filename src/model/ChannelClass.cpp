/*
 * Keeps one channel's events in an array of slots, linked by NextI into a chain from FirstEventI,
 * while their payloads lie in stores, one for each type that needs a record, reached by DataIndex.
 * An index sorted by start finds an event's neighbours; it is built from the chain on demand and
 * dropped when the chain may be out of order. Deleting leaves holes in the slots; ReSort_StartTime
 * closes them and relinks the chain, so it belongs after moves or appends. Recorded events wait in
 * a buffer, sharing the stores, until CopyRecEvents links them in.
 */
#include "model/ChannelClass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"

namespace mvr {
namespace {

// IDs count up from the lowest 32-bit value, so about four billion can be given before NewEventID
// has to look for a gap.
constexpr std::int32_t kFirstEventID = std::numeric_limits<std::int32_t>::min();
// The initial sizes are an upper bound plus one: 51 event slots are slots 0..50, and 31 records
// are 0..30.
constexpr std::size_t kInitialEvents = 51;
constexpr std::size_t kInitialStore = 31;
constexpr std::size_t kInitialMods = 101;
// The step is counted from the slot that did not fit, plus one for slot 0: when slot 51 is needed,
// the event array grows to 51 + 100 + 1 = 152.
constexpr std::int32_t kEventsGrowBy = 100;
constexpr std::int32_t kRecGrowBy = 100;
constexpr std::int32_t kModsGrowBy = 100;
constexpr std::int32_t kNotesGrowBy = 100;   // notes and QChords
constexpr std::int32_t kOtherGrowBy = 30;    // blocks, Music Creator events, audio clips
constexpr double kShortestLength = 0.05;
constexpr double kFixedEventLength = 500.0;  // what patch changes and blocks count for

// The remainder takes the sign of the dividend, so a note moved below zero needs a correction: -1
// % 12 is -1 and becomes 11, while -12 % 12 is 0 and stays.
std::int32_t PitchClass64(std::int64_t note) {
    const std::int64_t r = note % 12;
    return static_cast<std::int32_t>(r < 0 ? r + 12 : r);
}

// The store's count is not reset here. The caller has to set it to 0 as well, or AppendSlot would
// go on from the old count.
template <typename T>
void InitStore(std::vector<T>& recs, std::vector<std::uint8_t>& inUse) {
    recs.assign(kInitialStore, T{});
    inUse.assign(kInitialStore, 0);
}

// Appends at slot `count`, growing the store to count + grow slots above it when
// the slot lies past its upper bound.
template <typename S>
std::int32_t AppendSlot(S& store, std::int32_t grow) {
    // Records are added on top, and freeing one does not lower count, so a freed slot is not
    // handed out again before the store is reset. With 31 records and a grow of 30, slot 31 takes
    // both arrays to 31 + 30 + 1 = 62. Growth moves the records, which ends the life of pointers
    // into the store.
    const std::int32_t slot = store.count;
    if (static_cast<std::size_t>(slot) >= store.recs.size()) {
        const std::size_t size = static_cast<std::size_t>(slot) + static_cast<std::size_t>(grow) + 1;
        store.recs.resize(size);
        store.inUse.resize(size, 0);
    }
    store.inUse[static_cast<std::size_t>(slot)] = 1;
    ++store.count;
    return slot;
}

// Stores root, chord type and octave and rebuilds the notes through the chord
// code; without it the notes are moved by `shift` (kept in 0..127).
void RebuildChord(QChordData& q, std::int32_t root, std::int32_t chordType, std::int32_t octave, bool setName,
                  std::int64_t shift) {
    if (Services().BuildQChord) {
        Services().BuildQChord(q, root, chordType, octave, setName);
        return;
    }
    q.Root = static_cast<std::uint8_t>(root);
    q.ChordType = static_cast<std::uint8_t>(std::clamp<std::int32_t>(chordType, 0, 255));
    q.Octave = static_cast<std::uint8_t>(std::clamp<std::int32_t>(octave, 0, 255));
    // At most six notes are moved, whatever Count says. The limit works note by note: with a shift
    // of 3, a note at 126 stops at 127 while the lower ones move the full 3. setName has no effect
    // on this path.
    const int count = std::min<int>(q.Count, 6);
    for (int i = 0; i < count; ++i)
        q.Notes[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::clamp<std::int64_t>(q.Notes[static_cast<std::size_t>(i)] + shift, 0, 127));
}

}  // namespace

ChannelClass::ChannelClass() : nextEventID_(kFirstEventID) { ResetToEmpty(); }

// The source is left as an empty channel that can take events again, not merely one fit to be
// destroyed.
ChannelClass::ChannelClass(ChannelClass&& other) : nextEventID_(kFirstEventID) { MoveFrom(other); }

ChannelClass& ChannelClass::operator=(ChannelClass&& other) {
    // Moving a channel onto itself must do nothing: MoveFrom ends by emptying its source, which
    // would be this channel.
    if (this != &other) MoveFrom(other);
    return *this;
}

// The list, the recording buffer and the stores have to travel together, because events and
// recorded entries name their records by position. The next ID comes along too, so events added
// later do not repeat the IDs of those moved in.
void ChannelClass::MoveFrom(ChannelClass& other) {
    ForgetEnd();
    ChannelID = other.ChannelID;
    FirstEventI = other.FirstEventI;
    TotalMods = other.TotalMods;
    Channel_Was_Modified = other.Channel_Was_Modified;
    events_ = std::move(other.events_);
    nextEventID_ = other.nextEventID_;
    lastEventI_ = other.lastEventI_;
    nextFreeI_ = other.nextFreeI_;
    lengthCache_ = other.lengthCache_;
    notes_ = std::move(other.notes_);
    qchords_ = std::move(other.qchords_);
    blocks_ = std::move(other.blocks_);
    mcEvents_ = std::move(other.mcEvents_);
    audioClips_ = std::move(other.audioClips_);
    recEvents_ = std::move(other.recEvents_);
    recCount_ = other.recCount_;
    modIDs_ = std::move(other.modIDs_);
    modTypes_ = std::move(other.modTypes_);
    // The index is rebuilt for this object when needed; the one left behind starts empty.
    MarkOrderFromChain();
    other.ResetToEmpty();
}

// ChannelID is left as it is. With keepBufferAndLog set, the recording buffer, the log and
// Channel_Was_Modified survive, while the list and the stores are emptied all the same.
void ChannelClass::ResetToEmpty(bool keepBufferAndLog) {
    ForgetEnd();
    FirstEventI = -1;
    events_.assign(kInitialEvents, ChannelEvent{});
    nextEventID_ = kFirstEventID;
    lastEventI_ = -1;
    nextFreeI_ = 0;
    lengthCache_ = 0.0;
    InitStore(notes_.recs, notes_.inUse);
    InitStore(qchords_.recs, qchords_.inUse);
    InitStore(blocks_.recs, blocks_.inUse);
    InitStore(mcEvents_.recs, mcEvents_.inUse);
    InitStore(audioClips_.recs, audioClips_.inUse);
    notes_.count = qchords_.count = blocks_.count = mcEvents_.count = audioClips_.count = 0;
    if (!keepBufferAndLog) {
        recEvents_.assign(kInitialEvents, RecEvent{});
        recCount_ = 0;
        modIDs_.assign(kInitialMods, 0);
        modTypes_.assign(kInitialMods, 0);
        TotalMods = -1;
        Channel_Was_Modified = false;
    }
    // An empty chain counts as ordered, so the first event added can start an index.
    ResetOrder(OrderState::Pending);
}

// --- IDs and the log ------------------------------------------------------------

std::int32_t ChannelClass::NewEventID() {
    // The counter stops at the highest value without giving it out. Once it is there, later calls
    // all go through the search below.
    if (nextEventID_ < std::numeric_limits<std::int32_t>::max()) return nextEventID_++;
    // The counter is spent: the lowest ID no event of the channel (or of the
    // recording buffer) has.
    std::vector<std::int32_t> ids;
    for (const auto& e : events_)
        if (e.Valid != 0) ids.push_back(e.ID);
    // Recorded events count too, since CopyRecEvents brings them into the list with the IDs they
    // have.
    for (std::int32_t k = 0; k < recCount_; ++k) ids.push_back(recEvents_[static_cast<std::size_t>(k)].ID);
    std::sort(ids.begin(), ids.end());
    // Held in 64 bits so that it can step past the highest 32-bit ID without overflow. With the
    // IDs first, first + 1 and first + 3 in use, it rises to first + 2 and the loop ends at first
    // + 3. An ID below the candidate is a repeat and is passed over.
    std::int64_t candidate = kFirstEventID;
    for (std::int32_t id : ids) {
        if (id == candidate) ++candidate;
        else if (id > candidate) break;
    }
    return static_cast<std::int32_t>(candidate);
}

void ChannelClass::Touch() {
    // One counter serves all channels, so a revision is not given twice. Whoever remembers a
    // channel's revision also notices when the contents of another channel have been moved into
    // it.
    static std::uint64_t revisions = 0;
    revision_ = ++revisions;
}

// The revision changes even while TrackChannelMods is off; the log and the modified flag do not.
// TotalMods is the index of the last entry, not a count, so it is raised before it is used: from
// -1 to 0 for the first entry.
void ChannelClass::AddMod(std::int32_t ID, std::int32_t ModType) {
    Touch();
    if (!TrackChannelMods) return;
    Channel_Was_Modified = true;
    ++TotalMods;
    if (static_cast<std::size_t>(TotalMods) >= modIDs_.size()) {
        modIDs_.resize(static_cast<std::size_t>(TotalMods + kModsGrowBy) + 1, 0);
        modTypes_.resize(modIDs_.size(), 0);
    }
    modIDs_[static_cast<std::size_t>(TotalMods)] = ID;
    modTypes_[static_cast<std::size_t>(TotalMods)] = ModType;
}

// With an empty log TotalMods is -1, n is 0 and both results come out empty. Otherwise entries
// 0..TotalMods are copied, without the spare room above them.
void ChannelClass::Get_Mods(std::vector<std::int32_t>& w_Mods_Id, std::vector<std::int32_t>& w_Mods_Type) const {
    const std::size_t n = static_cast<std::size_t>(TotalMods + 1);
    w_Mods_Id.assign(modIDs_.begin(), modIDs_.begin() + static_cast<std::ptrdiff_t>(n));
    w_Mods_Type.assign(modTypes_.begin(), modTypes_.begin() + static_cast<std::ptrdiff_t>(n));
}

// The arrays keep their size and old contents. Get_Mods does not reach those entries any more, and
// AddMod writes over them.
void ChannelClass::Clear_Mods() {
    TotalMods = -1;
    Channel_Was_Modified = false;
}

// The entry has 0 where the edits of events put an event ID, so a reader has to go by its ModType.
void ChannelClass::Add_Special_Mod(std::int32_t ModType) { AddMod(0, ModType); }

// --- Stores --------------------------------------------------------------------

std::int32_t ChannelClass::AddNoteData(const NoteData* src) {
    // With a null src the slot keeps the default record it was created with.
    const std::int32_t slot = AppendSlot(notes_, kNotesGrowBy);
    if (src) notes_.recs[static_cast<std::size_t>(slot)] = *src;
    return slot;
}

std::int32_t ChannelClass::AddQChordData(const QChordData* src) {
    const std::int32_t slot = AppendSlot(qchords_, kNotesGrowBy);
    if (src) qchords_.recs[static_cast<std::size_t>(slot)] = *src;
    return slot;
}

std::int32_t ChannelClass::AddBlockData(const BlockPayload* src) {
    const std::int32_t slot = AppendSlot(blocks_, kOtherGrowBy);
    EventBlock& b = blocks_.recs[static_cast<std::size_t>(slot)];
    if (src) b.Payload = *src;
    // The mark lies outside the payload and is set for a null src too, so the slot counts as held
    // in either case.
    b.Used = -1;
    return slot;
}

std::int32_t ChannelClass::AddMCEventData(const MCEventData* src) {
    const std::int32_t slot = AppendSlot(mcEvents_, kOtherGrowBy);
    MCEventData& m = mcEvents_.recs[static_cast<std::size_t>(slot)];
    if (src) m = *src;
    // Set after the copy: a source record whose own Used is 0 would otherwise mark the new slot as
    // free.
    m.Used = -1;
    return slot;
}

std::int32_t ChannelClass::AddAudioClipData(const AudioClipData* src) {
    const std::int32_t slot = AppendSlot(audioClips_, kOtherGrowBy);
    AudioClipData& a = audioClips_.recs[static_cast<std::size_t>(slot)];
    if (src) a = *src;
    a.Used = -1;
    return slot;
}

// Has to pass before StoreData or Set_Event_Properties touch the data: their std::get throws on
// another alternative, and a null pointer would be read through. EventType_Unused takes anything
// because none of it is kept, and an unknown type is refused.
bool ChannelClass::DataMatchesType(std::int32_t type, const EventData& data) const {
    switch (type) {
        case EventType_Note: return std::holds_alternative<const NoteData*>(data) && std::get<const NoteData*>(data);
        case EventType_QChord:
            return std::holds_alternative<const QChordData*>(data) && std::get<const QChordData*>(data);
        case EventType_Unused: return true;
        case EventType_PatchChange: return std::holds_alternative<std::int32_t>(data);
        case EventType_Block:
            return std::holds_alternative<const BlockPayload*>(data) && std::get<const BlockPayload*>(data);
        case EventType_MCEvent:
            return std::holds_alternative<const MCEventData*>(data) && std::get<const MCEventData*>(data);
        case EventType_AudioClip:
            return std::holds_alternative<const AudioClipData*>(data) && std::get<const AudioClipData*>(data);
        default: return false;
    }
}

// The result is what goes into DataIndex: a position in the type's store or, for a patch change,
// the number itself.
std::int32_t ChannelClass::StoreData(std::int32_t type, const EventData& data) {
    switch (type) {
        case EventType_Note: return AddNoteData(std::get<const NoteData*>(data));
        case EventType_QChord: return AddQChordData(std::get<const QChordData*>(data));
        case EventType_PatchChange: return std::get<std::int32_t>(data);
        case EventType_Block: return AddBlockData(std::get<const BlockPayload*>(data));
        case EventType_MCEvent: return AddMCEventData(std::get<const MCEventData*>(data));
        case EventType_AudioClip: return AddAudioClipData(std::get<const AudioClipData*>(data));
        default: return 0;
    }
}

// The record is marked free in place. Nothing moves and count stays, so the DataIndex of other
// events remains right. A patch change falls through to default because its DataIndex is a value,
// not a position; an index outside the array is ignored.
void ChannelClass::FreeData(std::int32_t type, std::int32_t index) {
    const auto inArray = [index](const auto& store) {
        return index >= 0 && static_cast<std::size_t>(index) < store.recs.size();
    };
    const std::size_t i = static_cast<std::size_t>(index);
    switch (type) {
        case EventType_Note:
            if (inArray(notes_)) notes_.recs[i].Note = 0, notes_.inUse[i] = 0;
            break;
        case EventType_QChord:
            if (inArray(qchords_)) qchords_.recs[i].Count = 0, qchords_.inUse[i] = 0;
            break;
        case EventType_Block:
            if (inArray(blocks_)) blocks_.recs[i].Used = 0, blocks_.inUse[i] = 0;
            break;
        case EventType_MCEvent:
            if (inArray(mcEvents_)) mcEvents_.recs[i].Used = 0, mcEvents_.inUse[i] = 0;
            break;
        case EventType_AudioClip:
            if (inArray(audioClips_)) audioClips_.recs[i].Used = 0, audioClips_.inUse[i] = 0;
            break;
        default: break;
    }
}

// Counts the records handed out since the last reset, freed ones included. The -1 tells
// ValidEventI and ReadEvent_RecMode that the type has no store, so its DataIndex is not checked.
std::int32_t ChannelClass::GetStoreCount(std::int32_t EventType) const {
    switch (EventType) {
        case EventType_Note: return notes_.count;
        case EventType_QChord: return qchords_.count;
        case EventType_Block: return blocks_.count;
        case EventType_MCEvent: return mcEvents_.count;
        case EventType_AudioClip: return audioClips_.count;
        default: return -1;
    }
}

// The highest index the array has room for, not the last one handed out: just after a reset it is
// 30 while the count is 0.
std::int32_t ChannelClass::GetStoreUpperBound(std::int32_t EventType) const {
    switch (EventType) {
        case EventType_Note: return static_cast<std::int32_t>(notes_.recs.size()) - 1;
        case EventType_QChord: return static_cast<std::int32_t>(qchords_.recs.size()) - 1;
        case EventType_Block: return static_cast<std::int32_t>(blocks_.recs.size()) - 1;
        case EventType_MCEvent: return static_cast<std::int32_t>(mcEvents_.recs.size()) - 1;
        case EventType_AudioClip: return static_cast<std::int32_t>(audioClips_.recs.size()) - 1;
        default: return -1;
    }
}

// The index is not checked here, so ReadEvent and ReadEvent_RecMode do it first. The pointers lead
// into the store itself: they hold until an added record makes that store grow or the channel is
// emptied.
EventData ChannelClass::DataAddress(std::int32_t type, std::int32_t index) const {
    const std::size_t i = static_cast<std::size_t>(index);
    switch (type) {
        case EventType_Note: return &notes_.recs[i];
        case EventType_QChord: return &qchords_.recs[i];
        case EventType_PatchChange: return index;
        case EventType_Block: return &blocks_.recs[i].Payload;
        case EventType_MCEvent: return &mcEvents_.recs[i];
        case EventType_AudioClip: return &audioClips_.recs[i];
        default: return std::monostate{};
    }
}

// --- The order index --------------------------------------------------------------

void ChannelClass::ResetOrder(OrderState state) {
    // clear() has to run before the pool lets go of its memory, since the entries lie in it.
    // orderIt_ is not touched, so its iterators mean nothing until EnsureOrderIndex fills it
    // again.
    Touch();
    order_.clear();
    orderPool_->release();
    orderState_ = state;
}

// Follows the chain from FirstEventI, calling visit for the slots it reaches, and fails at the
// first link that is out of range, free, not finite or earlier than the one before. A visit that
// returns false also ends it. Part of the chain may have been visited by then, so on false a
// caller has to discard what it gathered.
template <typename Visit>
bool ChannelClass::WalkChainInStartOrder(Visit&& visit) const {
    // A walk that ends within LastEventI + 1 steps comes to no slot twice, so
    // it has visited every valid event exactly once. The last link is -1, as
    // the stored form writes it.
    std::int32_t visited = 0;
    double last = -std::numeric_limits<double>::infinity();
    std::int32_t s = FirstEventI;
    for (; s >= 0; s = events_[static_cast<std::size_t>(s)].NextI) {
        // With lastEventI_ at 2, three visits are allowed; a fourth slot finds visited at 3 and
        // fails, which is how a looping chain ends.
        if (static_cast<std::size_t>(s) >= events_.size() || visited > lastEventI_) return false;
        const ChannelEvent& e = events_[static_cast<std::size_t>(s)];
        if (e.Valid == 0 || !std::isfinite(e.StartTime) || e.StartTime < last || !visit(s)) return false;
        last = e.StartTime;
        ++visited;
    }
    // An empty list passes: FirstEventI is -1 and 0 visits equal lastEventI_ + 1 with lastEventI_
    // at -1.
    return s == -1 && visited == lastEventI_ + 1;
}

void ChannelClass::MarkOrderFromChain() {
    // This walk only checks. Filling the index is left to the first edit that asks for it, so a
    // channel that is merely moved does not pay for one.
    ResetOrder(WalkChainInStartOrder([](std::int32_t) { return true; }) ? OrderState::Pending : OrderState::None);
}

bool ChannelClass::EnsureOrderIndex() {
    if (orderState_ == OrderState::Built) return true;
    if (orderState_ == OrderState::None) return false;
    // Pending: the index is empty. It is built from the chain, which is checked
    // on the way: a chain that is not what Pending promises leaves no index.
    orderIt_.assign(events_.size(), order_.end());
    // The starts arrive in rising order, so the end is the right hint for each entry, and events
    // with equal starts lie in the index as they do in the chain.
    const bool ordered = WalkChainInStartOrder([this](std::int32_t s) {
        orderIt_[static_cast<std::size_t>(s)] =
            order_.emplace_hint(order_.end(), events_[static_cast<std::size_t>(s)].StartTime, s);
        return true;
    });
    if (!ordered) {
        InvalidateOrder();
        return false;
    }
    orderState_ = OrderState::Built;
    return true;
}

bool ChannelClass::ChainInSortOrder(std::vector<std::int32_t>& chain) const {
    chain.clear();
    if (orderState_ == OrderState::None) return false;
    chain.reserve(static_cast<std::size_t>(lastEventI_ + 1));
    // Equal starts must come in slot order too.
    const bool ordered = WalkChainInStartOrder([this, &chain](std::int32_t s) {
        if (!chain.empty() && chain.back() > s &&
            events_[static_cast<std::size_t>(chain.back())].StartTime == events_[static_cast<std::size_t>(s)].StartTime)
            return false;
        chain.push_back(s);
        return true;
    });
    if (!ordered) chain.clear();
    return ordered;
}

void ChannelClass::OrderErase(std::int32_t slot) {
    // Removing an event keeps a chain in order: a pending index stays pending.
    if (orderState_ != OrderState::Built) return;
    // Erased through its own iterator, because erasing by start would also take out other events
    // that begin at the same time.
    order_.erase(orderIt_[static_cast<std::size_t>(slot)]);
    orderIt_[static_cast<std::size_t>(slot)] = order_.end();
}

// Writes the start and keeps the index as long as the event stays between its neighbours; the
// links are not changed. With neighbours at 4.0 and 8.0, a move to 7.5 or to 8.0 itself just gives
// the entry a new key, while 9.0 drops the index.
void ChannelClass::MoveStart(std::int32_t slot, double t) {
    // A pending index is built from the chain before the start changes: built
    // afterwards, it would take the moved start for the event's place in the
    // chain and call an out-of-order chain ordered.
    const bool indexed = EnsureOrderIndex();
    events_[static_cast<std::size_t>(slot)].StartTime = t;
    if (!indexed) return;
    auto it = orderIt_[static_cast<std::size_t>(slot)];
    auto next = std::next(it);
    const bool fitsBefore = it == order_.begin() || std::prev(it)->first <= t;
    const bool fitsAfter = next == order_.end() || t <= next->first;
    // An infinite start could still fit at the end of the chain, but the walk that builds the
    // index accepts finite starts only, so it is turned away here too.
    if (!std::isfinite(t) || !fitsBefore || !fitsAfter) {
        // The chain is out of start order until the next re-sort.
        InvalidateOrder();
        return;
    }
    // The same node goes back in front of its old successor. It keeps its place among equal
    // starts, in step with the unchanged chain, and no new entry is allocated.
    auto node = order_.extract(it);
    node.key() = t;
    orderIt_[static_cast<std::size_t>(slot)] = order_.insert(next, std::move(node));
}

// --- The event list ------------------------------------------------------------------

void ChannelClass::GrowEventsFor(std::int32_t slot) {
    // orderIt_ is indexed by slot and so has to grow with the events; end() stands for a slot
    // without an entry. References into events_ taken before this call may no longer hold.
    if (static_cast<std::size_t>(slot) >= events_.size()) {
        events_.resize(static_cast<std::size_t>(slot + kEventsGrowBy) + 1);
        orderIt_.resize(events_.size(), order_.end());
    }
}

void ChannelClass::LinkNewEvent(std::int32_t slot, double t) {
    // Writes only the links and the index entry. The event itself is still blank, so its place
    // comes from t, and the caller fills in the slot afterwards.
    std::int32_t pred = -1;
    std::int32_t succ = -1;
    OrderIndex::iterator hint = order_.end();
    bool indexed = false;
    // An empty list starts a fresh index.
    if (FirstEventI == -1) ResetOrder(OrderState::Pending);
    // The new slot lies above every valid one and goes after every event with
    // the same start, so equal starts stay in slot order.
    if (std::isfinite(t) && EnsureOrderIndex()) {
        // upper_bound gives the first start after t. With starts 0, 4, 4, 8 and t = 4, the
        // successor is the event at 8 and the predecessor the second one at 4.
        hint = order_.upper_bound(t);
        if (hint != order_.end()) succ = hint->second;
        if (hint != order_.begin()) pred = std::prev(hint)->second;
        indexed = true;
    } else {
        // The walk of the chain: every event starting at or before t precedes it.
        std::int32_t cur = FirstEventI;
        // The step limit ends the walk on a chain that loops. When t is not a number the
        // comparison fails at once, and the event goes to the front.
        for (std::size_t steps = 0; cur >= 0 && steps < events_.size(); ++steps) {
            const ChannelEvent& e = events_[static_cast<std::size_t>(cur)];
            if (e.StartTime <= t) {
                pred = cur;
                cur = e.NextI;
            } else {
                succ = cur;
                break;
            }
        }
        // Reached when t is not finite or the chain is out of order; in neither case can an index
        // describe the chain.
        InvalidateOrder();
    }
    if (pred >= 0) events_[static_cast<std::size_t>(pred)].NextI = slot;
    else FirstEventI = slot;
    events_[static_cast<std::size_t>(slot)].NextI = succ;
    // hint is still the entry that follows the new one, so the event lands behind those with the
    // same start, as in the chain.
    if (indexed) orderIt_[static_cast<std::size_t>(slot)] = order_.emplace_hint(hint, t, slot);
}

std::int32_t ChannelClass::AddNewEvent(std::int32_t EventType, double StartTime, const EventData& EventData_Offset,
                                       bool Add_At_LastI) {
    // Data that does not fit the type is refused before anything has changed.
    if (!DataMatchesType(EventType, EventData_Offset)) return -1;
    lengthCache_ = -1.0;
    GrowEventsFor(nextFreeI_);
    if (Add_At_LastI && FirstEventI != -1 && nextFreeI_ > 0) {
        // At the end of the chain. While events are only appended that is the
        // slot filled last; after a deletion or a move it may not be, and
        // linking after an event inside the chain would cut off its successors.
        std::int32_t pred = nextFreeI_ - 1;
        if (!ExistsEventI(pred) || events_[static_cast<std::size_t>(pred)].NextI != -1) {
            pred = FirstEventI;
            for (std::size_t steps = 1; steps < events_.size(); ++steps) {
                const std::int32_t next = events_[static_cast<std::size_t>(pred)].NextI;
                if (!ExistsEventI(next)) break;
                pred = next;
            }
        }
        events_[static_cast<std::size_t>(nextFreeI_)].NextI = -1;
        events_[static_cast<std::size_t>(pred)].NextI = nextFreeI_;
        // The place was chosen without looking at StartTime, so the event may begin before the one
        // ahead of it. ReSort_StartTime brings the chain back into order.
        InvalidateOrder();
    } else {
        // With no event left in the list, the holes of deleted ones do not matter and filling
        // starts again at slot 0.
        if (FirstEventI == -1) nextFreeI_ = 0;
        LinkNewEvent(nextFreeI_, StartTime);
    }
    // Counted once linked: an index built while linking checks the chain
    // against the count.
    ++lastEventI_;
    const std::int32_t slot = nextFreeI_;
    ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    e.ID = NewEventID();
    e.EventType = static_cast<std::uint8_t>(EventType);
    e.StartTime = StartTime;
    e.Valid = -1;
    AddMod(e.ID, ModType_Added);
    const std::int32_t dataIndex = StoreData(EventType, EventData_Offset);
    // EventType_Unused has no data, so the slot's DataIndex is left alone.
    if (EventType != EventType_Unused) events_[static_cast<std::size_t>(slot)].DataIndex = dataIndex;
    ++nextFreeI_;
    // One more event cannot bring the channel's end forward, so a known end is raised instead of
    // searched for: with the end at 16, a note at 14 of length 4 makes it 18. The length of a clip
    // hangs on the conversion between time and position, not on the channel alone, so with a clip
    // the end is not remembered.
    if (endMemoValid_) {
        if (EventType == EventType_AudioClip) {
            ForgetEnd();
        } else {
            const double end = events_[static_cast<std::size_t>(slot)].StartTime + GetEvent_Length(slot);
            if (end > endMemo_) endMemo_ = end;
        }
    }
    return slot;
}

std::int32_t ChannelClass::ReadEvent(std::int32_t Index, double& StarTime, std::int32_t& EventType,
                                     std::int32_t& ID, EventData& EventData_Offset) const {
    // On -1 the caller's variables keep their values. EventData_Offset is also left as it was for
    // EventType_Unused, although Index is returned.
    if (!ValidEventI(Index)) return -1;
    const ChannelEvent& e = events_[static_cast<std::size_t>(Index)];
    StarTime = e.StartTime;
    EventType = e.EventType;
    ID = e.ID;
    if (e.EventType != EventType_Unused) EventData_Offset = DataAddress(e.EventType, e.DataIndex);
    return Index;
}

std::int32_t ChannelClass::GetEvent_I(std::int32_t ID) const {
    // Searches the slots one by one. Free slots are skipped because a deleted event's ID stays in
    // its slot.
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i].Valid != 0 && events_[i].ID == ID) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t ChannelClass::GetEvent_ID(std::int32_t Index) const {
    // Does not ask whether the event still exists: the slot of a deleted one gives its old ID.
    if (Index < 0 || static_cast<std::size_t>(Index) >= events_.size()) return 0;
    return events_[static_cast<std::size_t>(Index)].ID;
}

std::int32_t ChannelClass::Get_NextEventI(std::int32_t StartIndex) const {
    // Deleting an event leaves its NextI in place, so a loop can delete the event it stands on and
    // still step to the next. -1 means the end of the chain as well as an index outside the array.
    if (StartIndex < 0 || static_cast<std::size_t>(StartIndex) >= events_.size()) return -1;
    return events_[static_cast<std::size_t>(StartIndex)].NextI;
}

bool ChannelClass::ExistsEventI(std::int32_t Index) const {
    return Index >= 0 && static_cast<std::size_t>(Index) < events_.size() &&
           events_[static_cast<std::size_t>(Index)].Valid != 0;
}

bool ChannelClass::ValidEventI(std::int32_t Index) const {
    // Stricter than ExistsEventI: the type must be known and DataIndex must lie among the records
    // handed out, so a caller can then index the store directly. Whether that record is still
    // marked in use is tested in CheckList, not here.
    if (!ExistsEventI(Index)) return false;
    const ChannelEvent& e = events_[static_cast<std::size_t>(Index)];
    if (!IsKnownEventType(e.EventType)) return false;
    const std::int32_t count = GetStoreCount(e.EventType);
    if (count < 0) return true;  // patch change and type 2 keep no record
    return e.DataIndex >= 0 && e.DataIndex < count;
}

std::int32_t ChannelClass::Get_Event_BaseNote(std::int32_t Index) const {
    // Events without a pitch get a fixed one: 120 for patch changes and blocks, 127 for clips,
    // unused events and an index that is not valid. A Music Creator event with ChordNote 7 gives
    // 55.
    if (!ValidEventI(Index)) return 127;
    const ChannelEvent& e = events_[static_cast<std::size_t>(Index)];
    const std::size_t d = static_cast<std::size_t>(e.DataIndex);
    switch (e.EventType) {
        case EventType_Note: return notes_.recs[d].Note;
        case EventType_QChord: return qchords_.recs[d].Notes[0];
        case EventType_PatchChange:
        case EventType_Block: return 120;
        case EventType_MCEvent: return mcEvents_.recs[d].ChordNote + 48;
        default: return 127;
    }
}

double ChannelClass::GetEvent_Length(std::int32_t Index) const {
    if (!ValidEventI(Index)) return 0.0;
    const ChannelEvent& e = events_[static_cast<std::size_t>(Index)];
    const std::size_t d = static_cast<std::size_t>(e.DataIndex);
    switch (e.EventType) {
        case EventType_Note: return notes_.recs[d].Length;
        case EventType_QChord: return qchords_.recs[d].Length;
        case EventType_PatchChange:
        case EventType_Block: return kFixedEventLength;
        case EventType_MCEvent: return mcEvents_.recs[d].Length;
        case EventType_AudioClip: {
            // The clip keeps its length in time: its end is found in milliseconds.
            const std::int64_t endMS =
                static_cast<std::int64_t>(TimePos_To_TimeMS(e.StartTime)) + audioClips_.recs[d].LengthMS;
            // The sum is made in 64 bits and then brought into the 32-bit range the conversion
            // back is given, so a late start with a long clip does not wrap round.
            const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                endMS, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            return TimeMS_To_TimePos(clamped) - e.StartTime;
        }
        default: return 0.0;
    }
}

double ChannelClass::Get_ChannelLength_Beats() {
    if (endMemoValid_) {
        lengthCache_ = endMemo_;
        return endMemo_;
    }
    double length = 0.0;
    bool clips = false;
    // Goes through the slots, not the chain, so the links do not matter. The latest end counts,
    // not the last start: a note at 12 of length 4 ends at 16, but a patch change at 0 already
    // makes the channel 500 long.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].Valid == 0) continue;
        if (events_[i].EventType == EventType_AudioClip) clips = true;
        const double end = events_[i].StartTime + GetEvent_Length(static_cast<std::int32_t>(i));
        if (end > length) length = end;
    }
    lengthCache_ = length;
    endMemo_ = length;
    // A single clip keeps the memo off, so the scan then runs at every call.
    endMemoValid_ = !clips;
    return length;
}

// --- Editing ---------------------------------------------------------------------------

void ChannelClass::RequestDelete(std::int32_t EventID) {
    // With the service set, the deletion is passed on by channel and event ID; without it the
    // event is gone when this returns. Callers therefore stop using the event after the request.
    if (Services().SendDeleteEvent) Services().SendDeleteEvent(ChannelID, EventID);
    else DeleteEvent(EventID, -1);
}

bool ChannelClass::Set_Event_StartTime(std::int32_t ID, double NewTime, double AddTime, std::int32_t Index) {
    // When an Index is given, ID is not compared with the slot's own; it is just what the start
    // entry in the log will carry.
    const std::int32_t slot = Index == -1 ? GetEvent_I(ID) : Index;
    if (!ExistsEventI(slot)) return true;
    ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    LengthChanged();
    // AddTime is used unless it is Const_NoValueD, in which case NewTime is the start itself.
    MoveStart(slot, AddTime == Const_NoValueD ? NewTime : e.StartTime + AddTime);
    if (e.StartTime >= 0.0) {
        AddMod(ID, ModType_Start);
        return true;
    }
    // A start below zero, or one that is not a number, costs the event its place: 2.0 moved by
    // -3.0 gives -1.0, a delete request and the result false. The new start has already been
    // written by then.
    RequestDelete(e.ID);
    return false;
}

void ChannelClass::Set_Event_Length(std::int32_t ID, double NewLength, double AddTime) {
    const std::int32_t slot = GetEvent_I(ID);
    if (slot < 0) return;
    LengthChanged();
    AddMod(ID, ModType_Length);
    if (!ValidEventI(slot)) return;
    const ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    double* length = nullptr;
    const std::size_t d = static_cast<std::size_t>(e.DataIndex);
    switch (e.EventType) {
        case EventType_Note: length = &notes_.recs[d].Length; break;
        case EventType_QChord: length = &qchords_.recs[d].Length; break;
        case EventType_MCEvent: length = &mcEvents_.recs[d].Length; break;
        // Patch changes and blocks count with a fixed length, and the length of a clip comes with
        // its record in Set_Event_Properties.
        default: return;
    }
    double v = AddTime == Const_NoValueD ? NewLength : *length + AddTime;
    // Written with a negation so that a value that is not a number is caught too. A length of 1.0
    // with -2.0 added gives -1.0 and becomes 0.05.
    if (!(v >= kShortestLength)) v = kShortestLength;
    *length = v;
}

void ChannelClass::Set_Event_Properties(std::int32_t ID, const EventData& NewData_Offset) {
    LengthChanged();
    const std::int32_t slot = GetEvent_I(ID);
    if (slot < 0) return;
    ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    // An event keeps the type it was created with, so data of another type is ignored.
    if (!DataMatchesType(e.EventType, NewData_Offset)) return;
    AddMod(ID, ModType_Properties);
    if (e.EventType == EventType_PatchChange) {
        e.DataIndex = std::get<std::int32_t>(NewData_Offset);
        return;
    }
    if (!ValidEventI(slot)) return;
    const std::size_t d = static_cast<std::size_t>(e.DataIndex);
    switch (e.EventType) {
        case EventType_Note: {
            // The incoming record has a length of its own, which must not replace the event's;
            // changing that is the work of Set_Event_Length. Chords and Music Creator events are
            // treated the same way.
            const double keep = notes_.recs[d].Length;
            notes_.recs[d] = *std::get<const NoteData*>(NewData_Offset);
            notes_.recs[d].Length = keep;
            break;
        }
        case EventType_QChord: {
            const double keep = qchords_.recs[d].Length;
            qchords_.recs[d] = *std::get<const QChordData*>(NewData_Offset);
            qchords_.recs[d].Length = keep;
            break;
        }
        case EventType_MCEvent: {
            const double keep = mcEvents_.recs[d].Length;
            mcEvents_.recs[d] = *std::get<const MCEventData*>(NewData_Offset);
            mcEvents_.recs[d].Length = keep;
            mcEvents_.recs[d].Used = -1;  // still held by the store
            break;
        }
        case EventType_AudioClip:
            // Unlike the types above, a clip is replaced whole, LengthMS included. Used is set
            // again because the copied record may carry another mark.
            audioClips_.recs[d] = *std::get<const AudioClipData*>(NewData_Offset);
            audioClips_.recs[d].Used = -1;
            break;
        case EventType_Block: blocks_.recs[d].Payload = *std::get<const BlockPayload*>(NewData_Offset); break;
        default: break;
    }
}

void ChannelClass::Set_Event_Volume(std::int32_t ID, std::int32_t newvol, std::int32_t AddVol) {
    const std::int32_t slot = GetEvent_I(ID);
    // An unknown ID ends here as well, since the -1 from GetEvent_I is not a valid index.
    if (!ValidEventI(slot)) return;
    const ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    const std::size_t d = static_cast<std::size_t>(e.DataIndex);
    std::uint8_t* volume = nullptr;
    if (e.EventType == EventType_Note) volume = &notes_.recs[d].Velocity;
    else if (e.EventType == EventType_QChord) volume = &qchords_.recs[d].Volume;
    else return;
    // Added up in 64 bits and then limited to 0..127: a velocity of 100 with 40 added makes 140
    // and is stored as 127.
    const std::int64_t v = AddVol == Const_NoValue ? static_cast<std::int64_t>(newvol)
                                                   : static_cast<std::int64_t>(*volume) + AddVol;
    *volume = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 127));
}

bool ChannelClass::Set_Event_ChordType(std::int32_t ID, std::int32_t NewType) {
    // The chord code is handed the whole record, its length included, so the remembered end is
    // dropped beforehand.
    ForgetEnd();
    const std::int32_t slot = GetEvent_I(ID);
    if (slot < 0) return true;
    const ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    if (e.EventType == EventType_QChord && ValidEventI(slot)) {
        QChordData& q = qchords_.recs[static_cast<std::size_t>(e.DataIndex)];
        // Root and octave are read back from the first note: 67 gives root 7 and octave 67 / 12 -
        // 1 = 4. The shift of 0 leaves the notes as they are when there is no chord code.
        const std::int32_t first = q.Notes[0];
        RebuildChord(q, first % 12, NewType, first / 12 - 1, true, 0);
    }
    AddMod(ID, ModType_Properties);
    return true;
}

bool ChannelClass::Set_Event_Note(std::int32_t ID, std::int32_t NewNote, std::int32_t AddNote) {
    ForgetEnd();
    const std::int32_t slot = GetEvent_I(ID);
    if (slot < 0) return true;
    const ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    const std::int32_t eventID = e.ID;
    if (ValidEventI(slot)) {
        const std::size_t d = static_cast<std::size_t>(e.DataIndex);
        switch (e.EventType) {
            case EventType_Note: {
                NoteData& n = notes_.recs[d];
                const std::int64_t v =
                    AddNote == Const_NoValue ? static_cast<std::int64_t>(NewNote) : static_cast<std::int64_t>(n.Note) + AddNote;
                // A pitch is not limited to the range as a volume is. A note at 120 raised by 12
                // would be 132, so its deletion is requested and the result is false, with the
                // record still unchanged.
                if (v < 0 || v > 127) {
                    RequestDelete(eventID);
                    return false;
                }
                n.Note = static_cast<std::uint8_t>(v);
                break;
            }
            case EventType_QChord: {
                QChordData& q = qchords_.recs[d];
                const std::int64_t first = q.Notes[0];
                // Both ways of calling become one shift for the whole chord: NewNote 57 with a
                // first note of 60 gives -3, the same as AddNote -3.
                const std::int64_t add =
                    AddNote == Const_NoValue ? static_cast<std::int64_t>(NewNote) - first : static_cast<std::int64_t>(AddNote);
                const std::int64_t target = first + add;
                // A first note leaving 0..127 takes the chord with it, either way.
                if (target < 0 || target > 127) {
                    RequestDelete(eventID);
                    return false;
                }
                // The root is renamed here from the old pitch class to the new one, which is why
                // the rebuild below is told not to set the name.
                q.RenameRoot(PitchClass64(target), PitchClass64(first));
                // Chord type 255 does not go through the chord code: its notes are shifted one by
                // one and the chord is cut at the first that leaves the range. 60, 64, 67, 120
                // raised by 8 become 68, 72, 75 with Count 3. The first note has passed the test
                // above, so the cut comes after it.
                if (q.ChordType == 255) {
                    const int count = std::min<int>(q.Count, 6);
                    for (int i = 0; i < count; ++i) {
                        const std::int64_t v = q.Notes[static_cast<std::size_t>(i)] + add;
                        if (v < 0 || v > 127) {
                            q.Count = static_cast<std::uint8_t>(i);
                            break;
                        }
                        q.Notes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
                    }
                } else {
                    // For a target of 57 the root is 57 % 12 = 9 and the octave 57 / 12 - 1 = 3.
                    RebuildChord(q, static_cast<std::int32_t>(target % 12), q.ChordType,
                                 static_cast<std::int32_t>(target / 12 - 1), false, add);
                }
                break;
            }
            case EventType_MCEvent: {
                MCEventData& m = mcEvents_.recs[d];
                const std::int64_t add = AddNote == Const_NoValue
                                             ? static_cast<std::int64_t>(NewNote) - m.ChordNote
                                             : static_cast<std::int64_t>(AddNote);
                // Here the note wraps within the octave, so no shift leads to a deletion: 11
                // raised by 2 is 13 and becomes 1. CtrlData[0] holds the same value and has to
                // follow it.
                const std::int32_t r = PitchClass64(m.ChordNote + add);
                m.ChordNote = static_cast<std::uint8_t>(r);
                m.CtrlData[0] = static_cast<std::uint8_t>(r);
                if (Services().MCEventData_Update) Services().MCEventData_Update(m);
                break;
            }
            default: break;
        }
    }
    AddMod(ID, ModType_Note);
    return true;
}

void ChannelClass::ReSort_StartTime() {
    // A chain that visits every valid event in (start, slot) order is the order
    // a re-sort makes: then compaction only renumbers its links. What the walk
    // shows decides, not the state of the index.
    std::vector<std::int32_t> chain;
    // Slots may be renumbered below, while IDs and DataIndex stay. An event index kept from before
    // the call has to be looked up again by ID.
    const bool ordered = ChainInSortOrder(chain);
    // Slots 0..NextFreeI - 1 all valid: already compact, nothing moves.
    if (ordered && lastEventI_ + 1 == nextFreeI_) return;
    // Compact the valid slots to the front, keeping their order.
    std::vector<std::int32_t> moved(events_.size(), -1);
    std::int32_t kept = 0;
    // With slot 0 at 8.0, slot 1 deleted and slots 2 and 3 at 4.0, the events end in slots 0, 1
    // and 2, and moved begins 0, -1, 1, 2. kept does not run ahead of j, so a slot is written over
    // only after its own event has been dealt with.
    for (std::size_t j = 0; j < events_.size(); ++j) {
        if (events_[j].Valid == 0) continue;
        const std::size_t i = static_cast<std::size_t>(kept);
        if (i != j) {
            events_[i] = events_[j];
            // The old place has to be given up, or the event would exist twice under one ID.
            events_[j].Valid = 0;
        }
        events_[i].NextI = -1;
        moved[j] = kept;
        ++kept;
    }
    lastEventI_ = kept - 1;
    nextFreeI_ = kept;
    // Link in start order; equal starts keep slot order.
    std::vector<std::int32_t> order(static_cast<std::size_t>(kept));
    bool finite = true;
    if (ordered) {
        for (std::size_t k = 0; k < chain.size(); ++k) order[k] = moved[static_cast<std::size_t>(chain[k])];
    } else {
        std::vector<std::pair<double, std::int32_t>> keys(static_cast<std::size_t>(kept));
        for (std::int32_t k = 0; k < kept; ++k) keys[static_cast<std::size_t>(k)] = {events_[static_cast<std::size_t>(k)].StartTime, k};
        // std::sort needs a strict weak order, which a plain < does not give with not-a-number
        // among the keys, so those form a group of their own at the end. The three events of the
        // example come out as 1, 2, 0.
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            const bool na = std::isnan(a.first), nb = std::isnan(b.first);
            if (na || nb) return na == nb ? a.second < b.second : nb;  // not-a-number last
            return a.first < b.first || (a.first == b.first && a.second < b.second);
        });
        for (std::size_t k = 0; k < keys.size(); ++k) {
            order[k] = keys[k].second;
            // Such starts can be sorted but not indexed. The list then goes on without an index,
            // and new events find their place by walking the chain.
            if (!std::isfinite(keys[k].first)) finite = false;
        }
    }
    FirstEventI = kept > 0 ? order[0] : -1;
    for (std::size_t k = 0; k + 1 < order.size(); ++k)
        events_[static_cast<std::size_t>(order[k])].NextI = order[k + 1];
    if (kept > 0) events_[static_cast<std::size_t>(order.back())].NextI = -1;
    ResetOrder(finite ? OrderState::Pending : OrderState::None);
}

void ChannelClass::DeleteEvent(std::int32_t EventID, std::int32_t EventI) {
    std::int32_t slot = -1;
    // A given EventI wins over EventID, which is then read from the slot so that the log names the
    // event really removed.
    if (EventI != -1) {
        if (!ExistsEventI(EventI)) return;
        slot = EventI;
        EventID = events_[static_cast<std::size_t>(slot)].ID;
    } else {
        slot = GetEvent_I(EventID);
        if (slot < 0) return;
    }
    AddMod(EventID, ModType_Deleted);
    LengthChanged();
    // The predecessor is found through the index, built (when pending) from the
    // chain as it stands, before the event leaves it.
    const bool indexed = slot != FirstEventI && EnsureOrderIndex();
    ChannelEvent& e = events_[static_cast<std::size_t>(slot)];
    FreeData(e.EventType, e.DataIndex);
    // The slot is a hole from now on, not used again until a re-sort closes it or the list has run
    // empty.
    e.Valid = 0;
    --lastEventI_;
    if (slot == FirstEventI) {
        FirstEventI = e.NextI;
    } else {
        std::int32_t pred = -1;
        if (indexed) {
            auto it = orderIt_[static_cast<std::size_t>(slot)];
            if (it != order_.end() && it != order_.begin()) pred = std::prev(it)->second;
        }
        // The neighbour from the index is accepted only if it links to this slot. Otherwise, or
        // without an index, the slots are searched for the event that does; if there is none, no
        // link is changed.
        if (pred < 0 || events_[static_cast<std::size_t>(pred)].NextI != slot) {
            pred = -1;
            for (std::size_t i = 0; i < events_.size(); ++i) {
                if (events_[i].Valid != 0 && events_[i].NextI == slot) {
                    pred = static_cast<std::int32_t>(i);
                    break;
                }
            }
        }
        if (pred >= 0) events_[static_cast<std::size_t>(pred)].NextI = e.NextI;
    }
    // Comes last because the predecessor was found through this entry.
    OrderErase(slot);
}

// --- Recording buffer ----------------------------------------------------------------------

std::int32_t ChannelClass::AddNewEvent_RecMode(std::int32_t EventType, double StartTime,
                                               const EventData& EventData_Offset) {
    // The payload goes straight into the stores that the list uses, while the event waits in the
    // buffer without a link and without a log entry.
    if (!DataMatchesType(EventType, EventData_Offset)) return -1;
    if (static_cast<std::size_t>(recCount_) >= recEvents_.size())
        recEvents_.resize(static_cast<std::size_t>(recCount_ + kRecGrowBy) + 1);
    RecEvent& r = recEvents_[static_cast<std::size_t>(recCount_)];
    r.ID = NewEventID();
    r.EventType = static_cast<std::uint8_t>(EventType);
    r.StartTime = StartTime;
    r.Valid = -1;
    const std::int32_t dataIndex = StoreData(EventType, EventData_Offset);
    if (EventType != EventType_Unused) r.DataIndex = dataIndex;
    // The result is a position in the buffer, not a slot of the list, and loses its meaning once
    // CopyRecEvents has run.
    return recCount_++;
}

std::int32_t ChannelClass::ReadEvent_RecMode(std::int32_t Index, double& StarTime, std::int32_t& EventType,
                                             std::int32_t& ID, EventData& EventData_Offset) const {
    // recCount_ is the bound, not the size of the buffer, because entries of an earlier recording
    // may still lie above it.
    if (Index < 0 || Index >= recCount_) return -1;
    const RecEvent& r = recEvents_[static_cast<std::size_t>(Index)];
    if (r.Valid == 0 || !IsKnownEventType(r.EventType)) return -1;
    const std::int32_t count = GetStoreCount(r.EventType);
    if (count >= 0 && (r.DataIndex < 0 || r.DataIndex >= count)) return -1;
    StarTime = r.StartTime;
    EventType = r.EventType;
    ID = r.ID;
    if (r.EventType != EventType_Unused) EventData_Offset = DataAddress(r.EventType, r.DataIndex);
    return Index;
}

void ChannelClass::CopyRecEvents() {
    for (std::int32_t k = 0; k < recCount_; ++k) {
        // The event keeps its ID and DataIndex. Its record is already in the right store, so
        // nothing is stored again, and it is linked by its start, whatever the order of recording.
        const RecEvent r = recEvents_[static_cast<std::size_t>(k)];
        LengthChanged();
        GrowEventsFor(nextFreeI_);
        if (FirstEventI == -1) nextFreeI_ = 0;
        LinkNewEvent(nextFreeI_, r.StartTime);
        ++lastEventI_;
        ChannelEvent& e = events_[static_cast<std::size_t>(nextFreeI_)];
        e.EventType = r.EventType;
        e.StartTime = r.StartTime;
        e.ID = r.ID;
        e.DataIndex = r.DataIndex;
        e.Valid = -1;
        ++nextFreeI_;
    }
    // The list refers to the records now, so the entries are dropped by the count alone and their
    // payloads must not be freed.
    recCount_ = 0;
}

// --- Checks ----------------------------------------------------------------------------------

bool ChannelClass::CheckList(bool requireStartOrder) const {
    // Compares in three passes and changes nothing: the slots with the stores, the chain with the
    // slots, and the index with the chain.
    std::int32_t valid = 0;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const ChannelEvent& e = events_[i];
        if (e.Valid == 0) continue;
        ++valid;
        // nextFreeI_ has to lie above all valid slots, or the next event added would be written
        // over one of them.
        if (static_cast<std::int32_t>(i) >= nextFreeI_) return false;
        if (!ValidEventI(static_cast<std::int32_t>(i))) return false;
        switch (e.EventType) {
            case EventType_Note: if (!notes_.Used(e.DataIndex)) return false; break;
            case EventType_QChord: if (!qchords_.Used(e.DataIndex)) return false; break;
            case EventType_Block: if (!blocks_.Used(e.DataIndex)) return false; break;
            case EventType_MCEvent: if (!mcEvents_.Used(e.DataIndex)) return false; break;
            case EventType_AudioClip: if (!audioClips_.Used(e.DataIndex)) return false; break;
            default: break;
        }
    }
    if (valid != lastEventI_ + 1 || nextFreeI_ > static_cast<std::int32_t>(events_.size())) return false;
    // seen catches a chain that comes back to a slot, which would otherwise go round without end.
    std::vector<bool> seen(events_.size(), false);
    std::int32_t visited = 0;
    double last = -std::numeric_limits<double>::infinity();
    std::int32_t s = FirstEventI;
    for (; s >= 0; s = events_[static_cast<std::size_t>(s)].NextI) {
        if (static_cast<std::size_t>(s) >= events_.size() || seen[static_cast<std::size_t>(s)]) return false;
        const ChannelEvent& e = events_[static_cast<std::size_t>(s)];
        if (e.Valid == 0) return false;
        // A start that is not a number gets past this comparison; the one below is written the
        // other way round and refuses it while an index is pending.
        if (requireStartOrder && e.StartTime < last) return false;
        // A pending index will be built from the chain: it must be in start order.
        if (orderState_ == OrderState::Pending && !(e.StartTime >= last)) return false;
        last = e.StartTime;
        seen[static_cast<std::size_t>(s)] = true;
        ++visited;
    }
    // A valid event that no link leads to shows up here as visited being less than valid.
    if (s != -1 || visited != valid) return false;
    if (orderState_ == OrderState::Built) {
        // With equal sizes, stepping through index and chain side by side shows that both hold the
        // same events, in the same order and with the same starts.
        if (order_.size() != static_cast<std::size_t>(valid)) return false;
        s = FirstEventI;
        for (const auto& [t, slot] : order_) {
            if (slot != s || events_[static_cast<std::size_t>(slot)].StartTime != t) return false;
            s = events_[static_cast<std::size_t>(slot)].NextI;
        }
    }
    return true;
}

}  // namespace mvr
