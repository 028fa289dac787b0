#pragma once
// What the arranger keeps for its part boxes, apart from the boxes themselves:
// how many boxes of each style the current canvas rebuild has claimed
// (CtrlCount), which rebuild last claimed each box element (the song's
// CreatorIDTable and CreatorIDCounter), the event the hidden worker boxes work
// for (WorkerEventI), and how the blocks the boxes report reach the song's
// events. Main thread only.

#include <array>
#include <cstdint>
#include <string>

namespace mvr {

// Box kinds are the lane styles 0 (drums) .. 4 (piano); the claim counts also
// keep a sixth code, 5, which claims nothing.
inline constexpr std::int32_t kMCBoxKinds = 5;
inline constexpr std::int32_t kMCClaimCodes = 6;

class MCBoxHosting {
public:
    // Boxes of each style code claimed by the current rebuild.
    std::array<std::int32_t, kMCClaimCodes> CtrlCount{};
    // The MCData record the worker boxes' reports go to; -1 for none.
    std::int32_t WorkerEventI = -1;

    // A new rebuild: the song's CreatorIDCounter rises by one and every count
    // is 0. Returns the rebuild's creator ID.
    std::int32_t BeginRebuild();
    // The element of DataType's box array that the caller is to use: the count
    // of DataType on entry. For a box kind (0..4) the table records the current
    // counter for that element, growing every row to the element index + 10
    // when it has no entry for it, and the count rises by one. DataType 5
    // records and counts nothing; any other code claims nothing and gives -1.
    std::int32_t ClaimElement(std::int32_t DataType);
    // Whether the table still names CreatorID for that element of DataType.
    static bool Owns(std::int32_t DataType, std::int32_t ObjIndex, std::int32_t CreatorID);

    // Reports of the workers from now on belong to no song event.
    void Set_Safe_MCCtrlInternalData_EventI() { WorkerEventI = -1; }
    // The first step of letting a worker recompute event EventI's block:
    // WorkerEventI = EventI; answers the style of the used lane of the event's
    // TrackID, or -1 when EventI names no used event or the event has no used
    // lane (a freed lane's record is never taken).
    std::int32_t BeginWorker(std::int32_t EventI);
    // A worker's report: the 200 bytes are copied into the block of record
    // WorkerEventI when that is a used record inside the array. True when copied.
    bool WorkerDataChanged(const std::uint8_t* Block) const;
    // A canvas box's report for the event with EventID: under a caption, one
    // Music Creator undo step is recorded first (a step that cannot be recorded
    // stops the change); then the 200 bytes are copied into the used event's
    // block. False when nothing was copied (no such event, or no undo step).
    static bool CtrlDataChanged(std::int32_t EventID, const std::uint8_t* Block, const std::string& UndoCaption);
};

}  // namespace mvr
