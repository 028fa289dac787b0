#pragma once
// One channel's events: notes, QChords, patch changes, data blocks, Music Creator
// events and audio clips. An event is a fixed record in an array of slots; its
// data lives in one of five typed stores, named by slot number. Events are chained
// in start order (FirstEventI, then NextI; -1 ends the chain), so readers walk the
// chain and never sort:
//
//     for (slot = cc.FirstEventI; slot >= 0; slot = cc.Get_NextEventI(slot)) cc.ReadEvent(slot, ...);
//
// Other code keeps events by ID, never by slot. Main thread only.
//
// Insertion keeps an ordered index beside the chain so that a new event finds its
// place without walking the chain; the index only mirrors the chain (the order
// observed through FirstEventI/NextI is exactly the chain's) and is dropped while
// moved events leave the chain out of order, until ReSort_StartTime.

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "model/EventRecords.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

// ChannelModType: what a modification-log entry records.
inline constexpr std::int32_t ModType_Deleted = 1;
inline constexpr std::int32_t ModType_Length = 2;
inline constexpr std::int32_t ModType_Start = 3;
inline constexpr std::int32_t ModType_Added = 4;
inline constexpr std::int32_t ModType_Note = 5;
inline constexpr std::int32_t ModType_Properties = 6;
inline constexpr std::int32_t ModType_AudioEffects = 7;
inline constexpr std::int32_t ModType_Take = 100;

class ChannelClass {
public:
    ChannelClass();
    // One list per channel: moving hands the list on, copying is not offered.
    ChannelClass(ChannelClass&& other);
    ChannelClass& operator=(ChannelClass&& other);
    ChannelClass(const ChannelClass&) = delete;
    ChannelClass& operator=(const ChannelClass&) = delete;

    std::int32_t ChannelID = 0;
    std::int32_t FirstEventI = -1;
    // The modification log: index of the last entry (-1 when empty), and whether
    // an entry was written since the last Clear_Mods.
    std::int32_t TotalMods = -1;
    bool Channel_Was_Modified = false;

    // --- The event list ---------------------------------------------------
    // Adds an event after every event that starts at or before StartTime and
    // returns its slot. The data must be of the event's type (a record address,
    // or the patch index for a patch change); a mismatch adds nothing (-1).
    std::int32_t AddNewEvent(std::int32_t EventType, double StartTime, const EventData& EventData_Offset,
                             bool Add_At_LastI = false);
    // Fills the out values for a valid slot and returns Index; -1 for Index -1,
    // a free slot, or a slot whose data index lies outside its store. The record
    // address is valid until the list next changes; type 2 leaves it unchanged.
    std::int32_t ReadEvent(std::int32_t Index, double& StarTime, std::int32_t& EventType, std::int32_t& ID,
                           EventData& EventData_Offset) const;
    // Calls f(Index, StartTime, EventType, ID, Data) for every event that
    // ReadEvent reads, in start order; the walk takes at most one step per slot,
    // whatever the links say. f returns false to stop.
    template <class F>
    void ForEachEventInOrder(F&& f) const {
        const std::int32_t slotCount = GetEventsUpperBound() + 1;
        std::int32_t steps = 0;
        for (std::int32_t i = FirstEventI; i >= 0 && steps < slotCount; i = Get_NextEventI(i), ++steps) {
            double start = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (ReadEvent(i, start, type, id, data) < 0) continue;
            if (!f(i, start, type, id, data)) return;
        }
    }
    std::int32_t GetEvent_I(std::int32_t ID) const;
    std::int32_t GetEvent_ID(std::int32_t Index) const;
    std::int32_t Get_NextEventI(std::int32_t StartIndex) const;
    std::int32_t GetTotalEvents() const { return lastEventI_; }
    bool ExistsEventI(std::int32_t Index) const;
    bool ValidEventI(std::int32_t Index) const;
    std::int32_t Get_Event_BaseNote(std::int32_t Index) const;
    double GetEvent_Length(std::int32_t Index) const;
    double Get_ChannelLength_Beats();

    // --- Editing (one event at a time) --------------------------------------
    // Each setter takes a new value and an amount to add; the one not meant is
    // Const_NoValue. Events pushed out of range (a start below 0, a note outside
    // 0..127) are sent for deletion and the setter returns false.
    bool Set_Event_StartTime(std::int32_t ID, double NewTime, double AddTime, std::int32_t Index = -1);
    void Set_Event_Length(std::int32_t ID, double NewLength, double AddTime);
    void Set_Event_Properties(std::int32_t ID, const EventData& NewData_Offset);
    void Set_Event_Volume(std::int32_t ID, std::int32_t newvol, std::int32_t AddVol);
    bool Set_Event_ChordType(std::int32_t ID, std::int32_t NewType);
    bool Set_Event_Note(std::int32_t ID, std::int32_t NewNote, std::int32_t AddNote);
    void ReSort_StartTime();
    void DeleteEvent(std::int32_t EventID, std::int32_t EventI);
    void Get_Mods(std::vector<std::int32_t>& w_Mods_Id, std::vector<std::int32_t>& w_Mods_Type) const;
    void Clear_Mods();
    void Add_Special_Mod(std::int32_t ModType);

