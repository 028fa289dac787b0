#pragma once
// What a MIDI channel's events editor keeps with the project: the other channels
// it draws behind its own (the overlay list of 100 slots) and its grid and the
// length of the notes it adds. The channel's objects hold it, so it lives (and
// is saved and loaded with the project) whether or not the editor window has
// been opened; the editor window works on this record (EventsEditorView::Setup).
// Main thread only.

#include <array>
#include <cstdint>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

inline constexpr int kOverlaySlots = 100;
// The settings record as the project file holds it: the grid, the new-note
// length and 48 bytes written as zero.
inline constexpr int kEventsEditorSettingsBytes = 60;
// The older form of the same record: 12 bytes, 40 zero bytes and two empty
// texts (two 16-bit lengths of 0).
inline constexpr int kEventsEditorSettingsBytesOld = 56;

// The part of the settings record that both forms share and the editor reads;
// the bytes after it are zero.
struct EventsEditorSettingsHead {
    std::int32_t GridDivision = 1;
    double NewNoteLength = 4.0;
};

template <class IO>
constexpr void Fields(IO& f, EventsEditorSettingsHead& h) {
    f(h.GridDivision);
    f(h.NewNoteLength);
}
static_assert(io::RecordBytes<EventsEditorSettingsHead>() == 12);

struct OverlaySlot {
    std::int16_t Used = 0;  // -1 the slot names a channel
    std::int32_t ChannelID = 0;
};

class EventsEditorSetup {
public:
    std::array<OverlaySlot, kOverlaySlots> Overlays{};
    std::int32_t GridDivision = 1;  // grid of 1/n beat: 1, 2, 4, 8 or 16
    double NewNoteLength = 4.0;     // beats

    // The number of used overlay slots.
    std::int32_t CView_GetTotalChannels() const;
    // One overlay slot; an Index outside 0..99 throws ModelError.
    void CView_GetData(std::int32_t Index, std::int16_t& Used, std::int32_t& wID) const;
    // Puts the ID into the lowest free slot unless a used slot holds it; with no
    // free slot nothing happens.
    void CView_AddChannel(std::int32_t ID);

    // The settings record at the writer's or reader's position. Saving always
    // writes the 60-byte form. Loading reads a record of RecordBytes (60, or 56
    // for the older form) and takes the grid and the length only after the
    // whole record was read (a grid other than 1, 2, 4, 8, 16, or a length that
    // is not a number of beats above 0, keeps the current value); false, with
    // both unchanged, when the record could not be read.
    bool Settings_Save(io::BinaryWriter& FileN) const;
    bool Settings_Load(io::BinaryReader& FileN, std::int32_t RecordBytes = kEventsEditorSettingsBytes);
};

}  // namespace mvr
