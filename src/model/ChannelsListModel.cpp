/*
 * Edits a fixed array of entries whose used ones form one run from index 0, and copies channel
 * settings into them from the channel table. An edit that adds, removes or reorders entries
 * rewrites the array, then calls Update_ChannelCount to find the end of the run, then
 * UpdateChannelsView, which works out scroll range and hint picture and notifies the display. That
 * order matters, since the scroll rule reads LastUsedI. Name, mute and solo changes look the entry
 * up by channel ID and only notify; an ID without an entry is ignored. ClearData leaves the redraw
 * to its caller.
 */
#include "model/ChannelsListModel.h"

#include <algorithm>

#include "model/GlobalChannelsManager.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

// UpdateChannelsView counts an entry only when InUse equals exactly this value, while the other
// loops accept anything but 0, so mark entries with this constant.
constexpr std::int16_t kTrue = -1;
constexpr int kColors = 6;

}  // namespace

ChannelsListModel::ChannelsListModel() { Update_ChannelCount(); }

void ChannelsListModel::Notify() {
    if (Display) Display->ChannelsListChanged();
}

std::int32_t ChannelsListModel::FindEntry(std::int32_t ChannelID) const {
    for (int i = 0; i < kChannelsListEntries; ++i) {
        const ChannelsListEntry& e = Entries[static_cast<std::size_t>(i)];
        if (e.InUse != 0 && e.ChannelID == ChannelID) return i;
    }
    return -1;
}

// Stops at the first free entry, so a used entry after a gap would not be counted. Whoever changes
// InUse must keep the run unbroken and call this before reading LastUsedI.
void ChannelsListModel::Update_ChannelCount() {
    for (int i = 0; i < kChannelsListEntries; ++i) {
        if (Entries[static_cast<std::size_t>(i)].InUse == 0) {
            LastUsedI = i - 1;
            CanAddChannel = true;
            return;
        }
    }
    LastUsedI = kChannelsListEntries - 1;
    CanAddChannel = false;
}

// Starting from an empty list with UseSingleColor below 0, successive appended entries take 0, 5,
// 4, 3, 2, 1 and then 0 again.
std::uint8_t ChannelsListModel::NextColor() const {
    if (UseSingleColor >= 0) return static_cast<std::uint8_t>(UseSingleColor);
    std::array<std::int32_t, kColors> uses{};
    for (std::int32_t i = 0; i <= LastUsedI; ++i) {
        const std::uint8_t c = Entries[static_cast<std::size_t>(i)].CtrlColor;
        if (c < kColors) ++uses[c];  // a colour outside 0..5 (a damaged file) is not counted
    }
    // Colour 0 wins among equally few uses; otherwise the highest-numbered one.
    std::uint8_t best = 0;
    for (int c = kColors - 1; c >= 0; --c)
        if (uses[static_cast<std::size_t>(c)] < uses[best]) best = static_cast<std::uint8_t>(c);
    return best;
}

void ChannelsListModel::AddNew_Channel(std::int32_t ChannelID, bool UseLastPos_Y) {
    std::int32_t position = 0;
    // Searches upwards for the lowest row whose frame ends above the last mouse release. With at
    // least two visible rows and LastMouseY 100, row 1 ends at 118 and fails, row 0 ends at 57 and
    // matches, so the new entry goes to position 1, plus ScrollOffset. No match gives row 0.
    for (std::int32_t row = VisibleRows - 1; row >= 0; --row) {
        if (static_cast<float>(row * kRowPitch + kRowFrameHeight) < LastMouseY) {
            position = row + 1;
            break;
        }
    }
    position = UseLastPos_Y ? LastUsedI + 1 : position + ScrollOffset;
    // Inserting beyond LastUsedI + 1 would leave a gap in the run.
    position = std::clamp(position, 0, LastUsedI + 1);
    if (position >= kChannelsListEntries) return;
    // Chosen before the shift: afterwards the range up to LastUsedI would hold the entry at the
    // insert position twice and miss the last used one.
    const std::uint8_t color = NextColor();
    // Runs from the end so that each entry is copied before it is overwritten.
    for (int i = kChannelsListEntries - 1; i > position; --i)
        Entries[static_cast<std::size_t>(i)] = Entries[static_cast<std::size_t>(i - 1)];
    CreateChannel(position, color, ChannelID);
    Update_ChannelCount();
    UpdateChannelsView();
}

