/*
 * Takes a snapshot of the used channels when built, then turns selection flags into channel IDs.
 * Confirm pairs its flags with Rows by position, so they must come in row order. GetSelectedID
 * reads what the last Confirm stored.
 */
#include "model/SelChannelsViewLogic.h"

#include "model/GlobalChannelsManager.h"

namespace mvr {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

SelChannelsViewLogic::SelChannelsViewLogic(std::int32_t SkipChannelID) {
    for (int s = 0; s < kUserChannelSlots; ++s) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(s)];
        if (ChannelSlotInUse(s) && r.ChannelID != SkipChannelID) Rows.push_back({r.ChannelID, Trimmed(r.Name)});
    }
}

std::vector<std::size_t> SelChannelsViewLogic::RowsOf(std::int32_t ID) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].ID == ID) out.push_back(i);
    return out;
}

// A shorter flag list leaves the remaining rows unchosen, and extra flags are ignored.
void SelChannelsViewLogic::Confirm(const std::vector<bool>& Selected) {
    ChosenIDs.clear();
    for (std::size_t i = 0; i < Rows.size() && i < Selected.size(); ++i)
        if (Selected[i]) ChosenIDs.push_back(Rows[i].ID);
    // Three chosen rows give 2; none gives -1, so GetSelectedID then returns 0 for every index.
    TotalSelected = static_cast<std::int32_t>(ChosenIDs.size()) - 1;
}

std::int32_t SelChannelsViewLogic::GetSelectedID(std::int32_t Index) const {
    if (Index < 0 || Index > TotalSelected) return 0;
    return ChosenIDs[static_cast<std::size_t>(Index)];
}

}  // namespace mvr
