/*
 * Checks the store that keeps a control's design values by key, and the text form of a whole
 * design file. The first tests write typed values and read them back, also as another kind. The
 * later ones send a file with several stores through text and back, then parse a damaged text and
 * compare the numbers of the refused lines.
 */
#include <gtest/gtest.h>

#include "base/DesignStore.h"

using namespace mvr;

TEST(DesignStore, KeysMatchWithoutCaseAndDefaultsAreNotWritten) {
    DesignStore s;
    s.Write("ButtonsDataA0", std::int32_t{12});
    EXPECT_EQ(s.ReadLong("buttonsdataa0", 0), 12);
    s.Write("BUTTONSDATAA0", std::int32_t{13});  // the same key keeps its place
    ASSERT_EQ(s.Entries().size(), 1u);
    EXPECT_EQ(s.Entries()[0].key, "ButtonsDataA0");
    EXPECT_EQ(s.ReadLong("ButtonsDataA0", 0), 13);

    // A value equal to its default leaves no entry, so the reader must pass the same default to
    // get it back.
    s.WriteUnlessDefault("BackColor1", std::int32_t{0xFFFFFF}, std::int32_t{0xFFFFFF});
    EXPECT_FALSE(s.Has("BackColor1"));
    s.WriteUnlessDefault("BackColor1", std::int32_t{0x10}, std::int32_t{0xFFFFFF});
    EXPECT_EQ(s.ReadLong("backcolor1", 0), 0x10);
    // Back to the default: the stored value goes, and the key reads its default again.
    s.WriteUnlessDefault("BackColor1", std::int32_t{0xFFFFFF}, std::int32_t{0xFFFFFF});
    EXPECT_FALSE(s.Has("BackColor1"));
    EXPECT_EQ(s.ReadLong("BackColor1", 0xFFFFFF), 0xFFFFFF);
}

TEST(DesignStore, ValuesOfAnotherKindConvertAsTheOldPropertyBagDid) {
    DesignStore s;
    s.Write("n", std::int32_t{0});
    s.Write("t", std::string("12"));
    s.Write("b", true);
    s.Write("x", std::string("abc"));
    EXPECT_EQ(s.ReadText("n", "?"), "0");      // an absent caption read as the number 0 gives "0"
    EXPECT_EQ(s.ReadText("missing", "0"), "0");
    EXPECT_EQ(s.ReadLong("t", 0), 12);
    // True converts to the number -1, not 1.
    EXPECT_EQ(s.ReadLong("b", 0), -1);
    // A numeric text reads as a flag: "12" is not zero, so it is true.
    EXPECT_TRUE(s.ReadBool("t", false));
    EXPECT_EQ(s.ReadLong("x", 7), 7);  // not a number: the default
    // Fonts and pictures have no conversion from text; the read gives an empty optional.
    EXPECT_FALSE(s.ReadFont("t").has_value());
    EXPECT_FALSE(s.ReadPicture("t").has_value());
}

TEST(DesignStore, TextFormRoundTripsEveryKindAndKeepsTheOrder) {
    DesignFile file;
    DesignStore& bar = file.Store("CoolToolBar1");
    // Quotes, a backslash, line ends, a tab and a control character would break a form with one
    // quoted value a line, so they must be escaped on writing and restored on reading.
    bar.Write("buttonsdatae0", std::string("Undo \"last\"\\ step\r\n\ttab \x01 end"));
    // The top bit is set, so the stored number is negative and its sign has to survive the text
    // form.
    bar.Write("BackColor1", static_cast<std::int32_t>(0x80000008u));
    bar.Write("Enabled", false);
    bar.Write("Font", FontDescription{"Liberation Serif", 9.75, true, false, true, false, 700, 0});
    // Lengths of 8, 1 and 2 bytes leave remainders of 2, 1 and 2 when divided by three, so base64
    // has to pad with one, two and one signs.
    bar.Write("zImg0", DesignPicture{{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0xFF}});
    bar.Write("zImg1", DesignPicture{{0x01}});
    bar.Write("zImg2", DesignPicture{{0x01, 0x02}});
    // An empty text is still an entry and must not vanish on the way.
    file.Store("wbButton1").Write("Caption", std::string(""));
    // Asking for a store creates its control. Without entries it must still come back, which makes
    // the count of three below.
    file.Store("Empty");

    const std::string text = DesignFileToText(file);
    const DesignParseResult back = DesignFileFromText(text);
    EXPECT_TRUE(back.refusedLines.empty());
    EXPECT_TRUE(back.file == file);
    ASSERT_EQ(back.file.Controls().size(), 3u);
    EXPECT_EQ(back.file.Controls()[0].store.Entries()[1].key, "BackColor1");
    // Writing the parsed file again gives the same text, so repeated saves do not change a design.
    EXPECT_EQ(DesignFileToText(back.file), text);
}

TEST(DesignStore, ParserRefusesDamagedLinesAndKeepsTheRest) {
    // Refused lines are counted from 1, and the comment line counts too.
    const std::string text =
        "# a design\n"
        "orphan = long 1\n"          // 2: no control yet
        "[Bar]\r\n"
        "a = long 5\n"
        "b = long five\n"            // 5
        "c = text \"open\n"          // 6
        "d = picture abc\n"          // 7: not base64
        "e = font \"X\" 9 1 0 0 0\n"  // 8: a field short
        "f = bool Maybe\n"           // 9
        "g = colour 1\n"             // 10: unknown kind
        "[bad name]\n"               // 11
        "h = long 1\n"               // 12: belongs to no control
        "[Bar]\n"
        "A = long 6\n";
    const DesignParseResult r = DesignFileFromText(text);
    EXPECT_EQ(r.refusedLines, (std::vector<std::int32_t>{2, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(r.file.Controls().size(), 1u);
    // Control names are found without regard to case, like keys.
    const DesignStore* bar = r.file.Find("bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Entries().size(), 1u);
    // The second [Bar] header goes on with the same store, so "A = long 6" replaces the 5 of "a"
    // rather than adding an entry.
    EXPECT_EQ(bar->ReadLong("a", 0), 6);
}
