// What the patch picker decides, without its window: the entries offered, the
// rows a search and a typed number give, and the patch a row stands for.

#include <gtest/gtest.h>

#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "output/PatchSelectionLogic.h"

namespace mvr::test {
namespace {

TEST(PatchSelectionLogic, OffersTheUsedEntriesAndMapsRowsToTheirPatchIndexes) {
    CreatePatchLists();
    MelodicPatchList[0] = PatchEntry{"Piano", 0, 0, 0};
    MelodicPatchList[5] = PatchEntry{"Strings", 48, 0, 0};
    MelodicPatchList[9] = PatchEntry{"Choir", 52, 1, 0};
    DrumPatchList[4] = PatchEntry{"Room Kit", 8, 0, 0};

    PatchSelectionLogic logic;
    logic.SetMode(0);
    EXPECT_EQ(logic.ShownLines, (std::vector<std::string>{"0 - Piano", "1 - Strings", "2 - Choir"}));
    EXPECT_EQ(logic.PatchOfRow(2), 9);
    EXPECT_EQ(logic.PatchOfRow(3), std::nullopt);
    EXPECT_EQ(logic.PatchOfRow(-1), std::nullopt);
    logic.Search("CH");
    EXPECT_EQ(logic.ShownLines, (std::vector<std::string>{"2 - Choir"}));
    EXPECT_EQ(logic.PatchOfRow(0), 9);

    logic.SetMode(7);
    EXPECT_EQ(logic.ListMode, 7);
    EXPECT_EQ(logic.ShownLines, (std::vector<std::string>{"0 - Room Kit"}));
    EXPECT_EQ(logic.PatchOfRow(0), 4);
    EXPECT_EQ(logic.TestOutput(Const_NoValue), 9);

    // The number box: rounded to the nearest (halves to even), no number is 0.
    logic.SetMode(0);
    const std::pair<const char*, std::optional<std::int32_t>> numbers[] = {
        {"2", 2}, {" 1 ", 1}, {"1.5", 2}, {"2.5", 2}, {"n", 0}, {"", 0}, {"3", std::nullopt}, {"-1", std::nullopt},
        {"1abc", 1}};
    for (const auto& [text, row] : numbers) EXPECT_EQ(logic.NumberRow(text), row) << text;
    CreatePatchLists();
}

}  // namespace
}  // namespace mvr::test
