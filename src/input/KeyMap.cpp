#include "input/KeyMap.h"

namespace mvr {

std::array<KeyAssignRecord, kKeyMapEntries> KeyAssign;
std::array<NoteData, kKeyMapEntries> KeyNotes;

void ResetKeyMap() {
    KeyAssign.fill(KeyAssignRecord{});
    KeyNotes.fill(NoteData{});
}

namespace {

// The note-table entry of a key, or nullptr.
NoteData* EntryOf(std::int32_t keyCode) {
    if (keyCode < 0 || keyCode >= kKeyMapEntries) return nullptr;
    const std::int16_t index =
        std::atomic_ref<std::int16_t>(KeyAssign[static_cast<std::size_t>(keyCode)].DataIndex)
            .load(std::memory_order_relaxed);
    if (index < 0 || index >= kKeyMapEntries) return nullptr;
    return &KeyNotes[static_cast<std::size_t>(index)];
}

}  // namespace

void StoreKeyVelocity(std::int32_t keyCode, std::uint8_t velocity) {
    if (NoteData* entry = EntryOf(keyCode))
        std::atomic_ref<std::uint8_t>(entry->Velocity).store(velocity, std::memory_order_release);
}

std::uint8_t LoadKeyVelocity(std::int32_t keyCode) {
    if (NoteData* entry = EntryOf(keyCode))
        return std::atomic_ref<std::uint8_t>(entry->Velocity).load(std::memory_order_acquire);
    return 0;
}

}  // namespace mvr