    // --- Recording buffer -----------------------------------------------------
    std::int32_t AddNewEvent_RecMode(std::int32_t EventType, double StartTime, const EventData& EventData_Offset);
    std::int32_t ReadEvent_RecMode(std::int32_t Index, double& StarTime, std::int32_t& EventType, std::int32_t& ID,
                                   EventData& EventData_Offset) const;
    void CopyRecEvents();

    // --- Stored forms -----------------------------------------------------------
    // Payloads at the 1-based position FilePos (the undo forms at the current
    // position). A damaged payload is refused: the result is false and the list
    // is left empty with the ChannelID read.
    bool SaveData_To_File_V2(io::BinaryWriter& FileN, std::int64_t FilePos);
    LoadResult LoadData_From_File_V2(io::BinaryReader& FileN, std::int64_t FilePos);
    LoadResult LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos);
    bool SaveData_To_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos);
    void UNDO_SaveData_To_File(io::BinaryWriter& FileN);
    LoadResult UNDO_LoadData_From_File(io::BinaryReader& FileN);

    // --- Whole-channel operations --------------------------------------------------
    void Defrag_Data();
    void Project_ChangeSpeed(float Factor);
    void MC_MoveBarEvents(std::int32_t StartBar, std::int32_t NewBars);
    void MC_DeleteBarEvents(std::int32_t StartBar, std::int32_t TotalBars);
    void wGen_CC_UsedWav_List() const;
    void Dbg_PrintEventList() const;
    // The text Dbg_PrintEventList puts on the clipboard (empty below two events).
    std::string Dbg_EventListText() const;

    // --- Read access for tests, views and the file code ------------------------
    std::int32_t GetNextEventID() const { return nextEventID_; }
    std::int32_t GetNextFreeI() const { return nextFreeI_; }
    double GetLengthCache() const { return lengthCache_; }
    std::int32_t GetEventsUpperBound() const { return static_cast<std::int32_t>(events_.size()) - 1; }
    const ChannelEvent& GetEventSlot(std::int32_t Index) const { return events_.at(static_cast<std::size_t>(Index)); }
    // Count and upper bound of the store of an event type (0, 1, 4, 5, 6); -1 for others.
    std::int32_t GetStoreCount(std::int32_t EventType) const;
    std::int32_t GetStoreUpperBound(std::int32_t EventType) const;
    std::int32_t GetRecCount() const { return recCount_; }
    // Changes whenever an event may have come, gone, moved, or changed its
    // length or data, and differs between lists: a reader that keeps what it
    // worked out from the list (a view's shapes) knows whether it still holds.
    std::uint64_t Revision() const { return revision_; }
    // Whether the chain, counts and stores hold the list's invariants: the chain
    // from FirstEventI visits every valid event once, in start order (unless
    // moves are pending a re-sort), and ends with -1; every data index lies
    // below its store's count, and NextFreeI lies above every valid slot.
    bool CheckList(bool requireStartOrder = true) const;