// Fills the entry only; the caller updates the count and the view.
void ChannelsListModel::CreateChannel(std::int32_t ChannelI, std::uint8_t CtrlColor, std::int32_t ChannelID) {
    if (ChannelI < 0 || ChannelI >= kChannelsListEntries) return;
    ChannelsListEntry& e = Entries[static_cast<std::size_t>(ChannelI)];
    // After AddNew_Channel's shift this place still holds a copy of the next entry, so it is
    // cleared first. An ID without a channel then keeps zero settings and a blank name.
    e = ChannelsListEntry{};
    e.InUse = kTrue;
    e.ChannelID = ChannelID;
    e.CtrlColor = CtrlColor;
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) {
        e.ChannelName = FixedChannelName("");
        return;
    }
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    e.ChannelName = r.Name;
    e.MapToMidiChannel = r.OutputIndex;
    e.Muted = r.Mute;
    e.Solo = r.Solo;
    // Held to a byte's range first, because the cast alone would turn 256 into 0.
    e.Vol = static_cast<std::uint8_t>(std::clamp(GetChannelVolume(ChannelID), 0, 255));
    e.Patch = r.Patch;
}

void ChannelsListModel::UpdateChannelsName(std::int32_t ChannelID, const std::string& NewName) {
    const std::int32_t i = FindEntry(ChannelID);
    if (i < 0) return;
    Entries[static_cast<std::size_t>(i)].ChannelName = FixedChannelName(NewName);
    Notify();
}

void ChannelsListModel::Channel_Deleted(std::int32_t ChannelID) {
    const std::int32_t i = FindEntry(ChannelID);
    if (i < 0) return;
    for (int k = i; k < kChannelsListEntries - 1; ++k)
        Entries[static_cast<std::size_t>(k)] = Entries[static_cast<std::size_t>(k + 1)];
    // In a full list the shift leaves the last entry as a second copy of the one before it, still
    // marked as used.
    Entries[kChannelsListEntries - 1].InUse = 0;
    Update_ChannelCount();
    UpdateChannelsView();
}

void ChannelsListModel::Channel_Mute_Changed(std::int32_t ChannelID, bool NewValue) {
    const std::int32_t i = FindEntry(ChannelID);
    if (i < 0) return;
    Entries[static_cast<std::size_t>(i)].Muted = NewValue ? kTrue : 0;
    Notify();
}

void ChannelsListModel::Channel_Solo_Changed(std::int32_t ChannelID, bool NewValue) {
    const std::int32_t i = FindEntry(ChannelID);
    if (i < 0) return;
    Entries[static_cast<std::size_t>(i)].Solo = NewValue ? kTrue : 0;
    Notify();
}

void ChannelsListModel::SetInfoStatus(bool IsVisible, std::int32_t CaptionN) {
    InfoCaptionN = CaptionN;
    InfoVisible = IsVisible;
    Notify();
}

void ChannelsListModel::UpdateChannelsView() { UpdateChannelsView(false); }

void ChannelsListModel::ApplyScrollRule() {
    if (LastUsedI > VisibleRows - 1) {
        // With LastUsedI 9 and 4 visible rows the maximum is 6, where the rows show entries 6 to
        // 9.
        ScrollMax = LastUsedI - VisibleRows + 1;
        ScrollOffset = std::clamp(ScrollOffset, 0, ScrollMax);
        ScrollBarVisible = true;
    } else {
        ScrollMax = 0;
        ScrollOffset = 0;
        ScrollBarVisible = false;
    }
}

void ChannelsListModel::SetScrollOffset(std::int32_t Value) {
    ScrollOffset = std::clamp(Value, 0, ScrollBarVisible ? ScrollMax : 0);
    UpdateChannelsView(true);
}

void ChannelsListModel::SetListHeight(std::int32_t Height) {
    // Each row needs the full pitch, so a height of 243 gives 3 rows. This does not notify the
    // display.
    VisibleRows = std::max(Height, 0) / kRowPitch;
    ApplyScrollRule();
}

bool ChannelsListModel::DropEntry(std::int32_t EntryI, std::int32_t DropRow) {
    if (EntryI < 0 || EntryI > LastUsedI) return false;
    std::int32_t t = DropRow + ScrollOffset;
    // From here t is the last old index that stays ahead of the moved entry. In A B C D E, moving
    // entry 1 to 3 keeps t at 3 and gives A C D B E; moving entry 3 to 1 lowers t to 0 and gives A
    // D B C E.
    if (t < EntryI) --t;
    std::array<ChannelsListEntry, kChannelsListEntries> order{};
    std::size_t n = 0;
    for (std::int32_t i = 0; i <= LastUsedI && i <= t; ++i)
        if (i != EntryI) order[n++] = Entries[static_cast<std::size_t>(i)];
    order[n++] = Entries[static_cast<std::size_t>(EntryI)];
    // A drop above the first entry makes t negative; the lower bound keeps the index valid.
    for (std::int32_t i = std::max(t + 1, 0); i <= LastUsedI; ++i)
        if (i != EntryI) order[n++] = Entries[static_cast<std::size_t>(i)];
    Entries = std::move(order);
    Update_ChannelCount();
    UpdateChannelsView(true);
    return true;
}

