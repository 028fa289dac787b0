/*
 * Tracks which box elements belong to the current canvas rebuild and copies the boxes' settings
 * blocks into song events. A rebuild starts with BeginRebuild, then claims elements one at a time;
 * Owns later tells whether a claim still holds. Worker boxes report through the remembered
 * WorkerEventI, canvas boxes through an event ID.
 */
#include "musiccreator/window/MCBoxHosting.h"

#include <algorithm>
#include <cstring>

#include "model/UndoPush.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/MCArranger.h"

namespace mvr {

namespace {
constexpr std::size_t kGrowBeyond = 10;
}

std::int32_t MCBoxHosting::BeginRebuild() {
    // Raising the counter outdates the earlier claims without clearing the table: they still hold
    // older numbers.
    ++MCSong.CreatorIDCounter;
    CtrlCount.fill(0);
    return MCSong.CreatorIDCounter;
}

std::int32_t MCBoxHosting::ClaimElement(std::int32_t DataType) {
    if (DataType < 0 || DataType >= kMCClaimCodes) return -1;
    const std::int32_t element = CtrlCount[static_cast<std::size_t>(DataType)];
    // Code 5 has no row in the table, so it must leave before the row is indexed.
    if (DataType == kMCBoxKinds) return element;
    auto& table = MCSong.CreatorIDTable;
    if (table.size() < static_cast<std::size_t>(kMCBoxKinds)) table.resize(kMCBoxKinds);
    const auto index = static_cast<std::size_t>(element);
    // All rows grow together, and the max keeps a longer row from being cut. Element 0 in an empty
    // row gives 11 entries; element 11 then gives 22.
    if (index >= table[static_cast<std::size_t>(DataType)].size())
        for (auto& row : table) row.resize(std::max(row.size(), index + kGrowBeyond + 1), 0);
    table[static_cast<std::size_t>(DataType)][index] = MCSong.CreatorIDCounter;
    ++CtrlCount[static_cast<std::size_t>(DataType)];
    return element;
}

bool MCBoxHosting::Owns(std::int32_t DataType, std::int32_t ObjIndex, std::int32_t CreatorID) {
    const auto& table = MCSong.CreatorIDTable;
    if (DataType < 0 || static_cast<std::size_t>(DataType) >= table.size() || ObjIndex < 0) return false;
    const auto& row = table[static_cast<std::size_t>(DataType)];
    return static_cast<std::size_t>(ObjIndex) < row.size() && row[static_cast<std::size_t>(ObjIndex)] == CreatorID;
}

std::int32_t MCBoxHosting::BeginWorker(std::int32_t EventI) {
    // Set even when the answer is -1; WorkerDataChanged looks the record up again and copies
    // nothing if it is not in use.
    WorkerEventI = EventI;
    const MCData* e = arranger::UsedEventAt(EventI);
    if (e == nullptr) return -1;
    const std::int32_t lane = arranger::FindChannelByTrackID(e->TrackID);
    return lane < 0 ? -1 : MCSong.Channels[static_cast<std::size_t>(lane)].Style;
}

bool MCBoxHosting::WorkerDataChanged(const std::uint8_t* Block) const {
    MCData* e = arranger::UsedEventAt(WorkerEventI);
    if (e == nullptr || Block == nullptr) return false;
    std::memcpy(e->CtrlData.data(), Block, kMCCtrlBlockBytes);
    return true;
}

bool MCBoxHosting::CtrlDataChanged(std::int32_t EventID, const std::uint8_t* Block, const std::string& UndoCaption) {
    const std::int32_t i = arranger::FindEventByID(EventID);
    if (i < 0 || Block == nullptr) return false;
    // An empty caption means the change is made without an undo step of its own.
    if (!UndoCaption.empty() && !UndoPush(UndoPushKind::MusicCreator, UndoCaption)) return false;
    std::memcpy(MCSong.Events[static_cast<std::size_t>(i)].CtrlData.data(), Block, kMCCtrlBlockBytes);
    return true;
}

}  // namespace mvr
