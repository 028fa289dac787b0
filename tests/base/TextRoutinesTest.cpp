/*
 * Checks the routines that turn beats, times and numbers into text and back, and those that clean
 * up texts and handle small text files. Most tests run a table of inputs through one routine, so a
 * new edge case is one more row. The conversions must give the same result under a locale with a
 * decimal comma, which one test sets up and puts back at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "support/TempDir.h"

using namespace mvr;

// Beats count from 0 and the text from 1, with four beats to a bar: 5.5 is bar 2 with 1.5 beats
// gone, so "2:2.5". The second number adds decimals to the first one, and zeros at the end are
// dropped. 3.97 would round to beat 5.0, which a bar does not have, and shows as 4.9.
TEST(TextRoutines, BeatsToBarBeatText) {
    struct Case {
        double beats;
        int extra;
        const char* text;
    } cases[] = {
        {0, 0, "1:1.0"},      {5.5, 0, "2:2.5"},      {3.97, 0, "1:4.9"},    {-1, 0, "0:4.0"},
        {3.95, 2, "1:4.9"},   {4.125, 2, "2:1.125"},  {4.12345, 2, "2:1.123"}, {4.1, 0, "2:1.1"},
        {4.125, 0, "2:1.1"},  {4.15, 0, "2:1.2"},     {400, 3, "101:1.0"},   {4.25, 1, "2:1.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(BeatsToBarBeatText(c.beats, c.extra), c.text) << c.beats << " " << c.extra;
}

// Texts and typed numbers use "." whatever the user's locale: checked under a
// German locale (decimal comma) that the test compiles for itself.
TEST(TextRoutines, NumbersUseAPointUnderACommaLocale) {
    test::TempDir dir;
    // The result is not looked at: if the locale could not be built, the setlocale check below
    // fails. LOCPATH makes the C library search the temporary folder.
    std::system(("localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' 2>/dev/null").c_str());
    test::ScopedEnv locpath("LOCPATH", dir.Path());
    // Copied into a string, because a later setlocale call may overwrite the text it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves that the comma is really in force; without it the checks below would pass and show
    // nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(BeatsToBarBeatText(5.5, 0), "2:2.5");
    EXPECT_EQ(BeatsToBarBeatText(4.125, 2), "2:1.125");
    bool valid = false;
    EXPECT_DOUBLE_EQ(BarBeatTextToBeats("2:4.5", valid), 7.5);
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(BarBeatTextToBeats("7.25", valid), 7.25);
    // Reads as far as the text makes a number, exponent included, and ignores the "x".
    EXPECT_DOUBLE_EQ(LeadingNumber("1.5e1x"), 15.0);
    std::int32_t v = 0;
    EXPECT_TRUE(ParseLong("3.5", v));
    EXPECT_EQ(v, 4);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The value is (bar - 1) * 4 + (beat - 1), so "2:4.5" is 4 + 3.5 = 7.5 and "0:1" is -4. A beat
// must be at least 1 and below 5. A bar of 2.5 counts as 3, and an unreadable bar as 0. Text
// without a colon is taken as plain beats.
TEST(TextRoutines, BarBeatTextToBeats) {
    struct Case {
        const char* text;
        bool valid;
        double beats;
    } cases[] = {
        {"2:1", true, 4},     {"2:4.5", true, 7.5}, {"2:5", false, 0},   {"2:0.5", false, 0},
        {"7.25", true, 7.25}, {"1:2:3", false, 0},  {"0:1", true, -4},   {" 3 : 2 ", true, 9},
        {"abc", true, 0},     {"x:1", true, -4},    {"2.5:1", true, 8},  {"-1:1", true, -8},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so a routine that forgets to set it fails.
        bool valid = !c.valid;
        const double beats = BarBeatTextToBeats(c.text, valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(beats, c.beats) << c.text;
        }
    }
    bool valid = false;
    // Read as a length, "1:1" is one full bar of 4 beats; with false it is a position, the start
    // at 0. A plain number is the same either way.
    EXPECT_DOUBLE_EQ(BarBeatLengthTextToBeats("1:1", valid, true), 4);
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(BarBeatLengthTextToBeats("3", valid, true), 3);
    EXPECT_DOUBLE_EQ(BarBeatLengthTextToBeats("1:1", valid, false), 0);
}

TEST(TextRoutines, MsToTimeTextCutsTenths) {
    EXPECT_EQ(MsToTimeText(0), " 0: 0: 0");
    // Cut, not rounded: 59999 ms stays at 59 seconds and 9 tenths instead of becoming a minute.
    EXPECT_EQ(MsToTimeText(59999), " 0: 59: 9");
    EXPECT_EQ(MsToTimeText(65300), " 1: 5: 3");
    EXPECT_EQ(MsToTimeText(-1500), " 0:-1:-5");  // each part keeps its own sign
    EXPECT_EQ(MsToTimeText(-61500), "-1:-1:-5");
}

TEST(TextRoutines, NumbersAndTexts) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    // Halves go up towards the larger number, so -2.5 gives -2, not -3.
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundHalfUp(2.49), 2);
    EXPECT_DOUBLE_EQ(FloorToMultiple(7, 2), 6);
    EXPECT_DOUBLE_EQ(FloorToMultiple(8, 2), 8);
    // Goes down also below zero: -1 gives -2, where cutting would give 0.
    EXPECT_DOUBLE_EQ(FloorToMultiple(-1, 2), -2);
    EXPECT_EQ(AbsLong(-5), 5);
    std::int32_t a = 1, b = 2;
    SwapLongs(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    EXPECT_EQ(FileNameFromPath("C:\\songs\\a.mvr"), "a.mvr");
    EXPECT_EQ(FileNameFromPath("songs\\"), "");
    EXPECT_EQ(FileNameFromPath("plain"), "plain");
    // The length 7 is passed because the text holds a zero byte, at which a plain literal would
    // end.
    EXPECT_EQ(TrimAtControlChar(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(TrimAtControlChar("abc"), "abc");
    EXPECT_EQ(CollapseSpaces("   "), "");
    EXPECT_EQ(CollapseSpaces("  a   b  c "), "a b c");
    // Shortens each run of blanks to one like CollapseSpaces, but keeps one at either end.
    EXPECT_EQ(SquashBlanks("  a   b  c "), " a b c ");
}

// A box that takes digits only takes a whole number within its range, or nothing.
TEST(TextRoutines, ATypedWholeNumberIsDigitsOnlyWithinItsRange) {
    // Both limits belong to the range. Blanks around the number and leading zeros are accepted,
    // but a tab, a sign or a decimal point is not. The 20-digit number must be refused, not
    // wrapped into the range.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"80", 80},         {" 120 ", 120},     {"030", 30},        {"250", 250},          {"30", 30},
        {"29", std::nullopt}, {"251", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"8mll0", std::nullopt}, {"80bpm", std::nullopt}, {"+80", std::nullopt}, {"-80", std::nullopt},
        {"80.0", std::nullopt},  {"8 0", std::nullopt},   {"\t80", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedWholeNumber(c.text, 30, 250), c.value) << '"' << c.text << '"';
}

TEST(TextRoutines, LinesEndAtCrLfCrOrLf) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    // A line end closes a line and does not open another, so no empty line follows "a".
    EXPECT_EQ(SplitLines("a\n"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (Lines{"a", ""}));
    // LF CR is two line ends, CR CR LF two as well.
    EXPECT_EQ(SplitLines("a\n\rb\r\r\nc"), (Lines{"a", "", "b", "", "c"}));
}

TEST(TextRoutines, StripXmlDeclarationKeepsTheLength) {
    std::string t = "<?xml version=\"1.0\"?><a/>";
    StripXmlDeclaration(t);
    // The declaration is 21 characters long and becomes 21 blanks, so positions in the rest of the
    // text stay the same.
    EXPECT_EQ(t, std::string(21, ' ') + "<a/>");
    std::string open = "<?xml version <a/>";
    // Without a closing "?>" the text is left alone.
    StripXmlDeclaration(open);
    EXPECT_EQ(open, "<?xml version <a/>");
    std::string upper = "<?XML ?><a/>";
    StripXmlDeclaration(upper);
    EXPECT_EQ(upper, "<?XML ?><a/>");
}

TEST(TextRoutines, TextFiles) {
    test::TempDir dir;
    EXPECT_EQ(ReadFileText(dir / "missing.txt"), "");
    ASSERT_TRUE(WriteTextFile(dir / "a.txt", "caf\xC3\xA9"));
    EXPECT_EQ(dir.Read("a.txt"), "caf\xE9\r\n");  // stored as Windows-1252 with CR LF
    // The name is found in another case, and the text comes back as UTF-8 with the line end that
    // writing added.
    EXPECT_EQ(ReadFileText(dir / "A.TXT"), "caf\xC3\xA9\r\n");
    // Missing folders are not created; the write fails.
    EXPECT_FALSE(WriteTextFile(dir / "no/such/folder/b.txt", "x"));
    KillFileQuiet(dir / "a.txt");
    KillFileQuiet(dir / "a.txt");  // a missing file is no error
    EXPECT_EQ(ReadFileText(dir / "a.txt"), "");
}
