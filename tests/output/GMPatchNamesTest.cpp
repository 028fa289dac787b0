// The General MIDI patch lists of a MIDI-out device, the lookups by program and
// bank, and the packed patch reference.

#include <gtest/gtest.h>

#include <string>

#include "output/GMPatchNames.h"
#include "model/PatchLists.h"

namespace mvr {
namespace {

// Checks how the patch lists are filled, searched and referred to by a packed number. The lists
// are globals that the tests overwrite, so they are created anew before each test. Init_PatchNames
// then fills in the programs, and the lookups search the filled lists by program and bank.
class GMPatchNames_ : public ::testing::Test {
protected:
    void SetUp() override { CreatePatchLists(); }
};

TEST_F(GMPatchNames_, TheMelodicListHoldsTheProgramsByNumberAndOneDrumKit) {
    // Values planted before the call show what it overwrites: entry 200 loses its program but
    // keeps its name, and entry 3 keeps its font.
    MelodicPatchList[200].Name = "kept";
    MelodicPatchList[200].Program = 5;
    MelodicPatchList[3].Font = 99;
    Init_PatchNames();
    ASSERT_EQ(MelodicPatchList.size(), 256u);
    ASSERT_EQ(DrumPatchList.size(), 11u);
    // The split words and trailing blanks belong to the expected names, which are compared
    // exactly.
    const struct {
        int index;
        const char* name;
    } names[] = {{0, "Acoustic Grand Piano"},
                 {3, "Honky -tonk Piano"},
                 {6, "Harpsi -chord"},
                 {17, "Percuss. Organ"},
                 {57, "Trombone "},
                 {60, "French Horn "},
                 {77, "Shaku"},
                 {81, "Lead 2 (saw tooth)"},
                 {87, "Lead 8 (bass + lead)"},
                 {99, "FX 4 (atmo - sphere)"},
                 {115, "Wood block"},
                 {117, "Melodic Tom "},
                 {118, "Synth Drum "},
                 {120, "Guitar Fret Noise "},
                 {127, "Gunshot"}};
    for (const auto& n : names) EXPECT_EQ(MelodicPatchList[static_cast<std::size_t>(n.index)].Name, n.name) << n.index;
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(MelodicPatchList[static_cast<std::size_t>(i)].Program, i);
        EXPECT_EQ(MelodicPatchList[static_cast<std::size_t>(i)].Bank, 0);
        EXPECT_EQ(MelodicPatchList[static_cast<std::size_t>(i)].Name, GMPatchNames[static_cast<std::size_t>(i)]);
        const std::string name = GMPatchNames[static_cast<std::size_t>(i)];
        const bool endsWithBlank = !name.empty() && name.back() == ' ';
        EXPECT_EQ(endsWithBlank, i == 57 || i == 60 || i == 117 || i == 118 || i == 120) << i;
    }
    // A program of -1 marks a free entry.
    for (int i = 128; i < 256; ++i) EXPECT_EQ(MelodicPatchList[static_cast<std::size_t>(i)].Program, -1) << i;
    EXPECT_EQ(MelodicPatchList[200].Name, "kept");  // a freed entry keeps its name
    EXPECT_EQ(MelodicPatchList[3].Font, 99u);       // and fonts are left alone
    EXPECT_EQ(DrumPatchList[0].Name, "Standard");
    EXPECT_EQ(DrumPatchList[0].Program, 0);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(DrumPatchList[static_cast<std::size_t>(i)].Program, -1);
}

TEST_F(GMPatchNames_, LookupsFindTheFirstEntryOrAnswerZero) {
    Init_PatchNames();
    EXPECT_EQ(FindMelodicPatch(24, 0), 24);
    // The bank has to match as well. Since 0 is also the index of a real entry, the answer alone
    // does not tell a miss from a hit on entry 0.
    EXPECT_EQ(FindMelodicPatch(24, 1), 0);
    EXPECT_EQ(FindDrumKit(0, 0), 0);
    EXPECT_EQ(DrumPatchList[static_cast<std::size_t>(FindDrumKit(0, 0))].Name, "Standard");
    EXPECT_EQ(FindDrumKit(16, 0), 0);

    // Fonts: the first of two entries with the same program and bank wins.
    MelodicPatchList[130] = PatchEntry{"a", 40, 8, 11};
    MelodicPatchList[140] = PatchEntry{"b", 40, 8, 12};
    DrumPatchList[4] = PatchEntry{"kit", 40, 8, 13};
    EXPECT_EQ(FindMelodicPatch(40, 8), 130);
    EXPECT_EQ(FindPatchFont(0, 40, 8), 11);
    // A first argument of -1 searches the drum list, where the same program and bank lead to font
    // 13 instead of 11.
    EXPECT_EQ(FindPatchFont(-1, 40, 8), 13);
    EXPECT_EQ(FindPatchFont(0, 41, 8), 0);
    DrumPatchList.clear();
    EXPECT_EQ(FindDrumKit(0, 0), 0);
    EXPECT_EQ(FindPatchFont(1, 0, 0), 0);
}

TEST_F(GMPatchNames_, APatchReferencePacksIndexBankAndProgram) {
    // The index fills the upper word, the bank the second byte and the program the lowest: 5 *
    // 65536 + 8 * 256 + 24 = 329752.
    EXPECT_EQ(PackPatchRef(5, 24, 8), 329752);
    // The index is signed and the two bytes are not: 0x8000FF01 gives index -32768, bank 255 and
    // program 1.
    const struct {
        std::int32_t ref, index, program, bank;
    } cases[] = {{329752, 5, 24, 8},
                 {-65536, -1, 0, 0},
                 {0x7FFF7F7F, 32767, 127, 127},
                 {static_cast<std::int32_t>(0x8000FF01), -32768, 1, 255}};
    for (const auto& c : cases) {
        // 99 occurs in no case, so a result left unwritten would show.
        std::int32_t index = 99, program = 99, bank = 99;
        UnpackPatchRef(c.ref, index, program, bank);
        EXPECT_EQ(index, c.index) << c.ref;
        EXPECT_EQ(program, c.program) << c.ref;
        EXPECT_EQ(bank, c.bank) << c.ref;
        EXPECT_EQ(PackPatchRef(index, program, bank), c.ref);
    }
    // A free entry's program of -1 is kept as the byte it packs to.
    std::int32_t index = 0, program = 0, bank = 0;
    // The -1 is cut to one byte, so it does not spill into the index, which stays 31.
    UnpackPatchRef(PackPatchRef(31, -1, 0), index, program, bank);
    EXPECT_EQ(index, 31);
    EXPECT_EQ(program, 255);
}

}  // namespace
}  // namespace mvr
