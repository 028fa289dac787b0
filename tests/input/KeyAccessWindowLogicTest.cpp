// What the hot-key window decides: the rows a search lists and how they read,
// the key texts, and the answers to a key released while it waits for a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/KeyAccessTable.h"
#include "input/KeyAccessWindowLogic.h"

using namespace mvr;

namespace {

struct KeyAccessWindowLogicTest : ::testing::Test {
    KeyAccessWindowLogic logic;
    void SetUp() override { Init_KeyAccessTable(); }
    void TearDown() override { ResetKeyAccessTable(); }
    static KeyAccessEntry& Entry(int i) { return KeyAccessTable()[static_cast<std::size_t>(i)]; }
    // Selects the row of table entry `entry` after an empty search and starts the assignment.
    KeyAccessWindowLogic::AssignStart StartOn(int entry) {
        logic.Fill("");
        return logic.StartAssign(logic.RowOfEntry(entry));
    }
};

TEST_F(KeyAccessWindowLogicTest, SearchesListTheEntriesWhoseNamesHoldEveryWord) {
    const std::vector<std::string> all = logic.Fill("");
    ASSERT_EQ(all.size(), 56u);
    for (int r = 0; r < 56; ++r) EXPECT_EQ(logic.EntryOfRow(r), r);
    EXPECT_EQ(all[0], "Move Channel Pan 10% Right");
    EXPECT_EQ(all[16], "Set Channel Fx: Reverb");
    EXPECT_EQ(all[3], "Enable/disable Metronome");
    EXPECT_EQ(logic.EntryOfRow(56), -1);

    const std::vector<int> pans = {0, 1, 2};
    for (const char* search : {"channel pan", "PAN", "  Pan  ", "channel  pan"})
        EXPECT_EQ(KeyAccessWindowLogic::Search(search), pans) << search;
    EXPECT_TRUE(KeyAccessWindowLogic::Search("nothing like it").empty());

    // A new display name is what the search finds; the function name stays.
    Entry(21).DisplayName = "Start taping";
    EXPECT_EQ(KeyAccessWindowLogic::Search("taping"), std::vector<int>{21});
    EXPECT_EQ(KeyAccessWindowLogic::Search("record"), (std::vector<int>{29, 30, 53}));
    EXPECT_EQ(Entry(21).FunctionName, "Record");
    // A user entry behind the built-in ones is found by a search, never by the empty one.
    Entry(60).DisplayName = "Taping extra";
    EXPECT_EQ(KeyAccessWindowLogic::Search("taping"), (std::vector<int>{21, 60}));
    EXPECT_EQ(KeyAccessWindowLogic::Search("").size(), 56u);
}

TEST_F(KeyAccessWindowLogicTest, KeyTextsJoinTheModifierAndTheKeyName) {
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(12)), "Ctrl + Z");
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(0)), "R");
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(11)), "");  // no key
    struct Case {
        int mask;
        const char* text;
    };
    // Combined masks, and masks from a file beyond the table's 0..10, show no modifier.
    for (const Case c : {Case{0, ""}, Case{1, "Shift+ "}, Case{2, "Ctrl + "}, Case{3, ""}, Case{4, "Alt + "},
                         Case{6, ""}, Case{10, ""}, Case{11, ""}, Case{255, ""}, Case{-1, ""}})
        EXPECT_EQ(KeyAccessWindowLogic::ModifierText(c.mask), c.text) << c.mask;
    Entry(15).Shift = 1;
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(15)), "Shift+ A");
    Entry(15).Shift = 3;
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(15)), "A");
    Entry(15).Shift = 200;
    EXPECT_EQ(KeyAccessWindowLogic::KeyText(Entry(15)), "A");
}

TEST_F(KeyAccessWindowLogicTest, AKeyIsGivenOnlyWhereNoLockedFunctionHasIt) {
    using Result = KeyAccessWindowLogic::ReleaseResult;
    using Start = KeyAccessWindowLogic::AssignStart;
    logic.Fill("");
    EXPECT_EQ(logic.StartAssign(-1), Start::NoRow);
    for (int locked : {38, 49, 53}) EXPECT_EQ(StartOn(locked), Start::Locked) << locked;
    EXPECT_FALSE(logic.Assigning());

    ASSERT_EQ(StartOn(21), Start::Waiting);  // "Record"
    EXPECT_EQ(logic.KeyReleased(17, 2), Result::Ignored);   // Ctrl alone
    EXPECT_EQ(logic.KeyReleased(16, 1), Result::Ignored);   // Shift alone
    EXPECT_EQ(logic.KeyReleased(116, 0), Result::Reserved);  // F5
    EXPECT_EQ(logic.KeyReleased(18, 4), Result::Unsupported);  // Alt alone has no name
    EXPECT_EQ(logic.KeyReleased(0, 0), Result::Unsupported);   // a key without a code
    EXPECT_TRUE(logic.Assigning());
    EXPECT_EQ(Entry(11).KeyCode, 0);  // the functions without a key were never offered for replacing

    // Ctrl+Z belongs to "Undo last action": replacing takes it away from there.
    ASSERT_EQ(logic.KeyReleased(90, 2), Result::AskReplace);
    EXPECT_EQ(logic.KeyOwner(), 12);
    EXPECT_EQ(logic.AnswerReplace(true), Result::Assigned);
    EXPECT_FALSE(logic.Assigning());
    EXPECT_EQ(Entry(21).KeyCode, 90);
    EXPECT_EQ(Entry(21).Shift, 2);
    EXPECT_EQ(Entry(12).KeyCode, 0);
    EXPECT_EQ(Entry(12).Shift, 0);

    // No to the question: nothing changes and the waiting ends.
    ASSERT_EQ(StartOn(0), Start::Waiting);
    ASSERT_EQ(logic.KeyReleased(90, 2), Result::AskReplace);
    EXPECT_EQ(logic.AnswerReplace(false), Result::Cancelled);
    EXPECT_FALSE(logic.Assigning());
    EXPECT_EQ(Entry(0).KeyCode, 82);
    EXPECT_EQ(Entry(21).KeyCode, 90);

    // The entry's own key: asked, and Yes leaves it as it was.
    ASSERT_EQ(StartOn(21), Start::Waiting);
    ASSERT_EQ(logic.KeyReleased(90, 2), Result::AskReplace);
    EXPECT_EQ(logic.KeyOwner(), 21);
    EXPECT_EQ(logic.AnswerReplace(true), Result::Assigned);
    EXPECT_EQ(Entry(21).KeyCode, 90);
    EXPECT_EQ(Entry(21).Shift, 2);

    // A free key with a mask no entry has; Escape ends the waiting.
    ASSERT_EQ(StartOn(13), Start::Waiting);  // "Redo last action", no key
    EXPECT_EQ(logic.KeyReleased(65, 3), Result::Assigned);
    EXPECT_EQ(Entry(13).KeyCode, 65);
    EXPECT_EQ(Entry(13).Shift, 3);
    ASSERT_EQ(StartOn(13), Start::Waiting);
    EXPECT_EQ(logic.KeyReleased(27, 0), Result::Cancelled);
    EXPECT_FALSE(logic.Assigning());
    EXPECT_EQ(Entry(13).KeyCode, 65);
}

}  // namespace
