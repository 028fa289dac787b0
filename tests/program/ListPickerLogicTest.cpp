// The pick-from-list dialog's choices, without its window.

#include <gtest/gtest.h>

#include "program/ListPickerLogic.h"

using namespace mvr;

TEST(ListPicker, TypingSelectsTheFirstEntryHoldingEveryWord) {
    ListPickerLogic l;
    l.Items = {"Verse one", "Chorus two", "Bridge to chorus", "Outro"};
    EXPECT_EQ(l.TypeAhead("two chorus"), 1);      // words in any order
    EXPECT_EQ(l.TypeAhead("  CHORUS  "), 1);      // the first from the top, case ignored
    EXPECT_EQ(l.TypeAhead("chorus bri"), 2);
    EXPECT_EQ(l.TypeAhead("solo"), -1);
    EXPECT_EQ(l.TypeAhead("   "), -1);
    EXPECT_EQ(l.ExactMatch(" outro "), 3);
    EXPECT_EQ(l.ExactMatch("outr"), -1);
}

TEST(ListPicker, OkEnterAndNewNames) {
    ListPickerLogic l;
    l.Items = {"Intro", "Verse"};
    // The full text of an entry wins over the selection.
    auto c = l.Ok("VERSE", 0);
    EXPECT_TRUE(c.Chosen);
    EXPECT_EQ(c.Index, 1);
    // Nothing matched, nothing selected: the warning, the dialog stays.
    c = l.Ok("solo", -1);
    EXPECT_FALSE(c.Chosen);
    EXPECT_TRUE(c.Warn);
    c = l.Ok("solo", 0);
    EXPECT_EQ(c.Index, 0);
    // Enter in the box: nothing for blanks; the selection without new names.
    EXPECT_FALSE(l.EnterInText("  ", 0).Chosen);
    EXPECT_EQ(l.EnterInText("ver", 1).Index, 1);
    EXPECT_FALSE(l.EnterInText("solo", -1).Chosen);
    // With new names: Ok gives -1 when nothing is selected, Enter gives -1 even
    // when a partial match is selected, while Ok keeps the selection.
    l.AllowNew = true;
    EXPECT_EQ(l.Ok("solo", -1).Index, kListPickNew);
    EXPECT_EQ(l.EnterInText("ver", 1).Index, kListPickNew);
    EXPECT_EQ(l.Ok("ver", 1).Index, 1);
    EXPECT_EQ(l.EnterInText("intro", 1).Index, 0);
}