private:
    // Tests build chains that no operation makes (a loop, a lost event) to check
    // that every walk of the chain ends.
    friend struct ChannelClassTestAccess;

    template <typename T>
    struct Store {
        std::vector<T> recs;                // slots 0..upper bound
        std::vector<std::uint8_t> inUse;    // the slot holds a record (kept apart from the stored marks)
        std::int32_t count = 0;             // slots handed out; the next append goes here
        bool Used(std::int32_t i) const {
            return i >= 0 && i < count && static_cast<std::size_t>(i) < inUse.size() && inUse[static_cast<std::size_t>(i)];
        }
    };
    struct RecEvent {
        std::int32_t ID = 0;
        double StartTime = 0.0;
        std::uint8_t EventType = 0;
        std::int32_t DataIndex = 0;
        std::int16_t Valid = 0;
    };
    using OrderIndex = std::pmr::multimap<double, std::int32_t>;

    std::int32_t NewEventID();
    void AddMod(std::int32_t ID, std::int32_t ModType);
    void GrowEventsFor(std::int32_t slot);
    // Finds predecessor and successor of a new event starting at t; links it.
    void LinkNewEvent(std::int32_t slot, double t);
    bool DataMatchesType(std::int32_t type, const EventData& data) const;
    // Appends the event's data to its store; returns the data index.
    std::int32_t StoreData(std::int32_t type, const EventData& data);
    std::int32_t AddNoteData(const NoteData* src);
    std::int32_t AddQChordData(const QChordData* src);
    std::int32_t AddBlockData(const BlockPayload* src);
    std::int32_t AddMCEventData(const MCEventData* src);
    std::int32_t AddAudioClipData(const AudioClipData* src);
    void FreeData(std::int32_t type, std::int32_t index);
    EventData DataAddress(std::int32_t type, std::int32_t index) const;
    void RequestDelete(std::int32_t EventID);

    // Order index. None: the chain may be out of start order (moves pending a
    // re-sort); Pending: the chain is in start order and the index is built when
    // first needed; Built: the index mirrors the chain. Every change of state but
    // the build goes through ResetOrder.
    enum class OrderState { None, Pending, Built };
    // Empties the index, hands its memory back and enters `state` (not Built).
    void ResetOrder(OrderState state);
    void InvalidateOrder() { ResetOrder(OrderState::None); }
    // Walks the chain while `visit(slot)` says true; true when the walk visited
    // every valid event once, with finite starts in start order.
    template <typename Visit>
    bool WalkChainInStartOrder(Visit&& visit) const;
    // Pending when the chain is complete and in start order, else None.
    void MarkOrderFromChain();
    // Builds a pending index; true when the index is built.
    bool EnsureOrderIndex();
    // Sets the slot's start and keeps a built index in step (or drops it when
    // the move takes the event out of its place in the chain).
    void MoveStart(std::int32_t slot, double t);
    void OrderErase(std::int32_t slot);
    // The chain's slots when it visits every valid event ordered by start and,
    // among equal starts, by slot (the order a re-sort makes); else empty.
    bool ChainInSortOrder(std::vector<std::int32_t>& chain) const;

    void MoveFrom(ChannelClass& other);

    // Project payloads; v1 for the older form.
    bool SaveProjectPayload(io::BinaryWriter& FileN, std::int64_t FilePos, bool v1);
    LoadResult LoadProjectPayload(io::BinaryReader& FileN, std::int64_t FilePos, bool v1);
    // The events, the next ID and the stores of a payload of `events` events;
    // false when the bytes cannot hold them.
    bool ReadProjectStores(io::BinaryReader& FileN, std::int64_t events, bool v1);
    // The slot of the one event in use that no stored link leads to; -1 when
    // there is none or more than one.
    std::int32_t StoredChainHead() const;

    // File helpers.
    // Empties the list and its stores as at creation (the recording buffer and
    // the modification log too unless keepBufferAndLog); ChannelID stays.
    void ResetToEmpty(bool keepBufferAndLog = false);
    void RemoveInvalidEvents();
    void UnshareEventData();
    // Sets the stores' in-use marks after a load: a slot below the count is in
    // use when a valid event of its type refers to it, or (referencedOnly false)
    // when its stored mark says so.
    void RecomputeStoreUse(bool referencedOnly);
    bool MendIDs();
    void DropUnplayableEvents(LoadResult& result);

    // Compaction.
    template <typename T, typename MarkFree>
    void DefragStore(Store<T>& store, std::int32_t type, MarkFree markFree);
    void DefragMCEvents();

    std::vector<ChannelEvent> events_;
    std::int32_t nextEventID_;
    std::int32_t lastEventI_ = -1;
    std::int32_t nextFreeI_ = 0;
    double lengthCache_ = 0.0;
    // The channel's end as Get_ChannelLength_Beats last found it, kept up to
    // date while events are only added, so that adding one event to a long list
    // does not walk the list again. Every other change forgets it, and so does
    // an audio clip, whose end depends on the tempo map.
    double endMemo_ = 0.0;
    bool endMemoValid_ = false;
    void ForgetEnd() {
        endMemoValid_ = false;
        Touch();
    }
    // A new revision, never given to any list before.
    void Touch();
    std::uint64_t revision_ = 0;
    // A start or length changed, or an event came or went: LengthCache is -1.
    void LengthChanged() {
        lengthCache_ = -1.0;
        ForgetEnd();
    }

    Store<NoteData> notes_;
    Store<QChordData> qchords_;
    Store<EventBlock> blocks_;
    Store<MCEventData> mcEvents_;
    Store<AudioClipData> audioClips_;

    std::vector<RecEvent> recEvents_;
    std::int32_t recCount_ = 0;

    std::vector<std::int32_t> modIDs_;
    std::vector<std::int32_t> modTypes_;

    // The index's nodes come from a pool of its own: building and dropping an
    // index of many events costs no round trips to the heap per event.
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> orderPool_ =
        std::make_unique<std::pmr::unsynchronized_pool_resource>();
    OrderIndex order_{orderPool_.get()};
    // Each valid slot's node while Built (sized to events_ by the build).
    std::vector<OrderIndex::iterator> orderIt_;
    OrderState orderState_ = OrderState::Pending;
};

}  // namespace mvr
