#pragma once
// The channel list's own list: the order in which the main window's channel
// pane shows the project's channels, a display copy of a few channel settings
// and a colour per row (the control's Entries), with every operation that
// changes it and its section of the project file. The project's list is one
// object of the model (ProjectChannelsList), there with or without a window, so
// that a save without windows writes it; the start-up installs it in the view
// hub. The drawn list shows it through ChannelsListDisplay. The channel table
// owns every channel setting, and the list learns of changes through the update
// members. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ViewInterfaces.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// The drawn list that shows the model: told after every change so that it redraws.
class ChannelsListDisplay {
public:
    virtual ~ChannelsListDisplay() = default;
    virtual void ChannelsListChanged() = 0;
};

struct ChannelsListEntry {
    std::int16_t InUse = 0;  // -1 used, 0 free
    std::int32_t ChannelID = 0;
    std::string ChannelName;  // 50 characters, blank-padded
    std::int16_t Muted = 0;
    std::int16_t Solo = 0;
    std::uint8_t Vol = 0;  // percent
    std::int16_t Patch = 0;
    std::uint8_t MapToMidiChannel = 0;  // the channel's output when the entry was made
    std::uint8_t CtrlColor = 0;         // 0..5
};

// One entry of the list as stored.
template <class IO>
constexpr void Fields(IO& f, ChannelsListEntry& e) {
    f(io::Bool16{e.InUse});
    f(e.ChannelID);
    f(io::FixedText{e.ChannelName, kChannelNameLength});
    f(e.Muted);
    f(e.Solo);
    f(e.Vol);
    f(e.Patch);
    f(e.MapToMidiChannel);
    f(e.CtrlColor);
}
static_assert(io::RecordBytes<ChannelsListEntry>() == kChannelsListEntryBytes);

class ChannelsListModel : public ChannelsListView {
public:
    ChannelsListModel();

    // The used entries form one run from index 0, in display order.
    std::array<ChannelsListEntry, kChannelsListEntries> Entries{};
    std::int32_t ScrollOffset = 0;   // the entry shown in row 0
    std::int32_t LastUsedI = -1;     // -1 for an empty list
    std::int32_t VisibleRows = 0;    // whole rows that fit the control
    bool CanAddChannel = true;
    std::int16_t UseSingleColor = -1;  // below 0: a new entry takes the least used colour
    std::uint8_t SingleColorBackground = 0;
    std::int32_t InfoCaptionN = 0;     // the hint picture last shown
    bool InfoVisible = false;
    float LastMouseY = 0.0f;  // pixels; where the last mouse button was released in the list
    // The entry that the row menu and the row events act on; -1 before the first.
    std::int32_t MenuEntryI = -1;
    // The scroll bar: shown while more entries are used than rows fit, ranging
    // over 0 .. ScrollMax; ScrollOffset is its value.
    bool ScrollBarVisible = false;
    std::int32_t ScrollMax = 0;
    // The pixel rows of the drawn list: the height of a row's frame and the
    // distance from one row to the next.
    static constexpr std::int32_t kRowFrameHeight = 57;
    static constexpr std::int32_t kRowPitch = 61;

    // --- ChannelsListView ---------------------------------------------------------------
    void AddNew_Channel(std::int32_t ChannelID, bool UseLastPos_Y) override;
    void Channel_Deleted(std::int32_t ChannelID) override;
    void Channel_Mute_Changed(std::int32_t ChannelID, bool NewValue) override;
    void Channel_Solo_Changed(std::int32_t ChannelID, bool NewValue) override;
    void SetInfoStatus(bool IsVisible, std::int32_t CaptionN) override;
    void UpdateChannelsName(std::int32_t ChannelID, const std::string& NewName) override;
    // Refreshes the shown rows (as UpdateChannelsView(false)).
    void UpdateChannelsView() override;
    // Unless IgnoreVScroll, applies the scroll bar rule; then the hint picture
    // and a redraw of the shown rows.
    void UpdateChannelsView(bool IgnoreVScroll);
    // The scroll bar rule: with more used entries than rows the bar shows and
    // ranges over 0 .. LastUsedI - VisibleRows + 1, ScrollOffset held within it;
    // otherwise the bar hides and row 0 shows entry 0.
    void ApplyScrollRule();
    // The bar moved: ScrollOffset := Value held within the bar's range, and a redraw.
    void SetScrollOffset(std::int32_t Value);
    // The rows fit the height of the list (pixels): VisibleRows and the scroll rule.
    void SetListHeight(std::int32_t Height);
    // A drag's new order: the used entry EntryI dropped at row DropRow (counted
    // from the row that shows ScrollOffset). The entry lands at DropRow +
    // ScrollOffset, or last when dropped on the free row after the last entry;
    // the other used entries keep their order and the free entries become zero.
    // Nothing but the list's order changes. False when EntryI is no used entry.
    bool DropEntry(std::int32_t EntryI, std::int32_t DropRow);
    void UpdatePatches_From_GlobalChannels() override;
    void UpdateVolume_From_GlobalChannels() override;

    // Empties the list (a new project); the caller redraws it.
    void ClearData();
    // The project-file section Channels_List_Data at the 1-based position
    // FilePos: the list's 100 entries of kChannelsListEntryBytes each. Loading
    // replaces the list and redraws it; false when the bytes cannot be read.
    bool SaveData_To_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos);
    bool LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos);
    // Mends a list read from a damaged file against the channel table: the used
    // entries are packed from index 0 in their order, an entry of no user
    // channel in use and a second entry of one channel are dropped, and every
    // user channel in use without an entry is appended (in slot order, colours as
    // for a new entry). Returns the number of mends; a sound list is left as it
    // is, leftover bytes of its free entries included.
    std::int32_t RepairEntries();
    // The mends the last read made.
    std::int32_t LastLoadRepairs = 0;

    // Fills entry ChannelI from the channel in use with this ID.
    void CreateChannel(std::int32_t ChannelI, std::uint8_t CtrlColor, std::int32_t ChannelID);
    // Element i: the ID of entry i, -1 for a free entry (100 elements).
    std::vector<std::int32_t> GetChannelsIDs() const;
    // Counts the used entries from index 0 (LastUsedI, CanAddChannel).
    void Update_ChannelCount();
    // The colour a new entry takes.
    std::uint8_t NextColor() const;
    // The drawn list that shows this model, nullptr for none (not owned).
    ChannelsListDisplay* Display = nullptr;

    // The used entry with this ID, -1 when none.
    std::int32_t FindEntry(std::int32_t ChannelID) const;

private:
    void Notify();
};

// The project's channel list.
ChannelsListModel& ProjectChannelsList();
// An empty list with the control's default settings and no display (for tests).
void ResetChannelsList();

}  // namespace mvr
