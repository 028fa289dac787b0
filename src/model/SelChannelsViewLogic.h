#pragma once
// What the overlay chooser decides, without its window: its rows (every channel
// in use but the editor's own, in table order, by trimmed name and ID) and the
// IDs that OK hands back.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

struct ChooserRow {
    std::int32_t ID = 0;
    std::string Name;
};

class SelChannelsViewLogic {
public:
    // The rows of the channels in use in slots 0..99 whose ID is not SkipChannelID.
    explicit SelChannelsViewLogic(std::int32_t SkipChannelID);

    std::vector<ChooserRow> Rows;
    // After Confirm: the chosen IDs in row order; TotalSelected is the last
    // index (-1 until then and when nothing is chosen).
    std::vector<std::int32_t> ChosenIDs;
    std::int32_t TotalSelected = -1;

    // The rows that show channel ID (two channels never share one).
    std::vector<std::size_t> RowsOf(std::int32_t ID) const;
    // OK with the rows' selection states.
    void Confirm(const std::vector<bool>& Selected);
    // The Index-th chosen ID; 0 outside 0..TotalSelected.
    std::int32_t GetSelectedID(std::int32_t Index) const;
};

}  // namespace mvr
