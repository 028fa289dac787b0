/*
 * Keeps the overlay list and the grid and note-length settings of an events editor. An overlay
 * slot counts as used when its mark is non-zero, and the methods scan the list without assuming
 * that used slots are adjacent. The settings are stored as a short head followed by zero filler.
 */
#include "model/EventsEditorSetup.h"

#include <cmath>
#include <string>

#include "model/ModelError.h"

namespace mvr {

std::int32_t EventsEditorSetup::CView_GetTotalChannels() const {
    std::int32_t n = 0;
    for (const OverlaySlot& s : Overlays)
        if (s.Used != 0) ++n;
    return n;
}

void EventsEditorSetup::CView_GetData(std::int32_t Index, std::int16_t& Used, std::int32_t& wID) const {
    if (Index < 0 || Index >= kOverlaySlots)
        throw ModelError(FailureKind::IndexOutOfRange, "overlay slot " + std::to_string(Index) + " is outside 0..99");
    const OverlaySlot& s = Overlays[static_cast<std::size_t>(Index)];
    Used = s.Used;
    wID = s.ChannelID;
}

void EventsEditorSetup::CView_AddChannel(std::int32_t ID) {
    // The whole list is searched for the ID before a free slot is sought, because a free slot can
    // lie ahead of the one that already holds it.
    for (const OverlaySlot& s : Overlays)
        if (s.Used != 0 && s.ChannelID == ID) return;
    for (OverlaySlot& s : Overlays) {
        if (s.Used == 0) {
            s = OverlaySlot{-1, ID};
            return;
        }
    }
}

bool EventsEditorSetup::Settings_Save(io::BinaryWriter& FileN) const {
    constexpr auto kHead = io::RecordBytes<EventsEditorSettingsHead>();
    io::WriteFields(FileN, EventsEditorSettingsHead{GridDivision, NewNoteLength});
    FileN.WriteBytes(std::string(kEventsEditorSettingsBytes - kHead, '\0'));
    return true;
}

bool EventsEditorSetup::Settings_Load(io::BinaryReader& FileN, std::int32_t RecordBytes) {
    constexpr auto kHead = io::RecordBytes<EventsEditorSettingsHead>();
    // The size is checked first, so that RecordBytes - kHead below cannot be negative.
    if (RecordBytes < kHead || !FileN.CanRead(RecordBytes)) {
        FileN.Fail();
        return false;
    }
    const auto head = io::ReadFields<EventsEditorSettingsHead>(FileN);
    const std::int32_t grid = head.GridDivision;
    const double length = head.NewNoteLength;
    (void)FileN.ReadBytes(RecordBytes - kHead);
    if (!FileN.Ok()) return false;
    // A grid or length the editor cannot work with keeps the current one.
    if (grid == 1 || grid == 2 || grid == 4 || grid == 8 || grid == 16) GridDivision = grid;
    // The finite test turns away NaN and infinity from damaged bytes; exactly 10000 is still
    // accepted.
    if (std::isfinite(length) && length > 0.0 && length <= 10000.0) NewNoteLength = length;
    return true;
}

}  // namespace mvr