void ChannelsListModel::UpdateChannelsView(bool IgnoreVScroll) {
    if (!IgnoreVScroll) ApplyScrollRule();
    std::int32_t used = 0;
    for (const ChannelsListEntry& e : Entries)
        if (e.InUse == kTrue) ++used;
    // The hint picture, drawn with the rows below.
    if (used == 0) {
        InfoCaptionN = 0;
        InfoVisible = true;
    } else if (used > 1 || InfoCaptionN == 0) {
        // With exactly one used entry, a picture other than 0 stays as SetInfoStatus left it.
        InfoCaptionN = 0;
        InfoVisible = false;
    }
    Notify();
}

void ChannelsListModel::UpdatePatches_From_GlobalChannels() {
    for (ChannelsListEntry& e : Entries) {
        if (e.InUse == 0) continue;
        const std::int32_t slot = GetChannelIndex(e.ChannelID);
        if (slot >= 0) e.Patch = ChannelTable[static_cast<std::size_t>(slot)].Patch;
    }
    UpdateChannelsView();
}

void ChannelsListModel::UpdateVolume_From_GlobalChannels() {
    for (ChannelsListEntry& e : Entries) {
        if (e.InUse == 0 || GetChannelIndex(e.ChannelID) < 0) continue;  // an entry of no channel keeps its volume
        e.Vol = static_cast<std::uint8_t>(std::clamp(GetChannelVolume(e.ChannelID), 0, 255));
    }
    UpdateChannelsView();
}

void ChannelsListModel::ClearData() {
    Entries.fill(ChannelsListEntry{});
    CanAddChannel = true;
    ScrollOffset = 0;
    Update_ChannelCount();
}

std::vector<std::int32_t> ChannelsListModel::GetChannelsIDs() const {
    std::vector<std::int32_t> ids;
    for (const ChannelsListEntry& e : Entries) ids.push_back(e.InUse != 0 ? e.ChannelID : -1);
    return ids;
}

bool ChannelsListModel::SaveData_To_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) {
    FileN.Seek(FilePos);
    for (const ChannelsListEntry& e : Entries) io::WriteFields(FileN, e);
    return true;
}

bool ChannelsListModel::LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos) {
    if (!FileN.Seek(FilePos) || !FileN.CanRead(kChannelsListSectionBytes)) return false;
    // Read into a local array so that a failed read leaves the current list untouched.
    std::array<ChannelsListEntry, kChannelsListEntries> read{};
    for (ChannelsListEntry& e : read) io::ReadFields(FileN, e);
    if (!FileN.Ok()) return false;
    Entries = std::move(read);
    // Checks against the channel table, which must already hold the project's channels, or their
    // entries would be dropped.
    LastLoadRepairs = RepairEntries();
    Update_ChannelCount();
    UpdateChannelsView();
    return true;
}

// Example: entries 7, free, 7, 9 with user channels 7 and 12 in use and no channel 9. The repeated
// 7, the unknown 9, the gap and the missing 12 make 4 mends, and the list becomes 7, 12. Gaps
// count as one mend however many there are.
std::int32_t ChannelsListModel::RepairEntries() {
    std::int32_t repairs = 0;
    std::vector<ChannelsListEntry> kept;
    bool packed = true;  // every used entry lies before the first free one
    bool seenFree = false;
    for (const ChannelsListEntry& e : Entries) {
        if (e.InUse == 0) {
            seenFree = true;
            continue;
        }
        if (seenFree) packed = false;
        const std::int32_t slot = GetChannelIndex(e.ChannelID);
        const bool ofChannel = slot >= 0 && slot < kUserChannelSlots;
        const bool repeat = std::any_of(kept.begin(), kept.end(),
                                        [&e](const ChannelsListEntry& k) { return k.ChannelID == e.ChannelID; });
        if (!ofChannel || repeat) {
            ++repairs;
            continue;
        }
        kept.push_back(e);
    }
    if (!packed) ++repairs;
    std::vector<std::int32_t> missing;
    for (std::int32_t slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const std::int32_t id = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
        if (std::none_of(kept.begin(), kept.end(), [id](const ChannelsListEntry& k) { return k.ChannelID == id; }))
            missing.push_back(id);
    }
    repairs += static_cast<std::int32_t>(missing.size());
    if (repairs == 0) return 0;
    Entries.fill(ChannelsListEntry{});
    for (std::size_t i = 0; i < kept.size() && i < Entries.size(); ++i) Entries[i] = kept[i];
    // LastUsedI still describes the earlier list, and both the append position and NextColor
    // depend on it. It is refreshed after each append for the same reason.
    Update_ChannelCount();
    for (std::int32_t id : missing) {
        if (LastUsedI + 1 >= kChannelsListEntries) break;
        CreateChannel(LastUsedI + 1, NextColor(), id);
        Update_ChannelCount();
    }
    return repairs;
}

ChannelsListModel& ProjectChannelsList() {
    static ChannelsListModel list;
    return list;
}

// Assigns into the same object, so references from ProjectChannelsList stay valid.
void ResetChannelsList() { ProjectChannelsList() = ChannelsListModel{}; }

}  // namespace mvr
