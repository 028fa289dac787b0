// What the recording keyboard display shows: a key's colour by how many times
// its note sounds at once, the notes outside the piano, and the staff places and
// figures in the sharp and the flat notation.

#include <gtest/gtest.h>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/RecPianoLayoutLogic.h"

using namespace mvr;
using Figure = RecPianoLayoutLogic::Figure;

namespace {

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

struct RecPianoLayoutLogicTest : ::testing::Test {
    void SetUp() override {
        InitNoteNames();
        Global_Notation = 0;
    }
    void TearDown() override { Global_Notation = 0; }
    RecPianoLayoutLogic logic;
};

TEST_F(RecPianoLayoutLogicTest, EachFurtherInstanceOfANoteColoursItsKeyPaler) {
    logic.ShowNote(60);
    EXPECT_EQ(logic.KeyColour(60), Rgb(128, 128, 255));
    logic.ShowNote(60);
    EXPECT_EQ(logic.KeyColour(60), Rgb(160, 160, 255));
    for (int i = 0; i < 5; ++i) logic.ShowNote(60);
    EXPECT_EQ(logic.KeyColour(60), Rgb(255, 255, 255));  // white from the fifth on
    for (int i = 0; i < 5; ++i) logic.HideNote(60);
    EXPECT_EQ(logic.KeyColour(60), Rgb(160, 160, 255));
    logic.HideNote(60);
    EXPECT_EQ(logic.KeyColour(60), Rgb(128, 128, 255));
    logic.HideNote(60);
    EXPECT_EQ(logic.KeyColour(60), RecPianoLayoutLogic::kWhiteKey);
    // A black key gets its own colour back.
    logic.ShowNote(61);
    logic.HideNote(61);
    EXPECT_EQ(logic.KeyColour(61), RecPianoLayoutLogic::kBlackKey);
}

TEST_F(RecPianoLayoutLogicTest, ANoteNeverShownOrOutsideThePianoChangesNothing) {
    logic.HideNote(62);
    EXPECT_EQ(logic.ShowCount(62), 0);
    EXPECT_EQ(logic.KeyColour(62), RecPianoLayoutLogic::kWhiteKey);
    logic.ShowNote(62);
    EXPECT_EQ(logic.ShowCount(62), 1);  // not below 0 before
    for (int note : {23, 96, -5, 200}) {
        logic.ShowNote(note);
        EXPECT_EQ(logic.ShowCount(note), 0) << note;
    }
}

TEST_F(RecPianoLayoutLogicTest, StaffPlacesAndFigures) {
    struct Case {
        int notation, note, place;
        Figure figure;
    };
    const Case cases[] = {
        {0, 60, 10, Figure::Whole},  // C4
        {0, 61, 10, Figure::Sharp},  // C#4 on C4's place
        {1, 61, 11, Figure::Flat},   // Db4
        {0, 43, 0, Figure::Whole},   // G2, the lowest place
        {0, 77, 20, Figure::Whole},  // F5, the highest
        {0, 40, -1, Figure::None},   // E2: no place
        {0, 79, -1, Figure::None},   // G5
    };
    for (const Case& c : cases) {
        Global_Notation = c.notation;
        Figure f = Figure::Whole;
        EXPECT_EQ(RecPianoLayoutLogic::StaffPlace(c.note, f), c.place) << c.note;
        EXPECT_EQ(f, c.figure) << c.note;
    }
}

TEST_F(RecPianoLayoutLogicTest, HidingANoteHidesTheFigureOfItsPlaceEvenWhileAnotherSoundsThere) {
    logic.ShowNote(60);
    logic.ShowNote(61);
    EXPECT_EQ(logic.FigureAt(10), Figure::Sharp);  // the last shown
    logic.HideNote(61);
    EXPECT_EQ(logic.FigureAt(10), Figure::None);
    EXPECT_EQ(logic.ShowCount(60), 1);
    // A new load draws the keys in their own colours; the counts stay.
    logic.RedrawNormal();
    EXPECT_EQ(logic.KeyColour(60), RecPianoLayoutLogic::kWhiteKey);
    EXPECT_EQ(logic.ShowCount(60), 1);
}

}  // namespace
